// dayvane: the diary and organizer.

#include <cstdio>
#include <cstring>

#include <QCoreApplication>
#include <QIcon>
#include <QMessageBox>

#include "core/Language.h"
#include "core/ProductInfo.h"
#include "app/page/ErrorBox.h"
#include "app/shell/About.h"
#include "app/shell/EntryRoutine.h"
#include "platform/AppDir.h"

namespace {

// What dayvane accepts on its command line; the manual page says the same.
QByteArray usage()
{
    return QCoreApplication::translate(
               "dayvane",
               "Usage: dayvane [--lang zh_TW|en] [MMDDYYYY]\n"
               "       dayvane --version\n"
               "       dayvane --help\n"
               "\n"
               "Opens the diary and organizer of one application directory: $DAYVANE_DIR,\n"
               "else the program's folder when writable and not a system-wide one such as\n"
               "/usr/bin, else ~/.local/share/dayvane.\n"
               "\n"
               "  MMDDYYYY   open the calendar on this day (month, day, year); an argument\n"
               "             that is not such a date is ignored and today is shown\n"
               "  --lang L   the interface language, zh_TW or en (else the setup page's\n"
               "             choice, else the system's)\n"
               "  --version  print the version and exit\n"
               "  --help     print this text and exit\n"
               "\n"
               "Exit codes: 0 closed normally, 1 wrong password, 2 the directory cannot be used.\n")
        .toLocal8Bit();
}

} // namespace

int main(int argc, char **argv)
{
    // Answered before any window, display or folder is touched, so they work
    // in a terminal without a desktop and leave no trace.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("dayvane %s\n", DAYVANE_VERSION);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage().constData(), stdout);
        return 0;
    }

    DayvaneApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dayvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.dayvane.Dayvane"));
    QGuiApplication::setWindowIcon(QIcon(productPicture(64, 64)));

    // The message below speaks the language asked for; runDayvane settles it.
    {
        QStringList arguments = QCoreApplication::arguments();
        const std::optional<UiLanguage> forced = Language::takeForced(arguments);
        Language::install(Language::choose(forced, std::nullopt, Language::systemLocaleName()));
    }

    // A DAYVANE_DIR that cannot be named as text would send the program to
    // another folder: say so and end before anything is read or created.
    if (const QString reason = AppDirectory::unusableReason(); !reason.isEmpty()) {
        QMessageBox::critical(nullptr, QCoreApplication::translate("ProductInfo", ProductInfo::kMainCaption), reason);
        return 2;
    }

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return runDayvane(arguments);
}
