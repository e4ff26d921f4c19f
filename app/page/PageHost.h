#pragma once
// What a page of the main window may ask of the window that holds it.

#include <QString>

#include "app/page/AppState.h"

class QDate;
class QTextEdit;
class QWidget;

// How a page's rich edit takes part in the window's editing (attachEditor).
// Every role gets the copy-and-paste menu and a vertical scroll bar that is
// always shown.
enum class EditorRole {
    // The entry, notes and to-do editors: the formatting toolbar follows the
    // selection, and the editor becomes ActiveEditor when it takes the focus.
    Editor,
    // A view such as the Find page's found entry: menu only.
    View,
    // The report view: the toolbar follows the selection while it is
    // ActiveEditor (which page switching makes it); focus changes nothing.
    Report,
};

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

    // The formatting toolbar. The defaults serve a host without one (tests).
    //
    // Joins a page's rich edit to the toolbar and the shared pop-up menu.
    virtual void attachEditor(QTextEdit *, EditorRole) { }
    // Makes editor the rich edit the toolbar acts on (a page's editor when the
    // page is entered) and lets the toolbar show its format.
    virtual void setActiveEditor(QTextEdit *editor) { state().ActiveEditor = editor; }
    // Makes the toolbar show the format of ActiveEditor (after a load).
    virtual void showEditorFormat() { }
    // Enables or disables the nine formatting buttons together; the Find
    // page disables them while it shows.
    virtual void setFormattingEnabled(bool) { }

    // Brings the calendar page to the front on date, as the user would by
    // changing the page and picking the day (a Find match or a report
    // heading double-clicked). Nothing happens in a host without a calendar.
    virtual void openDay(const QDate &) { }
};
