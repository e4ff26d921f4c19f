// The organizer and notes pages over STORE.DAT: grid cells written as they
// are handed over, the two texts loaded on entry and saved on leaving only
// when changed, the masked password column.

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <sys/stat.h>

#include "app/organizer/OrganizerPages.h"
#include "core/organizer/OrganizerStore.h"
#include "app/page/ErrorBox.h"
#include "platform/rtf/RtfCodec.h"
#include "recordstore/BackgroundSync.h"
#include "recordstore/DataFile.h"
#include "recordstore/PasswordTransform.h"
#include "tests/recordstore/SyncProbe.h"

namespace {

class TestHost : public PageHost {
public:
    AppState appState;
    QWidget window;
    AppState &state() override { return appState; }
    void ShowStatus(const QString &) override { }
    void ShowDiaryPage() override { }
    QWidget *hostWindow() override { return &window; }
};

// The file's identity and its bytes: every write replaces it with a new file.
struct FileSnapshot {
    ino_t inode = 0;
    QByteArray bytes;
    bool operator==(const FileSnapshot &) const = default;
};

FileSnapshot stampOf(const QString &path)
{
    struct stat st { };
    FileSnapshot s;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        s.inode = st.st_ino;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        s.bytes = f.readAll();
    return s;
}

} // namespace

class OrganizerPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHost> m_host;
    OrganizerPages m_pages{};

    QString dataDir() const { return m_host->appState.dataDir(); }
    QString storeFile() const { return OrganizerStoreFile::fileName(dataDir()); }
    TOrganizerPage *organizer() const { return m_pages.passwords; }
    TNotesPage *notes() const { return m_pages.notes; }

    // The pages as a new start makes them, on the same directory and key.
    void restart()
    {
        const AppState kept = m_host->appState;
        m_host = std::make_unique<TestHost>();
        m_host->appState = kept;
        m_pages = createOrganizerPages(*m_host);
        m_pages.passwords->setParent(&m_host->window);
        m_pages.notes->setParent(&m_host->window);
        m_host->window.show();
    }

    // Types text into a grid cell as the user does: the key opens the
    // editor, Enter hands the value over.
    void typeCell(int column, int row, const QString &text)
    {
        TStringGrid *grid = organizer()->StringGrid1;
        grid->setCurrentCell(row - 1, column);
        grid->setFocus();
        grid->edit(grid->currentIndex());
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
        QVERIFY(editor);
        editor->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            editor->insert(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate hands the value over queued
    }

    QByteArray storedCell(int column, int row, const QByteArray &def = "missing")
    {
        TDataFile file(storeFile());
        file.Key = m_host->appState.DataKey;
        return file.ReadString("Passwords", OrganizerStoreFile::cellIdent(column, row), def);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_host = std::make_unique<TestHost>();
        m_host->appState.AppDir = m_dir->path() + '/';
        m_host->appState.DataKey = PasswordTransform("key", TransformDirection::Forward);
        QVERIFY(QDir().mkpath(dataDir()));
        restart();
    }

    void cleanup()
    {
        ErrorBox::setSink({});
        m_host.reset();
        m_dir.reset();
    }

    void layout()
    {
        TStringGrid *grid = organizer()->StringGrid1;
        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(grid->rowCount(), 20);
        const QStringList titles{"描述", "名稱", "密碼"};
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(grid->horizontalHeaderItem(c)->text(), titles[c]);
            QCOMPARE(grid->columnWidth(c), TOrganizerPage::kColumnWidths[c]);
        }
        QCOMPARE(grid->rowHeight(0), 16);
        QCOMPARE(grid->rowHeight(19), 16);
        QVERIFY(grid->tabKeyNavigation());
        QCOMPARE(organizer()->LeftPanel->width(), 353);
        QCOMPARE(organizer()->GridCaption->text(), QStringLiteral("密碼"));
        QCOMPARE(organizer()->ToDoCaption->text(), QStringLiteral("檢視清單"));
        QCOMPARE(organizer()->objectName(), QStringLiteral("PagePasswords"));
        QCOMPARE(notes()->objectName(), QStringLiteral("PageNotes"));
    }

    // Rows 1 and 20 alike: every value goes to the file when the grid hands
    // it over, an emptied cell as an empty string, and a new start reads
    // them back. Tab hands the value over and moves on.
    void gridCellsStoredAtOnceAndReadBack()
    {
        organizer()->enterPage();
        QVERIFY(organizer()->GridLoaded);
        typeCell(0, 1, QStringLiteral("銀行"));
        QCOMPARE(storedCell(0, 1), QStringLiteral("銀行").toUtf8());
        typeCell(2, 20, QStringLiteral("最後的密碼"));
        QCOMPARE(storedCell(2, 20), QStringLiteral("最後的密碼").toUtf8());
        typeCell(1, 20, QStringLiteral("name"));
        typeCell(1, 20, QString());
        QCOMPARE(storedCell(1, 20), QByteArray()); // present, and empty

        TStringGrid *grid = organizer()->StringGrid1;
        grid->setCurrentCell(0, 1);
        grid->edit(grid->currentIndex());
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
        QVERIFY(editor);
        editor->insert(QStringLiteral("me@example.org"));
        QTest::keyClick(editor, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(storedCell(1, 1), QByteArray("me@example.org"));
        QCOMPARE(grid->currentColumn(), 2);

        // A cell still being edited when the page is left is handed over.
        grid->edit(grid->currentIndex());
        editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
        QVERIFY(editor);
        editor->insert(QStringLiteral("pw1"));
        organizer()->saveOpenStore();
        QCOMPARE(storedCell(2, 1), QByteArray("pw1"));

        restart();
        QCOMPARE(organizer()->StringGrid1->cellText(0, 1), QString()); // not loaded before the first entry
        organizer()->enterPage();
        QCOMPARE(organizer()->StringGrid1->cellText(0, 1), QStringLiteral("銀行"));
        QCOMPARE(organizer()->StringGrid1->cellText(1, 1), QStringLiteral("me@example.org"));
        QCOMPARE(organizer()->StringGrid1->cellText(2, 1), QStringLiteral("pw1"));
        QCOMPARE(organizer()->StringGrid1->cellText(2, 20), QStringLiteral("最後的密碼"));
        QCOMPARE(organizer()->StringGrid1->cellText(1, 20), QString());
    }

    // The grid is read once; afterwards it is the live copy, and leaving the
    // page writes nothing for it.
    void gridLoadedOnce()
    {
        OrganizerStore(dataDir(), m_host->appState.DataKey).writeCell(0, 5, "first");
        organizer()->enterPage();
        organizer()->saveOpenStore();
        OrganizerStore(dataDir(), m_host->appState.DataKey).writeCell(0, 5, "changed behind");
        organizer()->enterPage();
        QCOMPARE(organizer()->StringGrid1->cellText(0, 5), QStringLiteral("first"));

        organizer()->SavePasswordGrid();
        for (int row = 1; row <= 20; ++row)
            for (int column = 0; column < 3; ++column)
                QCOMPARE(storedCell(column, row), organizer()->StringGrid1->cellText(column, row).toUtf8());
    }

    void passwordColumnMasked()
    {
        OrganizerStore store(dataDir(), m_host->appState.DataKey);
        store.writeCell(0, 3, "mail");
        store.writeCell(2, 3, "hunter2");
        organizer()->enterPage();
        const QString mask(6, QChar(0x2022));
        QCOMPARE(organizer()->shownText(0, 3), QStringLiteral("mail"));
        QCOMPARE(organizer()->shownText(2, 3), mask);
        QCOMPARE(organizer()->shownText(2, 4), QString()); // an empty cell shows as empty

        // Editing a cell shows its text in the clear.
        TStringGrid *grid = organizer()->StringGrid1;
        grid->setCurrentCell(2, 2);
        grid->edit(grid->currentIndex());
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("hunter2"));
        QCOMPARE(editor->echoMode(), QLineEdit::Normal);
        QTest::keyClick(editor, Qt::Key_Escape);

        // The check box shows the column until the page is left.
        organizer()->ShowPasswords->click();
        QCOMPARE(organizer()->shownText(2, 3), QStringLiteral("hunter2"));
        organizer()->saveOpenStore();
        organizer()->leavePage();
        QVERIFY(!organizer()->ShowPasswords->isChecked());
        QCOMPARE(organizer()->shownText(2, 3), mask);
        // The file holds the cell as it is.
        QCOMPARE(storedCell(2, 3), QByteArray("hunter2"));
    }

    void notesSavedEmptiedAndRemoved()
    {
        notes()->enterPage();
        QCOMPARE(m_host->appState.ActiveEditor.data(), notes()->Memo3);
        QTest::keyClicks(notes()->Memo3, "note one");
        notes()->Memo3->insertPlainText(QStringLiteral(" 備忘"));
        notes()->saveOpenStore();
        {
            TDataFile file(storeFile());
            file.Key = m_host->appState.DataKey;
            QByteArray rtf;
            QVERIFY(file.ReadStream("Store", "Notes", rtf) > 0);
            QCOMPARE(rtfPlainText(rtf), QStringLiteral("note one 備忘"));
            QCOMPARE(file.ReadInteger("Size", "Notes", -1), 11);
        }

        restart();
        notes()->enterPage();
        QCOMPARE(notes()->Memo3->toPlainText(), QStringLiteral("note one 備忘"));
        QCOMPARE(notes()->Memo3->textCursor().position(), 11); // caret at the end
        notes()->Memo3->selectAll();
        QTest::keyClick(notes()->Memo3, Qt::Key_Delete);
        notes()->saveOpenStore();
        {
            TDataFile file(storeFile());
            file.Key = m_host->appState.DataKey;
            QVERIFY(!file.ValueExists("Store", "Notes"));
            QVERIFY(!file.ValueExists("Size", "Notes"));
        }
        notes()->enterPage();
        QCOMPARE(notes()->Memo3->toPlainText(), QString());
    }

    // Loading clears the changed flag: entering and leaving without typing
    // writes nothing, with or without stored texts.
    void enterAndLeaveWithoutTypingWritesNothing_data()
    {
        QTest::addColumn<bool>("storedTexts");
        QTest::newRow("texts stored") << true;
        QTest::newRow("no texts") << false;
    }

    void enterAndLeaveWithoutTypingWritesNothing()
    {
        QFETCH(bool, storedTexts);
        {
            OrganizerStore store(dataDir(), m_host->appState.DataKey);
            store.writeCell(0, 1, "cell");
            if (storedTexts) {
                store.writeText("Notes", "{\\rtf1\\ansi notes\\par}", 5);
                store.writeText("ToDo", "{\\rtf1\\ansi to do\\par}", 5);
            }
        }
        const FileSnapshot before = stampOf(storeFile());
        for (int i = 0; i < 2; ++i) {
            organizer()->enterPage();
            organizer()->saveOpenStore();
            organizer()->leavePage();
            notes()->enterPage();
            notes()->saveOpenStore();
            notes()->leavePage();
        }
        QVERIFY(stampOf(storeFile()) == before);
        QCOMPARE(notes()->Memo3->toPlainText(), storedTexts ? QStringLiteral("notes") : QString());
    }

    // The to-do list shares the changed flag and is saved like the notes.
    void toDoListSaved()
    {
        organizer()->enterPage();
        QCOMPARE(m_host->appState.ActiveEditor.data(), organizer()->Memo4);
        QTest::keyClicks(organizer()->Memo4, "buy milk");
        organizer()->saveOpenStore();
        restart();
        organizer()->enterPage();
        QCOMPARE(organizer()->Memo4->toPlainText(), QStringLiteral("buy milk"));
    }

    // A text that cannot be loaded when its page is entered (the file cannot
    // be opened for a while, here a folder in its place): the edit stays
    // empty and takes no typing, and leaving the page neither deletes nor
    // replaces the stored text.
    void failedLoadNeverReplacesTheStoredText_data()
    {
        QTest::addColumn<bool>("notesPage");
        QTest::newRow("notes") << true;
        QTest::newRow("to-do list") << false;
    }

    void failedLoadNeverReplacesTheStoredText()
    {
        QFETCH(bool, notesPage);
        const QString ident = notesPage ? QStringLiteral("Notes") : QStringLiteral("ToDo");
        Page *page = notesPage ? static_cast<Page *>(notes()) : organizer();
        QTextEdit *edit = notesPage ? notes()->Memo3 : organizer()->Memo4;
        OrganizerStore(dataDir(), m_host->appState.DataKey).writeText(ident, "{\\rtf1\\ansi as stored\\par}", 9);
        QVERIFY(QFile::rename(storeFile(), storeFile() + ".away"));
        QVERIFY(QDir().mkdir(storeFile()));
        QVERIFY_THROWS_EXCEPTION(EFileError, page->enterPage());
        QVERIFY(QDir().rmdir(storeFile()));
        QVERIFY(QFile::rename(storeFile() + ".away", storeFile()));

        QTest::keyClicks(edit, "typed after the error");
        page->saveOpenStore();
        page->leavePage();
        QCOMPARE(rtfPlainText(OrganizerStore(dataDir(), m_host->appState.DataKey).text(ident)),
                 QStringLiteral("as stored"));
        QCOMPARE(edit->toPlainText(), QString());

        page->enterPage();
        QCOMPARE(edit->toPlainText(), QStringLiteral("as stored"));
        QTest::keyClicks(edit, ", and more");
        page->saveOpenStore();
        QCOMPARE(rtfPlainText(OrganizerStore(dataDir(), m_host->appState.DataKey).text(ident)),
                 QStringLiteral("as stored, and more"));
    }

    // A grid cell that cannot be written stays in the grid and reaches the
    // file with the next cell handed over, or when the page is left.
    void failedCellWriteIsWrittenLater()
    {
        QStringList errors;
        ErrorBox::setSink([&](const QString &m) { errors << m; });
        const QByteArray key = m_host->appState.DataKey;
        OrganizerStore(dataDir(), key).writeCell(0, 1, "x");
        organizer()->enterPage();

        m_host->appState.DataKey = "wrong";
        typeCell(0, 2, "first");
        m_host->appState.DataKey = key;
        organizer()->saveOpenStore();
        QCOMPARE(storedCell(0, 2), QByteArray("first"));

        m_host->appState.DataKey = "wrong";
        typeCell(1, 2, "second");
        m_host->appState.DataKey = key;
        typeCell(2, 2, "third");
        QCOMPARE(storedCell(1, 2), QByteArray("second"));
        QCOMPARE(storedCell(2, 2), QByteArray("third"));
        QCOMPARE(storedCell(0, 1), QByteArray("x"));
        QCOMPARE(errors.size(), 2);
    }

    // Every save of the notes, the to-do list and the grid reaches the disk
    // (off the user's path), removals included.
    void savesReachTheDisk()
    {
        auto reachesTheDisk = [this](const std::function<void()> &save) {
            SyncProbe::clear();
            save();
            BackgroundSync::waitForAll();
            return SyncProbe::wasSynced(storeFile());
        };
        notes()->enterPage();
        QVERIFY(reachesTheDisk([this] {
            QTest::keyClicks(notes()->Memo3, "note");
            notes()->saveOpenStore();
        }));
        QVERIFY(reachesTheDisk([this] {
            notes()->Memo3->clear();
            notes()->saveOpenStore();
        }));
        organizer()->enterPage();
        QVERIFY(reachesTheDisk([this] {
            QTest::keyClicks(organizer()->Memo4, "to do");
            organizer()->saveOpenStore();
        }));
        QVERIFY(reachesTheDisk([this] { typeCell(0, 3, "cell"); }));
        QVERIFY(reachesTheDisk([this] { organizer()->SavePasswordGrid(); }));
    }

    // A save that fails is tried again at the next leave.
    void failedSaveIsRetried()
    {
        QStringList errors;
        ErrorBox::setSink([&](const QString &m) { errors << m; });
        notes()->enterPage();
        QTest::keyClicks(notes()->Memo3, "kept");
        const QByteArray key = m_host->appState.DataKey;
        OrganizerStore(dataDir(), key).writeCell(0, 1, "x");
        m_host->appState.DataKey = "wrong";
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, notes()->saveOpenStore());
        m_host->appState.DataKey = key;
        notes()->saveOpenStore();
        TDataFile file(storeFile());
        file.Key = key;
        QVERIFY(file.ValueExists("Store", "Notes"));

        // A grid edit that cannot be written is shown, not thrown through
        // the grid.
        organizer()->enterPage();
        m_host->appState.DataKey = "wrong";
        typeCell(0, 2, "y");
        QCOMPARE(errors, QStringList{"Invalid password."});
        m_host->appState.DataKey = key;
    }
};

QTEST_MAIN(OrganizerPagesTest)
#include "organizerpages_test.moc"
