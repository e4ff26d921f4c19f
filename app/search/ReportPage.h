#pragma once
// The report page "記錄": gathers the diary entries of a date range into one
// rich-text report, in calendar order, each under a header line with its
// date in the interface language ("一月 5, 2000", or "January 5, 2000" in
// English; bold and underlined in the header font). The user can
// format the report with the toolbar, print it, export it as an RTF file or
// clear it; it lives only in ReportView and is never stored.
//
// A build walks the days as Find does (DiarySearch.h) and sets ScanRange to
// its range, so Find next on the Find page then walks the report's range.
// ReportBuilder (UI-free) appends each day with an entry at the end of
// ReportView's document: the header line, then the entry as stored with its
// own formatting. The report stays read-only while it is built, so what the
// user does meanwhile never moves the next insert; the caret stands at the
// end of the report whenever the window shows it, and when the build ends.

#include <QDate>

#include <functional>
#include <memory>

#include "app/page/Page.h"
#include "core/search/ReportExport.h"

class QDateEdit;
class QLabel;
class QPrinter;
class QPushButton;
class ReportBuilder;
class SearchSession;
class TRichEditRawRtf;

class ReportPage : public Page {
    Q_OBJECT
public:
    // session is shared with the Find page and outlives this page;
    // calendarDate gives the calendar's date.
    ReportPage(PageHost &host, SearchSession &session, std::function<QDate()> calendarDate, QWidget *parent = nullptr);
    ~ReportPage() override;

    // Entering the page: ReportView becomes the toolbar's editor, FromDate
    // the calendar's date and ToDate today.
    void enterPage() override;

    // Build: ScanRange from the two pickers, then BuildReport. Pickers with
    // the first day after the last are swapped first, and the status line
    // says so after the build.
    void Button10Click();
    // Clears ReportView and appends every day of ScanRange's range that has an
    // entry. ScanRange itself is not moved. Record store errors pass; the
    // report keeps the days appended before.
    void BuildReport();
    // Appends the day to ReportView when it has an entry.
    void AppendReportDay(int month, int day, int year);
    void ReportClearClick();
    // The print dialog (no page range or selection; a printer or a PDF file),
    // then the whole report as the print job "Dayvane -- Report", laid out as
    // the screen shows it. An empty report is not printed: a message says
    // so and to build it first.
    void ReportPrintClick();
    // The print key from any page: the report page with its range as
    // entering it sets it; an empty report is built first, then printed.
    void printFromKey();
    // True when the report holds no text and no picture.
    bool reportEmpty() const;
    // The report in a print preview, from which it can be printed.
    void ReportPreviewClick();
    // The save dialog, then exportTo() in the format of the chosen filter:
    // RTF, PDF, HTML, Markdown or plain text.
    void ReportExportClick();
    // Writes the whole report in format to fileName. The file is replaced
    // only when the new one is complete: a failure raises EFileError and
    // leaves the file that was there.
    void exportTo(const QString &fileName, ReportExport::Format format = ReportExport::Format::Rtf);

    static constexpr char kPrintJobTitle[] = "Dayvane -- Report";

    QWidget *Panel7 = nullptr;
    TRichEditRawRtf *ReportView = nullptr;
    QWidget *Panel6 = nullptr;
    QDateEdit *FromDate = nullptr;
    QDateEdit *ToDate = nullptr;
    QPushButton *Button10 = nullptr;
    QPushButton *ReportClear = nullptr;
    QPushButton *ReportPrint = nullptr;
    QPushButton *ReportPreview = nullptr;
    QPushButton *ReportExport = nullptr;
    QLabel *DebugSize = nullptr; // the report's size in characters; empty for none

private:
    void createBottomBar();
    // A date heading double-clicked opens its day on the calendar page.
    void openHeadingsOnDoubleClick();
    void setRunning(bool running);
    void preparePrinter(QPrinter &printer) const;
    // A builder into ReportView that keeps the page's status line up to
    // date, and its size label and caret after every day unless paced (the
    // caller then calls showReportEnd() when the window is to show them).
    std::unique_ptr<ReportBuilder> makeBuilder(std::function<bool()> goOn = {}, bool paced = false);
    // The caret at the report's end, and its size in the label.
    void showReportEnd();
    // DebugSize: the report's length ("Characters: 6,994"), empty when empty.
    void showSize();

    SearchSession &m_session;
    std::function<QDate()> m_calendarDate;
    ReportBuilder *m_builder = nullptr; // the running build's builder
};
