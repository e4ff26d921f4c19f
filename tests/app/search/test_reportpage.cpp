// The report page: building over a range (headers in calendar order in the
// header font, entries with their own formatting, two empty lines after
// each), building twice, empty ranges, the component-wise end, no month file
// created, export through the save dialog and read back, a failed export
// that keeps the old file, and printing through the print dialog.

#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <csignal>
#include <sys/resource.h>

#include "app/editor/RichEditRawRtf.h"
#include "app/search/ReportBuilder.h"
#include "platform/Errors.h"
#include "tests/app/search/PagesFixture.h"

using namespace SearchTest;

namespace {

// An entry with one bold word.
QByteArray boldEntry(const QString &before, const QString &boldWord, const QString &after)
{
    // Each run is inserted with its own format, so the text after the bold word gets an empty
    // format instead of taking the bold weight on from the cursor. The result is the RTF bytes
    // saveRtf makes of the document, which the tests pass to the diary as a stored entry.
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(before, QTextCharFormat());
    c.insertText(boldWord, bold);
    c.insertText(after, QTextCharFormat());
    return saveRtf(doc);
}

// One report paragraph as the tests compare it. The defaulted equality lets QCOMPARE compare whole
// lists of lines, and the QTest::toString specialisation below prints each differing line.
struct Line {
    QString text;
    bool bold;
    bool underline;
    bool operator==(const Line &) const = default;
};

// Each paragraph of a document with the format of its first character.
QList<Line> lines(const QTextDocument &doc)
{
    QList<Line> result;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        // A cursor reports the format of the character before it, so at a block's start it would
        // give the block's own format. One step right reads the first character. An empty block
        // has length 1, only its separator, so the cursor stays put and the block's format is
        // read. That is why the empty line after a header counts as bold and underlined.
        if (b.length() > 1)
            c.movePosition(QTextCursor::NextCharacter);
        const QFont f = c.charFormat().font();
        result << Line{b.text(), f.bold(), f.underline()};
    }
    return result;
}

// Only the paragraph texts, for checks where formatting does not matter.
QStringList texts(const QTextDocument &doc)
{
    QStringList result;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        result << b.text();
    return result;
}

// True if any status line starts with "Processing... ". The build shows that prefix with each day
// header it handles, so a false result means no day was put into the report.
bool sawProcessing(const QStringList &statuses)
{
    for (const QString &s : statuses)
        if (s.startsWith(QStringLiteral("Processing... ")))
            return true;
    return false;
}

// Files written by this process may grow to at most `bytes` while it lives.
class FileSizeLimit {
public:
    // Saves the current limit and the SIGXFSZ handler first. SIGXFSZ is then ignored, so a write
    // past the limit fails with an error instead of ending the test process. Only the soft limit
    // (rlim_cur) is lowered; the hard limit keeps its old value.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back before the handler does. A write between the two steps can therefore not
    // raise a signal that kills the process.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    // The whole rlimit is kept so that the soft and hard values both come back as they were.
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

namespace QTest {
// QTest calls this to print a Line when a comparison fails, for example "a bold word" bold
// underlined. The string is copied with qstrdup because testlib frees what toString returns.
template <>
char *toString(const Line &line)
{
    return qstrdup(qPrintable(QStringLiteral("\"%1\"%2%3")
                                  .arg(line.text, line.bold ? QStringLiteral(" bold") : QString(),
                                       line.underline ? QStringLiteral(" underlined") : QString())));
}
} // namespace QTest

class ReportPageTest : public QObject {
    Q_OBJECT

private slots:
    // The clock is fixed at noon on 15 June 2026, so "today" has a known value. The ToDate check
    // in enteringThePageSetsTheDatesAndTheEditor depends on it.
    void init() { Clock::setFixedForTests(QDateTime(QDate(2026, 6, 15), QTime(12, 0))); }
    void cleanup() { Clock::setFixedForTests(QDateTime()); }

    // Checks the names, captions and tooltips the form gives, the report view's registration as
    // the Report editor, and its scroll bars. It also checks the header font as ReportBuilder
    // gives it: MS Sans Serif, 19 pixels, bold and underlined.
    void controlsAsTheFormGivesThem()
    {
        Pages p;
        ReportPage &r = *p.report;
        QCOMPARE(r.objectName(), QStringLiteral("PageReport"));
        QCOMPARE(r.Button10->text(), QStringLiteral("建立"));
        QCOMPARE(r.Button10->toolTip(), QStringLiteral("建立這個報告"));
        QCOMPARE(r.ReportClear->text(), QStringLiteral("清除"));
        QCOMPARE(r.ReportClear->toolTip(), QStringLiteral("清除這個報告視窗"));
        QCOMPARE(r.ReportPrint->text(), QStringLiteral("列印"));
        QCOMPARE(r.ReportPrint->toolTip(), QStringLiteral("列印這個報告視窗說明主題"));
        QCOMPARE(r.ReportExport->text(), QStringLiteral("輸出"));
        QCOMPARE(r.ReportExport->toolTip(), QStringLiteral("儲存這個報告視窗說明主題到磁碟檔案"));
        QCOMPARE(r.FromDate->toolTip(), QStringLiteral("選擇開始日期"));
        QCOMPARE(r.ToDate->toolTip(), QStringLiteral("選擇結束日期"));
        QCOMPARE(r.DebugSize->text(), QString());
        QCOMPARE(p.host.attached.value(r.ReportView), EditorRole::Report);
        QCOMPARE(r.ReportView->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(r.ReportView->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(r.ReportView->isVisible());
        const QFont header = ReportBuilder::headerFont();
        QCOMPARE(header.families().value(0), QStringLiteral("MS Sans Serif"));
        QCOMPARE(header.pixelSize(), 19);
        QVERIFY(header.bold());
        QVERIFY(header.underline());
    }

    // The range set beforehand is overwritten. FromDate becomes the date given to Pages, ToDate
    // becomes the fixed clock's day, and the report view becomes the active editor.
    void enteringThePageSetsTheDatesAndTheEditor()
    {
        Pages p(QDate(2003, 4, 17));
        p.reportRange(QDate(2001, 1, 1), QDate(2001, 1, 2));
        p.report->enterPage();
        QCOMPARE(p.report->FromDate->date(), QDate(2003, 4, 17));
        QCOMPARE(p.report->ToDate->date(), QDate(2026, 6, 15));
        QCOMPARE(p.host.appState.ActiveEditor.data(), p.report->ReportView);
    }

    // The arguments to write are month, day and year, so 1, 7, 2000 is 7 January. The 7 January
    // entry is written before the 5 January one, but the report still lists 5 January first. The 1
    // February entry lies outside the range and must not appear.
    void buildsHeadersInOrderWithTheEntriesFormatting()
    {
        Pages p;
        p.diary.write(1, 7, 2000, {QStringLiteral("second day"), QStringLiteral("two lines")});
        p.diary.write(1, 5, 2000, boldEntry(QStringLiteral("a "), QStringLiteral("bold"), QStringLiteral(" word")));
        p.diary.write(2, 1, 2000, {QStringLiteral("outside")});
        p.reportRange(QDate(2000, 1, 1), QDate(2000, 1, 31));
        QTest::mouseClick(p.report->Button10, Qt::LeftButton);

        const QTextDocument &doc = *p.report->ReportView->document();
        const QList<Line> expected{
            {QStringLiteral("一月 5, 2000"), true, true},
            {QString(), true, true},
            {QStringLiteral("a bold word"), false, false},
            {QString(), false, false},
            {QString(), false, false},
            {QStringLiteral("一月 7, 2000"), true, true},
            {QString(), true, true},
            {QStringLiteral("second day"), false, false},
            {QStringLiteral("two lines"), false, false},
            {QString(), false, false},
            {QString(), false, false},
            {QString(), false, false},
        };
        // Each header is followed by an empty line that still has the header's format, then the
        // entry's own paragraphs in their own formats, then empty lines.
        QCOMPARE(lines(doc), expected);

        // The bold word inside the entry stays bold; its neighbours do not.
        const QString text = doc.toRawText();
        // QTextCursor needs a non-const document. The cursor is only used here to read formats.
        QTextCursor c(const_cast<QTextDocument *>(&doc));
        // The format read is that of the character before the position. Index + 2 therefore reads
        // the second letter of the word, well inside the run.
        c.setPosition(int(text.indexOf(QStringLiteral("bold"))) + 2);
        QVERIFY(c.charFormat().font().bold());
        c.setPosition(int(text.indexOf(QStringLiteral("word"))) + 2);
        QVERIFY(!c.charFormat().font().bold());
        // The header font.
        c.setPosition(2);
        QCOMPARE(c.charFormat().font().families().value(0), QStringLiteral("MS Sans Serif"));
        // The header font is given in pixels, but the document holds it in points. At 96 dpi, 19
        // px is 19 × 72 / 96 = 14.25 pt; the check allows 0.5 pt either way.
        QVERIFY(qAbs(c.charFormat().fontPointSize() - 19 * 72.0 / 96) <= 0.5);

        // The status line names each day as it is processed, in calendar order. When the build
        // ends, the status goes back to the diary page's date text.
        QVERIFY(p.host.statuses.contains(QStringLiteral("Processing... 一月 5, 2000")));
        QVERIFY(p.host.statuses.indexOf(QStringLiteral("Processing... 一月 5, 2000"))
                < p.host.statuses.indexOf(QStringLiteral("Processing... 一月 7, 2000")));
        QCOMPARE(p.host.lastStatus(), p.diaryPage->statusDateText());
        QCOMPARE(p.report->DebugSize->text(), QStringLiteral(" Size = ") + QString::number(entryTextLength(doc)));
        // After the build the caret stands at the end of the report.
        QCOMPARE(p.report->ReportView->textCursor().position(), doc.characterCount() - 1);
        QVERIFY(!p.report->ReportView->isReadOnly());
        // The session's scan range keeps the requested first and last day as DiaryDay values.
        QCOMPARE(p.session.Search.ScanRange.cursor, (DiaryDay(2000, 1, 1)));
        QCOMPARE(p.session.Search.ScanRange.end, (DiaryDay(2000, 1, 31)));

        // A second build gives the same report, not two.
        const QStringList first = texts(doc);
        p.report->Button10Click();
        QCOMPARE(texts(doc), first);

        p.report->ReportClearClick();
        QVERIFY(doc.isEmpty());
    }

    void rangesWithoutEntries_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("no entries in the range") << QDate(2000, 2, 1) << QDate(2000, 12, 31);
        QTest::newRow("first year after last year") << QDate(2001, 1, 1) << QDate(2000, 12, 31);
    }

    // The view is filled with old text beforehand to show that a build with no days in range
    // empties it. The build shows no "Processing" status and creates no file in the diary.
    void rangesWithoutEntries()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        Pages p;
        p.diary.write(1, 5, 2000, {QStringLiteral("January")});
        p.report->ReportView->setPlainText(QStringLiteral("old report"));
        const QStringList files = p.diary.files();
        p.reportRange(from, to);
        p.report->Button10Click();
        QVERIFY(p.report->ReportView->document()->isEmpty());
        QVERIFY(!sawProcessing(p.host.statuses));
        QCOMPARE(p.host.lastStatus(), p.diaryPage->statusDateText());
        QCOMPARE(p.diary.files(), files);
    }

    // 12 May falls inside the days reported. 20 May lies past the 15th, and 14 March lies before
    // the start day, so neither appears. The first paragraph is the 12 May header.
    void firstDayAfterLastDayStopsByTheComponentWiseTest()
    {
        // 10 May to 15 March of one year: 10 to 15 May.
        Pages p;
        p.diary.write(5, 12, 2001, {QStringLiteral("in")});
        p.diary.write(5, 20, 2001, {QStringLiteral("out")});
        p.diary.write(3, 14, 2001, {QStringLiteral("out too")});
        p.reportRange(QDate(2001, 5, 10), QDate(2001, 3, 15));
        p.report->Button10Click();
        const QStringList t = texts(*p.report->ReportView->document());
        QCOMPARE(t.value(0), QStringLiteral("五月 12, 2001"));
        QVERIFY(t.contains(QStringLiteral("in")));
        QVERIFY(!t.contains(QStringLiteral("out")));
        QVERIFY(!t.contains(QStringLiteral("out too")));
    }

    // The range spans three years, but only June 2002 has an entry. Its text is the third
    // paragraph: header, empty line, entry. The file list stays the same, so reading months that
    // have no file creates none.
    void aReportCreatesNoMonthFile()
    {
        Pages p;
        p.diary.write(6, 1, 2002, {QStringLiteral("June")});
        const QStringList files = p.diary.files();
        p.reportRange(QDate(2001, 1, 1), QDate(2003, 12, 31));
        p.report->Button10Click();
        QCOMPARE(texts(*p.report->ReportView->document()).value(2), QStringLiteral("June"));
        QCOMPARE(p.diary.files(), files);
    }

    // The February entry is written under a different key, so the build throws when it reaches
    // February. The January part already appended stays in the view. After the throw, the view is
    // editable, undo is on, and the build and find buttons are enabled.
    void aWrongKeyStopsTheBuildAndKeepsWhatWasAppended()
    {
        Pages p;
        p.diary.write(1, 5, 2000, {QStringLiteral("readable")});
        p.diary.key = "other";
        p.diary.write(2, 5, 2000, {QStringLiteral("not with this key")});
        p.reportRange(QDate(2000, 1, 1), QDate(2000, 3, 31));
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, p.report->Button10Click());
        QCOMPARE(texts(*p.report->ReportView->document()).mid(0, 3),
                 (QStringList{QStringLiteral("一月 5, 2000"), QString(), QStringLiteral("readable")}));
        QVERIFY(!p.report->ReportView->isReadOnly());
        QVERIFY(p.report->ReportView->document()->isUndoRedoEnabled());
        QVERIFY(p.report->Button10->isEnabled());
        QVERIFY(p.find->FindBtn->isEnabled());
    }

    void exportThroughTheSaveDialogAndReadBack()
    {
        Pages p;
        p.diary.write(1, 5, 2000, boldEntry(QStringLiteral("漢字 "), QStringLiteral("bold"), QString()));
        p.reportRange(QDate(2000, 1, 1), QDate(2000, 1, 31));
        p.report->Button10Click();

        // An old file of that name is replaced without a question; the name
        // typed without extension gets ".rtf".
        const QString target = p.host.appState.AppDir + QStringLiteral("report.rtf");
        {
            // An existing file with the target name, which the export must replace without showing
            // any question.
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old content");
        }
        QString directory, filter;
        bool confirmsOverwrite = true;
        // whenShown from the fixture runs this once the file dialog is up. It records the start
        // folder, the name filters joined by '|', and whether overwrite is confirmed. It then
        // types the name without an extension and accepts.
        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            directory = dialog->directory().absolutePath() + QLatin1Char('/');
            filter = dialog->nameFilters().join(QLatin1Char('|'));
            confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            QCOMPARE(dialog->defaultSuffix(), QStringLiteral("rtf"));
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("report"));
            static_cast<QDialog *>(dialog)->accept();
        });
        // Records any message box shown during the export. An empty list afterwards means no
        // overwrite question was asked.
        MessageBoxWatcher boxes; // an overwrite question would show here
        p.report->ReportExportClick();
        QCOMPARE(directory, p.host.appState.AppDir);
        // Joined with '|', the filters give exactly one entry, the RTF filter.
        QCOMPARE(filter, QStringLiteral("Rich 文字 (RTF) (*.rtf)"));
        QVERIFY(!confirmsOverwrite);
        QVERIFY(boxes.seen.isEmpty());

        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QTextDocument back;
        loadRtf(back, rtf);
        // The exported file is read back and must give the same lines as the view. At index + 1
        // the cursor reads the first letter of "bold", which must still be bold.
        QCOMPARE(lines(back), lines(*p.report->ReportView->document()));
        QTextCursor c(&back);
        c.setPosition(int(back.toRawText().indexOf(QStringLiteral("bold"))) + 1);
        QVERIFY(c.charFormat().font().bold());
    }

    void aFailedExportLeavesTheOldFile()
    {
        Pages p;
        QStringList paragraphs;
        // 200 paragraphs make the report much larger than the 512-byte limit set below.
        for (int i = 0; i < 200; ++i)
            paragraphs << QStringLiteral("a long report line %1").arg(i);
        p.diary.write(1, 5, 2000, paragraphs);
        p.reportRange(QDate(2000, 1, 5), QDate(2000, 1, 5));
        p.report->Button10Click();

        const QString target = p.host.appState.AppDir + QStringLiteral("kept.rtf");
        const QByteArray old = "{\\rtf1 the report exported before\\par}";
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        {
            // The limit lasts only for this block. It is lifted again before the old file is read
            // back.
            FileSizeLimit limit(512); // the new report cannot be written whole
            QVERIFY_THROWS_EXCEPTION(EFileError, p.report->exportTo(target));
        }
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        // No half-written file is left beside it.
        QCOMPARE(QDir(p.host.appState.AppDir).entryList({QStringLiteral("kept*")}, QDir::Files),
                 QStringList{QStringLiteral("kept.rtf")});
    }

    void printThroughThePrintDialog()
    {
        Pages p;
        p.diary.write(1, 5, 2000, {QStringLiteral("to paper")});
        p.reportRange(QDate(2000, 1, 5), QDate(2000, 1, 5));
        p.report->Button10Click();

        // Cancel: nothing printed, the status line unchanged.
        p.host.statuses.clear();
        whenShown<QPrintDialog>([](QPrintDialog *dialog) { dialog->reject(); });
        p.report->ReportPrintClick();
        QVERIFY(p.host.statuses.isEmpty());

        const QString pdf = p.host.appState.AppDir + QStringLiteral("printed.pdf");
        QAbstractPrintDialog::PrintDialogOptions options;
        QString jobTitle;
        // The second dialog records its options and job name and redirects the printer to a PDF
        // file, so no real printer is used. done(Accepted) ends the dialog without going through
        // accept().
        whenShown<QPrintDialog>([&](QPrintDialog *dialog) {
            options = dialog->options();
            jobTitle = dialog->printer()->docName();
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(pdf);
            // Accepted as it stands: the dialog's own accept() would put its
            // (here absent) printer choice back into the printer.
            dialog->done(QDialog::Accepted);
        });
        p.report->ReportPrintClick();
        // The dialog offers no print-to-file, selection or page-range choices.
        QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintToFile));
        QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintSelection));
        QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintPageRange));
        QCOMPARE(jobTitle, QStringLiteral("Dayvane -- Report"));
        QCOMPARE(p.host.lastStatus(), QStringLiteral("  Printing..."));
        QFile printed(pdf);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        // A file starting with the PDF signature shows that the report was printed to it.
        QVERIFY(printed.readAll().startsWith("%PDF"));
    }
};

// The test class is declared in this .cpp file, so the moc output for it is included here.
QTEST_MAIN(ReportPageTest)
#include "test_reportpage.moc"
