#pragma once
// Builds a report into a text document, without widgets: the report page
// builds into its view's document, a command-line export into a document of
// its own.
//
// Each day with an entry is appended at the end of the report as two pieces
// of RTF, read in through the RTF reader at a cursor:
// - the header ("一月 5, 2000") and one empty line, in the header font;
// - the entry as stored, with its own formatting, and two empty lines.
// Each piece is first laid out in a scratch document of its own and written
// out as RTF, so the report holds exactly what a copy between two rich edits
// gives: the header document's default font is the header font, the entry
// document's that of the report, and the empty lines take the character
// format of the text before them but are plain paragraphs: no bullet, no
// indent, even after an entry that ends in a bulleted line.
//
// The walk is Find's (DiarySearch.h): every day number of every month from
// the range's cursor until the end test holds. Month files are read through
// ReportSource, never created. Record store errors pass; what was appended
// before stays in the report. The document lays text out with fonts, so the
// program needs a QGuiApplication (an offscreen one will do).

#include <functional>
#include <memory>

#include <QByteArrayView>
#include <QFont>
#include <QString>

#include "core/search/DiarySearch.h"
#include "core/search/ReportSource.h"

class QTextDocument;

class ReportBuilder {
public:
    // The month's name for the headers (1..12).
    using MonthName = std::function<QString(int month)>;

    // What a caller sees of a build; every hook may be left empty.
    struct Hooks {
        // A day is about to be appended under this header.
        std::function<void(const QString &header)> appending;
        // The day is in the report.
        std::function<void()> appended;
        // After every day the walk visits: false stops the build.
        std::function<bool()> goOn;
    };

    ReportBuilder(QTextDocument &report, DiaryLocation location, MonthName monthName, Hooks hooks = {});
    ~ReportBuilder();
    ReportBuilder(const ReportBuilder &) = delete;
    ReportBuilder &operator=(const ReportBuilder &) = delete;

    // Appends every day of range that has an entry, after what the report
    // holds. True when the walk reached the end of the range, false when a
    // hook stopped it.
    bool build(const ScanRangeRecord &range);

    // Appends the day when it has an entry; true when it did.
    bool appendDay(const DiaryDay &day);

    // Appends one day's header and entry (stored RTF, or plain text).
    void append(const QString &header, QByteArrayView entryRtf);

    // The header font: "MS Sans Serif" (the interface faces behind it), 19
    // pixels, bold and underlined.
    static QFont headerFont();

private:
    QTextDocument &m_report;
    MonthName m_monthName;
    Hooks m_hooks;
    ReportSource m_source;
};
