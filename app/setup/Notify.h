#pragma once
// The reminder dialog "備忘錄配置" and the reminder button's flow: a one-line
// message for the calendar's day is handed to the scheduler program
// (SchedulerJobs.h).
//
// The dialog is made once, at the main window's first activation, and kept;
// each use shows the stored reminder of the chosen day (or nothing), never
// what was typed last time. Neither button is the default button, so Enter
// presses neither; Escape cancels. A message longer than a job can hold (254
// UTF-8 bytes) is refused in the dialog, which then stays open.

#include <QDialog>

#include "core/diary/DiaryDay.h"

class QLabel;
class QLineEdit;
class QPushButton;
class ReminderScheduler;

class TNotifyForm : public QDialog {
    Q_OBJECT
public:
    // Logs "Notify - Construct " and centres the dialog on the screen.
    explicit TNotifyForm(QWidget *parent = nullptr);

    static constexpr int kClientWidth = 307;
    static constexpr int kClientHeight = 116;

    // Takes MessageEdit's text as ReminderText and ends with OK, unless the
    // text is too long for a job: then the dialog says so and stays open.
    void OkBtnClick();
    // Empties ReminderText and ends with Cancel.
    void CancelBtnClick();
    // Label1 names the day the reminder is for, in the short date.
    void setDate(const DiaryDay &date);

    QLabel *Label1 = nullptr;
    QLineEdit *MessageEdit = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    // Shows why a message was refused; hidden otherwise.
    QLabel *MessageError = nullptr;

    QString ReminderText;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// NotifyBtnClick: shows the dialog modally with the day's stored reminder;
// when it ends with OK and ReminderText is not empty, schedules the message
// for date. An empty message, Cancel, Escape or the close box
// schedule nothing. When all job
// numbers are in use the user is told that the reminder was not stored.
void NotifyBtnClick(TNotifyForm &form, ReminderScheduler &scheduler, const DiaryDay &date);
