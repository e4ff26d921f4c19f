#pragma once
// The one place where errors that nobody caught are shown.
//
// Handlers let the record store's and the platform's exceptions pass. Qt does
// not let exceptions cross its event loop, so DayvaneApplication catches them
// in notify(), shows the standard error box with the message, and the program
// goes on.

#include <functional>

#include <QApplication>
#include <QString>

namespace ErrorBox {

// Shows the standard error box (application title, error icon, OK).
void show(const QString &message);

// Tests replace the box by a function that records the message.
using Sink = std::function<void(const QString &)>;
void setSink(Sink sink);

} // namespace ErrorBox

class DayvaneApplication : public QApplication {
public:
    DayvaneApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;
};
