/*
 * A fixed-size reminder dialog with a one-line message, an error label and OK and Cancel buttons,
 * together with the function that runs it for a chosen day. NotifyBtnClick resets the kept dialog,
 * fills it with the day's stored reminder and runs it modally. OkBtnClick passes the text on
 * through ReminderText only when its UTF-8 size fits SchedulerKeys::kMaxMessageBytes.
 * CancelBtnClick empties ReminderText. The caller hands a non-empty ReminderText to the scheduler.
 */
#include "app/setup/Notify.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/DateText.h"
#include "core/DiagLog.h"
#include "app/page/PlainMessage.h"
#include "app/page/UiFont.h"
#include "core/setup/SchedulerJobs.h"

TNotifyForm::TNotifyForm(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
{
    LogMessage("Notify - Construct ");
    setObjectName(QStringLiteral("NotifyForm"));
    setWindowTitle(tr("備忘錄配置"));
    setFont(uiFont(12));
    setFixedSize(kClientWidth, kClientHeight);

    Label1 = new QLabel(tr("請在目前的日期表格內輸入訊息:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 291, 17);

    MessageEdit = new QLineEdit(this);
    MessageEdit->setObjectName(QStringLiteral("MessageEdit"));
    MessageEdit->setGeometry(8, 28, 291, 21);

    MessageError = new QLabel(this);
    MessageError->setObjectName(QStringLiteral("MessageError"));
    MessageError->setGeometry(8, 54, 291, 17);
    MessageError->setStyleSheet(QStringLiteral("color: #c00000;"));
    MessageError->hide();
    // Any edit hides the error left by a refused OK, so the message does not stay beside text that
    // may now fit.
    connect(MessageEdit, &QLineEdit::textChanged, MessageError, &QWidget::hide);

    OkBtn = new QPushButton(tr("確定"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setGeometry(74, 82, 75, 25);
    // With autoDefault off on both buttons, QDialog never makes either one the default when it
    // takes focus, and that is what lets Enter press neither.
    OkBtn->setAutoDefault(false);
    connect(OkBtn, &QPushButton::clicked, this, &TNotifyForm::OkBtnClick);

    CancelBtn = new QPushButton(tr("取消"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(158, 82, 75, 25);
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, &TNotifyForm::CancelBtnClick);

    centreOnScreen(this);
}

void TNotifyForm::OkBtnClick()
{
    const QString text = MessageEdit->text();
    // The limit counts UTF-8 bytes, not characters. A Chinese character takes three bytes, so
    // about a third as many of them fit as ASCII letters.
    const qsizetype bytes = text.toUtf8().size();
    if (bytes > SchedulerKeys::kMaxMessageBytes) {
        // Cutting the message would hand the scheduler a different reminder
        // than the one typed.
        MessageError->setText(
            tr("訊息太長：最多 %1 個位元組，目前有 %2 個。").arg(SchedulerKeys::kMaxMessageBytes).arg(bytes));
        MessageError->show();
        MessageEdit->setFocus();
        return;
    }
    // ReminderText is set only on this path, so after exec() a non-empty value means OK was
    // pressed with a message that fits.
    ReminderText = text;
    accept();
}

void TNotifyForm::setDate(const DiaryDay &date)
{
    Label1->setText(tr("Reminder for %1:").arg(DateText::shortDate(date.toQDate())));
}

void TNotifyForm::CancelBtnClick()
{
    ReminderText.clear();
    reject();
}

void TNotifyForm::keyPressEvent(QKeyEvent *event)
{
    // Escape cancels, as in any dialog; Enter presses nothing, as neither
    // button is a default button.
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through CancelBtnClick rather than QDialog's own Escape handling, so
        // ReminderText is cleared here just as the Cancel button clears it.
        event->accept();
        CancelBtnClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void NotifyBtnClick(TNotifyForm &form, ReminderScheduler &scheduler, const DiaryDay &date)
{
    // The error label can still be showing from the last use, when a refused message was followed
    // by Cancel.
    form.MessageError->hide();
    form.setDate(date);
    // The dialog shows the day's own reminder, never a message typed for
    // another day (OK would schedule that one for this day).
    form.ReminderText.clear();
    form.MessageEdit->setText(storedReminder(date));
    // Selecting the stored text lets typing replace it at once.
    form.MessageEdit->selectAll();
    // OK on an empty line leaves ReminderText empty, so nothing is scheduled and no scheduler call
    // is made.
    if (form.exec() != QDialog::Accepted || form.ReminderText.isEmpty())
        return;
    // A negative result from ScheduleReminder is taken to mean that no job slot is free, as the
    // warning says.
    if (scheduler.ScheduleReminder(form.ReminderText, date) < 0)
        PlainMessage::show(
            TNotifyForm::tr("備忘錄配置"),
            TNotifyForm::tr("所有 %1 個備忘錄位置都已使用，這個備忘錄沒有存入。").arg(SchedulerKeys::kJobCount),
            PlainMessage::Icon::Warning);
}
