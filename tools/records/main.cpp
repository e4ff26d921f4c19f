#include "tools/records/RecordsTool.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char **argv)
{
#if defined(__GLIBC__)
    // The tool lives for one pass over a diary: a find or an export reads
    // hundreds of month files of some hundred kilobytes each on every core.
    // Left to its defaults, the allocator hands each file's memory back to
    // the system when it is freed and asks for it again (zeroed) for the
    // next, which cost more than reading the files. The memory goes back when
    // the process ends, a moment later.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
#endif
    return RecordsTool::run(argc, argv);
}
