// Spell checking: the checker's answers for a table of words (en_US), the
// personal word list, the marks of the highlighter and what the RTF writer
// makes of them, the context menu's suggestions and "Add to dictionary", and
// the setup page's group.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include <memory>

#include "core/Settings.h"
#include "app/editor/EditorSupport.h"
#include "app/editor/EntryToolbar.h"
#include "app/editor/SpellChecker.h"
#include "app/editor/SpellGroup.h"
#include "app/editor/SpellHighlighter.h"
#include "app/page/AppState.h"
#include "platform/rtf/RtfCodec.h"

namespace {

const QString kEnglish = QStringLiteral("en_US");

// The words of document that carry a mark, in order.
QStringList markedWords(const QTextDocument &document)
{
    QStringList words;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange &range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words << block.text().mid(range.start, range.length);
    return words;
}

QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

class SpellTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;

private slots:
    void initTestCase()
    {
        // The personal list of the editors' checker lands here, fresh each run.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        if (!SpellChecker().dictionaries().contains(kEnglish))
            QSKIP("no en_US dictionary (hunspell-en-us) is installed");
    }

    void words_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("known");
        QTest::newRow("correct") << "receive" << true;
        QTest::newRow("capitalised") << "Receive" << true;
        QTest::newRow("apostrophe") << "don't" << true;
        QTest::newRow("typographic apostrophe") << "don’t" << true;
        QTest::newRow("misspelt") << "recieve" << false;
        QTest::newRow("misspelt short") << "helo" << false;
        QTest::newRow("misspelt typed") << "speling" << false;
        QTest::newRow("misspelt capitalised") << "Wrold" << false;
        QTest::newRow("Han") << "一月人日" << true;
        QTest::newRow("Han, not a word") << "覺覺覺覺" << true;
        QTest::newRow("Hiragana") << "ひらがなです" << true;
        QTest::newRow("Katakana") << "テキスト" << true;
        QTest::newRow("Hangul") << "한국어" << true;
        QTest::newRow("Latin and Han") << "abcd漢字" << true;
        QTest::newRow("digits") << "abc123" << true;
        QTest::newRow("one letter") << "q" << true;
    }

    // Misspelt words are not known; CJK, digits and single letters are never
    // looked up; a second answer comes from the cache and agrees.
    void words()
    {
        QFETCH(QString, word);
        QFETCH(bool, known);
        QTemporaryDir personal;
        SpellChecker checker(personal.path());
        QVERIFY(checker.setLanguage(kEnglish));
        QCOMPARE(checker.check(word), known);
        QCOMPARE(checker.check(word), known);
        if (!known)
            QVERIFY(!checker.suggestions(word).isEmpty());
    }

    // A word added to the personal list is known from then on, by this checker
    // and by the next one made on the same folder, in any language; the list
    // is a file of its own, readable by the user alone.
    void personalList()
    {
        QTemporaryDir personal;
        {
            SpellChecker checker(personal.path() + QStringLiteral("/dayvane"));
            QVERIFY(checker.setLanguage(kEnglish));
            QVERIFY(!checker.check(QStringLiteral("Dayvanish")));
            QVERIFY(checker.addToPersonal(QStringLiteral("Dayvanish")));
            QVERIFY(checker.check(QStringLiteral("Dayvanish")));
            QVERIFY(!checker.check(QStringLiteral("Dayvanesh")));
        }
        const QString file = personal.path() + QStringLiteral("/dayvane/personal-words.txt");
        QFile list(file);
        QVERIFY(list.open(QIODevice::ReadOnly));
        QCOMPARE(list.readAll(), QByteArray("Dayvanish\n"));
        QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        SpellChecker again(personal.path() + QStringLiteral("/dayvane"));
        QVERIFY(again.setLanguage(kEnglish));
        QVERIFY(again.check(QStringLiteral("Dayvanish")));
        // A language that is not installed marks nothing.
        QVERIFY(!again.setLanguage(QStringLiteral("xx_YY")));
        QVERIFY(again.check(QStringLiteral("recieve")));
    }

    // The marks fall on the misspelt words only, never on CJK text; they are
    // layout formats, so the RTF written is the same with and without them.
    void marksAndTheRtfWritten()
    {
        QTemporaryDir personal;
        SpellChecker checker(personal.path());
        QVERIFY(checker.setLanguage(kEnglish));
        QTextDocument document;
        document.documentLayout(); // laid out as in an editor, so changes are announced
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("I recieve 一月的信 and helo there"));
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("日本語のテキスト 한국어 wrold don’t"));
        const QByteArray unmarked = saveRtf(document);

        auto *highlighter = new SpellHighlighter(&document, &checker);
        QCOMPARE(markedWords(document), QStringList());
        highlighter->setEnabled(true);
        QCOMPARE(markedWords(document),
                 (QStringList{QStringLiteral("recieve"), QStringLiteral("helo"), QStringLiteral("wrold")}));
        QCOMPARE(saveRtf(document), unmarked);
        QVERIFY(!saveRtf(document).contains("\\ulwave"));

        // Typing in the second paragraph marks anew there.
        QTextCursor typing(document.lastBlock());
        typing.movePosition(QTextCursor::EndOfBlock);
        typing.insertText(QStringLiteral(" speling"));
        QCOMPARE(markedWords(document),
                 (QStringList{QStringLiteral("recieve"), QStringLiteral("helo"), QStringLiteral("wrold"),
                              QStringLiteral("speling")}));
        highlighter->setEnabled(false);
        QCOMPARE(markedWords(document), QStringList());
    }

    // The editors' menu: the suggestions of the word under the pointer on top,
    // a suggestion replaces it, "Add to dictionary" takes the mark away; on a
    // known word the menu is the plain one again.
    void contextMenu()
    {
        AppState state;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *bar = new TEntryToolbar(state, &window);
        EditorSupport support(state, *bar);
        auto *editor = new QTextEdit(&window);
        layout->addWidget(bar);
        layout->addWidget(editor);
        support.attach(editor, EditorRole::Editor);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(support.spellingOn()); // the dictionary loads on a thread of its own
        editor->setPlainText(QStringLiteral("I recieve it from Zqxwvy"));
        QCOMPARE(markedWords(*editor->document()), (QStringList{QStringLiteral("recieve"), QStringLiteral("Zqxwvy")}));
        // Marking is no change of the text: the entry is not saved for it.
        editor->document()->setModified(false);
        QSignalSpy changes(editor, &QTextEdit::textChanged);
        support.respell();
        QCOMPARE(changes.count(), 0);
        QVERIFY(!editor->document()->isModified());

        const auto pointAt = [editor](int position) {
            QTextCursor cursor(editor->document());
            cursor.setPosition(position);
            return editor->cursorRect(cursor).center();
        };
        QMenu &menu = *support.DiaryMenu;
        emit editor->customContextMenuRequested(pointAt(4));
        QStringList texts = actionTexts(menu);
        QVERIFY2(texts.first() == QStringLiteral("receive") || texts.mid(0, 6).contains(QStringLiteral("receive")),
                 qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(texts.contains(QStringLiteral("Add to dictionary")));
        // The editor's own entries follow the spelling ones.
        QVERIFY2(texts.indexOf(QStringLiteral("複製")) > texts.indexOf(QStringLiteral("Add to dictionary")),
                 qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(texts.contains(QStringLiteral("貼上")));
        menu.hide();
        for (QAction *action : menu.actions())
            if (action->text() == QStringLiteral("receive"))
                action->trigger();
        QCOMPARE(editor->toPlainText(), QStringLiteral("I receive it from Zqxwvy"));
        QCOMPARE(markedWords(*editor->document()), QStringList{QStringLiteral("Zqxwvy")});
        editor->undo();
        QCOMPARE(editor->toPlainText(), QStringLiteral("I recieve it from Zqxwvy"));
        editor->redo();

        emit editor->customContextMenuRequested(pointAt(20));
        menu.hide();
        for (QAction *action : menu.actions())
            if (action->text() == QStringLiteral("Add to dictionary"))
                action->trigger();
        QCOMPARE(markedWords(*editor->document()), QStringList());
        QVERIFY(QFile::exists(m_config.path() + QStringLiteral("/dayvane/personal-words.txt")));

        // A word the dictionary knows gets the editor's own menu only.
        emit editor->customContextMenuRequested(pointAt(4));
        texts = actionTexts(menu);
        QVERIFY2(!texts.contains(QStringLiteral("Add to dictionary")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY2(texts.contains(QStringLiteral("複製")) && texts.contains(QStringLiteral("貼上")),
                 qPrintable(texts.join(QLatin1Char('|'))));
        menu.hide();
    }

    // The setup group shows the stored choice, stores a change in
    // calstore.dat and gives it to the editors.
    void setupGroup()
    {
        QTemporaryDir appDir;
        AppState state;
        state.AppDir = appDir.path() + QLatin1Char('/');
        QWidget window;
        auto *bar = new TEntryToolbar(state, &window);
        EditorSupport support(state, *bar);
        auto *editor = new QTextEdit(&window);
        support.attach(editor, EditorRole::Editor);
        editor->setPlainText(QStringLiteral("helo"));
        QTRY_COMPARE(markedWords(*editor->document()), QStringList{QStringLiteral("helo")});

        std::unique_ptr<SetupGroup> group(support.createSpellGroup());
        auto *spell = static_cast<SpellGroup *>(group.get());
        spell->loadGroup();
        QVERIFY(spell->SpellCheck->isChecked());
        QCOMPARE(spell->SpellLanguage->currentData().toString(), QString());
        QVERIFY(spell->SpellLanguage->findData(kEnglish) > 0);

        spell->SpellCheck->setChecked(false);
        spell->SpellLanguage->setCurrentIndex(spell->SpellLanguage->findData(kEnglish));
        spell->saveGroup();
        {
            SettingsFile settings(state.AppDir);
            QCOMPARE(settings.read(SettingsKeys::SpellCheck), 0);
            QCOMPARE(settings.readText(SettingsKeys::SpellLanguage), kEnglish);
        }
        QVERIFY(!support.spellingOn());
        QCOMPARE(markedWords(*editor->document()), QStringList());

        spell->SpellCheck->setChecked(true);
        spell->saveGroup();
        QTRY_COMPARE(markedWords(*editor->document()), QStringList{QStringLiteral("helo")});
        QCOMPARE(support.spellChecker()->language(), kEnglish);
        spell->loadGroup();
        QCOMPARE(spell->SpellLanguage->currentData().toString(), kEnglish);
    }
};

QTEST_MAIN(SpellTest)
#include "spell_test.moc"
