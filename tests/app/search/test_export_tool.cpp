// dayvane-records export, run as a program: the report of a range in each
// format, read back; a sealed diary through its password; the exit codes.

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "app/core/Settings.h"
#include "platform/rtf/RtfCodec.h"
#include "recordstore/PasswordTransform.h"
#include "tests/app/search/SearchFixture.h"

using namespace SearchTest;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool with the given arguments and returns its exit code and output. Writing the input
// and then closing the write channel ends standard input, so a tool that reads a password until
// end of input is not left waiting until the two-minute limit.
Run records(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(QStringLiteral(DAYVANE_BIN_DIR "/dayvane-records"), arguments);
    process.write(input);
    process.closeWriteChannel();
    Run run;
    // On timeout the run keeps exit code -1 and empty output, which no expected value in these
    // tests matches.
    if (!process.waitForFinished(120000))
        return run;
    // A crash gives -2, so only a normal exit can match 0, 1 or 2.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Arguments go to the tool in this order: "export", the application directory, the output path,
// then the options.
Run exportTool(const QString &appDir, const QString &out, const QStringList &options, const QByteArray &input = {})
{
    return records(QStringList{QStringLiteral("export"), appDir, out} + options, input);
}

// A tiny PNG (4 × 3, red) and a small JPEG, as pictures of an entry.
const QByteArray kPng = QByteArray::fromHex(
    "89504e470d0a1a0a0000000d49484452000000040000000308020000003b963991000000104944415478da63f8cf"
    "c000470c383900f5310bf5dd7a540d0000000049454e44ae426082");

// A gradient image: x*5 and y*7 stay within 0–255 for 48 × 32 pixels. formats() calls this again
// and compares the two results byte for byte, so the encoding must give the same bytes each time.
QByteArray jpegPhoto()
{
    QImage img(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 5, y * 7, 100));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(img);
    return out;
}

// Builds one RTF picture group with the bytes as a single line of hex. The goal sizes are w*15 and
// h*15, so 4 × 3 gives picwgoal60 and pichgoal45, which formats() then looks for in the exported
// RTF.
QByteArray pict(const char *kind, const QByteArray &bytes, int w, int h)
{
    return QByteArray("{\\pict\\") + kind + "\\picw" + QByteArray::number(w) + "\\pich" + QByteArray::number(h)
         + "\\picwgoal" + QByteArray::number(w * 15) + "\\pichgoal" + QByteArray::number(h * 15) + " "
         + bytes.toHex() + "}";
}

// With a password, the key derived from it is kept on the Diary and stored under Handle in the
// settings. Without one, an ordinary setting is written instead.
void makeDiary(Diary &diary, const QString &password = {})
{
    SettingsFile settings(diary.appDir());
    if (!password.isEmpty()) {
        diary.key = PasswordTransform(password.toUtf8(), TransformDirection::Forward);
        settings.write(SettingsKeys::Handle, diary.key);
    } else {
        settings.write(SettingsKeys::PosX, 1);
    }
    // Two pictures after the text of the first entry, the PNG twice.
    QByteArray first = plainRtf({QStringLiteral("Breakfast"), QStringLiteral("a cup of tea")});
    // Inserting before the last \par puts the three pictures inside the first entry, after "a cup
    // of tea".
    first.insert(first.lastIndexOf("\\par"), pict("pngblip", kPng, 4, 3) + pict("jpegblip", jpegPhoto(), 48, 32)
                                                  + pict("pngblip", kPng, 4, 3));
    // Month, day, year: the first entry is January 3, 2001. The second, written next, is February
    // 1, 2001, so both fall in any 2001 range.
    diary.write(1, 3, 2001, first);
    diary.write(2, 1, 2001, {QStringLiteral("茶 with friends")});
}

// An unreadable or absent file gives "<missing>" rather than empty bytes, so a comparison with
// expected content fails visibly.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Dates are MMDDYYYY, so "01012001" to "12312001" spans all of 2001.
QStringList range(const char *from, const char *to, const char *format)
{
    return {QStringLiteral("--from"), QString::fromLatin1(from), QStringLiteral("--to"), QString::fromLatin1(to),
            QStringLiteral("--format"), QString::fromLatin1(format)};
}

} // namespace

class ExportToolTest : public QObject {
    Q_OBJECT

private slots:
    void formats_data()
    {
        // One row per format the tool is asked to write; the row name is the format itself.
        QTest::addColumn<QString>("format");
        for (const char *format : {"rtf", "pdf", "html", "md", "txt"})
            QTest::newRow(format) << QString::fromLatin1(format);
    }

    // Both days under their headers, in order, whatever the format; the
    // report of the page's builder, so RTF reads back through our reader.
    void formats()
    {
        QFETCH(QString, format);
        Diary diary;
        makeDiary(diary);
        const QStringList files = diary.files();
        // The report sits inside the application directory, so the Markdown picture folder also
        // lands there.
        const QString out = diary.appDir() + QStringLiteral("report.") + format;
        const Run run = exportTool(diary.appDir(), out, range("01012001", "12312001", format.toLatin1()));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(diary.files(), files); // month files only read

        const QByteArray bytes = readAll(out);
        QString text;
        if (format == QLatin1String("rtf")) {
            QVERIFY(bytes.startsWith("{\\rtf1"));
            // The report is read back into plain text with newline breaks so the same position
            // checks apply to all formats.
            text = rtfPlainText(bytes, RtfBreaks::Newlines);
        } else if (format == QLatin1String("pdf")) {
            QVERIFY(bytes.startsWith("%PDF"));
            // The %PDF check above has already run when the text check is skipped.
            if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
                QSKIP("pdftotext (poppler-utils) is not installed");
            QProcess pdftotext;
            // "-" makes pdftotext write the text to its standard output.
            pdftotext.start(QStringLiteral("pdftotext"), {out, QStringLiteral("-")});
            QVERIFY(pdftotext.waitForFinished(60000));
            // CJK fonts map some ideographs to the look-alike radicals in the
            // text a PDF carries; compatibility normalization maps them back.
            text = QString::fromUtf8(pdftotext.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        } else {
            text = QString::fromUtf8(bytes);
        }
        // The January header must come before the February one, and each entry's text must follow
        // its own header.
        const qsizetype january = text.indexOf(QStringLiteral("一月 3, 2001"));
        const qsizetype february = text.indexOf(QStringLiteral("二月 1, 2001"));
        // On failure the whole extracted text is printed.
        QVERIFY2(january >= 0 && february > january, qPrintable(text));
        QVERIFY2(text.indexOf(QStringLiteral("a cup of tea")) > january, qPrintable(text));
        QVERIFY2(text.indexOf(QStringLiteral("茶 with friends")) > february, qPrintable(text));
        if (format == QLatin1String("html"))
            QVERIFY(text.contains(QStringLiteral("<html")));

        // The pictures go along: inside the RTF, the PDF and the HTML, as
        // files beside the Markdown; the plain text leaves them out.
        const QByteArray jpeg = jpegPhoto();
        if (format == QLatin1String("rtf")) {
            // The picture header carries the sizes from pict(), goal sizes included.
            QVERIFY(bytes.contains("\\pngblip\\picw4\\pich3\\picwgoal60\\pichgoal45"));
            // The hex is wrapped with CRLF, so line ends are removed before searching for the
            // whole PNG.
            QVERIFY(QByteArray(bytes).replace("\r\n", "").contains(kPng.toHex())); // in lines of 128 digits
            QVERIFY(bytes.contains("\\jpegblip\\picw48\\pich32"));
            // Three pictures went in and three come out; the repeated PNG is kept twice.
            QCOMPARE(bytes.count("\\pict"), 3);
        } else if (format == QLatin1String("pdf")) {
            QVERIFY(bytes.contains("/Subtype /Image"));
        } else if (format == QLatin1String("html")) {
            // HTML embeds each picture as a base64 data URI of its unchanged bytes.
            QVERIFY(bytes.contains("src=\"data:image/png;base64," + kPng.toBase64() + "\""));
            QVERIFY(bytes.contains("src=\"data:image/jpeg;base64," + jpeg.toBase64() + "\""));
        } else if (format == QLatin1String("md")) {
            // Markdown numbers pictures by distinct content: the PNG is picture-1 and is linked
            // twice, the JPEG is picture-2. Each file is written next to report.md with the
            // original bytes.
            QVERIFY2(bytes.contains("](report-pictures/picture-1.png)"), bytes.constData());
            QVERIFY(bytes.contains("](report-pictures/picture-2.jpg)"));
            QCOMPARE(bytes.count("report-pictures/picture-1.png"), 2);
            QCOMPARE(readAll(diary.appDir() + QStringLiteral("report-pictures/picture-1.png")), kPng);
            QCOMPARE(readAll(diary.appDir() + QStringLiteral("report-pictures/picture-2.jpg")), jpeg);
        } else if (format == QLatin1String("txt")) {
            // Plain text keeps no object replacement character where the pictures stood, and the
            // line still ends right after the text.
            QVERIFY(!text.contains(QChar(QChar::ObjectReplacementCharacter)));
            QVERIFY(text.contains(QStringLiteral("a cup of tea\n")));
        }
    }

    // A sealed diary opens with its password on standard input, as for find.
    void sealedDiary()
    {
        Diary diary;
        makeDiary(diary, QStringLiteral("s3cret"));
        // The diary is sealed first; the password comes on standard input, ended by a newline.
        Run run = records({QStringLiteral("seal"), diary.appDir(), QStringLiteral("--password-stdin")}, "s3cret\n");
        QCOMPARE(run.exitCode, 0);
        const QString out = diary.appDir() + QStringLiteral("sealed.txt");
        // The same range exported with the right password succeeds, and with a wrong one exits
        // with 2 and the message on standard error.
        run = exportTool(diary.appDir(), out, range("01012001", "01312001", "txt") << QStringLiteral("--password-stdin"),
                         "s3cret\n");
        QCOMPARE(run.exitCode, 0);
        QVERIFY(QString::fromUtf8(readAll(out)).contains(QStringLiteral("Breakfast")));
        run = exportTool(diary.appDir(), out, range("01012001", "01312001", "txt") << QStringLiteral("--password-stdin"),
                         "guess\n");
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("Invalid password.")), qPrintable(run.err));
    }

    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("written");
        // A reversed range still exports. A range from March onward has no entries and gives 1.
        QTest::newRow("entries in the range") << range("01012001", "01312001", "txt") << 0 << true;
        QTest::newRow("later to earlier") << range("02282001", "01012001", "txt") << 0 << true;
        QTest::newRow("no entry in the range") << range("03012001", "12312001", "txt") << 1 << false;
        QTest::newRow("unknown format") << range("01012001", "01312001", "doc") << 2 << false;
        QTest::newRow("bad date") << range("2001-01-01", "01312001", "txt") << 2 << false;
        QTest::newRow("no --to") << QStringList{QStringLiteral("--from"), QStringLiteral("01012001"),
                                                QStringLiteral("--format"), QStringLiteral("txt")}
                                 << 2 << false;
        // NODIR and NOOUT are markers appended to the options; exitCodes() removes them and
        // changes the paths instead of passing them to the tool.
        QTest::newRow("not an application directory") << (range("01012001", "01312001", "txt") << QStringLiteral("NODIR"))
                                                      << 2 << false;
        QTest::newRow("output folder missing") << (range("01012001", "01312001", "txt") << QStringLiteral("NOOUT"))
                                               << 2 << false;
    }

    // Exit 0 with the file written, 1 for a range without entries, 2 for
    // every error; neither of the last two leaves a file.
    void exitCodes()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(bool, written);
        Diary diary;
        makeDiary(diary);
        QString appDir = diary.appDir();
        QString out = appDir + QStringLiteral("out.txt");
        // The trailing slash matters because the output path is built by appending to appDir.
        if (options.removeOne(QStringLiteral("NODIR")))
            appDir = QStringLiteral("/nonexistent/");
        if (options.removeOne(QStringLiteral("NOOUT")))
            out = appDir + QStringLiteral("no/such/folder/out.txt");
        const Run run = exportTool(appDir, out, options);
        QCOMPARE(run.exitCode, exitCode);
        // Standard output stays empty in every row; errors go to standard error only.
        QCOMPARE(run.out, QString());
        QCOMPARE(QFile::exists(out), written);
        if (exitCode == 2)
            QVERIFY(!run.err.isEmpty());
        if (written)
            QVERIFY(QString::fromUtf8(readAll(out)).contains(QStringLiteral("Breakfast")));
    }
};

QTEST_GUILESS_MAIN(ExportToolTest)
#include "test_export_tool.moc"
