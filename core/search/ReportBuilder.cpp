#include "core/search/ReportBuilder.h"

#include <QTextCursor>
#include <QTextDocument>

#include <optional>

#include "platform/rtf/RtfCodec.h"

namespace {

// Empty lines after the last paragraph. They take the character format of
// the text before them but none of its paragraph: an entry that ends in a
// bulleted line or an indented one gets plain empty lines, not empty bullets.
void addEmptyLines(QTextDocument &document, int count)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    const QTextCharFormat before = cursor.charFormat();
    for (int i = 0; i < count; ++i)
        cursor.insertBlock(QTextBlockFormat(), before);
}

// Appends a whole document at the end of the report through the RTF reader,
// as a copy from one rich edit into the caret of another does.
void appendAsRtf(QTextDocument &report, const QTextDocument &piece)
{
    QTextCursor cursor(&report);
    cursor.movePosition(QTextCursor::End);
    insertRtf(cursor, saveRtf(piece));
}

} // namespace

ReportBuilder::ReportBuilder(QTextDocument &report, DiaryLocation location, MonthName monthName, Hooks hooks)
    : m_report(report), m_monthName(std::move(monthName)), m_hooks(std::move(hooks)), m_source(std::move(location))
{ }

ReportBuilder::~ReportBuilder() = default;

QFont ReportBuilder::headerFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif")});
    font.setPixelSize(19);
    font.setBold(true);
    font.setUnderline(true);
    return font;
}

bool ReportBuilder::build(const ScanRangeRecord &range)
{
    for (DiaryDay day = walkStart(range.cursor); day.year() <= range.end.year(); day = nextScanDay(day)) {
        appendDay(day);
        if (m_hooks.goOn && !m_hooks.goOn())
            return false;
        if (endTestHolds(day, range.end))
            return true;
    }
    return true;
}

bool ReportBuilder::appendDay(const DiaryDay &day)
{
    const std::optional<QByteArray> entry = m_source.entry(day);
    if (!entry)
        return false;
    append(reportHeaderText(m_monthName ? m_monthName(day.month()) : QString(), day.day(), day.year()), *entry);
    return true;
}

void ReportBuilder::append(const QString &header, QByteArrayView entryRtf)
{
    if (m_hooks.appending)
        m_hooks.appending(header);

    // The header and one empty line, in the header font.
    QTextDocument headerPiece;
    headerPiece.setDefaultFont(headerFont());
    headerPiece.setPlainText(header);
    addEmptyLines(headerPiece, 1);
    appendAsRtf(m_report, headerPiece);

    // The entry with its own formatting and two empty lines after it; what
    // the entry leaves unformatted takes the report's font.
    QTextDocument entryPiece;
    entryPiece.setDefaultFont(m_report.defaultFont());
    loadRtf(entryPiece, entryRtf);
    addEmptyLines(entryPiece, 2);
    appendAsRtf(m_report, entryPiece);

    if (m_hooks.appended)
        m_hooks.appended();
}
