#pragma once
// The one place where errors that nobody caught are shown.
//
// Handlers let the record store's and the platform's exceptions pass. Qt does
// not let exceptions cross its event loop, so DayvaneApplication catches them
// in notify(), shows the standard error box with the message
// (ErrorBox::show, PlainMessage.h), and the program goes on.

#include <QApplication>

#include "app/page/PlainMessage.h"

class DayvaneApplication : public QApplication {
public:
    DayvaneApplication(int &argc, char **argv) : QApplication(argc, argv) { }
    bool notify(QObject *receiver, QEvent *event) override;
};
