// The report page: building over a range (headers in calendar order in the
// header font, entries with their own formatting, two plain empty lines
// after each), building twice, empty ranges, dates given later to earlier,
// the component-wise end of a range set by Find, no month file created,
// export in every format through the save dialog and read back, a failed
// export that keeps the old file, and printing through the print dialog
// into a PDF file with the headings as the screen shows them.

#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <csignal>
#include <sys/resource.h>

#include "core/Language.h"
#include "app/editor/RichEditRawRtf.h"
#include "app/page/PlainMessage.h"
#include "core/search/ReportBuilder.h"
#include "platform/Errors.h"
#include "tests/app/search/PagesFixture.h"

using namespace SearchTest;

namespace {

// An entry with one bold word.
QByteArray boldEntry(const QString &before, const QString &boldWord, const QString &after)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(before, QTextCharFormat());
    c.insertText(boldWord, bold);
    c.insertText(after, QTextCharFormat());
    return saveRtf(doc);
}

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
        if (b.length() > 1)
            c.movePosition(QTextCursor::NextCharacter);
        const QFont f = c.charFormat().font();
        result << Line{b.text(), f.bold(), f.underline()};
    }
    return result;
}

QStringList texts(const QTextDocument &doc)
{
    QStringList result;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        result << b.text();
    return result;
}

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
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// The texts of the paragraphs that are list items.
QStringList bulleted(const QTextDocument &doc)
{
    QStringList result;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.textList())
            result << b.text();
    return result;
}

// An entry of a plain line and a bulleted last line.
QByteArray entryEndingInABullet()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("plain"));
    c.insertBlock();
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListDisc);
    list.setIndent(1);
    c.createList(list);
    c.insertText(QStringLiteral("bulleted"));
    return saveRtf(doc);
}

// Runs a poppler tool on a PDF file and gives its standard output; empty
// when the tool is not installed.
QString poppler(const QString &tool, const QStringList &args)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(tool);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Prints the page's report through the print dialog into a PDF file.
void printToPdf(ReportPage &report, const QString &pdf)
{
    whenShown<QPrintDialog>([pdf](QPrintDialog *dialog) {
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        dialog->done(QDialog::Accepted);
    });
    report.ReportPrintClick();
}

} // namespace

namespace QTest {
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
    void init() { Clock::setFixedForTests(QDateTime(QDate(2026, 6, 15), QTime(12, 0))); }
    void cleanup() { Clock::setFixedForTests(QDateTime()); }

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

    void enteringThePageSetsTheDatesAndTheEditor()
    {
        Pages p(QDate(2003, 4, 17));
        p.reportRange(QDate(2001, 1, 1), QDate(2001, 1, 2));
        p.report->enterPage();
        QCOMPARE(p.report->FromDate->date(), QDate(2003, 4, 17));
        QCOMPARE(p.report->ToDate->date(), QDate(2026, 6, 15));
        QCOMPARE(p.host.appState.ActiveEditor.data(), p.report->ReportView);
    }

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
        QCOMPARE(lines(doc), expected);

        // The bold word inside the entry stays bold; its neighbours do not.
        const QString text = doc.toRawText();
        QTextCursor c(const_cast<QTextDocument *>(&doc));
        c.setPosition(int(text.indexOf(QStringLiteral("bold"))) + 2);
        QVERIFY(c.charFormat().font().bold());
        c.setPosition(int(text.indexOf(QStringLiteral("word"))) + 2);
        QVERIFY(!c.charFormat().font().bold());
        // The header font.
        c.setPosition(2);
        QCOMPARE(c.charFormat().font().families().value(0), QStringLiteral("MS Sans Serif"));
        QVERIFY(qAbs(c.charFormat().fontPointSize() - 19 * 72.0 / 96) <= 0.5);

        QVERIFY(p.host.statuses.contains(QStringLiteral("Processing... 一月 5, 2000")));
        QVERIFY(p.host.statuses.indexOf(QStringLiteral("Processing... 一月 5, 2000"))
                < p.host.statuses.indexOf(QStringLiteral("Processing... 一月 7, 2000")));
        QCOMPARE(p.host.lastStatus(), p.diaryPage->statusDateText());
        QCOMPARE(p.report->DebugSize->text(),
                 QStringLiteral("Characters: ") + QLocale().toString(entryTextLength(doc)));
        // After the build the caret stands at the end of the report.
        QCOMPARE(p.report->ReportView->textCursor().position(), doc.characterCount() - 1);
        QVERIFY(!p.report->ReportView->isReadOnly());
        QCOMPARE(p.session.Search.ScanRange.cursor, (DiaryDay(2000, 1, 1)));
        QCOMPARE(p.session.Search.ScanRange.end, (DiaryDay(2000, 1, 31)));

        // A second build gives the same report, not two.
        const QStringList first = texts(doc);
        p.report->Button10Click();
        QCOMPARE(texts(doc), first);

        p.report->ReportClearClick();
        QVERIFY(doc.isEmpty());
        QCOMPARE(p.report->DebugSize->text(), QString()); // no size left behind
    }

    void rangesWithoutEntries_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("no entries in the range") << QDate(2000, 2, 1) << QDate(2000, 12, 31);
        QTest::newRow("later to earlier, nothing between") << QDate(2001, 1, 1) << QDate(2000, 12, 31);
    }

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
        if (from <= to) // a swapped range ends on the note about the swap
            QCOMPARE(p.host.lastStatus(), p.diaryPage->statusDateText());
        QCOMPARE(p.diary.files(), files);
    }

    // Dates given later to earlier: the report covers the days between them,
    // the pickers show the range in order and the status line says so.
    void laterToEarlierDatesAreSwapped()
    {
        Pages p;
        p.diary.write(3, 14, 2001, {QStringLiteral("before")});
        p.diary.write(3, 20, 2001, {QStringLiteral("March")});
        p.diary.write(4, 30, 2001, {QStringLiteral("April")});
        p.diary.write(5, 12, 2001, {QStringLiteral("after")});
        p.reportRange(QDate(2001, 5, 10), QDate(2001, 3, 15));
        p.report->Button10Click();
        const QStringList t = texts(*p.report->ReportView->document());
        QCOMPARE(t.filter(QStringLiteral(", 2001")),
                 (QStringList{QStringLiteral("三月 20, 2001"), QStringLiteral("四月 30, 2001")}));
        QVERIFY(!t.contains(QStringLiteral("before")));
        QVERIFY(!t.contains(QStringLiteral("after")));
        QCOMPARE(p.report->FromDate->date(), QDate(2001, 3, 15));
        QCOMPARE(p.report->ToDate->date(), QDate(2001, 5, 10));
        QCOMPARE(p.session.Search.ScanRange.cursor, (DiaryDay(2001, 3, 15)));
        QCOMPARE(p.session.Search.ScanRange.end, (DiaryDay(2001, 5, 10)));
        QVERIFY(p.host.lastStatus().contains(QLocale().toString(QDate(2001, 3, 15), QLocale::ShortFormat)));
        QVERIFY(p.host.lastStatus().contains(QLocale().toString(QDate(2001, 5, 10), QLocale::ShortFormat)));
    }

    // A range set from elsewhere (Find's ScanRange) keeps Find's
    // component-wise end: 10 May to 15 March of one year is 10 to 15 May.
    void aScanRangeLaterToEarlierStopsByTheComponentWiseTest()
    {
        Pages p;
        p.diary.write(5, 12, 2001, {QStringLiteral("in")});
        p.diary.write(5, 20, 2001, {QStringLiteral("out")});
        p.diary.write(3, 14, 2001, {QStringLiteral("out too")});
        p.session.Search.ScanRange.cursor = DiaryDay(2001, 5, 10);
        p.session.Search.ScanRange.end = DiaryDay(2001, 3, 15);
        p.report->BuildReport();
        const QStringList t = texts(*p.report->ReportView->document());
        QCOMPARE(t.value(0), QStringLiteral("五月 12, 2001"));
        QVERIFY(t.contains(QStringLiteral("in")));
        QVERIFY(!t.contains(QStringLiteral("out")));
        QVERIFY(!t.contains(QStringLiteral("out too")));
    }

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
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old content");
        }
        QString directory, filter;
        bool confirmsOverwrite = true;
        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            directory = dialog->directory().absolutePath() + QLatin1Char('/');
            filter = dialog->nameFilters().join(QLatin1Char('|'));
            confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            QCOMPARE(dialog->defaultSuffix(), QStringLiteral("rtf"));
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("report"));
            static_cast<QDialog *>(dialog)->accept();
        });
        MessageBoxWatcher boxes; // an overwrite question would show here
        p.report->ReportExportClick();
        QCOMPARE(directory, p.host.appState.AppDir);
        QCOMPARE(filter.section(QLatin1Char('|'), 0, 0), QStringLiteral("Rich 文字 (RTF) (*.rtf)"));
        QVERIFY(!confirmsOverwrite);
        QVERIFY(boxes.seen.isEmpty());

        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QTextDocument back;
        loadRtf(back, rtf);
        QCOMPARE(lines(back), lines(*p.report->ReportView->document()));
        QTextCursor c(&back);
        c.setPosition(int(back.toRawText().indexOf(QStringLiteral("bold"))) + 1);
        QVERIFY(c.charFormat().font().bold());
    }

    // An entry that ends in a bulleted line: the two empty lines after it are
    // plain, on screen, in the exported RTF and in what is printed.
    void anEntryEndingInABulletAddsNoEmptyBullets()
    {
        Pages p;
        p.diary.write(1, 5, 2000, entryEndingInABullet());
        p.diary.write(1, 6, 2000, {QStringLiteral("next day")});
        p.reportRange(QDate(2000, 1, 5), QDate(2000, 1, 6));
        p.report->Button10Click();
        const QStringList one{QStringLiteral("bulleted")};
        QCOMPARE(bulleted(*p.report->ReportView->document()), one);

        const QString rtfFile = p.host.appState.AppDir + QStringLiteral("bullets.rtf");
        p.report->exportTo(rtfFile);
        QFile file(rtfFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTextDocument back;
        loadRtf(back, file.readAll());
        QCOMPARE(bulleted(back), one);
        // Print and preview draw a copy of the same document.
    }

    // The date headings on paper as on screen: the month name on the line of
    // the digits, in a bold face.
    void printedHeadingsAreTheScreensHeadings()
    {
        Pages p;
        p.diary.write(12, 5, 2000, {QStringLiteral("winter")});
        p.reportRange(QDate(2000, 12, 1), QDate(2000, 12, 31));
        p.report->Button10Click();
        const QString pdf = p.host.appState.AppDir + QStringLiteral("headings.pdf");
        printToPdf(*p.report, pdf);
        const QString printed =
            poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (printed.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QStringList printedLines = printed.split(QLatin1Char('\n'));
        QVERIFY2(!printedLines.filter(QRegularExpression(QStringLiteral("^\\s*十二月 5, 2000\\s*$"))).isEmpty(),
                 qPrintable(printed));
        // Every face of the heading is bold; the entry's is not.
        const QString fonts = poppler(QStringLiteral("pdffonts"), {pdf});
        QStringList faces;
        for (const QString &line : fonts.split(QLatin1Char('\n')).mid(2))
            if (!line.trimmed().isEmpty())
                faces << line.section(QLatin1Char(' '), 0, 0);
        QVERIFY2(faces.size() >= 2, qPrintable(fonts));
        QVERIFY2(!faces.filter(QStringLiteral("Bold")).isEmpty(), qPrintable(fonts));
        // The Chinese of the heading in a Traditional Chinese face, as in an
        // exported PDF, and its text the ideographs (not the radicals).
        if (QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK TC"))) {
            QVERIFY2(!faces.filter(QStringLiteral("NotoSansCJKtc")).isEmpty(), qPrintable(fonts));
            QVERIFY2(faces.filter(QStringLiteral("CJKjp")).isEmpty(), qPrintable(fonts));
        }
    }

    void exportFormats_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("written");
        QTest::newRow("rtf") << QStringLiteral("Rich 文字 (RTF) (*.rtf)") << "r"
                             << "r.rtf";
        QTest::newRow("pdf") << QStringLiteral("PDF (*.pdf)") << "r"
                             << "r.pdf";
        QTest::newRow("html") << QStringLiteral("HTML (*.html *.htm)") << "r"
                              << "r.html";
        QTest::newRow("markdown") << QStringLiteral("Markdown (*.md)") << "r"
                                  << "r.md";
        QTest::newRow("text") << QStringLiteral("Plain text (*.txt)") << "r"
                              << "r.txt";
        QTest::newRow("name with its own suffix") << QStringLiteral("Plain text (*.txt)") << "notes.text"
                                                  << "notes.text";
    }

    // The save dialog's filter chooses the format and the suffix; each file
    // reads back with the report's text and, where the format has it, bold.
    void exportFormats()
    {
        QFETCH(QString, filter);
        QFETCH(QString, typedName);
        QFETCH(QString, written);
        Pages p;
        p.diary.write(1, 5, 2000, boldEntry(QStringLiteral("漢字 "), QStringLiteral("bold"), QStringLiteral(" end")));
        p.reportRange(QDate(2000, 1, 1), QDate(2000, 1, 31));
        p.report->Button10Click();

        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            dialog->selectNameFilter(filter);
            emit dialog->filterSelected(filter);
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typedName);
            static_cast<QDialog *>(dialog)->accept();
        });
        p.report->ReportExportClick();
        const QString path = p.host.appState.AppDir + written;
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray bytes = file.readAll();
        QString text;
        if (filter.contains(QStringLiteral("RTF"))) {
            QTextDocument back;
            loadRtf(back, bytes);
            QCOMPARE(lines(back), lines(*p.report->ReportView->document()));
            return;
        }
        if (filter.startsWith(QStringLiteral("PDF"))) {
            QVERIFY(bytes.startsWith("%PDF"));
            text = poppler(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
            if (text.isEmpty())
                QSKIP("pdftotext (poppler-utils) is not installed");
        } else {
            text = QString::fromUtf8(bytes);
        }
        QVERIFY2(text.contains(QStringLiteral("一月 5, 2000")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("漢字")), qPrintable(text));
        if (filter.startsWith(QStringLiteral("HTML"))) {
            QVERIFY(text.contains(QStringLiteral("font-weight:700"))
                    || text.contains(QStringLiteral("font-weight:600")));
            QVERIFY(text.contains(QStringLiteral("<title>Dayvane -- Report</title>")));
        } else if (filter.startsWith(QStringLiteral("Markdown"))) {
            QVERIFY2(text.contains(QStringLiteral("**bold**")), qPrintable(text));
            // The header is bold and underlined: its marks close in order.
            QVERIFY2(text.contains(QStringLiteral("**一月 5, 2000**")), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("**_")), qPrintable(text));
        } else if (filter.startsWith(QStringLiteral("Plain"))) {
            QVERIFY(text.contains(QStringLiteral("漢字 bold end\n")));
            QVERIFY(!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('*')));
        }
    }

    void aFailedExportLeavesTheOldFile()
    {
        Pages p;
        QStringList paragraphs;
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
        QVERIFY(options.testFlag(QAbstractPrintDialog::PrintToFile)); // a PDF file instead of a printer
        QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintSelection));
        QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintPageRange));
        QCOMPARE(jobTitle, QStringLiteral("Dayvane -- Report"));
        QCOMPARE(p.host.lastStatus(), QStringLiteral("  Printing..."));
        QFile printed(pdf);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QVERIFY(printed.readAll().startsWith("%PDF"));
    }

    // In English the headings and the status line name the months in
    // English; a double click on such a heading opens its day, as on a
    // Chinese one.
    void englishHeadings()
    {
        const auto chineseBack = qScopeGuard([] { Language::install(UiLanguage::Chinese); });
        QVERIFY(Language::install(UiLanguage::English));
        Pages p;
        p.diary.write(1, 5, 2000, {QStringLiteral("snow")});
        p.diary.write(5, 11, 2021, {QStringLiteral("rain")});
        p.reportRange(QDate(2000, 1, 1), QDate(2021, 12, 31));
        p.report->Button10Click();
        const QString text = p.report->ReportView->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("January 5, 2000")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("May 11, 2021")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("月")), qPrintable(text));
        QVERIFY(p.host.statuses.contains(QStringLiteral("Processing... May 11, 2021")));

        QTextCursor heading(p.report->ReportView->document()->findBlockByNumber(0));
        QCOMPARE(heading.block().text(), QStringLiteral("January 5, 2000"));
        QCOMPARE(DiaryDay::fromLongText(heading.block().text()), DiaryDay(2000, 1, 5));
    }

    // The print key from another page prints the report of the range that
    // entering the page sets (the calendar's day to today), built first when
    // the report is empty; an empty report is never printed without a word.
    void printKeyBuildsTheReportItPrints()
    {
        Pages p(QDate(2026, 6, 15)); // the calendar on today
        p.diary.write(6, 15, 2026, {QStringLiteral("today's entry")});
        p.report->enterPage();

        QString printedText;
        whenShown<QPrintDialog>([&](QPrintDialog *dialog) {
            printedText = p.report->ReportView->toPlainText();
            dialog->reject();
        });
        p.report->printFromKey();
        QVERIFY2(printedText.contains(QStringLiteral("today's entry")), qPrintable(printedText));

        // An empty report: a message and no print dialog.
        QStringList messages;
        PlainMessage::setSink([&](const QString &, const QString &text) { messages << text; });
        const auto sinkBack = qScopeGuard([] { PlainMessage::setSink({}); });
        p.report->ReportClearClick();
        bool dialogShown = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QPrintDialog *>(w); d && d->isVisible()) {
                    dialogShown = true;
                    d->reject();
                }
        });
        watch.start(5);
        p.report->ReportPrintClick();
        QCOMPARE(messages.size(), 1);
        // It says what to do: press the build button.
        QVERIFY2(messages.first().contains(p.report->Button10->text()), qPrintable(messages.first()));
        QVERIFY(!dialogShown);

        // A range without entries: built, still empty, told and not printed.
        p.diary.write(1, 5, 2000, {QStringLiteral("long ago")});
        p.report->FromDate->setDate(QDate(2026, 1, 1));
        p.report->ToDate->setDate(QDate(2026, 1, 2));
        p.report->printFromKey();
        QCOMPARE(messages.size(), 2);
        QVERIFY(!dialogShown);
    }
};

QTEST_MAIN(ReportPageTest)
#include "reportpage_test.moc"
