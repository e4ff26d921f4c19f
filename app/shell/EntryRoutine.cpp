#include "app/shell/EntryRoutine.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <exception>
#include <memory>

#include "password/DiaryPassword.h"
#include "core/Language.h"
#include "core/ProductInfo.h"
#include "core/Settings.h"
#include "core/setup/SetupOptions.h"
#include "backup/Backup.h"
#include "backup/PendingWork.h"
#include "app/password/PasswordGroup.h"
#include "app/page/PlainMessage.h"
#include "app/shell/MainWindow.h"
#include "app/shell/EnterPswd.h"
#include "app/shell/SingleInstance.h"
#include "platform/AppDir.h"
#include "platform/AppDirLock.h"
#include "platform/QuitSignals.h"
#include "recordstore/BackgroundSync.h"

namespace {

// Files written in the background reach the disk before the program ends.
// The event loop is over by then, so a failure now goes to stderr.
struct DrainBackgroundSyncs {
    ~DrainBackgroundSyncs()
    {
        BackgroundSync::setErrorHandler({});
        BackgroundSync::waitForAll();
    }
};

constexpr char kProgramName[] = "dayvane";

// Another program holds appDir. A dayvane (or a holder that has not written
// its name yet) is asked to come to the front; anything else, or a dayvane
// that does not answer, is told to the user and nothing here is touched.
int handOver(const QString &appDir, const AppDirLock::Holder &holder)
{
    const bool mayAnswer = holder.name.isEmpty() || holder.name == QLatin1String(kProgramName);
    if (mayAnswer && SingleInstance::requestShow(appDir))
        return 0;
    PlainMessage::show(QString::fromUtf8(ProductInfo::kApplicationTitle),
                       QCoreApplication::translate("EntryRoutine",
                                                   "The diary folder %1 is in use by another program: %2.\n\n"
                                                   "Close it first, then start dayvane again.")
                           .arg(QDir::toNativeSeparators(appDir), holder.describe()),
                       PlainMessage::Icon::Critical);
    return 2;
}

// A later start asked for the window: it comes to the front as it was
// (maximized stays maximized), and so does a dialog open over it, or the
// password dialog before the window shows.
// The language chosen on the setup page, read once the folder is ours; a
// missing or unreadable settings file chooses nothing.
std::optional<UiLanguage> storedLanguage(const QString &appDir)
{
    if (!QFileInfo::exists(SettingsFile::path(appDir)))
        return std::nullopt;
    try {
        SettingsFile settings(appDir);
        return Language::stored(settings);
    } catch (const std::exception &) {
        return std::nullopt; // start-up reports a damaged file where it reads it
    }
}

void bringToFront(QWidget *window)
{
    if (window && window->isVisible()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    }
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

// "BackupOnStartup": a backup after the password gate, on a worker thread, so
// the window does not wait for it. The status line names it; a failure is
// shown in the error box.
QFuture<void> startBackupIfWanted(TDiary &diary)
{
    const QString appDir = diary.state().AppDir;
    try {
        SettingsFile settings(appDir);
        if (!SetupOptions::load(settings).BackupOnStartup)
            return {};
    } catch (const std::exception &) {
        return {}; // the settings' own error shows where they are used
    }
    QPointer<TDiary> window(&diary);
    return QtConcurrent::run([appDir, window] {
        QString message;
        bool failed = false;
        try {
            QStringList skipped;
            message = QCoreApplication::translate("EntryRoutine", "Backup made: %1")
                          .arg(QDir::toNativeSeparators(
                              Backup::make(appDir, Backup::folderOf(appDir), Backup::kDefaultKeep, {}, &skipped)));
            if (!skipped.isEmpty()) {
                failed = true; // shown in the error box: the user must see what is missing
                message += QLatin1Char('\n')
                    + QCoreApplication::translate("EntryRoutine", "Left out: %1").arg(skipped.join(QLatin1Char('\n')));
            }
        } catch (const std::exception &error) {
            failed = true;
            message = QCoreApplication::translate("EntryRoutine", "No backup was made at start-up: %1")
                          .arg(QString::fromUtf8(error.what()));
        }
        QMetaObject::invokeMethod(
            qApp,
            [window, message, failed] {
                if (failed)
                    ErrorBox::show(message);
                else if (window)
                    window->ShowStatus(message);
            },
            Qt::QueuedConnection);
    });
}

} // namespace

int runDayvane(const QStringList &givenArguments, const EntryHooks &hooks)
{
    // The interface language comes before the first text: "--lang" or the
    // system's now, the setup page's choice as soon as the folder may be read.
    QStringList arguments = givenArguments;
    const std::optional<UiLanguage> forcedLanguage = Language::takeForced(arguments);
    Language::install(Language::choose(forcedLanguage, std::nullopt, Language::systemLocaleName()));

    // One dayvane per application directory, and none while a tool changes
    // its files: the lock comes before anything in the folder is read or
    // written, the log included, and goes after the last write has reached
    // the disk (it is destroyed last).
    const QString appDir = AppDirectory::resolve(QCoreApplication::applicationDirPath());
    AppDirectory::ensureExists(appDir);
    AppDirLock::Holder holder;
    std::optional<AppDirLock> lock = AppDirLock::tryAcquire(appDir, QString::fromLatin1(kProgramName), &holder);
    if (!lock)
        return handOver(appDir, holder);
    InstanceServer instanceServer(appDir);
    // What a crash left — a restore, a change of password — is finished (or
    // undone) before anything reads the diary; the status line tells of a
    // change of password once the window shows.
    PendingWork::Outcome recovered;
    try {
        recovered = PendingWork::finish(appDir);
    } catch (const std::exception &error) {
        ErrorBox::show(QString::fromUtf8(error.what()));
    }
    // The language chosen on the setup page, read once the restore is settled.
    if (!forcedLanguage) {
        const UiLanguage language =
            Language::choose(std::nullopt, storedLanguage(appDir), Language::systemLocaleName());
        if (language != Language::current())
            Language::install(language);
    }

    // A file that could not be forced to the disk is told to the user, from
    // the interface's own thread.
    BackgroundSync::setErrorHandler([](const QString &message) {
        QMetaObject::invokeMethod(
            qApp, [message] { ErrorBox::show(message); }, Qt::QueuedConnection);
    });
    DrainBackgroundSyncs drain;
    // The start-up backup runs beside the window; the program does not end
    // (nor give up the folder's lock) before it is done.
    QFuture<void> startupBackup;
    struct WaitFor {
        QFuture<void> &future;
        ~WaitFor() { future.waitForFinished(); }
    } waitForBackup{startupBackup};
    std::unique_ptr<TDiary> diary;
    try {
        diary = std::make_unique<TDiary>(arguments);
        QObject::connect(&instanceServer, &InstanceServer::showRequested, diary.get(), [window = diary.get()] {
            if (window->TrayIcon && window->TrayIcon->isVisible())
                window->showFromTray(); // closed to the tray
            bringToFront(window);
        });
        try {
            diary->FormCreate();
        } catch (const std::exception &error) {
            // As a form's creation error: shown, and start-up goes on.
            ErrorBox::show(QString::fromUtf8(error.what()));
        }
        TPasswdDlg passwordDialog(diary->state());
        std::function<void()> answer;
        if (hooks.beforeGate)
            answer = [&] { hooks.beforeGate(passwordDialog); };
        if (!runPasswordGate(diary->state(), passwordDialog, answer))
            return 1; // a wrong password ends the program at once, silently
        // A change of password that an earlier run left unfinished was
        // finished or undone before the gate (or, should that have failed,
        // is tried again here). It never changes "Handle", so the password
        // the gate has just checked opens the data afterwards either way.
        finishInterruptedPasswordChange(*diary, recovered.rekey);
        // A diary whose data files are sealed but whose calstore.dat lost the
        // lock opens without a password, and would write new months unsealed
        // beside the sealed ones: it is not opened, and the message names
        // the repair. (Checked once a pass a kill interrupted is settled: its
        // twins are sealed before the lock is stored.)
        try {
            DiaryPassword::refuseWritingWithoutLock(appDir);
        } catch (const DayvaneError &error) {
            ErrorBox::show(error.message());
            return 1;
        }
        // Conflict copies that a file-sync engine left while Dayvane was not
        // running are merged before anything shows the data; then the
        // folder is watched for the changes the engine brings.
        try {
            diary->mergeConflictCopies();
        } catch (const std::exception &error) {
            ErrorBox::show(QString::fromUtf8(error.what()));
        }
        diary->watchFolder();
        // A quit that does not come through the window — a termination
        // signal, the end of the session — still saves what the user wrote.
        quitOnTerminationSignals(diary.get());
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, diary.get(), [&diary] {
            try {
                diary->FormClose();
            } catch (const std::exception &error) {
                std::fprintf(stderr, "dayvane: %s\n", error.what()); // no event loop left to show it
            }
        });
        QObject::connect(qApp, &QGuiApplication::commitDataRequest, diary.get(),
                         [&diary](QSessionManager &) { diary->saveForSessionEnd(); });
        diary->show();
        startupBackup = startBackupIfWanted(*diary);
        if (hooks.windowShown)
            QTimer::singleShot(0, diary.get(), [&] { hooks.windowShown(*diary); });
        QGuiApplication::exec();
    } catch (const std::exception &error) {
        // An error that escaped start-up is shown only after a stored password
        // was answered correctly in this run.
        if (diary && !diary->state().PasswordFailed)
            ErrorBox::show(QString::fromUtf8(error.what()));
    }
    return 0;
}
