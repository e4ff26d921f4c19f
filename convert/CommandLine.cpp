/*
 * Parses dayconv's command-line arguments and runs the conversion without a window. The byte-level
 * parse rejects any argument that is not faithful UTF-8, then decodes the rest and passes them to
 * the string-level parse, which fills Options and stops at the first error. run resolves the
 * folder through baseDirectory and settles leftover work while holding the folder lock. It then
 * takes one password, converts, and writes month progress and report warnings to err and the
 * summary to out. Outcomes and caught exceptions become the exit codes Done, WrongPassword and
 * Failed.
 */
#include "convert/CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "convert/DataConverter.h"
#include "platform/AppDir.h"
#include "backup/PendingWork.h"
#include "platform/AppDirLock.h"
#include "platform/Errors.h"
#include "platform/LocalNames.h"
#include "platform/PasswordInput.h"

namespace DayconvCli {

namespace {

constexpr char kWrongPassword[] = QT_TRANSLATE_NOOP("TForm1", "密碼並不符合。");

// "--name value" or "--name=value"; advances i past what it took.
bool takeValue(const QStringList &args, qsizetype &i, const QString &name, QString &value, QString &error)
{
    const QString &arg = args[i];
    // The "=" form takes the rest of the argument, so "--password=" gives an empty value and i is
    // not advanced.
    if (arg.startsWith(name + QLatin1Char('='))) {
        value = arg.mid(name.size() + 1);
        return true;
    }
    if (arg != name)
        return false;
    // The result is true whenever the argument names the option, even with its value missing. The
    // caller then stops on error instead of reporting an unknown argument; for {"--dir"}, i + 1 is
    // 1, which is not below size 1, so the error is "--dir needs a value".
    if (i + 1 >= args.size()) {
        error = QStringLiteral("%1 needs a value").arg(name);
        return true;
    }
    // Advancing i here makes parse's own ++i skip the value: for {"--dir", "/x"}, i goes from 0 to
    // 1 here and the loop moves on to 2.
    value = args[++i];
    return true;
}

QString count(qint64 n, const char *one, const char *many)
{
    // count(1, "day", "days") gives "1 day"; 0 and every other number take the plural, as in "0
    // days".
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

QString monthText(const DiaryDay &m)
{
    return QStringLiteral("%1/%2").arg(m.month()).arg(m.year());
}

} // namespace

Options parse(const QStringList &args)
{
    Options o;
    // The loop ends at the first error, so later arguments are never examined and only one message
    // is kept.
    for (qsizetype i = 0; i < args.size() && o.error.isEmpty(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            o.help = true;
        } else if (arg == QLatin1String("--password-stdin")) {
            // When both password options are given, run reads from in, because it checks
            // passwordFromStdin first.
            o.batch = o.passwordFromStdin = true;
        } else if (takeValue(args, i, QStringLiteral("--password"), o.password, o.error)) {
            o.batch = true;
        } else if (takeValue(args, i, QStringLiteral("--dir"), o.dir, o.error)) {
            // An explicit empty folder is refused, because an empty dir means the application
            // directory to baseDirectory.
            if (o.error.isEmpty() && o.dir.isEmpty())
                o.error = QStringLiteral("--dir needs a folder");
        } else {
            o.error = QStringLiteral("unknown argument: %1").arg(arg);
        }
    }
    return o;
}

Options parse(const QList<QByteArray> &arguments)
{
    QStringList text;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray &arg = arguments[i];
        if (!LocalNames::isFaithful(arg)) {
            Options o;
            // A password arrives either as "--password=..." or as the argument right after
            // "--password"; in those cases the message leaves its bytes out.
            const bool password = arg.startsWith("--password=") || (i > 0 && arguments[i - 1] == "--password");
            o.error = password ? QCoreApplication::translate("dayconv", "the password given is not valid UTF-8")
                               : QCoreApplication::translate("dayconv", "the argument \"%1\" is not valid UTF-8")
                                     .arg(LocalNames::shown(arg));
            return o;
        }
        // Every argument reaching this point has passed the check above, so decoding cannot turn
        // it into a different name.
        text << QFile::decodeName(arg);
    }
    return parse(text);
}

QString usage()
{
    return QStringLiteral("Usage: dayconv [--dir FOLDER]\n"
                          "       dayconv --password PASSWORD [--dir FOLDER]\n"
                          "       dayconv --password-stdin [--dir FOLDER]\n"
                          "\n"
                          "Carries the diary of the previous version (its password in the registry and\n"
                          "the month files DATA/CAL*.DAT) into the month files DATA1/DIARY*.DAT and the\n"
                          "password record of calstore.dat, all in one folder: FOLDER, else $DAYVANE_DIR,\n"
                          "else the program's folder when writable and not a system-wide one such as\n"
                          "/usr/bin, else ~/.local/share/dayvane.\n"
                          "\n"
                          "Without a password option the converter window opens. With one the\n"
                          "conversion runs without a window: --password \"\" for no password.\n"
                          "Other users of the machine can see --password in the process list;\n"
                          "--password-stdin reads the password from the first line of standard input\n"
                          "instead, where they cannot.\n"
                          "\n"
                          "--lang zh_TW or --lang en chooses the language of the window and the\n"
                          "messages; without it the system's language decides.\n"
                          "\n"
                          "Exit codes: 0 done, 1 wrong password (nothing written), 2 any other error.\n");
}

QString baseDirectory(const QString &dir)
{
    // With no --dir, the folder comes from the rule applied to the program's own directory.
    if (dir.isEmpty())
        return AppDirectory::resolve(QCoreApplication::applicationDirPath());
    const QFileInfo info(dir);
    if (!info.isDir())
        throw EFileError(QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(dir)));
    // cleanPath drops any trailing slash, so one is put back: "/data/" becomes "/data" and then
    // "/data/". A root "/" stays as it is.
    QString path = QDir::cleanPath(info.absoluteFilePath());
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

int run(const Options &options, std::FILE *in, QTextStream &out, QTextStream &err)
{
    const QString prefix = QStringLiteral("dayconv: ");
    try {
        const QString appDir = baseDirectory(options.dir);
        // The lock lives until run returns, so it covers the whole conversion; settle runs before
        // the password is read.
        const AppDirLock lock = PendingWork::settle(appDir, QStringLiteral("dayconv")); // a crash's leftovers first
        PasswordInput::Source passwords = options.passwordFromStdin
            ? PasswordInput::Source::lines(in)
            : PasswordInput::Source::given(options.password.toUtf8());
        // Only one password is taken, the first line of in or the --password value; a wrong one is
        // not asked for again.
        const QString password = QString::fromUtf8(passwords.next(QString()));

        DataConverter converter(appDir, converterFont());
        // Called by the converter for each month it writes; these progress lines go to err,
        // leaving out for the summary alone.
        converter.monthWritten = [&](int month, int year, int carried) {
            err << prefix << month << '/' << year << ": " << count(carried, "day", "days") << Qt::endl;
        };
        const DataConverter::Outcome outcome = converter.convert(password);
        // A wrong password returns at once, before any report lines are printed.
        if (outcome == DataConverter::Outcome::WrongPassword) {
            err << prefix << QCoreApplication::translate("TForm1", kWrongPassword) << Qt::endl;
            return WrongPassword;
        }

        const ConversionReport &r = converter.report();
        // The report is only read after a conversion that was not refused, so these lines describe
        // what was actually carried.
        if (!r.dataFolderFound)
            err << prefix << "warning: no DATA folder in " << QDir::toNativeSeparators(appDir)
                << ": there were no old month files to carry" << Qt::endl;
        for (const DiaryDay &m : r.outsideRange)
            err << prefix << "converted " << monthText(m) << " too, outside " << DataConverter::kFirstYear << "-"
                << DataConverter::kLastYear << Qt::endl;
        for (const QString &section : r.notCarried)
            err << prefix << "warning: not carried, names no day of its month file: " << section << Qt::endl;
        for (const QString &day : r.shortened)
            err << prefix << "warning: line count beyond the lines present: " << day << Qt::endl;
        for (const QString &file : r.otherKey)
            err << prefix << "warning: " << file << " was kept as it was but does not open with the new password"
                << Qt::endl;
        if (r.droppedBytes > 0)
            err << prefix << "warning: " << count(r.droppedBytes, "byte", "bytes")
                << " of old lines lay outside the old alphabet and could not be carried" << Qt::endl;

        out << prefix << count(r.daysCarried, "day", "days") << " carried, "
            << count(r.monthsWritten, "month file", "month files") << " written, "
            << count(r.oldFilesRead, "old month file", "old month files") << " read, in "
            << QDir::toNativeSeparators(appDir) << Qt::endl;
        return Done;
    } catch (const std::exception &error) {
        // Errors raised anywhere above, including a missing folder from baseDirectory, end up here
        // as one message and exit code 2.
        err << prefix << QString::fromUtf8(error.what()) << Qt::endl;
        return Failed;
    }
}

} // namespace DayconvCli
