// The calendar page driven through its widgets: entries saved and loaded
// while moving between days, months and years, stars and icons on the
// calendar, the month files on disk, and the icon pictures of the setup page.
// Flows that cross the main window (activation, Alt+arrows from any page,
// closing and starting again) run on TDiary.

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QComboBox>
#include <QImageWriter>
#include <QMimeData>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QtEndian>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "core/Settings.h"
#include "app/diary/DayIcons.h"
#include "app/diary/DiaryPage.h"
#include "app/diary/IconConfigGroup.h"
#include "core/diary/MonthFile.h"
#include "app/diary/OnThisDayPanel.h"
#include "app/diary/YearView.h"
#include "core/diary/DiaryFigures.h"
#include "recordstore/Seal.h"
#include "app/diary/StringsCalendar.h"
#include "app/editor/EditorFormat.h"
#include "app/editor/EditorSupport.h"
#include "app/page/PlainMessage.h"
#include "app/setup/SetupPage.h"
#include "app/shell/MainWindow.h"
#include "platform/AppDir.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/rtf/RtfCodec.h"
#include "platform/rtf/RtfPicture.h"
#include "recordstore/BackgroundSync.h"
#include "recordstore/DataFile.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/recordstore/RecordBytes.h"
#include "tests/recordstore/SyncProbe.h"

namespace {

// The page without the main window: the state, the status line and the calls
// the page makes of its window.
class TestHost : public PageHost {
public:
    AppState appState;
    DiaryPage *page = nullptr;
    QString status;
    int showDiaryPageCalls = 0;

    AppState &state() override { return appState; }
    void ShowStatus(const QString &text) override { status = text.isEmpty() ? page->statusDateText() : text; }
    void ShowDiaryPage() override { ++showDiaryPageCalls; }
    QWidget *hostWindow() override { return nullptr; }
};

// Types text at the end of an editor: ASCII as key presses, the rest as an
// input method commits it.
void typeInto(QTextEdit *editor, const QString &text)
{
    editor->moveCursor(QTextCursor::End);
    QString ascii;
    auto flush = [&] {
        if (!ascii.isEmpty())
            QTest::keyClicks(editor, ascii);
        ascii.clear();
    };
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            ascii += c;
            continue;
        }
        flush();
        QInputMethodEvent event;
        event.setCommitString(QString(c));
        QApplication::sendEvent(editor, &event);
    }
    flush();
}

// A page started as the main window starts it: creation on a date, the first
// activation, every later activation.
struct DiaryFixture {
    TestHost host;
    std::unique_ptr<DiaryPage> page;

    DiaryFixture(const QString &appDir, const QDate &date, const DataKeys &key = {})
    {
        host.appState.AppDir = appDir;
        host.appState.DataKey = key;
        QDir().mkpath(host.appState.dataDir());
        page = std::make_unique<DiaryPage>(host);
        host.page = page.get();
        page->applyStartDate(DiaryDay::fromQDate(date));
        page->startUp();
        host.appState.DiaryReady = true;
        page->createIconGroup()->setParent(page.get());
        page->resize(900, 500);
        page->show();
        page->firstActivation();
        host.appState.FirstActivation = false;
        page->windowActivated();
    }

    DiaryPage &p() { return *page; }
    QDate shown() const { return page->Cal->date(); }
    void clickDay(int day) { QTest::mouseClick(page->Cal, Qt::LeftButton, {}, page->Cal->dayRect(day).center()); }
    void type(const QString &text) { typeInto(page->Memo1, text); }
    void clearEditor()
    {
        page->Memo1->selectAll();
        QTest::keyClick(page->Memo1, Qt::Key_Delete);
    }
    MonthFile month(int m, int y) const
    {
        return MonthFile(host.appState.dataDir(), m, y, host.appState.DataKey, TDataFile::OpenMode::ExistingOnly);
    }
};

QString text(int length)
{
    QString s;
    for (int i = 0; i < length; ++i)
        s += QChar(u'a' + i % 26);
    return s;
}

// What a platform input method sends an editor when it takes or loses the
// focus: no text, only where its (empty) composition and caret are.
void inputMethodTouch(QTextEdit *editor)
{
    QInputMethodEvent event(QString(), {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 0, 1, QVariant())});
    QApplication::sendEvent(editor, &event);
}

// March 2001 as another writer may leave it: two "Journal" (and "Size")
// records for the 5th, of which the first is the entry, and entries with odd
// but valid RTF: a leading empty paragraph, empty \pard groups, a table, a
// list at the very end without a final \par, plain text that is not RTF.
QByteArray oddMonthBytes()
{
    const QByteArray listEnd = "{\\rtf1\\ansi text before\\par\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt"
                               "{\\pntxtb\\'b7}}\\fi-360\\li720 item one\\par{\\pntext\\'b7\\tab}item two}";
    return fileBytes({
        {"Journal", "03052001", "{\\rtf1\\ansi\\ansicpg950\\par\\par first copy, after two empty paragraphs\\par}"},
        {"Icon", "03052001", le32(3)},
        {"Size", "03052001", le32(40)},
        {"Journal", "03052001", "{\\rtf1\\ansi the second copy\\par}"},
        {"Size", "03052001", le32(16)},
        {"Journal", "03062001", "{\\rtf1\\ansi{\\pard}{\\pard\\par}{\\pard}after empty groups\\par\\pard}"},
        {"Journal", "03072001",
         "{\\rtf1\\ansi\\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row after the table\\par}"},
        {"Icon", "03072001", le32(1)},
        {"Journal", "03082001", listEnd},
        {"Size", "03082001", le32(30)},
        {"Journal", "03092001", "plain text, no RTF"},
        {"Journal", "03052001", "{\\rtf1\\ansi a third copy\\par}"},
    });
}

QColor pixelOfDay(TStringsCalendar *cal, int day)
{
    const QImage image = cal->grab().toImage();
    const QRect r = cal->dayRect(day);
    return image.pixelColor(r.right() - 30, r.bottom() - 3);
}

} // namespace

class DiaryPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScratchAppDir> m_app;
    QString appDir() const { return m_app->path(); }

private slots:
    void init()
    {
        m_app = std::make_unique<ScratchAppDir>(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
        QVERIFY(m_app->isValid());
    }

    void cleanup() { m_app.reset(); }

    // ------------------------------------------- files changed under the page

    // Another device's version of the month arrives (a file-sync engine
    // replaces the file): without an unsaved edit the day and the marks show
    // it; with one, the edit goes on unless the same day changed, and then
    // both texts are kept. Nothing saved replaces a text the editor has not
    // seen, also when the day is left before the change was noticed.
    void changesOnDiskAreShownAndNeverOverwritten()
    {
        DiaryFixture f(appDir(), QDate(2000, 1, 5));
        const QString dataDir = f.host.appState.dataDir();
        auto otherDevice = [&](int day, const QString &text) {
            QTest::qWait(5); // another modification time
            MonthFile other(dataDir, 1, 2000, DataKeys());
            other.writeEntry(day, "{\\rtf1\\ansi " + text.toUtf8() + "\\par}", 0, int(text.size()));
        };
        auto stored = [&](int day) {
            MonthFile m = f.month(1, 2000);
            return rtfPlainText(m.journal(day), RtfBreaks::Newlines).trimmed();
        };

        // No edit: the new text shows.
        otherDevice(5, QStringLiteral("from the other device"));
        otherDevice(7, text(50));
        f.p().reloadFromDisk();
        QCOMPARE(f.p().Memo1->toPlainText(), QStringLiteral("from the other device"));
        QCOMPARE(f.p().DayMarkText(7), QStringLiteral("**"));
        QVERIFY(!f.p().EntryModified);

        // An edit, another day changed there: the edit goes on.
        f.type(QStringLiteral(" and mine"));
        otherDevice(8, QStringLiteral("eighth"));
        f.p().reloadFromDisk();
        QVERIFY(f.p().EntryModified);
        QCOMPARE(f.p().Memo1->toPlainText(), QStringLiteral("from the other device and mine"));
        QCOMPARE(f.p().DayMarkText(8), QStringLiteral("*"));

        // The same day changed there: both texts are kept.
        otherDevice(5, QStringLiteral("changed there"));
        f.p().reloadFromDisk();
        const QString joined = stored(5);
        QVERIFY2(joined.startsWith(QStringLiteral("from the other device and mine\n")), qPrintable(joined));
        QVERIFY2(joined.endsWith(QStringLiteral("\nchanged there")), qPrintable(joined));
        QCOMPARE(f.p().Memo1->toPlainText().trimmed(), joined);

        // Changed there while edited here, and the day left before anything
        // noticed: the save keeps both as well.
        f.type(QStringLiteral(" again"));
        otherDevice(5, QStringLiteral("third there"));
        f.clickDay(6);
        const QString both = stored(5);
        QVERIFY2(both.contains(QStringLiteral("again")) && both.endsWith(QStringLiteral("third there")),
                 qPrintable(both));
    }

    // ---------------------------------------------------------------- entries

    void typedEntryIsStoredWhenTheDayIsLeft()
    {
        DiaryFixture f(appDir(), QDate(2000, 1, 5));
        QCOMPARE(f.host.status, QStringLiteral("  一月 5, 2000"));
        f.type(QStringLiteral("今天天氣很好 fine"));
        QVERIFY(f.p().EntryModified);
        QVERIFY(!QFile::exists(f.host.appState.dataDir() + QStringLiteral("DIARY012000.DAT"))
                || !f.month(1, 2000).hasEntry(5)); // typing alone writes nothing

        f.clickDay(6);
        QCOMPARE(f.shown(), QDate(2000, 1, 6));
        QCOMPARE(f.host.status, QStringLiteral("  一月 6, 2000"));
        QVERIFY(f.p().Memo1->toPlainText().isEmpty());
        QVERIFY(!f.p().EntryModified);
        QCOMPARE(f.p().CurrentDate, (DiaryDay(2000, 1, 6)));

        MonthFile file = f.month(1, 2000);
        QVERIFY(file.hasEntry(5));
        QCOMPARE(file.entrySize(5), 11);
        QCOMPARE(rtfPlainText(file.journal(5)), QStringLiteral("今天天氣很好 fine"));
        QVERIFY(isRtf(file.journal(5)));
        QCOMPARE(file.file().ReadInteger("Size", "01052000", -1), 11);
        QCOMPARE(file.file().ReadInteger("Icon", "01052000", -1), 0);
        QVERIFY(!file.hasEntry(6));

        // Back again: the entry is loaded, and loading it is not a change.
        f.clickDay(5);
        QCOMPARE(f.p().Memo1->toPlainText(), QStringLiteral("今天天氣很好 fine"));
        QVERIFY(!f.p().EntryModified);
        QCOMPARE(f.p().Cal->cellStrings(5), QStringList{"*"});
    }

    // The font typed in is the font saved and read back: showing the day
    // again neither changes the text's font nor reflows it.
    void typedFontIsTheFontReadBack_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("text");
        QTest::newRow("Latin face, mixed text") << "DejaVu Serif" << QStringLiteral("今天 fine 天氣 day");
        QTest::newRow("CJK face") << "Noto Sans CJK TC" << QStringLiteral("今天天氣很好 fine");
        QTest::newRow("the form's font") << QString() << QStringLiteral("今天 fine");
    }

    void typedFontIsTheFontReadBack()
    {
        QFETCH(QString, face);
        QFETCH(QString, text);
        DiaryFixture f(appDir(), QDate(2000, 1, 5));
        // The default attributes as the main window sets them: the editor's
        // own font, or the default font stored on the setup page.
        QTextCharFormat defaults = EditorFormat::editorDefaultAttributes(*f.p().Memo1);
        if (!face.isEmpty()) {
            defaults.setFontFamilies(EditorFormat::familiesWithFallbacks(face));
            defaults.setFontPointSize(13);
        }
        f.host.appState.DefaultAttributes = defaults;
        f.clickDay(6);
        f.clickDay(5); // an empty day loaded with those defaults
        f.type(text);
        f.p().Memo1->document()->adjustSize();

        struct Look {
            QStringList families;
            qreal points;
            int weight;
            qreal height;
            bool operator==(const Look &) const = default;
        };
        auto looks = [&] {
            QTextDocument *doc = f.p().Memo1->document();
            QList<Look> all;
            for (int i = 0; i < text.size(); ++i) {
                QTextCursor c(doc);
                c.setPosition(i + 1);
                const QFont font = c.charFormat().font().resolve(doc->defaultFont());
                all.append({font.families(), font.pointSizeF(), font.weight(), 0});
            }
            all.last().height = doc->documentLayout()->documentSize().height();
            return all;
        };
        const QList<Look> typed = looks();
        f.clickDay(6);
        f.clickDay(5);
        QCOMPARE(f.p().Memo1->toPlainText(), text);
        const QList<Look> read = looks();
        for (int i = 0; i < text.size(); ++i) {
            QVERIFY2(read[i] == typed[i],
                     qPrintable(QStringLiteral("%1 at %2: typed %3 %4pt %5, read %6 %7pt %8 (height %9 / %10)")
                                    .arg(text[i])
                                    .arg(i)
                                    .arg(typed[i].families.join(','))
                                    .arg(typed[i].points)
                                    .arg(typed[i].weight)
                                    .arg(read[i].families.join(','))
                                    .arg(read[i].points)
                                    .arg(read[i].weight)
                                    .arg(typed.last().height)
                                    .arg(read.last().height)));
        }
    }

    // A pasted photo is part of the entry: stored in its RTF as a JPEG, back
    // after a day switch and after the diary is opened again, and no change
    // when it is only loaded.
    void pastedPictureSurvivesDaySwitchAndReload()
    {
        QImage img(120, 80, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb(x * 2, y * 3, 60));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "jpeg").write(img);
        QMimeData clipboard;
        clipboard.setData(QStringLiteral("image/jpeg"), jpeg);

        {
            DiaryFixture f(appDir(), QDate(2000, 1, 5));
            f.type(QStringLiteral("see "));
            EditorClipboard::insert(*f.p().Memo1, clipboard);
            f.type(QStringLiteral(" here"));
            QVERIFY(f.p().EntryModified);
            f.clickDay(6);
            const QByteArray rtf = f.month(1, 2000).journal(5);
            QVERIFY(rtf.contains("{\\pict\\jpegblip\\picw120\\pich80"));
            QVERIFY(rtf.contains("\\bin" + QByteArray::number(jpeg.size()) + ' ' + jpeg + '}')); // stored in binary
            QCOMPARE(rtfPlainText(rtf, RtfBreaks::Newlines), QStringLiteral("see  here"));
            QCOMPARE(f.month(1, 2000).entrySize(5), 10); // the picture is one position

            f.clickDay(5);
            QCOMPARE(f.p().Memo1->document()->toRawText(), QStringLiteral("see \uFFFC here"));
            QVERIFY(!f.p().EntryModified);
            const auto picture = RtfPicture::pictureAt(*f.p().Memo1->document(), 4);
            QVERIFY(picture);
            QCOMPARE(picture->property(RtfPicture::kDataProperty).toByteArray(), jpeg);
        }
        // Opened again: the same picture, drawn from the stored bytes.
        DiaryFixture again(appDir(), QDate(2000, 1, 5));
        const auto picture = RtfPicture::pictureAt(*again.p().Memo1->document(), 4);
        QVERIFY(picture);
        QCOMPARE(RtfPicture::image(*again.p().Memo1->document(), *picture).size(), QSize(120, 80));
        QCOMPARE(picture->width(), 120.0);
    }

    // The status line counts the open entry as it is typed and as each day
    // is loaded; an empty day shows its date alone.
    void countsFollowTheEntry()
    {
        DiaryFixture f(appDir(), QDate(2000, 1, 5));
        f.type(QStringLiteral("今天天氣很好 fine"));
        QCOMPARE(f.host.status, QStringLiteral("  一月 5, 2000      Words: 7   Characters: 11"));
        f.type(QStringLiteral(" day"));
        QCOMPARE(f.host.status, QStringLiteral("  一月 5, 2000      Words: 8   Characters: 15"));
        f.clickDay(6);
        QCOMPARE(f.host.status, QStringLiteral("  一月 6, 2000"));
        f.clickDay(5);
        QCOMPARE(f.host.status, QStringLiteral("  一月 5, 2000      Words: 8   Characters: 15"));
        f.clearEditor();
        QCOMPARE(f.host.status, QStringLiteral("  一月 5, 2000"));
    }

    void movingWithoutTypingWritesNothing()
    {
        DiaryFixture f(appDir(), QDate(2001, 3, 5));
        f.type(QStringLiteral("x"));
        f.clickDay(6);
        const QString path = MonthFiles::fileName(f.host.appState.dataDir(), 3, 2001);
        const QDateTime written = QFileInfo(path).lastModified();
        const QByteArray bytes = [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        QTest::qWait(20);
        f.clickDay(5);
        f.clickDay(7);
        f.clickDay(5);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        QCOMPARE(QFileInfo(path).lastModified(), written);
        // The file of a month that is shown exists, empty when nothing was written.
        f.p().NextMonthBtnClick();
        QCOMPARE(QFileInfo(MonthFiles::fileName(f.host.appState.dataDir(), 4, 2001)).size(), 0);
    }

    // A day that another writer left with its records twice: an edit or a
    // removal takes every copy, so an older copy never takes the place of
    // what was just saved.
    void dayWithDuplicateRecords_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("edited") << false;
        QTest::newRow("removed") << true;
    }

    void dayWithDuplicateRecords()
    {
        QFETCH(bool, remove);
        const QString path = MonthFiles::fileName(appDir() + "DATA1/", 3, 2001);
        QDir().mkpath(appDir() + "DATA1");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(oddMonthBytes());
        out.close();

        DiaryFixture f(appDir(), QDate(2001, 3, 5));
        QCOMPARE(f.p().Memo1->toPlainText(), QStringLiteral("\n\nfirst copy, after two empty paragraphs"));
        if (remove) {
            f.clearEditor();
            f.p().NoneButton->click();
        } else {
            f.type(QStringLiteral(" edited"));
        }
        for (int round = 0; round < 2; ++round) {
            f.clickDay(6);
            f.clickDay(5);
            QCOMPARE(f.p().Memo1->toPlainText(),
                     remove ? QString() : QStringLiteral("\n\nfirst copy, after two empty paragraphs edited"));
        }
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QList<PlainRecord> records;
        QVERIFY(parseAll(in.readAll(), {}, &records));
        QMap<QByteArray, int> ofTheDay;
        for (const PlainRecord &r : std::as_const(records)) {
            if (r.ident == "03052001")
                ++ofTheDay[r.section];
        }
        QCOMPARE(ofTheDay.value("Journal"), remove ? 0 : 1);
        QCOMPARE(ofTheDay.value("Size"), remove ? 0 : 1);
        QCOMPARE(ofTheDay.value("Icon"), 1);
    }

    void starsGrowWithTheEntry_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("stars");
        QTest::newRow("1 character") << 1 << 0 << "*";
        QTest::newRow("39 characters") << 39 << 0 << "*";
        QTest::newRow("40 characters") << 40 << 0 << "**";
        QTest::newRow("80 characters") << 80 << 0 << "***";
        QTest::newRow("icon alone") << 0 << 2 << "";
    }

    void starsGrowWithTheEntry()
    {
        QFETCH(int, length);
        QFETCH(int, icon);
        QFETCH(QString, stars);
        DiaryFixture f(appDir(), QDate(2001, 3, 5));
        f.type(text(length));
        if (icon)
            f.p().iconButton(icon)->click();
        f.clickDay(6);
        QCOMPARE(f.p().Cal->cellStrings(5), stars.isEmpty() ? QStringList() : QStringList{stars});
        QCOMPARE(f.p().Cal->cellIcon(5), icon);
        MonthFile file = f.month(3, 2001);
        QVERIFY(file.hasEntry(5));
        QCOMPARE(file.entrySize(5), length);
        QCOMPARE(file.DayMarkText(5), stars);
        QCOMPARE(f.p().DayMarkText(5), stars);
        QCOMPARE(f.p().ReadDayIcon(5), icon);
    }

    void emptiedEntryIsRemovedUnlessItHasAnIcon_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("kept");
        QTest::newRow("no icon") << 0 << false;
        QTest::newRow("icon 4") << 4 << true;
        QTest::newRow("icon -1 counts as none") << -1 << false;
    }

    void emptiedEntryIsRemovedUnlessItHasAnIcon()
    {
        QFETCH(int, icon);
        QFETCH(bool, kept);
        {
            QDir().mkpath(appDir() + "DATA1");
            QTextDocument doc;
            loadRtf(doc, "{\\rtf1\\ansi written before\\par}");
            MonthFile month(appDir() + "DATA1/", 3, 2001, {});
            month.writeEntry(5, saveRtf(doc), icon, entryTextLength(doc));
        }
        DiaryFixture f(appDir(), QDate(2001, 3, 5));
        QCOMPARE(f.p().Memo1->toPlainText(), QStringLiteral("written before"));
        QCOMPARE(f.p().CurrentIcon, icon);
        QCOMPARE(f.p().Cal->cellIcon(5), icon);
        f.clearEditor();
        f.clickDay(6);

        MonthFile file = f.month(3, 2001);
        QCOMPARE(file.hasEntry(5), kept);
        QCOMPARE(file.file().ValueExists("Size", "03052001"), kept);
        QCOMPARE(file.file().ReadInteger("Icon", "03052001", 99), icon); // "Icon" stays either way
        if (kept)
            QCOMPARE(file.entrySize(5), 0);
        QCOMPARE(f.p().Cal->cellStrings(5), QStringList());
        QCOMPARE(f.p().Cal->cellIcon(5), kept ? icon : 0);
    }

    void loadingAnEmptyDayResetsTheEditor()
    {
        DiaryFixture f(appDir(), QDate(2001, 3, 5));
        f.p().Memo1->setAlignment(Qt::AlignRight);
        f.type(QStringLiteral("right"));
        f.p().iconButton(2)->click();
        f.clickDay(9);
        QVERIFY(f.p().Memo1->toPlainText().isEmpty());
        QCOMPARE(f.p().Memo1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QCOMPARE(f.p().CurrentIcon, 0);
        QVERIFY(!f.p().EntryModified);
    }

    // ---------------------------------------------------------------- navigation

    void nextMonthFrom31January_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("lastDay");
        QTest::newRow("2001") << 2001 << 28;
        QTest::newRow("leap year 2004") << 2004 << 29;
    }

    void nextMonthFrom31January()
    {
        QFETCH(int, year);
        QFETCH(int, lastDay);
        DiaryFixture f(appDir(), QDate(year, 1, 31));
        f.type(QStringLiteral("end of January"));
        f.p().NextMonth->click();
        QCOMPARE(f.shown(), QDate(year, 2, lastDay));
        QCOMPARE(f.p().CurrentDate, (DiaryDay(year, 2, lastDay)));
        QCOMPARE(f.p().MonthCombo->currentText(), QStringLiteral("二月"));
        QCOMPARE(f.host.status, QStringLiteral("  二月 %1, %2").arg(lastDay).arg(year));
        QVERIFY(f.host.showDiaryPageCalls > 0);
        QCOMPARE(rtfPlainText(f.month(1, year).journal(31)), QStringLiteral("end of January"));
        QVERIFY(!f.month(2, year).hasEntry(lastDay));
        QVERIFY(f.p().Memo1->toPlainText().isEmpty());
    }

    void nextMonthFromDecemberCrossesTheYear()
    {
        DiaryFixture f(appDir(), QDate(2001, 12, 15));
        f.type(QStringLiteral("December"));
        f.p().NextMonthBtnClick();
        QCOMPARE(f.shown(), QDate(2002, 1, 15));
        QCOMPARE(f.p().MonthCombo->currentText(), QStringLiteral("一月"));
        QCOMPARE(f.p().YearLabel->text(), QStringLiteral("2002"));
        QCOMPARE(f.host.status, QStringLiteral("  一月 15, 2002"));
        QCOMPARE(f.p().CurrentDate, (DiaryDay(2002, 1, 15)));
        QCOMPARE(rtfPlainText(f.month(12, 2001).journal(15)), QStringLiteral("December"));
        QVERIFY(!f.month(1, 2002).hasEntry(15));

        // And back, with a day typed in January.
        f.type(QStringLiteral("January"));
        f.p().PrevMonthBtnClick();
        QCOMPARE(f.shown(), QDate(2001, 12, 15));
        QCOMPARE(f.p().YearLabel->text(), QStringLiteral("2001"));
        QCOMPARE(f.p().Memo1->toPlainText(), QStringLiteral("December"));
        QCOMPARE(rtfPlainText(f.month(1, 2002).journal(15)), QStringLiteral("January"));
    }

    void yearSteps()
    {
        DiaryFixture f(appDir(), QDate(2000, 2, 29));
        f.type(QStringLiteral("leap day"));
        f.p().Button3->click();
        QCOMPARE(f.shown(), QDate(1999, 2, 28));
        QCOMPARE(f.p().YearLabel->text(), QStringLiteral("1999"));
        QCOMPARE(f.host.status, QStringLiteral("  二月 28, 1999"));
        QCOMPARE(rtfPlainText(f.month(2, 2000).journal(29)), QStringLiteral("leap day"));

        f.type(QStringLiteral("a year before"));
        f.p().Button4->click();
        QCOMPARE(f.shown(), QDate(2000, 2, 28));
        QCOMPARE(f.host.status, QStringLiteral("  二月 28, 2000"));
        QCOMPARE(rtfPlainText(f.month(2, 1999).journal(28)), QStringLiteral("a year before"));
        QCOMPARE(f.p().Cal->cellStrings(29), QStringList{"*"});
    }

    void monthComboStaysInItsYear()
    {
        DiaryFixture f(appDir(), QDate(2001, 12, 15));
        f.type(QStringLiteral("December"));
        QTest::keyClick(f.p().MonthCombo, Qt::Key_Home); // the user picks "一月"
        QCOMPARE(f.shown(), QDate(2001, 1, 15));
        QCOMPARE(f.p().MonthCombo->currentText(), QStringLiteral("一月"));
        QCOMPARE(f.p().YearLabel->text(), QStringLiteral("2001"));
        QCOMPARE(f.host.status, QStringLiteral("  一月 15, 2001"));
        QCOMPARE(rtfPlainText(f.month(12, 2001).journal(15)), QStringLiteral("December"));

        // A month whose length cuts the day.
        f.clickDay(31);
        f.type(QStringLiteral("31st"));
        QTest::keyClick(f.p().MonthCombo, Qt::Key_Down); // "二月"
        QCOMPARE(f.shown(), QDate(2001, 2, 28));
        QCOMPARE(f.p().CurrentDate, (DiaryDay(2001, 2, 28)));
        QCOMPARE(rtfPlainText(f.month(1, 2001).journal(31)), QStringLiteral("31st"));
        QVERIFY(!f.month(2, 2001).hasEntry(28));
    }

    void clickingTheSelectedDayDoesNothing()
    {
        DiaryFixture f(appDir(), QDate(2001, 3, 5));
        f.type(QStringLiteral("still here"));
        f.clickDay(5);
        QCOMPARE(f.p().Memo1->toPlainText(), QStringLiteral("still here"));
        QVERIFY(f.p().EntryModified);
        QVERIFY(f.p().Memo1->hasFocus() || !f.p().isActiveWindow());
    }

    void moveDay_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("next day") << QDate(2001, 3, 5) << 1 << QDate(2001, 3, 6);
        QTest::newRow("last of December to next year") << QDate(2001, 12, 31) << 1 << QDate(2002, 1, 1);
        QTest::newRow("1 January to last year") << QDate(2002, 1, 1) << -1 << QDate(2001, 12, 31);
        QTest::newRow("1 March to 28 February") << QDate(2001, 3, 1) << -1 << QDate(2001, 2, 28);
        QTest::newRow("1 March to 29 February") << QDate(2000, 3, 1) << -1 << QDate(2000, 2, 29);
        QTest::newRow("31 January to 1 February") << QDate(2001, 1, 31) << 1 << QDate(2001, 2, 1);
        QTest::newRow("30 April to 1 May") << QDate(2001, 4, 30) << 1 << QDate(2001, 5, 1);
    }

    void moveDay()
    {
        QFETCH(QDate, start);
        QFETCH(int, delta);
        QFETCH(QDate, expected);
        DiaryFixture f(appDir(), start);
        f.type(QStringLiteral("moved from"));
        f.p().MoveDay(delta);
        QCOMPARE(f.shown(), expected);
        QCOMPARE(f.p().CurrentDate, DiaryDay::fromQDate(expected));
        QCOMPARE(f.p().YearLabel->text(), QString::number(expected.year()));
        QCOMPARE(f.p().MonthCombo->currentIndex(), expected.month() - 1);
        QCOMPARE(rtfPlainText(f.month(start.month(), start.year()).journal(start.day())), QStringLiteral("moved from"));
        QVERIFY(f.p().Memo1->toPlainText().isEmpty());
        // The day left keeps its star on the calendar when it is in the shown month.
        if (start.month() == expected.month())
            QCOMPARE(f.p().Cal->cellStrings(start.day()), QStringList{"*"});
    }

    void today_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::newRow("another day") << QDate(2001, 3, 3);
        QTest::newRow("same day number, another month") << QDate(2026, 3, 15);
        QTest::newRow("today itself") << QDate(2026, 6, 15);
    }

    void today()
    {
        QFETCH(QDate, start);
        {
            QDir().mkpath(appDir() + "DATA1");
            MonthFile month(appDir() + "DATA1/", 6, 2026, {});
            QTextDocument doc;
            doc.setPlainText(QStringLiteral("today's entry"));
            month.writeEntry(15, saveRtf(doc), 1, entryTextLength(doc));
        }
        DiaryFixture f(appDir(), start);
        if (start == QDate(2026, 6, 15)) {
            // An edit of today is kept rather than replaced by the stored text.
            f.clearEditor();
            f.type(QStringLiteral("changed"));
            f.p().TodayBtn->click();
            QCOMPARE(f.p().Memo1->toPlainText(), QStringLiteral("changed"));
            QCOMPARE(rtfPlainText(f.month(6, 2026).journal(15)), QStringLiteral("changed"));
            return;
        }
        f.type(QStringLiteral("pending edit"));
        f.p().TodayBtn->click();
        QCOMPARE(f.shown(), QDate(2026, 6, 15));
        QCOMPARE(f.p().YearLabel->text(), QStringLiteral("2026"));
        QCOMPARE(f.p().MonthCombo->currentText(), QStringLiteral("六月"));
        QCOMPARE(f.p().Memo1->toPlainText(), QStringLiteral("today's entry"));
        QCOMPARE(f.p().CurrentIcon, 1);
        QCOMPARE(f.p().CurrentDate, (DiaryDay(2026, 6, 15)));
        QCOMPARE(f.host.status, QStringLiteral("  六月 15, 2026      Words: 2   Characters: 13"));
        QCOMPARE(f.p().Cal->cellIcon(15), 1);
        // The edit of the day that was shown was saved under its own date.
        QCOMPARE(rtfPlainText(f.month(start.month(), start.year()).journal(start.day())),
                 QStringLiteral("pending edit"));
        QCOMPARE(rtfPlainText(f.month(6, 2026).journal(15)), QStringLiteral("today's entry"));
    }

    void todayOnALeapDay()
    {
        Clock::setFixedForTests(QDateTime(QDate(2028, 2, 29), QTime(9, 0)));
        DiaryFixture f(appDir(), QDate(2027, 2, 10));
        f.p().TodayBtnClick();
        QCOMPARE(f.shown(), QDate(2028, 2, 29));
        QCOMPARE(f.p().CurrentDate, (DiaryDay(2028, 2, 29)));
    }

    void activationKeepsAPendingEdit()
    {
        DiaryFixture f(appDir(), QDate(2001, 3, 5));
        f.type(QStringLiteral("typed before the window lost the focus"));
        f.p().windowActivated();
        QCOMPARE(f.p().Memo1->toPlainText(), QStringLiteral("typed before the window lost the focus"));
        QCOMPARE(rtfPlainText(f.month(3, 2001).journal(5)), QStringLiteral("typed before the window lost the focus"));
        QCOMPARE(f.p().Cal->cellStrings(5), QStringList{"*"});
    }

    // ---------------------------------------------------------------- errors

    // A month that the data key cannot read: the error reaches the caller, and
    // navigation works on afterwards.
    void unreadableMonthLeavesNavigationWorking()
    {
        {
            QDir().mkpath(appDir() + "DATA1");
            MonthFile month(appDir() + "DATA1/", 4, 2001, QByteArrayLiteral("other key"));
            month.writeEntry(2, QByteArrayLiteral("{\\rtf1 x\\par}"), 0, 1);
        }
        DiaryFixture f(appDir(), QDate(2001, 3, 5), QByteArrayLiteral("the key"));
        f.type(QStringLiteral("March"));
        bool failed = false;
        try {
            f.p().NextMonthBtnClick();
        } catch (const EInvalidOperation &error) {
            failed = true;
            QCOMPARE(error.message(), QStringLiteral("Invalid password."));
        }
        QVERIFY(failed);
        QCOMPARE(rtfPlainText(f.month(3, 2001).journal(5)), QStringLiteral("March")); // saved before the failure
        // The editor may still show March 5 while the failed month is current:
        // it is stored, so leaving does not write it again under April.
        QVERIFY(!f.p().EntryModified);

        f.p().PrevMonthBtnClick();
        QCOMPARE(f.shown(), QDate(2001, 3, 5));
        QCOMPARE(f.p().Memo1->toPlainText(), QStringLiteral("March"));
        f.clickDay(6);
        QCOMPARE(f.p().CurrentDate, (DiaryDay(2001, 3, 6)));
        QCOMPARE(f.host.status, QStringLiteral("  三月 6, 2001"));
    }

    // A month file with one record whose size claims more than the file
    // holds: the month is shown as far as it reads, read-only, the user is
    // told once and offered the repair; nothing typed replaces any of it, and
    // after the repair the month works again with every entry that was there.
    void damagedMonthIsShownReadOnlyAndRepaired()
    {
        const QString dataDir = appDir() + "DATA1/";
        QDir().mkpath(dataDir);
        {
            MonthFile month(dataDir, 3, 2001, {});
            for (int day : {2, 4, 9}) {
                QTextDocument doc;
                doc.setPlainText(QStringLiteral("day %1").arg(day));
                month.writeEntry(day, saveRtf(doc), 0, entryTextLength(doc));
            }
        }
        const QString path = MonthFiles::fileName(dataDir, 3, 2001);
        {
            // The "Journal" of the 4th (the fourth record) claims a gigabyte.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            qint64 pos = 0;
            for (int record = 0; record < 3; ++record)
                pos += 80 + qFromLittleEndian<qint32>(bytes.constData() + pos + 76);
            qToLittleEndian<qint32>(1 << 30, bytes.data() + pos + 76);
            file.seek(0);
            file.write(bytes);
        }
        const QByteArray damaged = [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();

        QStringList offers;
        whenModalShows<QMessageBox>([&](QMessageBox *box) {
            offers << box->text();
            box->button(QMessageBox::Cancel) ? box->button(QMessageBox::Cancel)->click() : box->reject();
        });
        DiaryFixture f(appDir(), QDate(2001, 3, 2));
        QTRY_COMPARE(offers.size(), 1);
        QVERIFY(offers.at(0).contains(path));
        // What reads is shown; the editor takes nothing.
        QCOMPARE(f.p().Memo1->toPlainText(), QStringLiteral("day 2"));
        QCOMPARE(f.p().Cal->cellStrings(2), QStringList{"*"});
        QVERIFY(f.p().Memo1->isReadOnly());
        f.clickDay(5);
        QVERIFY(f.p().Memo1->isReadOnly());
        f.type(QStringLiteral("lost?"));
        f.clickDay(6);
        f.p().NextMonthBtnClick();
        f.p().PrevMonthBtnClick();
        QCoreApplication::processEvents();
        QCOMPARE(offers.size(), 1); // told once
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), damaged);
        file.close();

        // The repair, from the offer.
        f.p().NextMonthBtnClick();
        QStringList messages;
        PlainMessage::setSink([&](const QString &, const QString &text) { messages << text; });
        whenModalShows<QMessageBox>([&](QMessageBox *box) {
            for (QAbstractButton *b : box->buttons()) {
                if (box->buttonRole(b) == QMessageBox::AcceptRole)
                    b->click();
            }
        });
        TDataFile probe(path, TDataFile::OpenMode::ExistingOnly);
        probe.Key.clear();
        QCOMPARE(probe.Check(), TDataFile::State::Damaged);
        // A new session is told again.
        DiaryFixture again(appDir(), QDate(2001, 3, 9));
        QTRY_COMPARE(messages.size(), 1);
        PlainMessage::setSink({});
        QCOMPARE(probe.Check(), TDataFile::State::Sound);
        QCOMPARE(again.p().Memo1->toPlainText(), QStringLiteral("day 9"));
        QVERIFY(!again.p().Memo1->isReadOnly());
        again.type(QStringLiteral(" more"));
        again.clickDay(2);
        QCOMPARE(rtfPlainText(again.month(3, 2001).journal(9)), QStringLiteral("day 9 more"));
        QStringList copies = QDir(dataDir).entryList({"DIARY032001.DAT.damaged-*"});
        QCOMPARE(copies.size(), 1);
    }

    // A sealed month with a changed byte: the user is told once that it is
    // damaged or was changed, with no repair to offer (nothing in it can be
    // salvaged); nothing of it is shown or saved, and the file stays as it is.
    void changedSealedMonthIsToldWithoutARepair()
    {
        const QString dataDir = appDir() + "DATA1/";
        QDir().mkpath(dataDir);
        const DataKeys keys(QByteArray("key"), SealKey::random());
        {
            MonthFile month(dataDir, 3, 2001, keys);
            QTextDocument doc;
            doc.setPlainText(QStringLiteral("sealed day"));
            month.writeEntry(2, saveRtf(doc), 0, entryTextLength(doc));
        }
        const QString path = MonthFiles::fileName(dataDir, 3, 2001);
        QByteArray bytes;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            bytes = file.readAll();
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
            file.seek(0);
            file.write(bytes);
        }
        QStringList texts;
        QStringList buttons;
        whenModalShows<QMessageBox>([&](QMessageBox *box) {
            texts << box->text();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            box->accept();
        });
        DiaryFixture f(appDir(), QDate(2001, 3, 2), keys);
        QTRY_COMPARE(texts.size(), 1);
        QVERIFY(texts.at(0).contains(path));
        QVERIFY(texts.at(0).contains("damaged or was changed"));
        QVERIFY(!buttons.contains(QStringLiteral("Repair")));
        QCOMPARE(f.p().Memo1->toPlainText(), QString());
        QVERIFY(f.p().Memo1->isReadOnly());
        f.type(QStringLiteral("lost?"));
        f.clickDay(5);
        f.p().NextMonthBtnClick();
        QCoreApplication::processEvents();
        QCOMPARE(texts.size(), 1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    // A month file that cannot be opened for a while (here a folder in its
    // place, as on a drive that comes and goes): the step fails, and the
    // editor, which holds no entry of the day now shown, takes no typing and
    // no icon; nothing replaces the day's stored entry once the file is back.
    void failedLoadNeverReplacesTheDay_data()
    {
        QTest::addColumn<int>("step"); // 0 next month, 1 a day of the same month
        QTest::newRow("next month") << 0;
        QTest::newRow("another day") << 1;
    }

    void failedLoadNeverReplacesTheDay()
    {
        QFETCH(int, step);
        const QDate target = step == 0 ? QDate(2001, 4, 5) : QDate(2001, 3, 6);
        {
            QDir().mkpath(appDir() + "DATA1");
            MonthFile month(appDir() + "DATA1/", target.month(), 2001, {});
            QTextDocument doc;
            doc.setPlainText(QStringLiteral("as stored"));
            month.writeEntry(target.day(), saveRtf(doc), 0, entryTextLength(doc));
        }
        DiaryFixture f(appDir(), QDate(2001, 3, 5));
        const QString path = MonthFiles::fileName(f.host.appState.dataDir(), target.month(), 2001);
        QVERIFY(QFile::rename(path, path + ".away"));
        QVERIFY(QDir().mkdir(path));
        if (step == 0)
            QVERIFY_THROWS_EXCEPTION(EFileError, f.p().NextMonthBtnClick());
        else
            QVERIFY_THROWS_EXCEPTION(EFileError, f.p().Cal->SetDateElement(3, 6));
        QVERIFY(QDir().rmdir(path));
        QVERIFY(QFile::rename(path + ".away", path));
        QCOMPARE(f.shown(), target);

        f.type(QStringLiteral("typed after the error"));
        f.p().IconButton2->click();
        QCOMPARE(f.p().Memo1->toPlainText(), QString());
        QVERIFY(f.p().Memo1->isReadOnly());
        f.p().windowActivated(); // loads the day again, now that it opens
        QCOMPARE(rtfPlainText(f.month(target.month(), 2001).journal(target.day())), QStringLiteral("as stored"));
        QCOMPARE(f.month(target.month(), 2001).ReadDayIcon(target.day()), 0);
        QCOMPARE(f.p().Memo1->toPlainText(), QStringLiteral("as stored"));
        QVERIFY(!f.p().Memo1->isReadOnly());

        f.type(QStringLiteral(", and more"));
        f.clickDay(20);
        QCOMPARE(rtfPlainText(f.month(target.month(), 2001).journal(target.day())),
                 QStringLiteral("as stored, and more"));
    }

    // An edit whose save failed stays in the editor with its own date while
    // the calendar already shows the next day: entering the page, which saves
    // under the calendar's date, does not put it there; it is stored under
    // its own day at the next step.
    void failedSaveKeepsTheEditForItsOwnDay()
    {
        {
            QDir().mkpath(appDir() + "DATA1");
            MonthFile month(appDir() + "DATA1/", 3, 2001, {});
            QTextDocument doc;
            doc.setPlainText(QStringLiteral("the sixth as stored"));
            month.writeEntry(6, saveRtf(doc), 0, entryTextLength(doc));
        }
        DiaryFixture f(appDir(), QDate(2001, 3, 5));
        f.type(QStringLiteral("the fifth"));
        const QString path = MonthFiles::fileName(f.host.appState.dataDir(), 3, 2001);
        QVERIFY(QFile::rename(path, path + ".away"));
        QVERIFY(QDir().mkdir(path));
        QVERIFY_THROWS_EXCEPTION(EFileError, f.p().Cal->SetDateElement(3, 6));
        QVERIFY(QDir().rmdir(path));
        QVERIFY(QFile::rename(path + ".away", path));
        QCOMPARE(f.shown(), QDate(2001, 3, 6));
        QCOMPARE(f.p().Memo1->toPlainText(), QStringLiteral("the fifth"));
        QVERIFY(f.p().EntryModified);

        f.p().enterPage();
        QCOMPARE(rtfPlainText(f.month(3, 2001).journal(6)), QStringLiteral("the sixth as stored"));
        f.clickDay(7);
        QCOMPARE(rtfPlainText(f.month(3, 2001).journal(5)), QStringLiteral("the fifth"));
        QCOMPARE(rtfPlainText(f.month(3, 2001).journal(6)), QStringLiteral("the sixth as stored"));
    }

    // A step that fails leaves the month box, the year label and the status
    // line showing the calendar's date.
    void failedStepLeavesTheCalendarsMonthAndYearShown_data()
    {
        QTest::addColumn<bool>("monthBox"); // else the next-year button
        QTest::addColumn<QDate>("shown");
        QTest::newRow("month box, the entry cannot be saved") << true << QDate(2001, 3, 5);
        QTest::newRow("next year, its month cannot be read") << false << QDate(2002, 3, 5);
    }

    void failedStepLeavesTheCalendarsMonthAndYearShown()
    {
        QFETCH(bool, monthBox);
        QFETCH(QDate, shown);
        DiaryFixture f(appDir(), QDate(2001, 3, 5));
        f.type(QStringLiteral("typed"));
        const QString path = MonthFiles::fileName(f.host.appState.dataDir(), 3, shown.year());
        QFile::rename(path, path + ".away");
        QVERIFY(QDir().mkdir(path));
        if (monthBox) {
            f.p().MonthCombo->setCurrentIndex(4); // the user picks "五月"
            QVERIFY_THROWS_EXCEPTION(EFileError, f.p().MonthComboChange());
        } else {
            QVERIFY_THROWS_EXCEPTION(EFileError, f.p().Button4Click());
        }
        QVERIFY(QDir().rmdir(path));
        QFile::rename(path + ".away", path);
        QCOMPARE(f.shown(), shown);
        QCOMPARE(f.p().MonthCombo->currentIndex(), shown.month() - 1);
        QCOMPARE(f.p().YearLabel->text(), QString::number(shown.year()));
        QCOMPARE(f.host.status, QStringLiteral("  三月 5, %1      Words: 1   Characters: 5").arg(shown.year()));
    }

    // A saved entry reaches the disk (off the user's path), and so does the
    // removal of an emptied one.
    void savesAndRemovalsReachTheDisk()
    {
        DiaryFixture f(appDir(), QDate(2001, 3, 5));
        const QString path = MonthFiles::fileName(f.host.appState.dataDir(), 3, 2001);
        SyncProbe::clear();
        f.type(QStringLiteral("written"));
        f.clickDay(6);
        BackgroundSync::waitForAll();
        QVERIFY(SyncProbe::wasSynced(path));

        f.clickDay(5);
        SyncProbe::clear();
        f.clearEditor();
        f.clickDay(6);
        BackgroundSync::waitForAll();
        QVERIFY(!f.month(3, 2001).hasEntry(5));
        QVERIFY(SyncProbe::wasSynced(path));
    }

    void scrambledWithTheDataKey()
    {
        DiaryFixture f(appDir(), QDate(2001, 3, 5), QByteArrayLiteral("secret"));
        f.type(QStringLiteral("hidden words"));
        f.clickDay(6);
        QFile raw(MonthFiles::fileName(f.host.appState.dataDir(), 3, 2001));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        QVERIFY(!bytes.contains("hidden"));
        QVERIFY(!bytes.contains("Journal"));
        QCOMPARE(rtfPlainText(f.month(3, 2001).journal(5)), QStringLiteral("hidden words"));
    }

    // ---------------------------------------------------------------- icons

    void iconIsShownAtOnceAndStored()
    {
        DiaryFixture f(appDir(), QDate(2001, 3, 5));
        f.type(QStringLiteral("with an icon"));
        f.p().IconButton3->click();
        QCOMPARE(f.p().Cal->cellIcon(5), 3);
        QCOMPARE(f.p().CurrentIcon, 3);
        f.clickDay(6);
        QCOMPARE(f.month(3, 2001).ReadDayIcon(5), 3);

        // An icon chosen without typing is stored as well.
        f.p().IconButton6->click();
        QCOMPARE(f.p().Cal->cellIcon(6), 6);
        f.clickDay(7);
        QCOMPARE(f.month(3, 2001).ReadDayIcon(6), 6);
        QCOMPARE(f.month(3, 2001).entrySize(6), 0);
        QCOMPARE(f.p().Cal->cellIcon(6), 6);

        // "無" removes it at once; with no text the entry goes.
        f.clickDay(6);
        QCOMPARE(f.p().CurrentIcon, 6);
        f.p().NoneButton->click();
        QCOMPARE(f.p().Cal->cellIcon(6), 0);
        QCOMPARE(f.p().CurrentIcon, 0);
        f.clickDay(7);
        QVERIFY(!f.month(3, 2001).hasEntry(6));
        QCOMPARE(f.p().Cal->cellIcon(6), 0);
    }

    void shippedPicturesReachButtonsAndCalendar()
    {
        AppDirectory::installShippedFiles(appDir());
        DiaryFixture f(appDir(), QDate(2001, 3, 5));
        for (int n = 1; n <= 6; ++n) {
            QVERIFY2(!f.p().iconButton(n)->icon().isNull(), qPrintable(QString::number(n)));
            QVERIFY(!f.p().Cal->cellImage(n - 1).isNull());
            QVERIFY(!f.p().iconGroup()->speedButton(n)->icon().isNull());
            const QImage picture = DayIcons::loadPicture(appDir(), n);
            QVERIFY(picture.width() <= 25 && picture.height() <= 25);
        }
        QCOMPARE(f.p().iconGroup()->ImageListBox->count(), 6);
    }

    void missingOrBrokenPicturesStopNothing()
    {
        QDir().mkpath(appDir() + "Images");
        QFile broken(appDir() + "Images/img2.BMP");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        DiaryFixture f(appDir(), QDate(2001, 3, 5));
        QVERIFY(f.p().iconButton(1)->icon().isNull());
        QVERIFY(f.p().iconButton(2)->icon().isNull());
        QVERIFY(f.p().Cal->cellImage(1).isNull());
        QCOMPARE(f.p().iconGroup()->ImageListBox->count(), 1);
        f.type(QStringLiteral("works on"));
        f.p().IconButton2->click();
        f.clickDay(6);
        QCOMPARE(f.month(3, 2001).ReadDayIcon(5), 2);
    }

    void picturesAreFoundInAnyLetterCase()
    {
        AppDirectory::installShippedFiles(appDir());
        QVERIFY(QFile::rename(appDir() + "Images/img5.BMP", appDir() + "Images/IMG5.bmp"));
        QCOMPARE(DayIcons::picturePath(appDir(), 5), appDir() + "Images/IMG5.bmp");
        QVERIFY(!DayIcons::loadPicture(appDir(), 5).isNull());
        // A second start does not put a second copy beside it.
        AppDirectory::installShippedFiles(appDir());
        QCOMPARE(DayIcons::fileNames(appDir() + "Images").count(), 6);
    }

    void setupGroupReplacesOnePicture()
    {
        AppDirectory::installShippedFiles(appDir());
        QVERIFY(QFile::rename(appDir() + "Images/img4.BMP", appDir() + "Images/img4.bmp"));
        // Pictures whose top-left pixel (the transparent colour) is white.
        QImage mine(20, 20, QImage::Format_RGB888);
        mine.fill(QColor(0, 0, 255));
        mine.setPixelColor(0, 0, Qt::white);
        QVERIFY(mine.save(appDir() + "Images/mine.bmp", "BMP"));
        QImage other(20, 20, QImage::Format_RGB888);
        other.fill(QColor(0, 255, 0));
        other.setPixelColor(0, 0, Qt::white);
        QVERIFY(other.save(appDir() + "Images/other.bmp", "BMP"));

        DiaryFixture f(appDir(), QDate(2001, 3, 5));
        IconConfigGroup &group = *f.p().iconGroup();
        QCOMPARE(group.title(), QStringLiteral("圖示組態設定"));
        QCOMPARE(group.PendingIconFiles, QStringList(6, QStringLiteral(" ")));

        // Nothing selected: nothing happens.
        group.SpeedButton4->click();
        QCOMPARE(group.PendingIconFiles[3], QStringLiteral(" "));

        auto select = [&group](const QString &name) {
            const auto items = group.ImageListBox->findItems(name, Qt::MatchExactly);
            QCOMPARE(items.size(), 1);
            group.ImageListBox->setCurrentItem(items.first());
        };
        select(QStringLiteral("other.bmp"));
        group.SpeedButton4->click();
        select(QStringLiteral("mine.bmp"));
        group.SpeedButton4->click(); // the last choice wins
        QCOMPARE(group.PendingIconFiles[3], appDir() + "Images/mine.bmp");
        QCOMPARE(group.SpeedButton4->icon().pixmap(24, 24).toImage().pixelColor(10, 10), QColor(0, 0, 255));

        const QImage before3 = DayIcons::loadPicture(appDir(), 3);
        group.IconCfgApply->click();
        // The existing file of the other spelling is replaced; no second file.
        QVERIFY(!QFile::exists(appDir() + "Images/img4.BMP"));
        QCOMPARE(QImage(appDir() + "Images/img4.bmp").pixelColor(5, 5), QColor(0, 0, 255));
        QCOMPARE(DayIcons::loadPicture(appDir(), 3), before3);
        QCOMPARE(f.p().Cal->cellImage(3).toImage().pixelColor(5, 5), QColor(0, 0, 255));
        QCOMPARE(f.p().IconButton4->icon().pixmap(20, 20).toImage().pixelColor(5, 5), QColor(0, 0, 255));

        // A source that has gone leaves the old picture.
        select(QStringLiteral("other.bmp"));
        group.SpeedButton1->click();
        QVERIFY(QFile::remove(appDir() + "Images/other.bmp"));
        const QImage before1 = DayIcons::loadPicture(appDir(), 1);
        group.IconCfgApply->click();
        QCOMPARE(DayIcons::loadPicture(appDir(), 1), before1);
    }

    // Apply keeps the picture it replaces; the icon can be clicked before its
    // file; the shipped six come back with one button.
    void setupGroupKeepsReplacedPicturesAndRestoresTheShippedOnes()
    {
        AppDirectory::installShippedFiles(appDir());
        const auto bytesOf = [](const QString &path) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        };
        const QByteArray shipped2 = bytesOf(appDir() + "Images/img2.BMP");
        QImage mine(20, 20, QImage::Format_RGB888);
        mine.fill(QColor(0, 0, 255));
        QVERIFY(mine.save(appDir() + "Images/mine.bmp", "BMP"));

        DiaryFixture f(appDir(), QDate(2001, 3, 5));
        IconConfigGroup &group = *f.p().iconGroup();
        group.setImageDirectory(DayIcons::imagesDir(appDir()));
        group.ImageListBox->clearSelection();
        group.SpeedButton2->click(); // the icon first: it waits for its file
        QVERIFY(group.SpeedButton2->isChecked());
        group.ImageListBox->setCurrentItem(group.ImageListBox->findItems("mine.bmp", Qt::MatchExactly).first());
        QCOMPARE(group.PendingIconFiles[1], appDir() + "Images/mine.bmp");
        QVERIFY(!group.SpeedButton2->isChecked());
        group.IconCfgApply->click();
        QCOMPARE(bytesOf(appDir() + "Images/img2.BMP"), bytesOf(appDir() + "Images/mine.bmp"));
        const QStringList kept = QDir(DayIcons::replacedDir(appDir())).entryList(QDir::Files);
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept.first().startsWith("img2-"));
        QCOMPARE(bytesOf(DayIcons::replacedDir(appDir()) + kept.first()), shipped2);
        // Applying the same choice again keeps nothing twice; the list of
        // picture files does not show the folder of kept ones.
        group.IconCfgApply->click();
        QCOMPARE(QDir(DayIcons::replacedDir(appDir())).entryList(QDir::Files).size(), 1);
        QVERIFY(!DayIcons::fileNames(DayIcons::imagesDir(appDir())).contains("replaced"));

        group.RestoreShipped->click();
        QCOMPARE(bytesOf(appDir() + "Images/img2.BMP"), shipped2);
        QCOMPARE(QDir(DayIcons::replacedDir(appDir())).entryList(QDir::Files).size(), 2);   // mine is kept too
        QVERIFY(f.p().Cal->cellImage(1).toImage().pixelColor(10, 10) != QColor(0, 0, 255)); // reloaded
        QCOMPARE(QFileInfo(DayIcons::replacedDir(appDir())).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());

        // A "replaced" that is a link to elsewhere is never written through:
        // the replacement is refused and the folder it points to stays empty.
        QTemporaryDir elsewhere;
        QVERIFY(QDir(DayIcons::replacedDir(appDir())).removeRecursively());
        QVERIFY(QFile::link(elsewhere.path(), appDir() + "Images/replaced"));
        QVERIFY(!DayIcons::replacePicture(appDir(), 2, appDir() + "Images/mine.bmp"));
        QVERIFY(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QCOMPARE(bytesOf(appDir() + "Images/img2.BMP"), shipped2);
    }

    // ---------------------------------------------------------------- highlight

    // The On this day list follows the day shown, in a sealed diary too; a
    // click opens the day of the year clicked; the setup option hides it.
    void onThisDayFollowsTheDay()
    {
        const QString dataDir = appDir() + "DATA1/";
        QDir().mkpath(dataDir);
        const DataKeys keys(QByteArray("key"), SealKey::random());
        const auto write = [&](const QDate &d, const QString &text, qint32 icon) {
            MonthFile month(dataDir, d.month(), d.year(), keys);
            QTextDocument doc;
            doc.setPlainText(text);
            month.writeEntry(d.day(), saveRtf(doc), icon, entryTextLength(doc));
        };
        write(QDate(2001, 3, 5), QStringLiteral("spring of 2001\nsecond line"), 2);
        write(QDate(2004, 3, 5), QStringLiteral("spring of 2004"), 0);
        write(QDate(2004, 3, 6), QStringLiteral("the day after"), 0);
        write(QDate(2006, 3, 5), QStringLiteral("a later year"), 0);
        AppDirectory::installShippedFiles(appDir());
        DiaryFixture f(appDir(), QDate(2005, 3, 5), keys);
        OnThisDayPanel *panel = f.p().OnThisDay;
        QVERIFY(panel->isVisible());
        QTRY_COMPARE(panel->List->count(), 2);
        QCOMPARE(panel->List->item(0)->text(), QStringLiteral("2004  spring of 2004"));
        QCOMPARE(panel->List->item(1)->text(), QStringLiteral("2001  spring of 2001"));
        QVERIFY(!panel->List->item(1)->icon().isNull());

        f.clickDay(6);
        QTRY_COMPARE(panel->dayAt(0), DiaryDay(2004, 3, 6));
        QCOMPARE(panel->List->count(), 1);
        QCOMPARE(panel->List->item(0)->text(), QStringLiteral("2004  the day after"));
        f.clickDay(7);
        QTRY_COMPARE(panel->dayAt(0), DiaryDay()); // the row that says there is none
        QVERIFY(!(panel->List->item(0)->flags() & Qt::ItemIsEnabled));

        // A click on a year opens its day.
        f.clickDay(5);
        QTRY_COMPARE(panel->List->count(), 2);
        QTest::mouseClick(panel->List->viewport(), Qt::LeftButton, {},
                          panel->List->visualItemRect(panel->List->item(1)).center());
        QCOMPARE(f.shown(), QDate(2001, 3, 5));
        QCOMPARE(f.p().Memo1->toPlainText(), QStringLiteral("spring of 2001\nsecond line"));

        SettingsFile(appDir()).write(SettingsKeys::OnThisDay, 0);
        f.p().enterPage();
        QVERIFY(panel->isHidden());
        SettingsFile(appDir()).write(SettingsKeys::OnThisDay, 1);
        f.p().enterPage();
        QVERIFY(panel->isVisible());
    }

    // The year view: the year's days with their entries, a click opening a
    // day, the whole diary's figures, and the PDF and PNG exports.
    void yearView()
    {
        const QString dataDir = appDir() + "DATA1/";
        QDir().mkpath(dataDir);
        for (int day : {1, 2, 3}) {
            MonthFile month(dataDir, 1, 2003, {});
            QTextDocument doc;
            doc.setPlainText(QStringLiteral("word ").repeated(day * 20));
            month.writeEntry(day, saveRtf(doc), day == 2 ? 4 : 0, entryTextLength(doc));
        }
        DiaryFixture f(appDir(), QDate(2003, 6, 1));
        f.p().YearViewBtn->click();
        YearView *view = nullptr;
        QTRY_VERIFY((view = f.p().findChild<YearView *>()) || (view = [] {
                        for (QWidget *w : QApplication::topLevelWidgets())
                            if (auto *v = qobject_cast<YearView *>(w))
                                return v;
                        return static_cast<YearView *>(nullptr);
                    }()));
        const YearFigures &year = view->Canvas->year();
        QCOMPARE(year.year, 2003);
        QCOMPARE(year.figures.daysWritten, 3);
        QCOMPARE(year.figures.words, 120);
        QCOMPARE(year.figures.longestRun, 3);
        QCOMPARE(year.months[0]->days[2].icon, 4);
        QVERIFY(shadeLevel(year.months[0]->days[3].size) > shadeLevel(year.months[0]->days[1].size));

        QTest::mouseClick(view->Canvas, Qt::LeftButton, {}, view->Canvas->dayRect(DiaryDay(2003, 1, 2)).center());
        QCOMPARE(f.shown(), QDate(2003, 1, 2));

        view->NextYear->click();
        QCOMPARE(view->Canvas->year().year, 2004);
        QCOMPARE(view->Canvas->year().figures.daysWritten, 0);

        QTemporaryDir out;
        QVERIFY(view->exportTo(out.filePath("year.pdf")));
        QFile pdf(out.filePath("year.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY(view->exportTo(out.filePath("year.png")));
        QImage png(out.filePath("year.png"));
        QCOMPARE(png.size(), YearCanvas::kSize * 2);
        view->close();
    }

    void highlightOnAndOff()
    {
        DiaryFixture f(appDir(), QDate(2001, 3, 5));
        f.type(QStringLiteral("marked"));
        f.clickDay(6);
        f.p().setHiliteCell(true);
        QVERIFY(f.p().hiliteCell());
        QCOMPARE(pixelOfDay(f.p().Cal, 5), QColor(Qt::yellow));
        QVERIFY(pixelOfDay(f.p().Cal, 7) != QColor(Qt::yellow));
        f.p().setHiliteCell(false);
        QVERIFY(!f.p().Cal->HiliteCell());
        QCOMPARE(pixelOfDay(f.p().Cal, 5), pixelOfDay(f.p().Cal, 7));
    }

    // ---------------------------------------------------------------- main window

    void mainWindowSessions()
    {
        {
            SettingsFile settings(appDir());
            settings.write(SettingsKeys::HitliteDate, 0);
        }
        {
            const auto diary = startMainWindow({QStringLiteral("03052001")}, StartStep::Activated,
                                               [](TDiary &created) { QVERIFY(!created.PageDiary->hiliteCell()); });
            QVERIFY(diary);
            DiaryPage &page = *diary->PageDiary;
            QCOMPARE(page.CurrentDate, (DiaryDay(2001, 3, 5)));
            page.Memo1->setFocus();
            QTest::keyClicks(page.Memo1, QStringLiteral("first session"));
            page.IconButton5->click();
            QVERIFY(diary->close());
        }
        {
            MonthFile month(appDir() + "DATA1/", 3, 2001, {}, TDataFile::OpenMode::ExistingOnly);
            QCOMPARE(rtfPlainText(month.journal(5)), QStringLiteral("first session"));
            QCOMPARE(month.ReadDayIcon(5), 5);
        }
        const auto diary = startMainWindow({QStringLiteral("03052001")});
        QVERIFY(diary);
        DiaryPage &page = *diary->PageDiary;
        QCOMPARE(page.Memo1->toPlainText(), QStringLiteral("first session"));
        QCOMPARE(page.CurrentIcon, 5);
        QCOMPARE(page.Cal->cellIcon(5), 5);
        QCOMPARE(page.Cal->cellStrings(5), QStringList{"*"});
        QCOMPARE(diary->Status->text(), QStringLiteral("  三月 5, 2001      Words: 2   Characters: 13"));
        QVERIFY(!page.Cal->cellImage(4).isNull()); // the shipped pictures arrived
        QCOMPARE(diary->PageSetup->group(SetupPage::Slot::Icons), static_cast<SetupGroup *>(page.iconGroup()));
        QVERIFY(diary->close());
    }

    // Starting, looking around and quitting without typing never rewrites an
    // entry, whatever the month file holds: duplicate records, RTF that the
    // editor would write back differently, an input method talking to the
    // editor as it takes and loses the focus.
    void lookingAroundWritesNothing()
    {
        const QString path = MonthFiles::fileName(appDir() + "DATA1/", 3, 2001);
        QDir().mkpath(appDir() + "DATA1");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(oddMonthBytes());
        out.close();
        const QByteArray bytes = oddMonthBytes();
        QVERIFY(parseAll(bytes, {}));

        {
            const auto diary = startMainWindow({QStringLiteral("03052001")});
            QVERIFY(diary);
            DiaryPage &page = *diary->PageDiary;
            // The first record of the day is the entry.
            QCOMPARE(page.Memo1->toPlainText(), QStringLiteral("\n\nfirst copy, after two empty paragraphs"));
            QCOMPARE(page.CurrentIcon, 3);
            inputMethodTouch(page.Memo1);
            QVERIFY(!page.EntryModified);

            const auto clickDay = [&](int day) {
                QTest::mouseClick(page.Cal, Qt::LeftButton, {}, page.Cal->dayRect(day).center());
                QCOMPARE(page.CurrentDate, (DiaryDay(2001, 3, day)));
                inputMethodTouch(page.Memo1);
                QVERIFY(!page.EntryModified);
            };
            for (int day : {6, 7, 8, 9, 10, 5, 8})
                clickDay(day);
            for (int i = 1; i < diary->PageControl1->count(); ++i) {
                diary->PageControl1->setCurrentIndex(i);
                diary->PageControl1->setCurrentIndex(0);
                inputMethodTouch(page.Memo1);
            }
            // Another window takes the activation and gives it back.
            QWidget other;
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            diary->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(diary.get()));
            inputMethodTouch(page.Memo1);
            clickDay(5);
            QVERIFY(diary->close());
        }
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), bytes);
    }

    void altArrowsFromAnyPage_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<int>("pageAfter");
        const int alt = int(Qt::AltModifier);
        QTest::newRow("Alt+Right, last of December")
            << QDate(2001, 12, 31) << 0 << int(Qt::Key_Right) << alt << QDate(2002, 1, 1) << 0;
        QTest::newRow("Alt+Left, 1 March")
            << QDate(2001, 3, 1) << 0 << int(Qt::Key_Left) << alt << QDate(2001, 2, 28) << 0;
        QTest::newRow("Alt+Left on the notes page stays there")
            << QDate(2001, 3, 1) << 2 << int(Qt::Key_Left) << alt << QDate(2001, 2, 28) << 2;
        QTest::newRow("Alt+Up from the Find page")
            << QDate(2001, 12, 15) << 3 << int(Qt::Key_Up) << alt << QDate(2002, 1, 15) << 0;
        QTest::newRow("Alt+Down, with Ctrl too")
            << QDate(2002, 1, 15) << 0 << int(Qt::Key_Down) << int(Qt::AltModifier | Qt::ControlModifier)
            << QDate(2001, 12, 15) << 0;
        QTest::newRow("without Alt") << QDate(2001, 3, 1) << 1 << int(Qt::Key_Left) << 0 << QDate(2001, 3, 1) << 1;
        QTest::newRow("Alt with another key")
            << QDate(2001, 3, 1) << 0 << int(Qt::Key_Home) << alt << QDate(2001, 3, 1) << 0;
    }

    void altArrowsFromAnyPage()
    {
        QFETCH(QDate, start);
        QFETCH(int, page);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QDate, expected);
        QFETCH(int, pageAfter);
        const auto diary = startMainWindow({start.toString(QStringLiteral("MMddyyyy"))});
        QVERIFY(diary);
        DiaryPage &diaryPage = *diary->PageDiary;
        diaryPage.Memo1->setFocus();
        QTest::keyClicks(diaryPage.Memo1, QStringLiteral("left behind"));
        diary->PageControl1->setCurrentIndex(page);
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : diary.get();
        QTest::keyRelease(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(diaryPage.Cal->date(), expected);
        QCOMPARE(diary->PageControl1->currentIndex(), pageAfter);
        if (expected != start) {
            QCOMPARE(diaryPage.CurrentDate, DiaryDay::fromQDate(expected));
            QCOMPARE(diaryPage.YearLabel->text(), QString::number(expected.year()));
            QCOMPARE(diary->Status->text(),
                     QStringLiteral("  %1 %2, %3")
                         .arg(DiaryDay::monthName(expected.month()))
                         .arg(expected.day())
                         .arg(expected.year()));
            MonthFile month(appDir() + "DATA1/", start.month(), start.year(), {}, TDataFile::OpenMode::ExistingOnly);
            QCOMPARE(rtfPlainText(month.journal(start.day())), QStringLiteral("left behind"));
        }
        QVERIFY(diary->close());
    }
};

QTEST_MAIN(DiaryPageTest)
#include "diarypage_test.moc"
