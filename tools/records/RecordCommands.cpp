// list, get, put and delete.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <optional>
#include <QtEndian>

#include "core/diary/MonthFile.h"
#include "core/organizer/OrganizerStore.h"
#include "platform/LegacyText.h"
#include "recordstore/ItemStamp.h"
#include "recordstore/RecordBatch.h"
#include "platform/LocalNames.h"
#include "tools/records/Commands.h"

namespace RecordsTool {

namespace {

// Writes the record's bytes as stored, with no newline added.
int printRaw(Invocation &inv, const QByteArray &record)
{
    inv.print(record);
    return kExitOk;
}

// Cuts the record at its first NUL byte, so that "abc\0xyz" prints abc. It then decodes the rest
// as legacy text and adds a newline.
int printString(Invocation &inv, const QByteArray &record)
{
    QByteArray bytes = record;
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    inv.print(LegacyText::decode(bytes) + QLatin1Char('\n'));
    return kExitOk;
}

// Reads only the first four bytes as a little-endian signed integer, so FF FF FF FF prints -1. Any
// bytes after them are ignored.
int printInteger(Invocation &inv, const QByteArray &record)
{
    if (record.size() < 4) {
        throw DayvaneError(QStringLiteral("The record holds %1 bytes, too few for an integer.").arg(record.size()));
    }
    const auto value = qFromLittleEndian<qint32>(record.constData());
    inv.print(QByteArray::number(value) + '\n');
    return kExitOk;
}

// "-" reads standard input to its end; any other name is decoded as a local file name first.
QByteArray readInputFile(const QByteArray &name)
{
    QFile file;
    const bool opened = name == "-" ? file.open(stdin, QIODevice::ReadOnly)
                                    : (file.setFileName(LocalNames::decode(name)), file.open(QIODevice::ReadOnly));
    if (!opened) {
        throw EFileError(
            QStringLiteral("Cannot open \"%1\": %2").arg(QString::fromLocal8Bit(name), file.errorString()));
    }
    return file.readAll();
}

// A change of a diary day's, note's or grid cell's records made here is a
// new version of that item, as if the app had made it, so that a merge of
// conflict copies (doc/sync.md) knows which side changed it.
class ItemChange {
public:
    // Works out which item the record belongs to: a day of a month file (DIARYmmY...DAT, where mm
    // is 01 to 12, in the journal, icon or size section), a text of STORE.DAT, or a grid cell
    // whose 4-character ident gives the column and the row, as "0312" gives column 3, row 12. Any
    // other record leaves m_content empty and nothing is tracked. For a tracked item, the batch is
    // opened and the content and history are read before the caller writes.
    ItemChange(TDataFile &file, const QString &section, const QString &ident) : m_file(file)
    {
        const QString name = QFileInfo(file.FileName).fileName();
        static const QRegularExpression month(QStringLiteral("^DIARY(0[1-9]|1[0-2])\\d{1,9}\\.DAT$"),
                                              QRegularExpression::CaseInsensitiveOption);
        auto is = [&](const char *s) { return section.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
        if (month.match(name).hasMatch() && (is(MonthFiles::kJournal) || is(MonthFiles::kIcon) || is(MonthFiles::kSize))
            && !ident.isEmpty()) {
            m_item = ident;
            m_content = [ident](TDataFile &f) { return MonthFiles::dayContent(f, ident); };
        } else if (name.compare(QLatin1String("STORE.DAT"), Qt::CaseInsensitive) == 0 && !ident.isEmpty()) {
            using namespace OrganizerStoreFile;
            if (is(kStoreSection) || is(kSizeSection)) {
                m_item = ident;
                m_content = [ident](TDataFile &f) { return textContent(f, ident); };
            } else if (is(kPasswordsSection) && ident.size() == 4) {
                const int column = ident.left(2).toInt();
                const int row = ident.mid(2).toInt();
                m_item = cellItem(column, row);
                m_content = [column, row](TDataFile &f) { return cellContent(f, column, row); };
            }
        }
        if (!m_content)
            return;
        m_batch.emplace(file);
        m_before = m_content(file);
        m_history = ItemStamp::read(file, m_item, m_before);
    }

    // For a tracked item, stamps a new version from the content read after the write, then commits
    // the batch. For an untracked one it does nothing.
    void commit()
    {
        if (!m_batch)
            return;
        ItemStamp::advance(m_file, m_item, m_history, m_content(m_file));
        m_batch->commit();
    }

private:
    TDataFile &m_file;
    QString m_item;
    std::function<ItemStamp::Content(TDataFile &)> m_content;
    // Engaged only for a tracked item, so the record writes and the stamp commit together.
    std::optional<RecordBatch> m_batch;
    ItemStamp::Content m_before;
    ItemStamp::History m_history;
};

} // namespace

// The names that runGet matches against --as.
const QList<ValueFormat> &valueFormats()
{
    static const QList<ValueFormat> formats{
        {"raw", printRaw},
        {"string", printString},
        {"int", printInteger},
        {"text", printRtfText},
    };
    return formats;
}

int runList(Invocation &inv)
{
    const auto store = inv.openStore(true);
    // A damaged file lists the records before the damage, then says where
    // it is and how to repair it.
    store->SetReadDamaged(true);
    // A wrong key ends the command before anything is listed.
    if (store->Check() == TDataFile::State::WrongKey)
        throw EInvalidOperation(TDataFile::InvalidPasswordMessage());
    QList<IDataHdr> records;
    store->GetRecords(records);
    for (const IDataHdr &h : std::as_const(records)) {
        inv.print(LegacyText::decode(h.Section) + QLatin1Char('\t') + LegacyText::decode(h.Ident) + QLatin1Char('\t')
                  + QString::number(h.DataSize) + QLatin1Char('\n'));
    }
    // Asked again after listing: the records before the damage were already printed, and the exit
    // status is 2.
    if (store->Check() == TDataFile::State::Damaged) {
        inv.warn(QCoreApplication::translate("dayvane-records",
                                             "The file is damaged (%1); the records after that cannot be read. "
                                             "\"dayvane-records salvage\" repairs it.")
                     .arg(store->DamageDescription()));
        return kExitError;
    }
    return kExitOk;
}

int runGet(Invocation &inv)
{
    const QByteArray as = inv.has("as") ? inv.option("as") : QByteArray("raw");
    const ValueFormat *format = nullptr;
    // Format names are unique, so at most one entry matches.
    for (const ValueFormat &f : valueFormats()) {
        if (as == f.name)
            format = &f;
    }
    if (!format)
        throw UsageError(
            QStringLiteral("Unknown value format \"%1\" (raw, string, int, text).").arg(QString::fromUtf8(as)));

    const auto store = inv.openStore(true);
    QByteArray record;
    // A negative result means the record is absent, which gives exit status 1 rather than an
    // error.
    if (store->ReadStream(inv.name(1), inv.name(2), record) < 0) {
        inv.warn(QStringLiteral("No record %1 / %2 in %3.").arg(inv.name(1), inv.name(2), inv.fileName()));
        return kExitNotFound;
    }
    return format->print(inv, record);
}

int runPut(Invocation &inv)
{
    const int given = int(inv.has("string")) + int(inv.has("int")) + int(inv.has("from-file"));
    if (given != 1)
        throw UsageError(QStringLiteral("Give exactly one of --string, --int and --from-file."));

    QByteArray fromFile;
    qint32 number = 0;
    if (inv.has("int")) {
        bool ok = false;
        // toInt fails for anything outside qint32, such as 2147483648, or for text that is not a
        // number.
        number = inv.option("int").toInt(&ok);
        if (!ok)
            throw UsageError(QStringLiteral("--int needs a whole number from -2147483648 to 2147483647."));
    } else if (inv.has("from-file")) {
        fromFile = readInputFile(inv.option("from-file"));
    }

    // The lock is taken before the store is opened and held to the end of the function.
    const auto held = settleDiaryOfFile(inv);
    // false lets the file be created if it does not exist yet.
    const auto store = inv.openStore(false);
    // Built before the write, so the item's earlier content is captured.
    ItemChange change(*store, inv.name(1), inv.name(2));
    if (inv.has("string"))
        store->WriteString(inv.name(1), inv.name(2), inv.option("string"));
    else if (inv.has("int"))
        store->WriteInteger(inv.name(1), inv.name(2), number);
    else
        store->WriteStream(inv.name(1), inv.name(2), fromFile);
    // The stamp is committed after the write and before Flush puts the file on disk.
    change.commit();
    store->Flush();
    return kExitOk;
}

int runDelete(Invocation &inv)
{
    const auto held = settleDiaryOfFile(inv);
    const auto store = inv.openStore(true);
    // With a section and an ident, one record is deleted and versioned. With a section alone, the
    // whole section goes and no item stamp is made.
    if (inv.args.size() == 3) {
        ItemChange change(*store, inv.name(1), inv.name(2));
        store->Delete(inv.name(1), inv.name(2));
        change.commit();
    } else {
        store->DeleteSection(inv.name(1));
    }
    store->Flush();
    return kExitOk;
}

} // namespace RecordsTool
