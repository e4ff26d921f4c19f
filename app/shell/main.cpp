// dayvane: the diary and organizer.

#include <cstdio>
#include <cstring>

#include <QIcon>
#include <QMessageBox>

#include "app/core/ProductInfo.h"
#include "app/page/ErrorBox.h"
#include "app/shell/About.h"
#include "app/shell/EntryRoutine.h"
#include "platform/AppDir.h"

int main(int argc, char **argv)
{
    // Answered before any window, display or folder is touched, so it works
    // in a terminal without a desktop and leaves no trace.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("dayvane %s\n", DAYVANE_VERSION);
        return 0;
    }

    DayvaneApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dayvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.dayvane.Dayvane"));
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
