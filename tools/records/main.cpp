/*
 * Prepares the allocator first, then hands the arguments to RecordsTool::run and returns its exit
 * status.
 */
#include "tools/records/RecordsTool.h"

int main(int argc, char **argv)
{
    RecordsTool::prepareAllocator();
    return RecordsTool::run(argc, argv);
}
