#pragma once
// What a page of the main window may ask of the window that holds it.

#include <QString>

class QWidget;
struct AppState;

class PageHost {
public:
    virtual ~PageHost() = default;

    virtual AppState &state() = 0;
    // Writes the status line; the empty text shows the calendar's date.
    virtual void ShowStatus(const QString &text) = 0;
    // Brings the calendar page to the front from code, saving an open notes or
    // to-do text first; raises no page-change step.
    virtual void ShowDiaryPage() = 0;
    // The main window, as owner of dialogs and message boxes.
    virtual QWidget *hostWindow() = 0;
};
