#pragma once
// The entry routine of dayvane, callable in-process so tests can drive it.

#include <functional>

#include <QStringList>

class TDiary;
class TPasswdDlg;

struct EntryHooks {
    // Runs once the password dialog shows (tests answer it); not run when no
    // password is stored.
    std::function<void(TPasswdDlg &)> beforeGate;
    // Runs once the main window is shown, before the event loop (tests close it).
    std::function<void(TDiary &)> windowShown;
};

// "--lang zh_TW|en" among the arguments sets the interface language
// (core/Language.h); the rest go to the main window.
// Takes the application directory's lock, creates the main window, runs the
// password gate, shows the window and runs the event loop. Returns the
// process's exit code: 1 after a wrong password (nothing shown), otherwise 0.
// When another dayvane holds the directory it is brought to the front and
// the result is 0 at once; when another program holds it (a tool re-keying
// or converting the data), or that dayvane does not answer, a message says
// so and the result is 2, with nothing in the directory read or written.
// Needs a DayvaneApplication.
int runDayvane(const QStringList &arguments, const EntryHooks &hooks = {});
