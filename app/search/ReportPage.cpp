#include "app/search/ReportPage.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/DateText.h"
#include "app/editor/RichEditRawRtf.h"
#include "app/page/PlainMessage.h"
#include "app/search/DatePicker.h"
#include "app/search/DayJump.h"
#include "core/search/PdfText.h"
#include "core/search/ReportBuilder.h"
#include "core/search/ReportExport.h"
#include "app/search/SearchSession.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/rtf/RtfCodec.h"

namespace {

void moveCaretToEnd(QTextEdit &edit)
{
    QTextCursor cursor = edit.textCursor();
    cursor.movePosition(QTextCursor::End);
    edit.setTextCursor(cursor);
}

} // namespace

ReportPage::ReportPage(PageHost &host, SearchSession &session, std::function<QDate()> calendarDate, QWidget *parent)
    : Page(host, QStringLiteral("PageReport"), parent), m_session(session), m_calendarDate(std::move(calendarDate))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    Panel7 = new QWidget(this);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    auto *viewLayout = new QVBoxLayout(Panel7);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    ReportView = new TRichEditRawRtf(Panel7);
    ReportView->setObjectName(QStringLiteral("ReportView"));
    ReportView->setAcceptRichText(true);
    viewLayout->addWidget(ReportView);
    layout->addWidget(Panel7, 1);
    // DiaryMenu, and the toolbar following the selection while ReportView is
    // ActiveEditor (page switching makes it so).
    m_host.attachEditor(ReportView, EditorRole::Report);
    ReportView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ReportView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    createBottomBar();
    layout->addWidget(Panel6);
    openHeadingsOnDoubleClick();

    connect(&m_session, &SearchSession::runningChanged, this, &ReportPage::setRunning);
    m_session.watchWindow(m_host.hostWindow());
}

ReportPage::~ReportPage() = default;

void ReportPage::openHeadingsOnDoubleClick()
{
    // A heading is a line of its own that reads as a long date.
    openDayOnDoubleClick(*ReportView, m_host,
                         [](const QTextCursor &at) { return DiaryDay::fromLongText(at.block().text()); });
}

void ReportPage::createBottomBar()
{
    Panel6 = new QWidget(this);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    // Two rows, so that the smallest window has room for every date and
    // caption in either language: the range and the report's size above,
    // the buttons below.
    auto *rows = new QVBoxLayout(Panel6);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(6);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    rows->addLayout(bar);
    rows->addLayout(buttons);

    const QDate today = Clock::today();
    FromDate = createDatePicker(Panel6, "FromDate", today);
    FromDate->setToolTip(tr("選擇開始日期"));
    ToDate = createDatePicker(Panel6, "ToDate", today);
    ToDate->setToolTip(tr("選擇結束日期"));

    auto button = [this](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, Panel6);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        return b;
    };
    Button10 = button("Button10", tr("建立"), tr("建立這個報告"));
    ReportClear = button("ReportClear", tr("清除"), tr("清除這個報告視窗"));
    ReportPrint = button("ReportPrint", tr("列印"), tr("列印這個報告視窗說明主題"));
    ReportPreview = button("ReportPreview", tr("預覽"), tr("預覽列印這個報告視窗"));
    ReportExport = button("ReportExport", tr("輸出"), tr("儲存這個報告視窗說明主題到磁碟檔案"));
    DebugSize = new QLabel(Panel6);
    DebugSize->setObjectName(QStringLiteral("DebugSize"));
    DebugSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *fromLabel = new QLabel(tr("從:"), Panel6);
    fromLabel->setBuddy(FromDate);
    auto *toLabel = new QLabel(tr("到:"), Panel6);
    toLabel->setBuddy(ToDate);
    bar->addWidget(fromLabel);
    bar->addWidget(FromDate);
    bar->addWidget(toLabel);
    bar->addWidget(ToDate);
    bar->addStretch(1);
    bar->addWidget(DebugSize);
    buttons->addWidget(Button10);
    buttons->addWidget(ReportClear);
    buttons->addWidget(ReportPrint);
    buttons->addWidget(ReportPreview);
    buttons->addWidget(ReportExport);
    buttons->addStretch(1);

    connect(Button10, &QPushButton::clicked, this, &ReportPage::Button10Click);
    connect(ReportClear, &QPushButton::clicked, this, &ReportPage::ReportClearClick);
    connect(ReportPrint, &QPushButton::clicked, this, &ReportPage::ReportPrintClick);
    connect(ReportPreview, &QPushButton::clicked, this, &ReportPage::ReportPreviewClick);
    connect(ReportExport, &QPushButton::clicked, this, &ReportPage::ReportExportClick);
}

void ReportPage::setRunning(bool running)
{
    for (QPushButton *b : {Button10, ReportClear, ReportPrint, ReportPreview, ReportExport})
        b->setEnabled(!running);
}

void ReportPage::enterPage()
{
    m_host.setActiveEditor(ReportView);
    FromDate->setDate(m_calendarDate());
    ToDate->setDate(Clock::today());
}

void ReportPage::Button10Click()
{
    if (m_session.running())
        return;
    // A later first day than last day is taken as the range between the two
    // dates: the pickers show it in order, and the status line says so once
    // the build is over.
    const bool swapped = FromDate->date() > ToDate->date();
    if (swapped) {
        const QDate later = FromDate->date();
        FromDate->setDate(ToDate->date());
        ToDate->setDate(later);
    }
    m_session.Search.ScanRange.cursor = scanDayOf(FromDate->date());
    m_session.Search.ScanRange.end = scanDayOf(ToDate->date());
    BuildReport();
    if (swapped)
        m_host.ShowStatus(tr("  The first day was after the last day: the report runs from %1 to %2.")
                              .arg(DateText::shortDate(FromDate->date()), DateText::shortDate(ToDate->date())));
}

void ReportPage::showReportEnd()
{
    moveCaretToEnd(*ReportView);
    showSize();
}

void ReportPage::showSize()
{
    // The report's length in characters, as the status line counts an
    // entry; nothing for an empty report.
    const int length = entryTextLength(*ReportView->document());
    DebugSize->setText(length > 0 ? tr("Characters: %1").arg(QLocale().toString(length)) : QString());
}

std::unique_ptr<ReportBuilder> ReportPage::makeBuilder(std::function<bool()> goOn, bool paced)
{
    const AppState &state = m_host.state();
    ReportBuilder::Hooks hooks;
    hooks.goOn = std::move(goOn);
    hooks.appending = [this](const QString &header) { m_host.ShowStatus(tr("Processing... ") + header); };
    if (!paced)
        hooks.appended = [this] { showReportEnd(); };
    return std::make_unique<ReportBuilder>(*ReportView->document(), DiaryLocation{state.dataDir(), state.DataKey},
                                           &DiaryDay::shownMonthName, std::move(hooks));
}

void ReportPage::BuildReport()
{
    if (m_session.running())
        return;
    const ScanRangeRecord range = m_session.Search.ScanRange;

    SearchSession::Run run(m_session);
    const bool wasReadOnly = ReportView->isReadOnly();
    ReportView->setReadOnly(true);
    const auto readOnlyBack = qScopeGuard([this, wasReadOnly] { ReportView->setReadOnly(wasReadOnly); });
    ReportView->clear();
    // A build is no edit to undo step by step; undo starts afresh after it.
    ReportView->setUndoRedoEnabled(false);
    const auto undoBack = qScopeGuard([this] { ReportView->setUndoRedoEnabled(true); });

    // What the build appends between two looks of the window is one edit of
    // the document, laid out once when the window is to show it; the caret
    // and the size label follow then, and at the end. (Laying out and
    // counting the report after every day made a year's report cost several
    // times its own building.)
    QTextCursor edit(ReportView->document());
    edit.beginEditBlock();
    const auto editEnds = qScopeGuard([this, &edit] {
        edit.endEditBlock();
        showReportEnd();
    });
    ProgressPacer pacer(SearchSession::kReportProgressIntervalMs);
    const std::unique_ptr<ReportBuilder> builder = makeBuilder(
        [this, &pacer, &edit] {
            if (pacer.due()) {
                edit.endEditBlock();
                showReportEnd();
                QCoreApplication::processEvents();
                edit.beginEditBlock();
            }
            return !m_session.stopRequested(); // false: the window is closing
        },
        true);
    const QScopedValueRollback current(m_builder, builder.get());
    if (builder->build(range))
        m_host.ShowStatus(QString());
}

void ReportPage::AppendReportDay(int month, int day, int year)
{
    const DiaryDay date(year, month, day);
    if (m_builder) {
        m_builder->appendDay(date);
        return;
    }
    makeBuilder()->appendDay(date);
}

void ReportPage::ReportClearClick()
{
    ReportView->clear();
    showSize();
}

void ReportPage::preparePrinter(QPrinter &printer) const
{
    printer.setDocName(QString::fromLatin1(kPrintJobTitle));
}

bool ReportPage::reportEmpty() const
{
    return ReportView->document()->isEmpty();
}

void ReportPage::printFromKey()
{
    if (m_session.running())
        return;
    if (reportEmpty())
        Button10Click();
    ReportPrintClick();
}

namespace {

// Printing into a PDF file: the file is complete once the print returns; its
// text is mended as the exported PDF's is (PdfText.h).
void mendPrintedPdf(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        PdfText::mendRadicalsInFile(printer.outputFileName());
}

} // namespace

void ReportPage::ReportPrintClick()
{
    if (reportEmpty()) {
        PlainMessage::show(tr("Print"),
                           tr("The report is empty: there is nothing to print. Choose the days and press \"%1\" first.")
                               .arg(Button10->text()),
                           PlainMessage::Icon::None);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    QPrintDialog dialog(&printer, m_host.hostWindow());
    // No page range and no selection: the whole report, on a printer or into
    // a PDF file.
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies
                      | QAbstractPrintDialog::PrintToFile);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_host.ShowStatus(tr("  Printing..."));
    ReportExport::print(*ReportView->document(), printer);
    mendPrintedPdf(printer);
}

void ReportPage::ReportPreviewClick()
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    QPrintPreviewDialog preview(&printer, m_host.hostWindow());
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) {
        m_host.ShowStatus(tr("  Printing..."));
        ReportExport::print(*ReportView->document(), *target);
        mendPrintedPdf(*target);
    });
    preview.exec();
}

void ReportPage::ReportExportClick()
{
    QFileDialog dialog(m_host.hostWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // One filter per format; the chosen filter decides the format and the
    // suffix added to a name typed without one.
    const QList<std::pair<ReportExport::Format, QString>> filters{
        {ReportExport::Format::Rtf, tr("Rich 文字 (RTF) (*.rtf)")},
        {ReportExport::Format::Pdf, tr("PDF (*.pdf)")},
        {ReportExport::Format::Html, tr("HTML (*.html *.htm)")},
        {ReportExport::Format::Markdown, tr("Markdown (*.md)")},
        {ReportExport::Format::Text, tr("Plain text (*.txt)")},
    };
    QStringList names;
    for (const auto &filter : filters)
        names << filter.second;
    dialog.setNameFilters(names);
    dialog.setDefaultSuffix(QStringLiteral("rtf"));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString &name) {
        for (const auto &filter : filters)
            if (filter.second == name)
                dialog.setDefaultSuffix(ReportExport::suffixOf(filter.first));
    });
    dialog.setDirectory(m_host.state().AppDir);
    // An existing file is replaced without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    ReportExport::Format format = ReportExport::Format::Rtf;
    for (const auto &filter : filters)
        if (filter.second == dialog.selectedNameFilter())
            format = filter.first;
    exportTo(dialog.selectedFiles().constFirst(), format);
}

void ReportPage::exportTo(const QString &fileName, ReportExport::Format format)
{
    ReportExport::write(*ReportView->document(), format, fileName, QString::fromLatin1(kPrintJobTitle));
}
