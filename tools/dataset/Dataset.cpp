/*
 * Builds a deterministic diary for measurements. For each month of the chosen years, generate
 * clears the old month file, writes one RTF entry per day through a record batch, and optionally
 * writes a RedNotebook text file of the same days. It first writes the password key to the
 * settings file. entryRtf and entryIcon each seed their own splitmix64 generator from the date, so
 * a day's text, formats and icon depend only on the date and the size options. The key is empty
 * when there is no password.
 */
#include "tools/dataset/Dataset.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include "core/Settings.h"
#include "core/diary/MonthFile.h"
#include "platform/AppDir.h"
#include "platform/Errors.h"
#include "platform/rtf/RtfCodec.h"
#include "recordstore/PasswordTransform.h"
#include "recordstore/RecordBatch.h"

namespace Dataset {

namespace {

// splitmix64: small, fast and the same everywhere.
class Random {
public:
    explicit Random(quint64 seed) : m_state(seed) { }
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n must be positive, since the draw is taken modulo n.
    int below(int n) { return int(next() % quint64(n)); }

private:
    quint64 m_state;
};

// pickSentence relies on the order here: the first twelve sentences are Chinese and the rest
// English, so new Chinese sentences must go before the English ones and the count in pickSentence
// must match.
const char *const kSentences[] = {
    "今天早上下了一場小雨，空氣很清新。",     "和朋友在咖啡店聊了一個下午。",
    "工作進度比預期的快，心情很好。",         "晚上讀完了一本關於旅行的書。",
    "去市場買了新鮮的水果和蔬菜。",           "公園裡的花都開了，散步的人很多。",
    "寫信給遠方的家人，告訴他們最近的生活。", "學了一首新的歌，練習了很久。",
    "會議拖得太長，下次要先準備好議程。",     "天氣轉涼了，記得多穿一件外套。",
    "整理書架時找到了以前的日記本。",         "嘗試做了一道新菜，味道還不錯。",
    "Met the team for the quarterly review.", "Long walk by the river after dinner.",
    "Fixed the bicycle and oiled the chain.", "Finished the draft of the report, two pages left.",
    "Called the bank about the new account.", "Planted tomatoes and basil on the balcony.",
};

const char *const kFaces[] = {"新細明體", "標楷體", "Arial", "Times New Roman"};

// Sentences of the long entries: mostly English, one in six Chinese.
const char *pickSentence(Random &random, bool mostlyEnglish)
{
    constexpr int chinese = 12;
    constexpr int all = int(std::size(kSentences));
    if (!mostlyEnglish)
        return kSentences[random.below(all)];
    return random.below(6) == 0 ? kSentences[random.below(chinese)] : kSentences[chinese + random.below(all - chinese)];
}

// Unless first, it starts a new block. One paragraph in ten is centred, one in ten right-aligned,
// and one in eight becomes a disc list. A long entry gets 3 to 6 sentences and a short one 1 to 3.
// Each sentence gets its own face, one of the sizes 9, 11, 13 or 15 pt, and sometimes bold,
// italic, underline or a colour with channels 0..199.
void addParagraph(QTextCursor &cursor, Random &random, bool first, bool mostlyEnglish = false)
{
    if (!first)
        cursor.insertBlock();
    QTextBlockFormat block;
    const int alignment = random.below(10);
    block.setAlignment(alignment == 0 ? Qt::AlignHCenter : alignment == 1 ? Qt::AlignRight : Qt::AlignLeft);
    cursor.setBlockFormat(block);
    if (random.below(8) == 0) {
        QTextListFormat list;
        list.setStyle(QTextListFormat::ListDisc);
        cursor.createList(list);
    }
    const int sentences = mostlyEnglish ? 3 + random.below(4) : 1 + random.below(3);
    for (int i = 0; i < sentences; ++i) {
        QTextCharFormat format;
        format.setFontFamilies({QString::fromUtf8(kFaces[random.below(4)])});
        format.setFontPointSize(9 + random.below(4) * 2);
        format.setFontWeight(random.below(5) == 0 ? QFont::Bold : QFont::Normal);
        format.setFontItalic(random.below(7) == 0);
        format.setFontUnderline(random.below(9) == 0);
        if (random.below(6) == 0)
            format.setForeground(QColor::fromRgb(random.below(200), random.below(200), random.below(200)));
        cursor.insertText(QString::fromUtf8(pickSentence(random, mostlyEnglish)) + QLatin1Char(' '), format);
    }
}

// A YAML double-quoted scalar.
QByteArray yamlQuoted(const QString &text)
{
    QByteArray out = "\"";
    // The string is escaped byte by byte over its UTF-8. Multi-byte characters pass through
    // unchanged because their bytes are all 0x80 or above and match no case.
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default: out += c; break;
        }
    }
    return out + '"';
}

} // namespace

QByteArray keyOf(const QString &password)
{
    return PasswordTransform(password.toUtf8(), TransformDirection::Forward);
}

QByteArray entryRtf(int year, int month, int day, int entrySize, int textChars)
{
    // The seed for 2000-03-05 is 20000305, so every date gets its own stream.
    Random random(quint64(year) * 10000 + quint64(month) * 100 + quint64(day));
    QTextDocument document;
    QTextCursor cursor(&document);
    RtfWriteOptions options;
    options.codePage = 950;
    QByteArray rtf;
    bool first = true;
    if (textChars > 0) {
        do {
            addParagraph(cursor, random, first, true);
            first = false;
        } while (document.characterCount() - 1 < textChars);
        return saveRtf(document, options);
    }
    // Paragraphs are added until the RTF reaches the size.
    do {
        addParagraph(cursor, random, first);
        first = false;
        // The document is saved after every paragraph, so the entry stops at the first paragraph
        // that brings the RTF to entrySize bytes or more.
        rtf = saveRtf(document, options);
    } while (rtf.size() < entrySize);
    return rtf;
}

int entryIcon(int year, int month, int day)
{
    // This seed differs from the one in entryRtf, so the icon draws are independent of the text
    // draws. One day in five gets an icon from 1 to 6.
    Random random(quint64(year) * 7919 + quint64(month) * 31 + quint64(day));
    return random.below(5) == 0 ? 1 + random.below(6) : 0;
}

Summary generate(const Options &options)
{
    Summary summary;
    // A whole application directory, as the converter leaves one: the folder,
    // the private data folder and calstore.dat with the stored password
    // (empty for none, so an earlier password there cannot outlive the data).
    const QString dataDir = MonthFiles::dataDir(options.appDir);
    if (!AppDirectory::ensureExists(options.appDir) || !AppDirectory::ensurePrivateDir(dataDir))
        throw EFileError(QCoreApplication::translate("dayvane-dataset", "Cannot create the folder %1.").arg(dataDir));
    const QByteArray key = options.password.isEmpty() ? QByteArray() : keyOf(options.password);
    {
        // The settings file is written and flushed in its own scope, so it is closed before any
        // month file is touched.
        SettingsFile settings(options.appDir);
        settings.write(SettingsKeys::Handle, key);
        settings.file().Flush();
    }
    for (int year = options.startYear; year < options.startYear + options.years; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const QString path = MonthFiles::fileName(dataDir, month, year);
            // Removing the file first makes the month start empty, so a new run replaces the old
            // entries instead of adding to them.
            QFile::remove(path);
            MonthFile file(dataDir, month, year, key);
            TDataFile &records = file.file();
            RecordBatch batch(records);
            const int days = QDate(year, month, 1).daysInMonth();
            QByteArray rednotebook;
            for (int day = 1; day <= days; ++day) {
                const QByteArray rtf = entryRtf(year, month, day, options.entrySize, options.textChars);
                if (!options.rednotebookDir.isEmpty())
                    rednotebook += QByteArray::number(day)
                        + ": {text: " + yamlQuoted(rtfPlainText(rtf, RtfBreaks::Newlines)) + "}\n";
                const QString dateKey = DiaryDay(year, month, day).dateKey();
                MonthFiles::writeDay(records, dateKey, rtf, entryIcon(year, month, day), entryTextLength(rtf));
                ++summary.entries;
                summary.rtfBytes += rtf.size();
            }
            // All the days of the month are committed together. The file size below is read only
            // after this commit.
            batch.commit();
            if (!options.rednotebookDir.isEmpty()) {
                QDir().mkpath(options.rednotebookDir);
                QFile out(options.rednotebookDir
                          + QStringLiteral("/%1-%2.txt").arg(year).arg(month, 2, 10, QLatin1Char('0')));
                if (!out.open(QIODevice::WriteOnly) || out.write(rednotebook) != rednotebook.size())
                    throw EFileError(
                        QCoreApplication::translate("dayvane-dataset", "Cannot write %1.").arg(out.fileName()));
            }
            ++summary.months;
            summary.fileBytes += QFileInfo(path).size();
        }
    }
    return summary;
}

} // namespace Dataset
