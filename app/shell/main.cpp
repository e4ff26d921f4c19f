// dayvane: the diary and organizer.

#include <QIcon>

#include "About.h"
#include "EntryRoutine.h"
#include "ErrorBox.h"
#include "ProductInfo.h"

int main(int argc, char **argv)
{
    DayvaneApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dayvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("dayvane"));
    QGuiApplication::setWindowIcon(QIcon(productPicture(64, 64)));

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return runDayvane(arguments);
}
