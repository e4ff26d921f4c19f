// The import dialog and the export buttons of the setup page: a preview that
// writes nothing, then the import; an export to JSON and to Markdown.

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "core/diary/MonthFile.h"
#include "app/page/PageHost.h"
#include "app/setup/ImportDialog.h"
#include "app/setup/TransferButtons.h"
#include "platform/rtf/RtfCodec.h"

namespace {

// (The fixtures of tests/transfer hold raw strings, which moc does not read.)
namespace Fixture {

// Creates the parent folders first so fixture paths inside a fresh temporary directory can be
// written; if the file cannot be opened, nothing is written and no error is reported.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Builds a minimal diary: an empty DATA1 folder and a zero-length calstore.dat. It returns the
// folder path with a trailing slash, which the tests pass on as the app directory.
QString emptyDiary(const QString &dir)
{
    QDir().mkpath(dir + QStringLiteral("/DATA1"));
    write(dir + QStringLiteral("/calstore.dat"), {});
    return dir + u'/';
}

// Two entries on consecutive days in March 2024, the second with an empty body; the preview is
// expected to count both as days that would get a new entry.
QByteArray jrnlJson()
{
    return "{\"entries\": [\n"
           "{\"title\": \"Morning\", \"body\": \"Coffee first.\", \"date\": \"2024-03-05\", \"time\": \"07:45\"},\n"
           "{\"title\": \"Next day\", \"body\": \"\", \"date\": \"2024-03-06\", \"time\": \"12:00\"}]}";
}

} // namespace Fixture

// Collects each status text in statuses so a test can check the last message; switching pages does
// nothing.
class TestHost : public PageHost {
public:
    AppState appState;
    QWidget window;
    QStringList statuses;
    AppState &state() override { return appState; }
    void ShowStatus(const QString &text) override { statuses << text; }
    void ShowDiaryPage() override { }
    QWidget *hostWindow() override { return &window; }
};

} // namespace

class TestTransferUi : public QObject {
    Q_OBJECT
private slots:
    void previewWritesNothingThenImportWrites()
    {
        QTemporaryDir dir;
        const QString appDir = Fixture::emptyDiary(dir.filePath("diary"));
        Fixture::write(dir.filePath("jrnl.json"), Fixture::jrnlJson());
        ImportDialog dialog(appDir, DataKeys());
        int saved = 0;
        // Counting aboutToWrite shows that preview never emits it and that the import emits it
        // exactly once.
        connect(&dialog, &ImportDialog::aboutToWrite, [&saved] { ++saved; });
        // Import stays disabled until a preview of the chosen source succeeds.
        QVERIFY(!dialog.ImportBtn->isEnabled());
        dialog.setSource(Transfer::SourceKind::Jrnl, dir.filePath("jrnl.json"));
        QVERIFY(dialog.preview());
        QVERIFY2(dialog.PreviewText->toPlainText().startsWith("Days that would get a new entry: 2\n"),
                 qPrintable(dialog.PreviewText->toPlainText()));
        QVERIFY(dialog.ImportBtn->isEnabled());
        // The preview must not create the month file for March 2024.
        QVERIFY(!QFileInfo::exists(MonthFiles::fileName(MonthFiles::dataDir(appDir), 3, 2024)));
        QCOMPARE(saved, 0);

        // Another source needs its own preview.
        dialog.setSource(Transfer::SourceKind::RedNotebook, dir.filePath("jrnl.json"));
        // Choosing another source kind disables import again. The same jrnl JSON read as
        // RedNotebook fails, so preview returns false and shows "cannot be read".
        QVERIFY(!dialog.ImportBtn->isEnabled());
        QVERIFY(!dialog.preview());
        QVERIFY(dialog.PreviewText->toPlainText().contains("cannot be read"));
        // Switching back and previewing again is needed to re-enable import before the click.
        dialog.setSource(Transfer::SourceKind::Jrnl, dir.filePath("jrnl.json"));
        QVERIFY(dialog.preview());

        QTest::mouseClick(dialog.ImportBtn, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(saved, 1);
        QCOMPARE(dialog.summary().daysNew, 2);
        MonthFile month(MonthFiles::dataDir(appDir), 3, 2024, DataKeys());
        // Date 2024-03-05 lands on day 5 of the March 2024 month file, and its body is stored as
        // RTF.
        QVERIFY(rtfPlainText(month.journal(5)).contains("Coffee first."));
    }

    void exportsJsonAndMarkdown()
    {
        QTemporaryDir dir;
        TestHost host;
        host.appState.AppDir = Fixture::emptyDiary(dir.filePath("diary"));
        {
            // The block ends the MonthFile's lifetime before the buttons export the diary.
            MonthFile month(MonthFiles::dataDir(host.appState.AppDir), 3, 2024, DataKeys());
            month.writeEntry(5, "{\\rtf1\\ansi Exported words\\par}", 0, 14);
        }
        TransferButtons buttons(host);
        QVERIFY(buttons.exportTo(TransferButtons::ExportFormat::Json, dir.filePath("out.json")));
        QFile json(dir.filePath("out.json"));
        QVERIFY(json.open(QIODevice::ReadOnly));
        QVERIFY(json.readAll().contains("Exported words"));
        // The Markdown export writes one file per day under year and month folders. The RTF is
        // reduced to its plain text followed by a blank line.
        QVERIFY(buttons.exportTo(TransferButtons::ExportFormat::MarkdownFolder, dir.filePath("md")));
        QFile md(dir.filePath("md/2024/03/2024-03-05.md"));
        QVERIFY(md.open(QIODevice::ReadOnly));
        QCOMPARE(md.readAll(), QByteArray("Exported words\n\n"));
        // The last status gives the number of days exported and the target path in native
        // separators.
        QCOMPARE(host.statuses.last(),
                 QStringLiteral("Days exported: 1, to %1").arg(QDir::toNativeSeparators(dir.filePath("md"))));
    }
};

QTEST_MAIN(TestTransferUi)
#include "transfer_ui_test.moc"
