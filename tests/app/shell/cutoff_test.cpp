// Nothing is cut off: every page of the main window at its smallest size, and
// every dialog, in Chinese and in English, with texts as long as a user's
// (a long special day, a built report). A label, button, check box, group
// title, list item or combo box item whose text is wider than the room its
// widget gives it fails the test, named with its page and object.
//
// The interface fonts are fixed here (DejaVu Sans, and Noto Sans CJK TC for
// Chinese), so the measure does not depend on the fonts of the machine.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include "core/Language.h"
#include "core/ProductInfo.h"
#include "core/SpecialDays.h"
#include "core/Settings.h"
#include "core/diary/MonthFile.h"
#include "app/page/ErrorBox.h"
#include "app/page/PlainMessage.h"
#include "app/search/ReportPage.h"
#include "app/setup/BackupsDialog.h"
#include "app/setup/Notify.h"
#include "app/setup/SetupPage.h"
#include "app/shell/About.h"
#include "app/shell/MainWindow.h"
#include "app/shell/EnterPswd.h"
#include "platform/rtf/RtfCodec.h"
#include "tests/app/MainWindowFixture.h"

namespace {

const QString kLatinFace = QStringLiteral("DejaVu Sans");
const QString kCjkFace = QStringLiteral("Noto Sans CJK TC");

// Gives the text a label actually shows. Rich text goes through an HTML fragment, so its tags take
// no width. Rich text means the format says so, or AutoText whose text Qt::mightBeRichText guesses
// is rich. Plain text comes back unchanged.
QString plain(const QString &text, Qt::TextFormat format)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    return rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// The widest line of a text (a button's mnemonic '&' takes no room).
int widthOf(const QFontMetrics &metrics, QString text, bool mnemonic)
{
    // In mnemonic text, "&&" is a literal ampersand, so it is parked as \x01 while the single '&'
    // marks are removed, then restored. For example, "Save && &Quit" is measured as "Save & Quit".
    if (mnemonic)
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
            .remove(QLatin1Char('&'))
            .replace(QChar(1), QLatin1Char('&'));
    // Each '\n' line is measured on its own and the widest one counts. For example, "OK\nCancel"
    // needs only the width of "Cancel".
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Failure messages name a widget as "objectName (ClassName)", with "?" standing in for an unnamed
// widget.
QString nameOf(const QWidget *w)
{
    return QStringLiteral("%1 (%2)").arg(w->objectName().isEmpty() ? QStringLiteral("?") : w->objectName(),
                                         QString::fromLatin1(w->metaObject()->className()));
}

// Every visible text of root that needs more width than its widget gives.
QStringList cutOff(QWidget *root, const QString &where)
{
    QStringList found;
    // A message is added only when the need is strictly greater than the room, so a text exactly
    // as wide as its room passes.
    auto check = [&](const QWidget *w, const QString &text, int need, int room) {
        if (need > room)
            found
                << QStringLiteral("%1: %2 \"%3\" needs %4 px, has %5").arg(where, nameOf(w), text).arg(need).arg(room);
    };
    QList<QWidget *> all = root->findChildren<QWidget *>();
    // The root is prepended so the widget passed in is measured too, as with the status line,
    // which is passed alone.
    all.prepend(root);
    for (QWidget *w : all) {
        // Hidden widgets are skipped, so anything that appears only later has to be shown before
        // this runs.
        if (!w->isVisible())
            continue;
        // Each widget is measured with its own font, which may differ from the application font
        // set in initTestCase.
        const QFontMetrics metrics(w->font());
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // Wrapping labels spread their text over several lines, so no single-line width
            // applies to them; empty labels have nothing to cut.
            if (label->wordWrap() || label->text().isEmpty())
                continue;
            const QString text = plain(label->text(), label->textFormat());
            // The room is the contents rectangle less the margin on both sides and the indent; a
            // negative indent adds nothing.
            const int margins = 2 * label->margin() + qMax(label->indent(), 0);
            check(label, text, widthOf(metrics, text, false), label->contentsRect().width() - margins);
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            if (button->text().isEmpty())
                continue;
            // The option is filled with the button's text, icon and icon size, so the style can
            // compute the same contents rectangle it paints into.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            option.icon = button->icon();
            option.iconSize = button->iconSize();
            const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            // An icon takes its width plus 4 px away from the text's room; a button without an
            // icon loses nothing.
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            check(button, button->text(), widthOf(metrics, button->text(), true), contents.width() - icon);
        } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
            // Both QCheckBox and QRadioButton are QAbstractButtons, which the branch test above
            // has just checked, so the static cast holds.
            auto *box = static_cast<QAbstractButton *>(w);
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            // The contents sub-element is the area beside the indicator, so the room excludes the
            // box or circle.
            const QStyle::SubElement element =
                qobject_cast<QCheckBox *>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
            const QRect contents = box->style()->subElementRect(element, &option, box);
            check(box, box->text(), widthOf(metrics, box->text(), true), contents.width());
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            if (!group->title().isEmpty())
                check(group, group->title(), widthOf(metrics, group->title(), true), group->width() - 16);
        } else if (auto *list = qobject_cast<QListWidget *>(w)) {
            // Items are measured with the list's font, because they are drawn with it.
            const QFontMetrics itemMetrics(list->font());
            for (int i = 0; i < list->count(); ++i) {
                const QListWidgetItem *item = list->item(i);
                const QRect rect = list->visualItemRect(item);
                // For a wrapped item, the text is laid out in a 100000 px tall box at the text
                // width. This gives the height its lines need, which the item's rectangle must
                // reach. A single word too long to break still overflows the width, so the width
                // is checked as well.
                if (list->wordWrap()) {
                    // Wrapped: the item must be tall enough for its lines.
                    const QRect needed = itemMetrics.boundingRect(QRect(0, 0, list->viewport()->width() - 6, 100000),
                                                                  Qt::TextWordWrap, item->text());
                    check(list, item->text(), needed.height(), rect.height());
                    check(list, item->text(), needed.width(), list->viewport()->width() - 6);
                } else {
                    // The room is the viewport less 6 px, both for unwrapped items and for the
                    // wrapped width check above.
                    check(list, item->text(), itemMetrics.horizontalAdvance(item->text()),
                          list->viewport()->width() - 6);
                }
            }
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // The style's edit-field rectangle of the combo box is the room that every item's text
            // must fit.
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            // Every item is checked, not only the current one, since any of them can be chosen and
            // shown.
            for (int i = 0; i < combo->count(); ++i)
                check(combo, combo->itemText(i), metrics.horizontalAdvance(combo->itemText(i)), field.width());
        }
    }
    return found;
}

// Puts plain text into a document and saves it as RTF, the form fillDiary passes to writeEntry.
QByteArray rtfOf(const QString &text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    return saveRtf(doc);
}

} // namespace

// Measures every text the main window and the dialogs show, once for each interface language. Each
// slot runs in a fresh scratch application directory whose clock reads 15 June 2026 at noon. After
// each slot, cleanup puts the message sinks and the Chinese interface back.
class CutOffTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchAppDir> m_app;

    // A diary with what a user has after some use: entries, special days
    // with long descriptions, a backup.
    void fillDiary()
    {
        // Needs the scratch directory that init made; the settings and diary files below are
        // written into it.
        const QString appDir = m_app->path();
        {
            // The inner scope ends the SettingsFile object before the data folder and month file
            // are made.
            SettingsFile settings(appDir);
            SpecialDays::save(settings,
                              {{12, 20, QStringLiteral("Grandma's birthday at the lake house")},
                               {6, 15, QStringLiteral("奶奶的生日，在湖邊的房子慶祝")},
                               {1, 1, QStringLiteral("New Year")}});
        }
        // A new scratch directory has no data folder yet, and the month file is opened inside it,
        // so the folder is made first.
        const QString dataDir = MonthFiles::dataDir(appDir);
        QDir().mkpath(dataDir);
        // June 2026 is the month of the scratch clock, so the entries on the 14th and 15th are in
        // the month shown at start.
        MonthFile month(dataDir, 6, 2026, DataKeys());
        const QString entry = QStringLiteral("今天天氣很好。We walked by the lake until dark.");
        // The last argument is the entry's length in UTF-16 units, taken from the plain text
        // rather than the RTF.
        month.writeEntry(14, rtfOf(entry), 1, qint32(entry.size()));
        month.writeEntry(15, rtfOf(entry), 2, qint32(entry.size()));
    }

private slots:
    void initTestCase()
    {
        // QSKIP here skips the whole test case, because the measures would depend on whatever
        // fonts the machine has.
        if (!QFontDatabase::hasFamily(kLatinFace) || !QFontDatabase::hasFamily(kCjkFace))
            QSKIP("the fonts of this test (fonts-dejavu-core, fonts-noto-cjk) are not installed");
        // Every interface face resolves to the same two fonts on any machine.
        for (const char *family : ProductInfo::kUiFontFamilies) {
            // Old substitutions are removed first, so each family maps only to the Latin face,
            // then to the CJK face for Chinese glyphs.
            QFont::removeSubstitutions(QString::fromUtf8(family));
            QFont::insertSubstitutions(QString::fromUtf8(family), {kLatinFace, kCjkFace});
        }
        QFont font;
        font.setFamilies({kLatinFace, kCjkFace});
        // All widgets without a font of their own inherit this 9 pt font.
        font.setPointSize(9);
        QApplication::setFont(font);
    }

    void init()
    {
        m_app = std::make_unique<ScratchAppDir>(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
        QVERIFY(m_app->isValid());
        // The empty sinks swallow messages and errors, so no box opens during the test.
        PlainMessage::setSink([](const QString &, const QString &) {});
        ErrorBox::setSink([](const QString &) {});
    }

    void cleanup()
    {
        // Empty sinks are set here; after each slot the next test starts with these and with a
        // Chinese interface.
        PlainMessage::setSink({});
        ErrorBox::setSink({});
        m_app.reset();
        // A data row may have installed English, so Chinese is put back for the next slot.
        Language::install(UiLanguage::Chinese);
    }

    // The measure itself: a label and a button too narrow for their texts,
    // a list item too wide for its list, and their roomy twins.
    void theMeasureSeesCutTexts()
    {
        QWidget window;
        auto *narrow = new QLabel(QStringLiteral("Enter your password to continue:"), &window);
        // A 120 px label is too narrow for this sentence at 9 pt, while the "OK" label below fits
        // in the same width.
        narrow->setGeometry(0, 0, 120, 16);
        auto *wide = new QLabel(QStringLiteral("OK"), &window);
        wide->setGeometry(0, 20, 120, 16);
        auto *button = new QPushButton(QStringLiteral("Default icons"), &window);
        // A 50 px button cannot hold "Default icons" plus the style's padding.
        button->setGeometry(0, 40, 50, 25);
        auto *list = new QListWidget(&window);
        // The item's text must fit in the 80 px list's viewport less 6 px.
        list->setGeometry(0, 70, 80, 60);
        list->addItem(QStringLiteral("12/20 Grandma's birthday"));
        window.resize(200, 140);
        window.show();
        // The window must be exposed before measuring, because cutOff skips widgets that are not
        // visible.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList found = cutOff(&window, QStringLiteral("test"));
        // Three failures are expected: the narrow label, the button and the list item. The roomy
        // label must not appear among them.
        QCOMPARE(found.size(), 3);
        QVERIFY(!found.join(QLatin1Char('\n')).contains(QStringLiteral("\"OK\"")));
    }

    void language_data()
    {
        // The two rows each data function shares: false runs in Chinese, true in English.
        QTest::addColumn<bool>("english");
        QTest::newRow("Chinese") << false;
        QTest::newRow("English") << true;
    }

    void pagesAtTheSmallestSize_data() { language_data(); }
    void pagesAtTheSmallestSize()
    {
        QFETCH(bool, english);
        // Language::install reports whether the language could be installed; a failure stops the
        // row.
        QVERIFY(Language::install(english ? UiLanguage::English : UiLanguage::Chinese));
        fillDiary();
        const auto diary = startMainWindow({}, StartStep::Activated, [](TDiary &created) {
            // The password check is marked as passed, so the activated window shows its pages.
            created.state().PasswordFailed = false; // the password gate passed
        });
        QVERIFY(diary);
        // The window is resized to its minimum size, and the comparison makes sure that size is
        // the one the constants give.
        diary->resize(diary->minimumSize());
        QCOMPARE(diary->size(), QSize(TDiary::kMinWidth, TDiary::kMinHeight));

        QStringList found;
        for (int i = 0; i < diary->PageControl1->count(); ++i) {
            diary->PageControl1->setCurrentIndex(i);
            QWidget *page = diary->PageControl1->currentWidget();
            if (page == diary->PageReport) {
                // On the report page a date is set and the report is built, so the label showing
                // the report's size is on screen and gets measured.
                auto *report = static_cast<ReportPage *>(page);
                report->FromDate->setDate(QDate(2026, 6, 1));
                report->Button10Click(); // the size label shows
            }
            // Lets the page switch and the report finish their layout before the widths are read.
            QCoreApplication::processEvents();
            // Each page's tab caption names it in the messages.
            found << cutOff(page, diary->PageControl1->tabText(i));
        }
        // The status line lies outside the pages, so it is measured on its own.
        found << cutOff(diary->Status, QStringLiteral("status line"));
        diary->close();
        // All cut texts are printed together, so one run lists every failure.
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void dialogs_data() { language_data(); }
    void dialogs()
    {
        QFETCH(bool, english);
        QVERIFY(Language::install(english ? UiLanguage::English : UiLanguage::Chinese));
        AppState state;
        state.AppDir = m_app->path();
        QStringList found;
        // Shows the dialog and waits until it is exposed, so its widgets count as visible. It then
        // measures the dialog and hides it again.
        auto look = [&found](QWidget &dialog, const QString &where) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            found << cutOff(&dialog, where);
            dialog.hide();
        };

        TPasswdDlg password(state);
        look(password, QStringLiteral("password dialog"));
        password.WrongLabel->show(); // after a wrong try
        found << cutOff(&password, QStringLiteral("password dialog, wrong try"));
        password.hide();

        TNotifyForm reminder;
        // 31 December is the date set on the reminder dialog.
        reminder.setDate(DiaryDay(2026, 12, 31));
        look(reminder, QStringLiteral("reminder dialog"));

        // The About box gets a build text as long as a real one.
        TAboutBox about(QStringLiteral("Build 2026.06.15"));
        look(about, QStringLiteral("About box"));

        BackupsDialog backups(m_app->path());
        look(backups, QStringLiteral("backups dialog"));

        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char **argv)
{
    // The application object must exist before any widget. qExec then runs the slots in order,
    // each between init and cleanup.
    DayvaneApplication app(argc, argv);
    CutOffTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "cutoff_test.moc"
