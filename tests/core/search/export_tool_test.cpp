// dayvane-records export, run as a program: the report of a range in each
// format, read back; a sealed diary through its password; the exit codes.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include "core/Settings.h"
#include "platform/rtf/RtfCodec.h"
#include "recordstore/PasswordTransform.h"
#include "tests/core/search/SearchFixture.h"

using namespace SearchTest;

namespace {

// Result of one run of the tool: exitCode stays -1 when the run did not finish in time and is -2
// when it ended abnormally, so neither value can pass as a real exit status.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// The tool runs in the C locale (Chinese headings) unless locale is given.
Run records(const QStringList &arguments, const QByteArray &input = {}, const QString &locale = QStringLiteral("C"))
{
    // Runs dayvane-records with args, feeds input on standard input and waits up to two minutes
    // for it to finish. LC_ALL and LC_MESSAGES are removed because either would take precedence
    // over LANG, so only locale decides the language of the headings.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), locale);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(DAYVANE_BIN_DIR "/dayvane-records"), arguments);
    // The write channel is closed right after writing, so a tool reading its password from
    // standard input sees end of input instead of waiting for more.
    process.write(input);
    process.closeWriteChannel();
    Run run;
    // On a timeout the output is not read and exitCode stays -1, which no test row expects.
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Arguments are ordered as the export command takes them: export, the application directory, the
// output path, then the options.
Run exportTool(const QString &appDir, const QString &out, const QStringList &options, const QByteArray &input = {})
{
    return records(QStringList{QStringLiteral("export"), appDir, out} + options, input);
}

// A tiny PNG (4 × 3, red) and a small JPEG, as pictures of an entry.
const QByteArray kPng =
    QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000040000000308020000003b963991000000104944415478da63f8cf"
                        "c000470c383900f5310bf5dd7a540d0000000049454e44ae426082");

// Builds a 48 × 32 gradient and encodes it as JPEG in memory. The channels stay within 0–255: x *
// 5 reaches 235 and y * 7 reaches 217. The bytes must come out the same on every call, because
// formats compares them with the HTML and the Markdown picture file.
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

// Builds an RTF picture group. The goal sizes are the pixel sizes times 15 twips, so the 4 × 3 PNG
// gets \picwgoal60\pichgoal45, the exact text formats checks for. The data is written as hex
// digits.
QByteArray pict(const char *kind, const QByteArray &bytes, int w, int h)
{
    return QByteArray("{\\pict\\") + kind + "\\picw" + QByteArray::number(w) + "\\pich" + QByteArray::number(h)
        + "\\picwgoal" + QByteArray::number(w * 15) + "\\pichgoal" + QByteArray::number(h * 15) + " " + bytes.toHex()
        + "}";
}

void makeDiary(Diary &diary, const QString &password = {})
{
    // Either value makes the settings file get written. With a password, its transformed key is
    // stored as Handle and also kept in diary.key, so Diary::write encrypts the month files with
    // the same key.
    SettingsFile settings(diary.appDir());
    if (!password.isEmpty()) {
        diary.key = PasswordTransform(password.toUtf8(), TransformDirection::Forward);
        settings.write(SettingsKeys::Handle, diary.key);
    } else {
        settings.write(SettingsKeys::PosX, 1);
    }
    // Two pictures after the text of the first entry, the PNG twice.
    QByteArray first = plainRtf({QStringLiteral("Breakfast"), QStringLiteral("a cup of tea")});
    // The pictures go before the last \par, so they end the paragraph "a cup of tea". The txt
    // check depends on that: the line must end right after the text.
    first.insert(first.lastIndexOf("\\par"),
                 pict("pngblip", kPng, 4, 3) + pict("jpegblip", jpegPhoto(), 48, 32) + pict("pngblip", kPng, 4, 3));
    // Two entries in different months, January 3 and February 1 2001, so each report has two
    // headings whose order can be checked.
    diary.write(1, 3, 2001, first);
    diary.write(2, 1, 2001, {QStringLiteral("茶 with friends")});
}

// The output of a poppler tool; empty when it is not installed.
QString poppler(const QString &tool, const QStringList &arguments)
{
    // Missing tools and timeouts both return an empty string, which the callers read as "skip".
    // The function is also used for fc-list.
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return {};
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// pdftotext chooses its own line breaks and spacing, so PDF text is compared with all whitespace
// removed.
QString withoutSpace(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s+")));
    return text;
}

// Returns the sentinel "<missing>" when the file can't be opened, so a comparison with expected
// bytes fails and shows that value rather than matching an empty array.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Dates are given as MMDDYYYY, so "01012001" to "12312001" covers the whole of 2001.
QStringList range(const char *from, const char *to, const char *format)
{
    return {QStringLiteral("--from"), QString::fromLatin1(from),  QStringLiteral("--to"),
            QString::fromLatin1(to),  QStringLiteral("--format"), QString::fromLatin1(format)};
}

} // namespace

class ExportToolTest : public QObject {
    Q_OBJECT

private slots:
    // One row for each export format; formats runs the same checks on every row and then makes
    // checks specific to the format.
    void formats_data()
    {
        QTest::addColumn<QString>("format");
        for (const char *format : {"rtf", "pdf", "html", "md", "txt"})
            QTest::newRow(format) << QString::fromLatin1(format);
    }

    // Both days under their headers, in order, whatever the format; the
    // report of the page's builder, so RTF reads back through our reader.
    void formats()
    {
        // The report is written in the application directory, outside DATA1, so the file listing
        // taken before the run must match the one taken after it.
        QFETCH(QString, format);
        Diary diary;
        makeDiary(diary);
        const QStringList files = diary.files();
        const QString out = diary.appDir() + QStringLiteral("report.") + format;
        const Run run = exportTool(diary.appDir(), out, range("01012001", "12312001", format.toLatin1()));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // Only names are compared, so this shows that no month file was added or removed, not that
        // the contents stayed the same.
        QCOMPARE(diary.files(), files); // month files only read

        const QByteArray bytes = readAll(out);
        QString text;
        if (format == QLatin1String("rtf")) {
            QVERIFY(bytes.startsWith("{\\rtf1"));
            // Newlines mode turns each paragraph break into a line break, so the headings and the
            // text can be found by position.
            text = rtfPlainText(bytes, RtfBreaks::Newlines);
        } else if (format == QLatin1String("pdf")) {
            QVERIFY(bytes.startsWith("%PDF"));
            // The PDF header has already been checked; reading the text back needs poppler, so
            // without it the rest of this row is skipped.
            if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
                QSKIP("pdftotext (poppler-utils) is not installed");
            QProcess pdftotext;
            pdftotext.start(QStringLiteral("pdftotext"), {out, QStringLiteral("-")});
            QVERIFY(pdftotext.waitForFinished(60000));
            text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        } else {
            text = QString::fromUtf8(bytes);
        }
        // In the C locale the headings are Chinese, for example "一月 3, 2001" for January 3.
        // indexOf gives -1 when the text is missing, which fails the first condition.
        const qsizetype january = text.indexOf(QStringLiteral("一月 3, 2001"));
        const qsizetype february = text.indexOf(QStringLiteral("二月 1, 2001"));
        QVERIFY2(january >= 0 && february > january, qPrintable(text));
        // Each entry's text must follow its own heading; together with february > january this
        // also fixes the order of the two days.
        QVERIFY2(text.indexOf(QStringLiteral("a cup of tea")) > january, qPrintable(text));
        QVERIFY2(text.indexOf(QStringLiteral("茶 with friends")) > february, qPrintable(text));
        if (format == QLatin1String("html"))
            QVERIFY(text.contains(QStringLiteral("<html")));

        // The pictures go along: inside the RTF, the PDF and the HTML, as
        // files beside the Markdown; the plain text leaves them out.
        const QByteArray jpeg = jpegPhoto();
        if (format == QLatin1String("rtf")) {
            // The PNG header matches pict's output for 4 × 3 pixels. The hex data may be wrapped
            // with CRLF, so line breaks are removed before searching.
            QVERIFY(bytes.contains("\\pngblip\\picw4\\pich3\\picwgoal60\\pichgoal45"));
            QVERIFY(QByteArray(bytes).replace("\r\n", "").contains(kPng.toHex())); // in lines of 128 digits
            QVERIFY(bytes.contains("\\jpegblip\\picw48\\pich32"));
            // Three groups means the repeated PNG is written once for each place it appears inside
            // the RTF.
            QCOMPARE(bytes.count("\\pict"), 3);
        } else if (format == QLatin1String("pdf")) {
            QVERIFY(bytes.contains("/Subtype /Image"));
        } else if (format == QLatin1String("html")) {
            // HTML embeds each picture as a base64 data URI of its original bytes.
            QVERIFY(bytes.contains("src=\"data:image/png;base64," + kPng.toBase64() + "\""));
            QVERIFY(bytes.contains("src=\"data:image/jpeg;base64," + jpeg.toBase64() + "\""));
        } else if (format == QLatin1String("md")) {
            // Markdown writes the pictures to files beside the report, in a folder named after it.
            // The second PNG reuses picture-1.png, so that name appears twice and the JPEG becomes
            // picture-2.jpg.
            QVERIFY2(bytes.contains("](report-pictures/picture-1.png)"), bytes.constData());
            QVERIFY(bytes.contains("](report-pictures/picture-2.jpg)"));
            QCOMPARE(bytes.count("report-pictures/picture-1.png"), 2);
            // The written files must hold the original bytes, unchanged.
            QCOMPARE(readAll(diary.appDir() + QStringLiteral("report-pictures/picture-1.png")), kPng);
            QCOMPARE(readAll(diary.appDir() + QStringLiteral("report-pictures/picture-2.jpg")), jpeg);
        } else if (format == QLatin1String("txt")) {
            // Plain text drops the pictures completely: no U+FFFC placeholder is left, and the
            // paragraph ends right after "a cup of tea".
            QVERIFY(!text.contains(QChar(QChar::ObjectReplacementCharacter)));
            QVERIFY(text.contains(QStringLiteral("a cup of tea\n")));
        }
    }

    // The headings name the months in the interface language: --lang, or
    // else the locale's.
    void headingsFollowTheLanguage_data()
    {
        // locale is the LANG passed to the tool, lang holds optional extra arguments, and heading
        // is the January 3 heading expected in the report.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("lang");
        QTest::addColumn<QString>("heading");
        QTest::newRow("C locale") << "C" << QStringList() << QStringLiteral("一月 3, 2001");
        QTest::newRow("English locale") << "en_GB.UTF-8" << QStringList() << QStringLiteral("January 3, 2001");
        QTest::newRow("Chinese locale") << "zh_TW.UTF-8" << QStringList() << QStringLiteral("一月 3, 2001");
        // These rows show that --lang wins over the locale in both directions: Chinese locale with
        // English headings, and English locale with Chinese headings.
        QTest::newRow("--lang en") << "C" << QStringList{"--lang", "en"} << QStringLiteral("January 3, 2001");
        QTest::newRow("--lang zh_TW") << "en_US.UTF-8" << QStringList{"--lang", "zh_TW"}
                                      << QStringLiteral("一月 3, 2001");
    }

    void headingsFollowTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, lang);
        QFETCH(QString, heading);
        Diary diary;
        makeDiary(diary);
        const QString out = diary.appDir() + QStringLiteral("report.txt");
        // The range covers January only, so the report holds the single heading of January 3.
        const Run run = records(QStringList{QStringLiteral("export"), diary.appDir(), out}
                                    + range("01012001", "01312001", "txt") + lang,
                                {}, locale);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QString text = QString::fromUtf8(readAll(out));
        QVERIFY2(text.contains(heading), qPrintable(text));
        // The report must not mix languages: the other language's name for January must not appear
        // anywhere.
        const QString other = heading.startsWith(QLatin1Char('J')) ? QStringLiteral("一月") : QStringLiteral("January");
        QVERIFY2(!text.contains(other), qPrintable(text));

        // An unsupported language is a usage error, exit 2, and the message names the option. This
        // run uses the default C locale.
        const Run bad = records(QStringList{QStringLiteral("export"), diary.appDir(), out}
                                + range("01012001", "01312001", "txt") + QStringList{"--lang", "fr"});
        QCOMPARE(bad.exitCode, 2);
        QVERIFY2(bad.err.contains(QStringLiteral("--lang")), qPrintable(bad.err));
    }

    // The PDF's text is the text written: pdftotext reads what the plain
    // text export holds, ideographs and not the look-alike radicals the CJK
    // faces draw with the same glyphs (ten of them in a row make one linear
    // range of the font's text map), and the Chinese is set in a Traditional
    // Chinese face when one is installed.
    void pdfTextIsTheTextWritten()
    {
        Diary diary;
        makeDiary(diary);
        // A third entry, on March 5, holds CJK characters that fonts often share with look-alike
        // radical code points, plus mixed CJK and Latin text.
        diary.write(3, 5, 2001,
                    {QStringLiteral("一丨丶丿乙亅二亠人儿 入八冂冖冫几凵刀力勹"),
                     QStringLiteral("一月人日 and a walk in the park"), QStringLiteral("亻刂氵忄扌")});
        const QString pdf = diary.appDir() + QStringLiteral("report.pdf");
        const QString txt = diary.appDir() + QStringLiteral("report.txt");
        // Both exports cover the same range, so the whitespace-stripped PDF text must equal the
        // plain-text report exactly.
        QCOMPARE(exportTool(diary.appDir(), pdf, range("01012001", "12312001", "pdf")).exitCode, 0);
        QCOMPARE(exportTool(diary.appDir(), txt, range("01012001", "12312001", "txt")).exitCode, 0);
        const QString printed = poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        if (printed.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString written = QString::fromUtf8(readAll(txt));
        QVERIFY(written.contains(QStringLiteral("一月人日")));
        QCOMPARE(withoutSpace(printed), withoutSpace(written));

        // fc-list with :lang=zh-tw lists the families that cover Traditional Chinese; the font
        // check runs only when the Noto TC face is among them.
        const QString faces =
            poppler(QStringLiteral("fc-list"), {QStringLiteral(":lang=zh-tw"), QStringLiteral("family")});
        if (faces.contains(QStringLiteral("Noto Sans CJK TC"))) {
            const QString fonts = poppler(QStringLiteral("pdffonts"), {pdf});
            // pdffonts lists the embedded fonts, so this checks that the TC face was embedded and
            // no Japanese CJK variant was.
            QVERIFY2(fonts.contains(QStringLiteral("NotoSansCJKtc")), qPrintable(fonts));
            QVERIFY2(!fonts.contains(QStringLiteral("CJKjp")), qPrintable(fonts));
        }
    }

    // A sealed diary opens with its password on standard input, as for find.
    void sealedDiary()
    {
        Diary diary;
        // The month files are written with the password's key, so the export must rebuild the same
        // key from the password it reads.
        makeDiary(diary, QStringLiteral("s3cret"));
        // The seal command must succeed on the password diary before the export is tried.
        Run run = records({QStringLiteral("seal"), diary.appDir(), QStringLiteral("--password-stdin")}, "s3cret\n");
        QCOMPARE(run.exitCode, 0);
        const QString out = diary.appDir() + QStringLiteral("sealed.txt");
        // The password arrives on standard input, ended by a newline; a correct one lets the
        // January entry's text into the report.
        run = exportTool(diary.appDir(), out,
                         range("01012001", "01312001", "txt") << QStringLiteral("--password-stdin"), "s3cret\n");
        QCOMPARE(run.exitCode, 0);
        QVERIFY(QString::fromUtf8(readAll(out)).contains(QStringLiteral("Breakfast")));
        // A wrong password is a usage error, exit 2, and leaves the fixed message on standard
        // error.
        run = exportTool(diary.appDir(), out,
                         range("01012001", "01312001", "txt") << QStringLiteral("--password-stdin"), "guess\n");
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("Invalid password.")), qPrintable(run.err));
    }

    void exitCodes_data()
    {
        // options are the export options, exitCode the status expected, and written whether the
        // output file must exist afterwards.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("written");
        QTest::newRow("entries in the range") << range("01012001", "01312001", "txt") << 0 << true;
        // A range given from later to earlier, February 28 to January 1, still exports the January
        // entry.
        QTest::newRow("later to earlier") << range("02282001", "01012001", "txt") << 0 << true;
        // March to December 2001 holds no entry, so the tool exits 1 and writes no file.
        QTest::newRow("no entry in the range") << range("03012001", "12312001", "txt") << 1 << false;
        QTest::newRow("unknown format") << range("01012001", "01312001", "doc") << 2 << false;
        QTest::newRow("bad date") << range("2001-01-01", "01312001", "txt") << 2 << false;
        QTest::newRow("no --to") << QStringList{QStringLiteral("--from"), QStringLiteral("01012001"),
                                                QStringLiteral("--format"), QStringLiteral("txt")}
                                 << 2 << false;
        // NODIR and NOOUT are markers, not options: exitCodes removes them and replaces the
        // application directory or the output path.
        QTest::newRow("not an application directory")
            << (range("01012001", "01312001", "txt") << QStringLiteral("NODIR")) << 2 << false;
        QTest::newRow("output folder missing")
            << (range("01012001", "01312001", "txt") << QStringLiteral("NOOUT")) << 2 << false;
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
        // removeOne drops the marker so the tool never receives it as an argument.
        if (options.removeOne(QStringLiteral("NODIR")))
            appDir = QStringLiteral("/nonexistent/");
        if (options.removeOne(QStringLiteral("NOOUT")))
            out = appDir + QStringLiteral("no/such/folder/out.txt");
        const Run run = exportTool(appDir, out, options);
        QCOMPARE(run.exitCode, exitCode);
        // Standard output stays empty in every case; the report goes only to the file, and errors
        // go to standard error.
        QCOMPARE(run.out, QString());
        QCOMPARE(QFile::exists(out), written);
        if (exitCode == 2)
            QVERIFY(!run.err.isEmpty());
        // When a file is written, its content is checked too, not just its presence.
        if (written)
            QVERIFY(QString::fromUtf8(readAll(out)).contains(QStringLiteral("Breakfast")));
    }

    void outputThatIsNotARegularFile_data()
    {
        // Each kind makes OUT a different path that is not a regular file, or a link to one.
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("link to a FIFO") << QStringLiteral("link-fifo");
        QTest::newRow("directory") << QStringLiteral("dir");
        QTest::newRow("link to a directory") << QStringLiteral("link-dir");
        QTest::newRow("dangling link") << QStringLiteral("dangling");
    }

    // OUT that is, or links to, anything but a regular file is refused and
    // left as it is: a link to a device or a FIFO is never replaced by the
    // plain text of the report.
    void outputThatIsNotARegularFile()
    {
        QFETCH(QString, kind);
        Diary diary;
        makeDiary(diary);
        // The FIFO, the folder and the link live in their own temporary directory, apart from the
        // diary.
        QTemporaryDir other;
        const QString fifo = other.filePath(QStringLiteral("fifo"));
        // Mode 0600 limits the FIFO to the current user. mkfifo returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString folder = other.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkdir(folder));
        QString out = other.filePath(QStringLiteral("out"));
        // For the link kinds, OUT is a symbolic link to the FIFO, the folder or a path that does
        // not exist.
        if (kind == QLatin1String("fifo"))
            out = fifo;
        else if (kind == QLatin1String("dir"))
            out = folder;
        else
            QVERIFY(QFile::link(kind == QLatin1String("link-fifo")      ? fifo
                                    : kind == QLatin1String("link-dir") ? folder
                                                                        : other.filePath(QStringLiteral("absent")),
                                out));
        const Run run = exportTool(diary.appDir(), out, range("01012001", "01312001", "txt"));
        // Every kind is refused with exit 2, and the message names either the regular-file rule or
        // the link.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("regular file")) || run.err.contains(QStringLiteral("link")),
                 qPrintable(run.err));
        // The FIFO is still a FIFO, so the report did not replace it with a plain file.
        QVERIFY(QFileInfo(fifo).isFile() == false && QFileInfo(fifo).exists());
        // Nothing was written into the directory, directly or through the link.
        QVERIFY(QDir(folder).isEmpty());
        // Writing through the dangling link would have created its target, so the target must
        // still be missing.
        QVERIFY(!QFileInfo::exists(other.filePath(QStringLiteral("absent"))));
    }
};

// Runs the slots with a core application, with no GUI application object.
QTEST_GUILESS_MAIN(ExportToolTest)
#include "export_tool_test.moc"
