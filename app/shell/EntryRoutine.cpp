#include "EntryRoutine.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <memory>

#include "BackgroundSync.h"
#include "EnterPswd.h"
#include "ErrorBox.h"
#include "PasswordGroup.h"
#include "QuitSignals.h"
#include "calform.h"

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

} // namespace

int runDayvane(const QStringList &arguments, const EntryHooks &hooks)
{
    // A file that could not be forced to the disk is told to the user, from
    // the interface's own thread.
    BackgroundSync::setErrorHandler([](const QString &message) {
        QMetaObject::invokeMethod(qApp, [message] { ErrorBox::show(message); }, Qt::QueuedConnection);
    });
    DrainBackgroundSyncs drain;
    std::unique_ptr<TDiary> diary;
    try {
        diary = std::make_unique<TDiary>(arguments);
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
        // A change of password that an earlier run left unfinished is
        // finished or undone here, before anything reads the data. It never
        // changes "Handle", so the password the gate has just checked opens
        // the data afterwards either way.
        finishInterruptedPasswordChange(*diary);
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
