#pragma once
// The main window started in a test as the entry routine starts it: created,
// then (where the routine asks for the password) whatever the test sets up,
// then shown and activated once, so the first activation's set-up has run.

#include <functional>
#include <memory>

#include <QStringList>
#include <QTest>

#include "app/shell/MainWindow.h"
#include "tests/app/AppTestSupport.h"

// How far startMainWindow() takes the window.
enum class StartStep {
    Created,   // constructed and FormCreate() run; not shown
    Shown,     // shown and exposed
    Activated, // active, with the first activation's set-up done
};

// Starts the main window with arguments (the command line without the program
// name) up to the step asked for. afterCreate runs between FormCreate() and
// show(), where the entry routine runs the password gate. Errors of
// FormCreate() reach the caller. nullptr when the window was not exposed, or
// not activated, in time; the caller checks with QVERIFY(diary).
inline std::unique_ptr<TDiary> startMainWindow(const QStringList &arguments = {}, StartStep upTo = StartStep::Activated,
                                               const std::function<void(TDiary &)> &afterCreate = {})
{
    auto diary = std::make_unique<TDiary>(arguments);
    diary->FormCreate();
    if (afterCreate)
        afterCreate(*diary);
    if (upTo == StartStep::Created)
        return diary;
    diary->show();
    if (!QTest::qWaitForWindowExposed(diary.get()))
        return nullptr;
    if (upTo == StartStep::Shown)
        return diary;
    diary->activateWindow();
    if (!QTest::qWaitForWindowActive(diary.get()))
        return nullptr;
    // The activation runs the set-up from the event loop; it is done here
    // when the loop has not reached it yet.
    if (diary->state().FirstActivation)
        diary->FormActivate();
    return diary;
}
