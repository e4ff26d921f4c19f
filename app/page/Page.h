#pragma once
// A page of the main window's page control, named by its object name
// ("PageDiary", "PagePasswords", "PageNotes", "PageFind", "PageSetup",
// "PageReport"). The main window calls the page's own steps when it is
// entered or left; what a page needs of the window on those steps (the
// toolbar, the active editor) it asks of its PageHost.

#include <QWidget>

#include "app/page/PageHost.h"

class Page : public QWidget {
    Q_OBJECT
public:
    Page(PageHost &host, const QString &name, QWidget *parent = nullptr) : QWidget(parent), m_host(host)
    {
        setObjectName(name);
    }

    // Runs after the page has become the active page.
    virtual void enterPage() { }
    // Runs before the page is left (after saveOpenStore).
    virtual void leavePage() { }
    // The store-saving part of leaving: the notes and to-do pages write their
    // text here; also run when the calendar page is brought up from code.
    virtual void saveOpenStore() { }
    // The page's open text saved while the user stays on the page (the
    // autosave after a pause in typing, the window losing the focus): what
    // saveOpenStore saves, without disturbing what the user is doing.
    virtual void saveOpenText() { saveOpenStore(); }
    // The page's file changed under the running program (a file-sync engine
    // brought another device's version): what the page shows is loaded
    // again, unless the user is changing it; a text changed on both sides is
    // saved with both kept.
    virtual void reloadFromDisk() { }

protected:
    PageHost &m_host;
};
