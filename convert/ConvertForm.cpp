/*
 * Implements the converter window: a password field, a start button, a label showing the day being
 * converted and a summary line shown at the end. Button1Click runs the conversion on the GUI
 * thread while holding the folder lock. showDay is called by the converter once per day and pumps
 * events, so the window repaints and close requests arrive mid-run. A close during a run asks the
 * converter to stop and sets m_closeWhenDone, which Button1Click acts on once the run returns.
 */
#include "convert/ConvertForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "app/page/UiFont.h"
#include "backup/PendingWork.h"
#include "platform/AppDirLock.h"

namespace {

constexpr char kCaption[] = QT_TRANSLATE_NOOP("TForm1", "日記本資料轉換程式");
constexpr char kWrongPasswordText[] = QT_TRANSLATE_NOOP("TForm1", "密碼並不符合。");
constexpr char kWarningCaption[] = QT_TRANSLATE_NOOP("TForm1", "警告");

} // namespace

TForm1::TForm1(const QString &appDir, QWidget *parent)
    : QDialog(parent,
              Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_converter(appDir, uiFont(12))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(tr(kCaption));
    setFont(uiFont(12));
    // The fixed height of 90 ends above DoneLine at y 86, so the summary stays out of view until
    // showDone grows the window.
    setFixedSize(258, 90);

    Label1 = new QLabel(tr("密碼"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(16, 8);
    Label1->adjustSize();

    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    Password->setGeometry(16, 24, 225, 21);

    StatusUpdate = new QLabel(this);
    StatusUpdate->setObjectName(QStringLiteral("StatusUpdate"));
    StatusUpdate->setGeometry(16, 56, 145, 25);

    Button1 = new QPushButton(tr("開始"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(168, 56, 73, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    DoneLine = new QLabel(this);
    DoneLine->setObjectName(QStringLiteral("DoneLine"));
    // Room for two wrapped lines of 16 pixels each.
    DoneLine->setGeometry(16, 86, 225, 2 * 16);
    DoneLine->setWordWrap(true);
    DoneLine->hide();

    // Hooks the per-day progress; the lambda uses this, so the converter must not outlive the
    // form, and as a member it does not.
    m_converter.dayStarted = [this](int month, int day, int year) { showDay(month, day, year); };
}

void TForm1::showDay(int month, int day, int year)
{
    StatusUpdate->setText(QStringLiteral("%1/%2/%3").arg(month).arg(day).arg(year));
    // Once a day, as the old window did: it repaints, and a close request
    // arrives while the month is still being written.
    QCoreApplication::processEvents();
}

QString TForm1::doneText(const ConversionReport &report)
{
    const QString counts =
        QCoreApplication::translate("dayconv", "%1 old month files read, %2 days carried, %3 month files written.")
            .arg(report.oldFilesRead)
            .arg(report.daysCarried)
            .arg(report.monthsWritten);
    if (!report.dataFolderFound)
        return QCoreApplication::translate("dayconv", "Done, no old DATA folder found: %1").arg(counts);
    return QCoreApplication::translate("dayconv", "Done: %1").arg(counts);
}

void TForm1::showDone()
{
    DoneLine->setText(doneText(m_converter.report()));
    DoneLine->show();
    // The height follows the label: with geometry (16, 86, 225, 32), bottom() is 117, so the
    // window becomes 125 high.
    setFixedSize(width(), DoneLine->geometry().bottom() + 8);
}

void TForm1::setRunning(bool running)
{
    Button1->setEnabled(!running);
    Password->setReadOnly(running);
}

void TForm1::Button1Click()
{
    // showDay pumps events during a run, so a second click can arrive while converting; it returns
    // here instead of starting again.
    if (m_converter.isRunning())
        return;
    setRunning(true);
    DataConverter::Outcome outcome = DataConverter::Outcome::Converted;
    QString failure;
    try {
        // Held for the run: a dayvane started meanwhile finds the folder busy.
        const AppDirLock lock =
            PendingWork::settle(m_converter.appDir(), QStringLiteral("dayconv")); // a crash's leftovers first
        outcome = m_converter.convert(Password->text());
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Re-enabled whether the run ended normally or by an exception.
    setRunning(false);

    // The summary appears only after a successful conversion, not after an error or a wrong
    // password.
    if (failure.isEmpty() && outcome == DataConverter::Outcome::Converted)
        showDone();
    if (!failure.isEmpty()) {
        QMessageBox::critical(this, windowTitle(), failure);
    } else if (outcome == DataConverter::Outcome::WrongPassword) {
        // A box of its own, without an owner window, as the old program's.
        QMessageBox box(QMessageBox::Warning, tr(kWarningCaption), tr(kWrongPasswordText), QMessageBox::Ok);
        box.exec();
    }
    if (m_closeWhenDone) {
        // Cleared first so that close() passes through closeEvent, which now finds no run and lets
        // the window close.
        m_closeWhenDone = false;
        close();
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_converter.isRunning()) {
        // The month being written is finished first; Button1Click closes the
        // window when the run has ended.
        m_converter.requestStop();
        m_closeWhenDone = true;
        // Ignored, the window stays open until the current run returns to Button1Click.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TForm1::keyPressEvent(QKeyEvent *event)
{
    // A form, not a dialog: Escape does not close it.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
