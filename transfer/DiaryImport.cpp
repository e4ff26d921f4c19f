/*
 * Brings parsed source entries into the month files, merging them with days that already have
 * text, and names and describes the source kinds. importInto groups entries by month and day. Each
 * month opens one MonthFile and, when writing, one RecordBatch committed at the month's end. A day
 * is either written directly, or composed from per-entry units (unitDocument, appendDocument)
 * after units whose text the day already holds (unitText, holds) are dropped. importDiary runs
 * importInto twice: a counting pass that writes nothing, then, only if something would be added, a
 * backup and the writing pass. The remaining functions turn kinds, summaries and problems into
 * text.
 */
#include "transfer/DiaryImport.h"

#include <QCoreApplication>
#include <QMap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <vector>

#include "core/diary/MonthFile.h"
#include "backup/Backup.h"
#include "platform/rtf/RtfCodec.h"
#include "recordstore/BackgroundSync.h"
#include "recordstore/RecordBatch.h"
#include "transfer/EntryText.h"

namespace Transfer {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Transfer", text);
}

// Entries are stored as the entry editor stores them: RTF declaring Big5,
// every character as \uN (MonthFile::saveEntry).
RtfWriteOptions entryRtfOptions()
{
    return RtfWriteOptions::storedEntry();
}

void writeDay(TDataFile &file, const DiaryDay &day, const QByteArray &rtf, std::optional<qint32> icon,
              std::optional<qint32> size)
{
    // Every copy of all three records for the day is removed first, so no stale or duplicate
    // journal, icon or size remains. An icon or size given as nullopt ends up absent, not zero.
    const QString key = day.dateKey();
    for (const char *section : {MonthFiles::kJournal, MonthFiles::kIcon, MonthFiles::kSize})
        MonthFiles::removeEveryCopy(file, QLatin1String(section), key);
    file.WriteStream(QLatin1String(MonthFiles::kJournal), key, rtf);
    if (icon)
        file.WriteInteger(QLatin1String(MonthFiles::kIcon), key, *icon);
    if (size)
        file.WriteInteger(QLatin1String(MonthFiles::kSize), key, *size);
}

// Appends the whole of from at cursor, its pictures included.
void appendDocument(QTextCursor &cursor, const QTextDocument &from)
{
    QTextDocument *to = cursor.document();
    for (QTextBlock block = from.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // Image resources are copied under their own names before the fragment goes in. The
            // fragment's image formats refer to pictures only by name, and the target document
            // looks the name up among its own resources.
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                const QUrl name(format.toImageFormat().name());
                to->addResource(QTextDocument::ImageResource, name, from.resource(QTextDocument::ImageResource, name));
            }
        }
    }
    cursor.insertFragment(QTextDocumentFragment(&from));
}

// One source entry as it goes into a day: its time above it, when it has one.
std::unique_ptr<QTextDocument> unitDocument(const SourceEntry &entry)
{
    auto unit = std::make_unique<QTextDocument>();
    QTextCursor cursor(unit.get());
    // The time line is bold "HH:mm" in its own block, and the entry starts in the next block.
    if (entry.time.isValid()) {
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.insertText(entry.time.toString(QStringLiteral("HH:mm")), bold);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    // An exact entry is rebuilt from its RTF; otherwise its document is used. An entry with
    // neither gives only the time line, or an empty unit.
    if (entry.exact) {
        QTextDocument loaded;
        loadRtf(loaded, entry.rtf);
        appendDocument(cursor, loaded);
    } else if (entry.document) {
        appendDocument(cursor, *entry.document);
    }
    return unit;
}

// The text by which a unit is recognised, taken from its RTF as the stored
// entries' text is, so both sides are read alike.
QString unitText(const QTextDocument &unit)
{
    // The time line is part of the unit, so a timed entry is recognised only when the day holds
    // its "HH:mm" followed by the same text.
    return EntryText::comparableText(rtfPlainText(saveRtf(unit, entryRtfOptions())));
}

// Whether held contains text as whole words: a short entry ("ok") is not
// taken for a word inside another text.
bool holds(const QString &held, const QString &text)
{
    // Tries every occurrence, not just the first. For held "okay ok" and text "ok": at 0 the next
    // character is 'a', so it is rejected; at 5 the match reaches the end, so it is found. The
    // caller never passes empty text.
    for (qsizetype at = held.indexOf(text); at >= 0; at = held.indexOf(text, at + 1)) {
        const qsizetype end = at + text.size();
        if ((at == 0 || held[at - 1] == u' ') && (end == held.size() || held[end] == u' '))
            return true;
    }
    return false;
}

bool entryBefore(const SourceEntry *a, const SourceEntry *b)
{
    // Entries without a time keep their place, before the timed ones.
    if (a->time.isValid() != b->time.isValid())
        return !a->time.isValid();
    // Two untimed entries compare equal both ways, so with stable_sort they stay in source order;
    // timed ones go by ascending time.
    return a->time.isValid() && a->time < b->time;
}

} // namespace

QString separatorText(SourceKind kind)
{
    // What the diary stores does not change with the interface language.
    return QStringLiteral("--- Imported from %1 ---").arg(displayName(kind));
}

ImportSummary importInto(const SourceData &source, const QString &dataDir, const DataKeys &keys,
                         const ImportOptions &options)
{
    ImportSummary summary;
    // Problems and skips found while reading the source are carried into the summary unchanged.
    summary.problems = source.problems;
    summary.skipped = source.skipped;

    // Month (its first day) -> day number -> the day's entries.
    QMap<DiaryDay, QMap<int, QList<const SourceEntry *>>> months;
    // The QMap keys keep months and days in ascending order. The pointers into source.entries stay
    // valid for the whole call, since source is const.
    for (const SourceEntry &entry : source.entries)
        months[entry.day.withDay(1)][entry.day.day()].append(&entry);

    const int total = int(months.size());
    int done = 0;
    for (auto month = months.cbegin(); month != months.cend(); ++month) {
        MonthFile file(dataDir, month.key().month(), month.key().year(), keys,
                       options.write ? TDataFile::OpenMode::CreateIfMissing : TDataFile::OpenMode::ExistingOnly);
        std::optional<RecordBatch> batch;
        if (options.write)
            batch.emplace(file.file());
        for (auto dayIt = month.value().cbegin(); dayIt != month.value().cend(); ++dayIt) {
            const DiaryDay day = month.key().withDay(dayIt.key());
            QList<const SourceEntry *> entries = dayIt.value();
            // Sorted with entryBefore: untimed entries first in source order, then timed ones by
            // time.
            std::stable_sort(entries.begin(), entries.end(), entryBefore);
            // Read from the file as it is in this pass, before anything of this month is written.
            const bool existing = file.hasEntry(day.day());

            // The fast path checks no text against held, so even an entry with empty text is
            // written and counted here.
            if (!existing && entries.size() == 1 && !entries.first()->time.isValid()) {
                // The common case: one entry into an empty day, written as it is.
                const SourceEntry &entry = *entries.first();
                if (options.write) {
                    // An exact entry keeps its stored RTF, and its icon and size only when the
                    // source had them. Otherwise the RTF is made from the document and the size is
                    // its text length.
                    if (entry.exact) {
                        writeDay(file.file(), day, entry.rtf,
                                 entry.hasIcon ? std::optional<qint32>(entry.icon) : std::nullopt,
                                 entry.hasSize ? std::optional<qint32>(entry.size) : std::nullopt);
                    } else {
                        writeDay(file.file(), day, saveRtf(*entry.document, entryRtfOptions()), entry.icon,
                                 entryTextLength(*entry.document));
                    }
                }
                ++summary.daysNew;
                ++summary.entriesAdded;
                continue;
            }

            QTextDocument composed;
            QString held; // the comparable text of the day so far
            qint32 icon = 0;
            if (existing) {
                // The day's existing text, made comparable the same way as the units, is what the
                // new units are matched against.
                held = EntryText::comparableText(rtfSearchText(file.journal(day.day())));
                icon = file.ReadDayIcon(day.day());
            }
            std::vector<std::unique_ptr<QTextDocument>> added;
            qint32 wantedIcon = 0;
            for (const SourceEntry *entry : std::as_const(entries)) {
                std::unique_ptr<QTextDocument> unit = unitDocument(*entry);
                const QString text = unitText(*unit);
                // A unit with no text, or one the day already holds, counts as present and is left
                // out.
                if (text.isEmpty() || holds(held, text)) {
                    ++summary.entriesPresent;
                    continue;
                }
                // Appended with a space, so a second identical entry for the same day is
                // recognised as held.
                held += u' ' + text;
                // The first added entry with an icon of 1 or more supplies the icon; it is used
                // only when the day has none.
                const qint32 entryIcon = entry->exact ? (entry->hasIcon ? entry->icon : 0) : entry->icon;
                if (wantedIcon < 1 && entryIcon >= 1)
                    wantedIcon = entryIcon;
                added.push_back(std::move(unit));
            }
            // When nothing is added the day is neither written nor counted.
            if (added.empty())
                continue;
            summary.entriesAdded += int(added.size());
            if (existing)
                ++summary.daysAppended;
            else
                ++summary.daysNew;
            // The counting pass stops here, after counting exactly as the writing pass does.
            if (!options.write)
                continue;

            QTextCursor cursor(&composed);
            // The existing entry is kept whole and followed by the separator in a new block. The
            // first unit then also starts in a new block, as first is false.
            if (existing) {
                file.loadEntry(day.day(), composed);
                cursor.movePosition(QTextCursor::End);
                cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
                cursor.insertText(separatorText(source.kind), QTextCharFormat());
            }
            bool first = !existing;
            for (const auto &unit : std::as_const(added)) {
                if (!first)
                    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
                first = false;
                appendDocument(cursor, *unit);
            }
            if (icon < 1)
                icon = wantedIcon;
            // The whole day is rewritten: the existing entry, the separator and the new units,
            // together as one RTF.
            writeDay(file.file(), day, saveRtf(composed, entryRtfOptions()), icon, entryTextLength(composed));
        }
        if (batch) {
            // The month's batch is committed before the next month is opened.
            batch->commit();
            file.flushInBackground();
        }
        ++done;
        // Called for every month that has source entries, even when nothing was added to it.
        if (options.progress)
            options.progress(done, total);
    }
    if (options.write)
        BackgroundSync::waitForAll();
    return summary;
}

ImportSummary importDiary(const SourceData &source, const QString &appDir, const DataKeys &keys,
                          const ImportOptions &options)
{
    const QString dataDir = MonthFiles::dataDir(appDir);
    if (!options.write)
        return importInto(source, dataDir, keys, options);
    // A look first: an import that adds nothing makes no backup either.
    ImportOptions look;
    look.write = false;
    const ImportSummary counted = importInto(source, dataDir, keys, look);
    // Nothing to add: the counting summary is returned, with no backup made and backup left empty.
    if (counted.entriesAdded == 0)
        return counted;
    // The backup is made before any month is written; if it throws, no month has been touched.
    const QString backup = Backup::make(appDir, Backup::folderOf(appDir));
    ImportSummary summary = importInto(source, dataDir, keys, options);
    summary.backup = backup;
    return summary;
}

QStringList describe(const ImportSummary &summary, bool written)
{
    QStringList lines;
    lines
        << (written ? tr("Days with a new entry: %1") : tr("Days that would get a new entry: %1")).arg(summary.daysNew);
    lines << (written ? tr("Days with text appended: %1") : tr("Days that would get text appended: %1"))
                 .arg(summary.daysAppended);
    lines << tr("Entries already in the diary: %1").arg(summary.entriesPresent);
    lines << tr("Entries or files skipped: %1").arg(summary.skipped);
    for (const Problem &p : summary.problems)
        lines << p.describe();
    return lines;
}

bool sourceKindOfName(const QString &name, SourceKind *kind)
{
    static const std::pair<const char *, SourceKind> names[] = {
        {"rednotebook", SourceKind::RedNotebook}, {"dayone", SourceKind::DayOne},    {"jrnl", SourceKind::Jrnl},
        {"markdown", SourceKind::Markdown},       {"json", SourceKind::DayvaneJson},
    };
    for (const auto &[n, k] : names) {
        // Exact, case-sensitive names, the same ones nameOfSourceKind returns. On no match kind is
        // left untouched and false is returned.
        if (name == QLatin1String(n)) {
            *kind = k;
            return true;
        }
    }
    return false;
}

QString nameOfSourceKind(SourceKind kind)
{
    switch (kind) {
    case SourceKind::RedNotebook: return QStringLiteral("rednotebook");
    case SourceKind::DayOne: return QStringLiteral("dayone");
    case SourceKind::Jrnl: return QStringLiteral("jrnl");
    case SourceKind::Markdown: return QStringLiteral("markdown");
    case SourceKind::DayvaneJson: return QStringLiteral("json");
    }
    // Reached only for a value outside the enum; it gives an empty name.
    return {};
}

QString displayName(SourceKind kind)
{
    switch (kind) {
    case SourceKind::RedNotebook: return QStringLiteral("RedNotebook");
    case SourceKind::DayOne: return QStringLiteral("Day One");
    case SourceKind::Jrnl: return QStringLiteral("jrnl");
    case SourceKind::Markdown: return QStringLiteral("Markdown files");
    case SourceKind::DayvaneJson: return QStringLiteral("a Dayvane export");
    }
    return {};
}

QString Problem::describe() const
{
    // A line of 0 or less means the problem concerns the whole file: "file: message"; otherwise
    // "file:line: message".
    return line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message)
                    : QStringLiteral("%1: %2").arg(file, message);
}

} // namespace Transfer
