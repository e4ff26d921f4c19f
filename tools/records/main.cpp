#include "tools/records/RecordsTool.h"

int main(int argc, char **argv)
{
    return RecordsTool::run(argc, argv);
}
