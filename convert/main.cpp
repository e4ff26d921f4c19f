#include <cstdio>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTextStream>

#include "core/Language.h"
#include "convert/CommandLine.h"
#include "convert/ConvertForm.h"
#include "recordstore/DataFile.h"

namespace {

// The interface language: "--lang" or the system's. The record store's two
// password and format messages follow it; the translations need the
// application object.
void setLanguage(std::optional<UiLanguage> forced, bool withTranslations)
{
    const UiLanguage language = Language::choose(forced, std::nullopt, Language::systemLocaleName());
    if (withTranslations)
        Language::install(language);
    TDataFile::SetMessageLanguage(language == UiLanguage::Chinese ? TDataFile::MessageLanguage::TraditionalChinese
                                                                  : TDataFile::MessageLanguage::English);
}

} // namespace

int main(int argc, char **argv)
{
    QList<QByteArray> arguments;
    std::optional<UiLanguage> forcedLanguage;
    {
        QStringList all;
        for (int i = 1; i < argc; ++i)
            all << QString::fromLocal8Bit(argv[i]);
        forcedLanguage = Language::takeForced(all);
        // "--lang" is taken out; the rest go to the parser byte for byte.
        for (int i = 1; i < argc; ++i) {
            const QByteArray arg(argv[i]);
            if (arg == "--lang") {
                ++i;
                continue;
            }
            if (!arg.startsWith("--lang="))
                arguments << arg;
        }
    }
    setLanguage(forcedLanguage, false);
    const DayconvCli::Options options = DayconvCli::parse(arguments);
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "dayconv: %s\n\n%s", options.error.toUtf8().constData(),
                     DayconvCli::usage().toUtf8().constData());
        return DayconvCli::Failed;
    }
    if (options.help) {
        std::fputs(DayconvCli::usage().toUtf8().constData(), stdout);
        return DayconvCli::Done;
    }

    if (options.batch) {
        // No window and no display: the text document only needs a GUI
        // application object, which the offscreen platform gives.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        setLanguage(forcedLanguage, true);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return DayconvCli::run(options, stdin, out, err);
    }

    QApplication app(argc, argv);
    setLanguage(forcedLanguage, true);
    QString appDir;
    try {
        appDir = DayconvCli::baseDirectory(options.dir);
    } catch (const std::exception &error) {
        QMessageBox::critical(nullptr, QCoreApplication::translate("TForm1", "日記本資料轉換程式"),
                              QString::fromUtf8(error.what()));
        return DayconvCli::Failed;
    }
    TForm1 form(appDir);
    form.show();
    return app.exec();
}
