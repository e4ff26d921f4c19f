#include <cstdio>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTextStream>

#include "convert/CommandLine.h"
#include "convert/ConvertForm.h"
#include "recordstore/DataFile.h"

int main(int argc, char **argv)
{
    // The record store speaks this program's language.
    TDataFile::SetMessageLanguage(TDataFile::MessageLanguage::TraditionalChinese);

    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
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
        QTextStream out(stdout);
        QTextStream err(stderr);
        return DayconvCli::run(options, stdin, out, err);
    }

    QApplication app(argc, argv);
    QString appDir;
    try {
        appDir = DayconvCli::baseDirectory(options.dir);
    } catch (const std::exception &error) {
        QMessageBox::critical(nullptr, QStringLiteral("日記本資料轉換程式"), QString::fromUtf8(error.what()));
        return DayconvCli::Failed;
    }
    TForm1 form(appDir);
    form.show();
    return app.exec();
}
