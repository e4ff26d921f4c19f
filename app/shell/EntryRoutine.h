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

// Creates the main window, runs the password gate, shows the window and runs
// the event loop. Returns the process's exit code: 1 after a wrong password
// (nothing shown), otherwise 0. Needs a DayvaneApplication.
int runDayvane(const QStringList &arguments, const EntryHooks &hooks = {});
