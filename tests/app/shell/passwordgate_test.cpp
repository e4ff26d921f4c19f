// The start-up password gate, driven through the real entry routine.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

#include "password/DiaryPassword.h"
#include "core/Settings.h"
#include "app/page/ErrorBox.h"
#include "app/shell/MainWindow.h"
#include "app/shell/EnterPswd.h"
#include "app/shell/EntryRoutine.h"
#include "recordstore/DataFile.h"
#include "recordstore/PasswordTransform.h"
#include "tests/app/AppTestSupport.h"
#include "tools/dataset/Dataset.h"

// Each test function gets a fresh ScratchAppDir from init and runs the real runDayvane. It watches
// the run through EntryHooks: beforeGate receives the password dialog to type into, and
// windowShown receives the main window once it has opened.
class PasswordGateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchAppDir> m_app;
    QString appDir() const { return m_app->path(); }

    // Plants the stored password record under SettingsKeys::Handle in the scratch directory's
    // settings file before the run, so the gate finds it at start-up.
    void storeHandle(const QByteArray &handle)
    {
        SettingsFile settings(appDir());
        settings.write(SettingsKeys::Handle, handle);
    }

private slots:
    // A new directory for every test function and every data row, so no settings or month files
    // carry over from one row to the next.
    void init()
    {
        m_app = std::make_unique<ScratchAppDir>();
        QVERIFY(m_app->isValid());
    }

    // storeRecord decides whether a Handle is planted at all; the password is passed forward
    // through PasswordTransform before storing; the tries are typed in order; exitCode is what
    // runDayvane must return; dialogShown says whether beforeGate must run.
    void gate_data()
    {
        QTest::addColumn<bool>("storeRecord");
        QTest::addColumn<QByteArray>("password"); // stored through the transform
        QTest::addColumn<QStringList>("tries");   // an empty try closes the dialog with Escape
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("dialogShown");

        const QStringList none;
        // Without a record, or with an empty one, no dialog is expected and the window opens with
        // exit code 0.
        QTest::newRow("no record") << false << QByteArray() << none << 0 << false;
        QTest::newRow("empty record") << true << QByteArray() << none << 0 << false;
        QTest::newRow("right password") << true << QByteArray("Secret") << QStringList{"Secret"} << 0 << true;
        QTest::newRow("Chinese password")
            << true << QStringLiteral("日記密碼").toUtf8() << QStringList{QStringLiteral("日記密碼")} << 0 << true;
        // A single empty try means Escape at the first prompt, so runDayvane returns 1 and the
        // window never opens.
        QTest::newRow("closed without answer") << true << QByteArray("Secret") << QStringList{""} << 1 << true;
        // A typo may be mended: up to three tries, and "Wrong password." is
        // shown after each wrong one.
        QTest::newRow("right at the second try")
            << true << QByteArray("Secret") << QStringList{"secret", "Secret"} << 0 << true;
        QTest::newRow("right at the third try")
            << true << QByteArray("Secret") << QStringList{"Secret1", "secret", "Secret"} << 0 << true;
        // The third wrong try ends the gate, so the loop finishes with the dialog hidden and the
        // run returns 1. The labels seen are an empty one, then the wrong-password text twice.
        QTest::newRow("three wrong tries")
            << true << QByteArray("Secret") << QStringList{"secret", "Secret1", "SECRET"} << 1 << true;
        // Escape after one wrong try still ends the run with 1; the labels seen are an empty one,
        // then the wrong-password text.
        QTest::newRow("wrong, then Escape") << true << QByteArray("Secret") << QStringList{"secret", ""} << 1 << true;
    }

    void gate()
    {
        QFETCH(bool, storeRecord);
        QFETCH(QByteArray, password);
        QFETCH(QStringList, tries);
        QFETCH(int, exitCode);
        QFETCH(bool, dialogShown);
        // Only these rows plant a record, so the final Handle check can tell whether it was left
        // unchanged or left absent.
        if (storeRecord)
            storeHandle(PasswordTransform(password, TransformDirection::Forward));

        bool asked = false;
        bool windowShown = false;
        QByteArray dataKey;
        QStringList seen; // what the dialog says before each try
        EntryHooks hooks;
        // Types each try in turn and records the label text shown before it. It also checks that
        // the field is empty before every try. An empty try presses Escape and returns at once,
        // which skips the visibility check after the loop.
        hooks.beforeGate = [&](TPasswdDlg &dialog) {
            asked = true;
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Dayvane 中文版"));
            for (const QString &typed : tries) {
                QVERIFY(dialog.isVisible());
                // An empty string is recorded while WrongLabel is hidden, so a dialog that has not
                // yet seen a wrong try contributes an empty entry.
                seen << (dialog.WrongLabel->isVisible() ? dialog.WrongLabel->text() : QString());
                QVERIFY(dialog.PasswordStartup->text().isEmpty());
                if (typed.isEmpty()) {
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                    return;
                }
                dialog.PasswordStartup->setText(typed);
                // Return in the field fires the dialog's default button, which submits the try.
                QTest::keyClick(dialog.PasswordStartup, Qt::Key_Return); // the default button
            }
            // When the loop ends without Escape, the last try was either right or the third wrong
            // one; in both cases the dialog must be closed by now.
            QVERIFY(!dialog.isVisible()); // the last try closed it
        };
        // Keeps the session's data key for later checks, then closes the window so that runDayvane
        // can return.
        hooks.windowShown = [&](TDiary &diary) {
            windowShown = true;
            dataKey = diary.state().DataKey;
            diary.close();
        };
        QCOMPARE(runDayvane({}, hooks), exitCode);
        QCOMPARE(asked, dialogShown);
        // The window opens exactly when the run succeeds, whether or not a dialog came first.
        QCOMPARE(windowShown, exitCode == 0);
        if (dialogShown) {
            // The expected labels start with an empty entry, then add one wrong-password text for
            // each later try; e.g. {"secret", "Secret"} expects {"", "密碼錯誤。"}.
            QStringList expected{QString()};
            while (expected.size() < tries.size())
                expected << QStringLiteral("密碼錯誤。"); // "Wrong password." in the Chinese interface
            QCOMPARE(seen, expected);
        }
        if (exitCode == 0) {
            // The data key is the stored value itself.
            QCOMPARE(dataKey, PasswordTransform(password, TransformDirection::Forward));
        }
        // Reads the Handle back with "none" as the default. An unchanged value, or a Handle that
        // is still absent, shows that no path through the gate wrote to the settings, even after
        // wrong tries.
        TDataFile settings(SettingsFile::path(appDir()));
        QCOMPARE(settings.ReadString("System", "Handle", "none"),
                 storeRecord ? PasswordTransform(password, TransformDirection::Forward)
                             : QByteArray("none")); // the gate writes nothing
    }

    // The generated data set is a whole application directory: the gate asks
    // for its password, accepts it and the diary opens with its key.
    void generatedDataSetOpensAtTheGate()
    {
        // One generated year starting in 2001, protected by a non-ASCII password, with entries of
        // size 64.
        Dataset::Options options;
        options.appDir = appDir();
        options.startYear = 2001;
        options.years = 1;
        options.password = QStringLiteral("日記密碼");
        options.entrySize = 64;
        Dataset::generate(options);

        bool asked = false;
        QByteArray dataKey;
        EntryHooks hooks;
        // A single try with the right password; there is no Escape fallback, because a wrong
        // result would leave the window unopened and fail the check on asked and dataKey.
        hooks.beforeGate = [&](TPasswdDlg &dialog) {
            asked = true;
            dialog.PasswordStartup->setText(options.password);
            QTest::keyClick(dialog.PasswordStartup, Qt::Key_Return);
        };
        hooks.windowShown = [&](TDiary &diary) {
            dataKey = diary.state().DataKey;
            diary.close();
        };
        QCOMPARE(runDayvane({}, hooks), 0);
        QVERIFY(asked);
        // Ties the generator's Dataset::keyOf to the key that the gate hands to the session.
        QCOMPARE(dataKey, Dataset::keyOf(options.password));
    }

    // A sealed diary: the gate checks the password by unwrapping the data
    // key, which the session then holds; a wrong one ends the program with
    // nothing written.
    // A sealed month beside a calstore.dat without the lock (the section
    // deleted): no gate would be asked and new months would be written
    // unsealed, so the program names the repair and ends, writing nothing.
    void lostLockEndsTheStartWithTheRepair()
    {
        QDir().mkpath(appDir() + "DATA1");
        const QString month = appDir() + "DATA1/DIARY012020.DAT";
        {
            // The block ends the TDataFile's life before runDayvane opens the same month.
            TDataFile file(month);
            // A random key that is stored nowhere seals the month, so no typed password could open
            // it.
            file.SetSealKey(SealKey::random());
            file.WriteString("Journal", "01012020", "{\\rtf1 sealed}");
        }
        // An empty Handle: the lock section is gone, but the settings file still exists.
        storeHandle(QByteArray()); // a calstore.dat without the lock
        QStringList errors;
        // Error messages are collected instead of shown; the scope guard clears the sink on every
        // exit from the test, including an early return from a failed check.
        ErrorBox::setSink([&errors](const QString &m) { errors << m; });
        const auto restoreSink = qScopeGuard([] { ErrorBox::setSink({}); });
        bool shown = false;
        EntryHooks hooks;
        // No beforeGate hook is set, because this start must end before any dialog.
        hooks.windowShown = [&](TDiary &diary) {
            shown = true;
            diary.close();
        };
        QCOMPARE(runDayvane({}, hooks), 1);
        QVERIFY(!shown);
        QCOMPARE(errors.size(), 1);
        // The single message must name the sealed month; QVERIFY2 prints it if the check fails.
        QVERIFY2(errors.first().contains(QStringLiteral("DIARY012020.DAT")), qPrintable(errors.first()));
        QVERIFY(errors.first().contains(QStringLiteral("restore")));
        // DATA1 still holds only the one month, so the aborted start created no file there.
        QCOMPARE(QDir(appDir() + "DATA1").entryList(QDir::Files), QStringList{"DIARY012020.DAT"});
    }

    // The wrong password differs from the right one only in the case of one letter; an empty
    // string means Escape.
    void sealedGate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("right password") << QStringLiteral("日記 secret") << 0;
        QTest::newRow("wrong password") << QStringLiteral("日記 Secret") << 1;
        QTest::newRow("closed without answer") << QString() << 1;
    }

    void sealedGate()
    {
        QFETCH(QString, typed);
        QFETCH(int, exitCode);
        const QByteArray password = QStringLiteral("日記 secret").toUtf8();
        const auto dataKey = SealKey::random();
        {
            SettingsFile settings(appDir());
            // storeSealed runs between BeginBatch and CommitBatch on the settings' TDataFile, and
            // the block closes the settings before the run.
            settings.file().BeginBatch();
            // The smallest Argon2id limits: the gate's logic without the cost.
            DiaryPassword::storeSealed(
                settings, Seal::lock(password, *dataKey, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN));
            settings.file().CommitBatch();
        }
        QDir().mkpath(appDir() + "DATA1");
        const QString month = appDir() + "DATA1/DIARY012020.DAT";
        {
            TDataFile file(month);
            // The month is sealed with the same key that the lock wraps, so only an unwrapped key
            // can read it.
            file.SetSealKey(dataKey);
            file.WriteString("Journal", "01012020", "{\\rtf1 sealed}");
        }
        // Returns an empty array when the file cannot be opened; it is used to compare the files
        // byte for byte before and after the run.
        auto bytesOf = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray settingsBefore = bytesOf(SettingsFile::path(appDir()));
        const QByteArray monthBefore = bytesOf(month);

        bool asked = false;
        DataKeys keys;
        EntryHooks hooks;
        hooks.beforeGate = [&](TPasswdDlg &dialog) {
            asked = true;
            if (typed.isEmpty()) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
                return;
            }
            dialog.PasswordStartup->setText(typed);
            QTest::keyClick(dialog.PasswordStartup, Qt::Key_Return);
            // A dialog still visible after Return means the try was wrong; Escape then ends the
            // gate after that one try.
            if (dialog.isVisible()) // a wrong try: give up
                QTest::keyClick(&dialog, Qt::Key_Escape);
        };
        hooks.windowShown = [&](TDiary &diary) {
            keys = diary.state().DataKey;
            diary.close();
        };
        // The date argument is 01012020, in the same form as the month file's entry key, so the
        // run opens the day that the sealed month holds.
        QCOMPARE(runDayvane({"01012020"}, hooks), exitCode);
        QVERIFY(asked);
        if (exitCode == 0) {
            QVERIFY(keys.sealed());
            // Even for a sealed diary, the key the session holds equals the forward transform of
            // the password bytes.
            QCOMPARE(keys.key, PasswordTransform(password, TransformDirection::Forward));
            TDataFile file(month);
            // Applying the session's keys to a fresh TDataFile and reading back the planted RTF
            // proves that those keys open the month.
            keys.applyTo(file);
            QCOMPARE(file.ReadString("Journal", "01012020"), QByteArray("{\\rtf1 sealed}"));
        } else {
            QCOMPARE(bytesOf(SettingsFile::path(appDir())), settingsBefore);
            QCOMPARE(bytesOf(month), monthBefore);
        }
    }
};

// Builds a DayvaneApplication before the test object exists, then runs every slot through qExec
// with the command-line arguments.
int main(int argc, char **argv)
{
    DayvaneApplication app(argc, argv);
    PasswordGateTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "passwordgate_test.moc"
