// dayvane-records-full: every command of dayvane-records, the ones that need
// QtGui (documents) or libarchive (backups) included. dayvane-records hands
// those to it; it is installed in libexec, not meant to be called by hand,
// though it answers every command line as dayvane-records does.

#include "tools/records/Commands.h"

int main(int argc, char **argv)
{
    RecordsTool::prepareAllocator();
    return RecordsTool::run(argc, argv,
                            {
                                {"export", RecordsTool::runExport},
                                {"import", RecordsTool::runImport},
                                {"backup", RecordsTool::runBackup},
                                {"restore", RecordsTool::runRestore},
                                {"rtf-rewrite", RecordsTool::runRtfRewrite},
                                {"merge", RecordsTool::runMerge},
                            });
}
