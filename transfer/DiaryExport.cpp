/*
 * Turns the stored diary into two export forms: one indented JSON document, and a folder of one
 * Markdown file per day with its pictures beside it. forEachEntry drives both. It opens each
 * present month file read-only, in ascending order, and hands every flagged day's stored RTF to a
 * callback, reporting progress after each month. diaryJson builds its day array in that callback,
 * then adds the special days and, on request, the organizer. exportMarkdownFolder renders each
 * entry through a QTextDocument, writing its pictures before the Markdown that links to them.
 * Every file goes through writeFile and every folder through makeFolder, which set restrictive
 * modes.
 */
#include "transfer/DiaryExport.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

#include "core/Settings.h"
#include "core/SpecialDays.h"
#include "core/diary/DocumentPictures.h"
#include "core/diary/MonthFile.h"
#include "core/organizer/OrganizerStore.h"
#include "platform/rtf/RtfPicture.h"
#include "platform/Errors.h"
#include "platform/rtf/RtfCodec.h"

namespace Transfer {

namespace {

// Uses the same "Transfer" context as the tr in DiaryImport.cpp, so both files' messages are
// translated together.
QString tr(const char *text)
{
    return QCoreApplication::translate("Transfer", text);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileError(tr("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    ::fchmod(file.handle(), 0600);
    // The mode was set on the open handle before any byte was written. A short write or a failed
    // commit both throw, and only a successful commit replaces the file at path, so a failure
    // leaves an older file there as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EFileError(tr("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

void makeFolder(const QString &path)
{
    // An existing folder keeps its mode. When mkpath makes several levels, only the last one, path
    // itself, gets 0700.
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path))
        throw EFileError(tr("Cannot make the folder \"%1\".").arg(QDir::toNativeSeparators(path)));
    ::chmod(QFile::encodeName(path).constData(), 0700);
}

QList<DiaryDay> sortedMonths(const QString &dataDir)
{
    QList<DiaryDay> months = MonthFiles::presentMonths(dataDir);
    // Sorting with DiaryDay's ordering makes the JSON day array and the progress calls run month
    // by month in that order.
    std::sort(months.begin(), months.end());
    return months;
}

// Every day with an entry, month by month, in date order.
template <typename Visit>
void forEachEntry(const QString &appDir, const DataKeys &keys, const ExportOptions &options, Visit visit)
{
    const QString dataDir = MonthFiles::dataDir(appDir);
    const QList<DiaryDay> months = sortedMonths(dataDir);
    int done = 0;
    for (const DiaryDay &month : months) {
        // Every month here came from the present-months list, so only existing files are opened.
        MonthFile file(dataDir, month.month(), month.year(), keys, TDataFile::OpenMode::ExistingOnly);
        // The scope stays open while visit runs, so diaryJson's reads of icon and size in the same
        // file happen inside it.
        TDataFile::ReadScope scope(file.file());
        const MonthFile::Journals journals = file.journals();
        // hasEntry and rtf are indexed by day number; only 1 to 31 are visited.
        for (int d = 1; d <= 31; ++d) {
            if (journals.hasEntry[d])
                visit(file, month.withDay(d), journals.rtf[d]);
        }
        // Counted per month, even a month with no flagged day; with 12 month files the calls are
        // (1,12) up to (12,12).
        ++done;
        if (options.progress)
            options.progress(done, int(months.size()));
    }
}

bool isAscii(const QByteArray &bytes)
{
    // An empty array passes, so an empty stored entry is exported as "rtf": "" rather than as
    // Base64.
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

QByteArray diaryJson(const QString &appDir, const DataKeys &keys, const ExportOptions &options, int *days)
{
    QJsonArray dayArray;
    forEachEntry(appDir, keys, options, [&](MonthFile &file, const DiaryDay &day, const QByteArray &rtf) {
        QJsonObject o;
        // ISO date, YYYY-MM-DD.
        o.insert(QLatin1String("date"), day.toQDate().toString(Qt::ISODate));
        // Stored RTF is ASCII as this program writes it; other bytes (older
        // entries in a code page) go as Base64, so nothing is changed.
        if (isAscii(rtf))
            o.insert(QLatin1String("rtf"), QString::fromLatin1(rtf));
        else
            o.insert(QLatin1String("rtfBase64"), QString::fromLatin1(rtf.toBase64()));
        QString text = rtfSearchText(rtf);
        // Any paragraph (U+2029) or line (U+2028) separator in the search text becomes '\n', so
        // the JSON text has ordinary newlines.
        text.replace(QChar(0x2029), u'\n');
        text.replace(QChar(0x2028), u'\n');
        o.insert(QLatin1String("text"), text);
        const QString key = day.dateKey();
        TDataFile &store = file.file();
        // Icon and size are written only when stored, so a missing value stays missing rather than
        // turning into 0.
        if (store.ValueExists(QLatin1String(MonthFiles::kIcon), key))
            o.insert(QLatin1String("icon"), store.ReadInteger(QLatin1String(MonthFiles::kIcon), key, 0));
        if (store.ValueExists(QLatin1String(MonthFiles::kSize), key))
            o.insert(QLatin1String("size"), store.ReadInteger(QLatin1String(MonthFiles::kSize), key, 0));
        dayArray.append(o);
    });

    QJsonObject root;
    root.insert(QLatin1String("format"), QStringLiteral("dayvane-diary"));
    root.insert(QLatin1String("version"), 1);
    root.insert(QLatin1String("days"), dayArray);

    QJsonArray special;
    // "specialDays" is always present; it is an empty array when there is no settings file.
    if (QFileInfo::exists(SettingsFile::path(appDir))) {
        SettingsFile settings(appDir);
        for (const SpecialDay &s : SpecialDays::load(settings)) {
            QJsonObject o;
            o.insert(QLatin1String("month"), s.month);
            o.insert(QLatin1String("day"), s.day);
            o.insert(QLatin1String("description"), s.description);
            special.append(o);
        }
    }
    root.insert(QLatin1String("specialDays"), special);

    // "organizer" appears only when asked for. It is an empty object when the organizer file does
    // not exist.
    if (options.includeOrganizer) {
        const QString dataDir = MonthFiles::dataDir(appDir);
        QJsonObject organizer;
        if (QFileInfo::exists(OrganizerStoreFile::fileName(dataDir))) {
            OrganizerStore store(dataDir, keys);
            QJsonArray grid;
            // Rows are counted from 1 and columns from 0, so grid[0] holds row 1's kColumns cells.
            for (int row = 1; row <= OrganizerStoreFile::kRows; ++row) {
                QJsonArray cells;
                for (int column = 0; column < OrganizerStoreFile::kColumns; ++column)
                    cells.append(store.cell(column, row));
                grid.append(cells);
            }
            organizer.insert(QLatin1String("grid"), grid);
            for (const char *ident : {"Notes", "ToDo"}) {
                const QString name = QLatin1String(ident);
                if (!store.hasText(name))
                    continue;
                const QByteArray rtf = store.text(name);
                organizer.insert(name.toLower(),
                                 isAscii(rtf) ? QString::fromLatin1(rtf)
                                              : QStringLiteral("base64:") + QString::fromLatin1(rtf.toBase64()));
            }
        }
        root.insert(QLatin1String("organizer"), organizer);
    }
    // The count is the length of the day array, one per flagged day.
    if (days)
        *days = int(dayArray.size());
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

int exportJson(const QString &appDir, const DataKeys &keys, const QString &out, const ExportOptions &options)
{
    int days = 0;
    // The whole document is built in memory and written in one go.
    const QByteArray json = diaryJson(appDir, keys, options, &days);
    writeFile(out, json);
    return days;
}

int exportMarkdownFolder(const QString &appDir, const DataKeys &keys, const QString &outDir,
                         const ExportOptions &options)
{
    // Made before any day, so even an export with no entries leaves the folder.
    makeFolder(outDir);
    const QDir out(outDir);
    int days = 0;
    forEachEntry(appDir, keys, options, [&](MonthFile &, const DiaryDay &day, const QByteArray &rtf) {
        const QString folder =
            QStringLiteral("%1/%2").arg(day.year(), 4, 10, QLatin1Char('0')).arg(day.month(), 2, 10, QLatin1Char('0'));
        const QString base = day.toQDate().toString(Qt::ISODate);
        // After a month's first day the folder exists and makeFolder returns at once.
        makeFolder(out.filePath(folder));
        QTextDocument document;
        loadRtf(document, rtf);
        // Pictures go beside the day's file, and the text names them there.
        int pictures = 0;
        // A picture without a readable image writes no file and returns nullopt. Otherwise its PNG
        // is written, and the returned format names that file, which toMarkdown uses as the image
        // link.
        DocumentPictures::changeEach(document, [&](QTextImageFormat format) -> std::optional<QTextImageFormat> {
            // The picture's own bytes when the entry carries them, else the
            // image the document holds under its name.
            const QImage image = RtfPicture::image(document, format);
            if (image.isNull())
                return std::nullopt;
            // Counted only for pictures actually written, so a day's files are numbered 1, 2, …
            // with no gaps.
            const QString name = QStringLiteral("%1-%2.png").arg(base).arg(++pictures);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            writeFile(out.filePath(folder + u'/' + name), png);
            format.setName(name);
            return format;
        });
        // Markdown has no underline (and Qt closes a "_" after bold in the
        // wrong order), so underline is dropped as in the report's Markdown.
        QTextCursor all(&document);
        all.select(QTextCursor::Document);
        QTextCharFormat plain;
        plain.setFontUnderline(false);
        // mergeCharFormat sets only the underline property, so bold, italic and the rest stay.
        all.mergeCharFormat(plain);
        QByteArray markdown = document.toMarkdown(QTextDocument::MarkdownDialectGitHub).toUtf8();
        // Each file ends with a newline, even when the document's Markdown did not.
        if (!markdown.endsWith('\n'))
            markdown += '\n';
        writeFile(out.filePath(folder + u'/' + base + QLatin1String(".md")), markdown);
        // Counts files written, one per flagged day.
        ++days;
    });
    return days;
}

} // namespace Transfer
