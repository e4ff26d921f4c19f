// The entry routine of dayvane.

#include <QIcon>

#include <exception>
#include <memory>

#include "About.h"
#include "AppState.h"
#include "ErrorBox.h"
#include "ProductInfo.h"
#include "calform.h"

int main(int argc, char **argv)
{
    DayvaneApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dayvane"));
    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(ProductInfo::kApplicationTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("dayvane"));
    QGuiApplication::setWindowIcon(QIcon(productPicture(64, 64)));

    std::unique_ptr<TDiary> diary;
    try {
        QStringList arguments = QCoreApplication::arguments();
        arguments.removeFirst();
        diary = std::make_unique<TDiary>(arguments);
        try {
            diary->FormCreate();
        } catch (const std::exception &error) {
            // As a form's creation error: shown, and start-up goes on.
            ErrorBox::show(QString::fromUtf8(error.what()));
        }
        diary->show();
        QGuiApplication::exec();
    } catch (const std::exception &error) {
        // An error that escaped start-up is shown only after a stored password
        // was answered correctly in this run.
        if (diary && !diary->state().PasswordFailed)
            ErrorBox::show(QString::fromUtf8(error.what()));
    }
    return 0;
}
