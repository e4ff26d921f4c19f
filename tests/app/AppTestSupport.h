#pragma once
// What the application's tests share: a scratch application directory for
// each test, and a way to answer a modal dialog once it shows.

#include <functional>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/Clock.h"

// A fresh application directory (DAYVANE_DIR) for one test, with the clock
// fixed at today when one is given; the clock goes back to the system's when
// the directory goes.
class ScratchAppDir {
public:
    explicit ScratchAppDir(const QDateTime &today = {})
    {
        qputenv("DAYVANE_DIR", QFile::encodeName(m_dir.path()));
        Clock::setFixedForTests(today);
    }
    ~ScratchAppDir() { Clock::setFixedForTests(QDateTime()); }
    ScratchAppDir(const ScratchAppDir &) = delete;
    ScratchAppDir &operator=(const ScratchAppDir &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // The directory with its trailing '/', as the application spells it.
    QString path() const { return m_dir.path() + QLatin1Char('/'); }

private:
    QTemporaryDir m_dir;
};

// Runs action on the modal dialog of type Dialog as soon as one shows.
template <class Dialog>
void whenModalShows(std::function<void(Dialog *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}
