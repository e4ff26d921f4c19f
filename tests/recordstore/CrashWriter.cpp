// Helper of the crash-safety test: applies the crash script to a record file
// from a given step on, printing each step's number once it is on disk, until
// it is killed.
//
//   recordstore_crash_writer FILE KEY FIRST_STEP

#include <cstdio>
#include <cstdlib>

#include "recordstore/DataFile.h"
#include "tests/recordstore/CrashScript.h"

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    TDataFile store(QString::fromLocal8Bit(argv[1]));
    store.Key = argv[2];
    const int first = std::atoi(argv[3]);
    std::printf("ready\n");
    std::fflush(stdout);
    for (int n = first; n < first + 1000000; ++n) {
        CrashScript::step(store, n);
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
    return 0;
}
