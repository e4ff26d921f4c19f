// dayvane: the diary and organizer.

#include <QIcon>
#include <QMessageBox>

#include "About.h"
#include "AppDir.h"
#include "EntryRoutine.h"
#include "ErrorBox.h"
#include "ProductInfo.h"

int main(int argc, char **argv)
{
    DayvaneApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dayvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("dayvane"));
    QGuiApplication::setWindowIcon(QIcon(productPicture(64, 64)));

    // A DAYVANE_DIR that cannot be named as text would send the program to
    // another folder: say so and end before anything is read or created.
    if (const QString reason = AppDirectory::unusableReason(); !reason.isEmpty()) {
        QMessageBox::critical(nullptr, QString::fromUtf8(ProductInfo::kMainCaption), reason);
        return 2;
    }

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return runDayvane(arguments);
}
