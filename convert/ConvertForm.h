#pragma once
// TForm1, the converter's one window: the old password, a start button and a
// line that shows the day being converted. The work is DataConverter's; the
// window only asks for the password, shows progress and shows the outcome.
//
// A run that went through ends with DoneLine under the controls (the window
// grows to show it): that the conversion is done, and how many old month
// files were read, days carried and month files written.
//
// While a conversion runs, the start button is disabled, the window lets
// pending events run once per day (it repaints and stays responsive), and a
// request to close it waits for the current month to be written, then ends
// the run cleanly and closes.

#include <QDialog>

#include "convert/DataConverter.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TForm1 : public QDialog {
    Q_OBJECT
public:
    // appDir: the folder of the settings file, DATA and DATA1, ending with '/'.
    explicit TForm1(const QString &appDir, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLineEdit *Password = nullptr;
    QLabel *StatusUpdate = nullptr;
    QPushButton *Button1 = nullptr;
    QLabel *DoneLine = nullptr; // hidden until a run ends

    // The done line's text for a run's account.
    static QString doneText(const ConversionReport &report);

    DataConverter &converter() { return m_converter; }

public slots:
    // Runs the whole conversion with the typed password; a wrong password
    // shows "密碼並不符合。" and writes nothing, an error stops the run and is
    // shown in an error box. Does nothing while a conversion runs.
    void Button1Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showDay(int month, int day, int year);
    void setRunning(bool running);
    void showDone();

    DataConverter m_converter;
    bool m_closeWhenDone = false;
};
