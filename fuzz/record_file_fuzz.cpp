// libFuzzer target for the record-file reader. The input is written to a
// scratch file and opened the way the converter and the application open
// files they did not write: without creating anything, once with the default
// key and once unscrambled. Every listed record is read. DayvaneError is an
// answer (a damaged or foreign file); crashes, hangs, leaks and sanitizer
// reports are faults.

#include "platform/LegacyText.h"
#include "recordstore/DataFile.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QString scratchPath()
{
    static const QString path = QDir::tempPath() + QStringLiteral("/dayvane-record-fuzz-%1.dat").arg(::getpid());
    return path;
}

void readAll(const QString &path, bool defaultKey)
{
    try {
        TDataFile file(path, TDataFile::OpenMode::ExistingOnly);
        if (!defaultKey)
            file.Key.clear();
        QList<IDataHdr> records;
        try {
            file.GetRecords(records);
        } catch (const DayvaneError &) {
            // the headers before the bad one are listed; read those
        }
        for (const IDataHdr &h : records) {
            const QString section = LegacyText::decode(h.Section);
            const QString ident = LegacyText::decode(h.Ident);
            try {
                QByteArray data;
                file.ReadStream(section, ident, data);
                (void)file.ReadString(section, ident);
            } catch (const DayvaneError &) { }
        }
        QStringList sections;
        file.GetSectionNames(sections);
    } catch (const DayvaneError &) { }
}

void removeScratch()
{
    QFile::remove(scratchPath());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    scratchPath(); // made before the handler is registered, so destroyed after it runs
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = scratchPath();
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::abort();
        }
    }
    readAll(path, true);
    readAll(path, false);
    return 0;
}
