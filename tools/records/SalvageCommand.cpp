// dayvane-records salvage: rebuilds a damaged record file from every record
// that still reads, keeping the original beside it.

#include <QCoreApplication>

#include "platform/LegacyText.h"
#include "tools/records/Commands.h"

namespace RecordsTool {

int runSalvage(Invocation &inv)
{
    const QString file = inv.fileName();
    const bool dryRun = inv.has("dry-run");
    // Only a run that writes settles the diary holding the file. The optional keeps it held until
    // return; a dry run takes nothing.
    const auto held = dryRun ? std::nullopt : settleDiaryOfFile(inv);
    // Salvage reads what it can and, unless dryRun, rewrites the file and keeps the damaged
    // original at backupPath.
    const TDataFile::SalvageReport report = TDataFile::Salvage(file, inv.key, dryRun);
    auto tr = [](const char *text) { return QCoreApplication::translate("dayvane-records", text); };
    // An undamaged file gets one line and status 0.
    if (!report.wasDamaged) {
        inv.print(tr("%1: not damaged; nothing to do (%2 records).\n").arg(file).arg(report.kept.size()));
        return kExitOk;
    }
    for (const IDataHdr &h : report.kept) {
        inv.print(
            tr("kept\t%1\t%2\t%3\n").arg(LegacyText::decode(h.Section), LegacyText::decode(h.Ident)).arg(h.DataSize));
    }
    // A record read more than once keeps its latest copy; each earlier one is listed as dropped.
    for (const IDataHdr &h : report.duplicates) {
        inv.print(tr("dropped\tan earlier copy of %1\t%2\t%3\n")
                      .arg(LegacyText::decode(h.Section), LegacyText::decode(h.Ident))
                      .arg(h.DataSize));
    }
    for (const TDataFile::SalvageRange &r : report.dropped)
        inv.print(tr("dropped\tbytes %1 to %2 (%3 bytes)\n").arg(r.offset).arg(r.offset + r.length - 1).arg(r.length));
    if (dryRun) {
        inv.print(tr("%1: %2 records can be kept, %3 bytes cannot be read; nothing written (--dry-run).\n")
                      .arg(file)
                      .arg(report.kept.size())
                      .arg(report.droppedBytes));
    } else {
        inv.print(tr("%1: repaired, %2 records kept, %3 bytes dropped; the damaged original is kept as %4.\n")
                      .arg(file)
                      .arg(report.kept.size())
                      .arg(report.droppedBytes)
                      .arg(report.backupPath));
    }
    // Status is 0 even when bytes were dropped.
    return kExitOk;
}

} // namespace RecordsTool
