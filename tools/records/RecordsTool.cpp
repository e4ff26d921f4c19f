#include "tools/records/RecordsTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "password/DiaryPassword.h"
#include "core/Settings.h"
#include "platform/LocalNames.h"
#include "recordstore/PasswordTransform.h"
#include "recordstore/RecordFormat.h"

namespace RecordsTool {

namespace {

const QList<const char *> kKeyOptions{"key", "password"};
const QList<const char *> kKeyFlags{"password-stdin"};

const Command *findCommand(const QByteArray &name)
{
    for (const Command &c : commands()) {
        if (name == c.name)
            return &c;
    }
    return nullptr;
}

QByteArray usage()
{
    QByteArray text = "Usage: dayvane-records COMMAND FILE ... [--key K | --password P | --password-stdin]\n"
                      "\n"
                      "Inspects and repairs Dayvane record files (calstore.dat, DATA1/DIARY*.DAT,\n"
                      "DATA1/STORE.DAT).\n"
                      "\n"
                      "Commands:\n";
    for (const Command &c : commands()) {
        text += "  " + QByteArray(c.name) + ' ' + c.synopsis + "\n";
        text += "      " + QByteArray(c.summary) + "\n";
    }
    text += "\n"
            "Key (every command):\n"
            "  --key K            the literal key K; an empty K means unscrambled\n"
            "  --password P       the key of the data files of password P; an empty P\n"
            "                     means no password (unscrambled). Other users of the\n"
            "                     machine can see P in the process list: prefer\n"
            "                     --password-stdin.\n"
            "  --password-stdin   the password is the first line of standard input (rekey:\n"
            "                     the old password on the first line, the new one on the\n"
            "                     second); put --from-file - reads what follows it\n"
            "                     For the data files of a sealed diary (DIR/DATA1/*.DAT)\n"
            "                     the password unlocks the diary's data key.\n"
            "  none of them       FILE: the fixed key of calstore.dat. DIR (find,\n"
            "                     on-this-day, stats, export, rekey): the password is\n"
            "                     asked on the terminal, without echo, when DIR stores one\n"
            "\n"
            "Exit status: 0 success, 1 nothing found (get, find, on-this-day, export) or a wrong\n"
            "password (rekey),\n"
            "2 error.\n";
    return text;
}

QByteArray commandUsage(const Command &c)
{
    return "Usage: dayvane-records " + QByteArray(c.name) + ' ' + c.synopsis
        + " [--key K | --password P | --password-stdin]\n" + c.summary + "\n";
}

Invocation parse(const QList<QByteArray> &argv, bool &help)
{
    Invocation inv;
    help = false;
    const Command *command = nullptr;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < argv.size(); ++i) {
        const QByteArray &a = argv.at(i);
        if (!optionsEnded && (a == "--help" || a == "-h")) {
            help = true;
            continue;
        }
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && a.startsWith("--")) {
            QByteArray name = a.mid(2);
            QByteArray value;
            bool inlineValue = false;
            const qsizetype eq = name.indexOf('=');
            if (eq >= 0) {
                value = name.mid(eq + 1);
                name.truncate(eq);
                inlineValue = true;
            }
            const bool flag = (command && command->flagOptions.contains(name)) || kKeyFlags.contains(name);
            const bool known = flag || kKeyOptions.contains(name) || (command && command->valueOptions.contains(name));
            if (!known)
                throw UsageError(QStringLiteral("Unknown option --%1.").arg(QString::fromUtf8(name)));
            if (flag && inlineValue)
                throw UsageError(QStringLiteral("Option --%1 takes no value.").arg(QString::fromUtf8(name)));
            if (!inlineValue && !flag) {
                if (i + 1 >= argv.size())
                    throw UsageError(QStringLiteral("Option --%1 needs a value.").arg(QString::fromUtf8(name)));
                value = argv.at(++i);
            }
            if (inv.options.contains(name))
                throw UsageError(QStringLiteral("Option --%1 is given twice.").arg(QString::fromUtf8(name)));
            inv.options.insert(name, value);
            continue;
        }
        if (!command) {
            command = findCommand(a);
            if (!command)
                throw UsageError(QStringLiteral("Unknown command \"%1\".").arg(QString::fromUtf8(a)));
            inv.command = a;
            continue;
        }
        inv.args.append(a);
    }
    return inv;
}

// The application directory of a sealed diary that the file argument
// belongs to (the one above a data file's DATA1), or empty. calstore.dat
// itself is never sealed; the commands on a whole directory check the
// password themselves.
QString sealedDiaryOf(const QString &file)
{
    const QFileInfo info(file);
    if (info.isDir() || info.fileName().compare(QStringLiteral("calstore.dat"), Qt::CaseInsensitive) == 0)
        return {};
    const QString appDir =
        QDir::cleanPath(info.absoluteDir().absolutePath() + QStringLiteral("/..")) + QLatin1Char('/');
    if (!QFileInfo(SettingsFile::path(appDir)).isFile() || !DiaryPassword::isSealed(appDir))
        return {};
    return appDir;
}

// The application directory whose DATA1 holds the file argument (a month
// file or STORE.DAT of a diary, present or about to be made), or empty.
QString diaryOfDataFile(const QString &file)
{
    const QFileInfo info(file);
    if (info.isDir() || info.absoluteDir().dirName().compare(QStringLiteral("DATA1"), Qt::CaseInsensitive) != 0)
        return {};
    const QString appDir =
        QDir::cleanPath(info.absoluteDir().absolutePath() + QStringLiteral("/..")) + QLatin1Char('/');
    return QFileInfo(SettingsFile::path(appDir)).isFile() ? appDir : QString();
}

bool isSealedFile(const QString &file)
{
    QFile f(file);
    return QFileInfo(file).isFile() && f.open(QIODevice::ReadOnly) && Seal::isSealed(f.read(Seal::kMagicSize));
}

// The commands that write FILE.
bool writesFile(const QByteArray &command)
{
    return command == "put" || command == "delete" || command == "salvage";
}

// A write into a diary's data file must be under the diary's own keys: a
// wrong password, another key or the default key would leave a month that
// the diary does not open (and Find and rekey stop at), and the plain form
// inside a sealed diary a month on disk unsealed. So the keys are checked
// against the diary's calstore.dat first, whether the file exists or not;
// and a diary whose data files are sealed but whose lock is gone is not
// written at all.
void checkDataFileWrite(const Invocation &inv)
{
    if (!writesFile(inv.command) || inv.args.isEmpty())
        return;
    const QString file = inv.fileName();
    const QString appDir = diaryOfDataFile(file);
    const bool sealedFile = isSealedFile(file);
    if (appDir.isEmpty() && !sealedFile)
        return;
    if (!appDir.isEmpty())
        DiaryPassword::refuseWritingWithoutLock(appDir);
    const bool sealedDiary = sealedFile || (!appDir.isEmpty() && DiaryPassword::isSealed(appDir));
    if (sealedDiary && !inv.key.sealed()) {
        throw EInvalidOperation(
            QCoreApplication::translate(
                "dayvane-records",
                "%1 is a data file of a sealed diary: it is written only under the diary's password "
                "(--password-stdin), never with --key or the default key.")
                .arg(file));
    }
    if (!sealedDiary && !appDir.isEmpty() && inv.key.key != storedKey(appDir))
        throw EInvalidOperation(TDataFile::InvalidPasswordMessage());
}

// The keys of password for the FILE of a command: a data file of a sealed
// diary opens with the data key that the password unlocks.
DataKeys fileKeys(const Invocation &inv, const QByteArray &password)
{
    const QString appDir = inv.args.isEmpty() ? QString() : sealedDiaryOf(inv.fileName());
    if (appDir.isEmpty()) {
        // A diary's data file under a password: the password must be the
        // diary's, as the start-up gate checks it.
        const QString diary = inv.args.isEmpty() ? QString() : diaryOfDataFile(inv.fileName());
        if (!diary.isEmpty() && !DiaryPassword::check(diary, password))
            throw EInvalidOperation(TDataFile::InvalidPasswordMessage());
        return PasswordTransform(password, TransformDirection::Forward);
    }
    std::optional<DataKeys> keys = DiaryPassword::check(appDir, password);
    if (!keys)
        throw EInvalidOperation(TDataFile::InvalidPasswordMessage());
    return *keys;
}

// The helper's places, in the order they are tried: beside this program,
// then the libexec folder of the installation this program belongs to.
QStringList helperCandidates()
{
    const QString self = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    const QString name = QString::fromLatin1(kHelperName);
    return {
        self + QLatin1Char('/') + name,
        QDir::cleanPath(self + QStringLiteral("/" DAYVANE_LIBEXEC_FROM_BINDIR "/") + name),
    };
}

// Replaces this process with the helper running the same command line
// (never through a shell); returns only by raising the error.
[[noreturn]] void handOver(const Command &command, char **argv)
{
    const QStringList candidates = helperCandidates();
    int error = ENOENT;
    for (const QString &path : candidates) {
        ::execv(QFile::encodeName(path).constData(), argv);
        if (errno != ENOENT)
            error = errno;
    }
    throw DayvaneError(
        QCoreApplication::translate("dayvane-records",
                                    "The command %1 is run by %2, which cannot be started: %3 (looked for %4).")
            .arg(QString::fromLatin1(command.name), QString::fromLatin1(kHelperName),
                 QString::fromLocal8Bit(std::strerror(error)), candidates.join(QStringLiteral(", "))));
}

} // namespace

void prepareAllocator()
{
#if defined(__GLIBC__)
    // The tool lives for one pass over a diary: a find or an export reads
    // hundreds of month files of some hundred kilobytes each on every core.
    // Left to its defaults, the allocator hands each file's memory back to
    // the system when it is freed and asks for it again (zeroed) for the
    // next, which cost more than reading the files. The memory goes back when
    // the process ends, a moment later.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
#endif
}

QString Invocation::fileName() const
{
    return LocalNames::decode(args.at(0));
}

QByteArray storedKey(const QString &appDir)
{
    TDataFile settings(SettingsFile::path(appDir), TDataFile::OpenMode::ExistingOnly);
    return settings.ReadString(QString::fromLatin1(SettingsKeys::Handle.section),
                               QString::fromLatin1(SettingsKeys::Handle.ident));
}

DataKeys Invocation::dataKey(const QString &appDir)
{
    if (has("key"))
        return option("key");
    QByteArray password;
    if (passwords.fromOption() || DiaryPassword::isSet(appDir))
        password = passwords.next(QCoreApplication::translate("dayvane-records", "Password: "));
    std::optional<DataKeys> keys = DiaryPassword::check(appDir, password);
    if (!keys)
        throw EInvalidOperation(TDataFile::InvalidPasswordMessage());
    return *keys;
}

std::unique_ptr<TDataFile> Invocation::openStore(bool mustExist) const
{
    const QString file = fileName();
    if (mustExist && !QFileInfo::exists(file))
        throw EFileError(QStringLiteral("No such file: %1").arg(file));
    auto store = std::make_unique<TDataFile>(
        file, mustExist ? TDataFile::OpenMode::ExistingOnly : TDataFile::OpenMode::CreateIfMissing);
    key.applyTo(*store);
    return store;
}

void Invocation::warn(const QString &text) const
{
    const QByteArray bytes = "dayvane-records: " + text.toUtf8() + "\n";
    std::fwrite(bytes.constData(), 1, bytes.size(), err);
}

int run(int argc, char **argv, const QList<Runner> &runners)
{
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i)
        args.append(QByteArray(argv[i]));

    Invocation inv;
    try {
        bool help = false;
        inv = parse(args, help);
        const Command *command = findCommand(inv.command);
        if (help) {
            const QByteArray text = command ? commandUsage(*command) : usage();
            std::fwrite(text.constData(), 1, text.size(), stdout);
            return kExitOk;
        }
        if (!command)
            throw UsageError(QStringLiteral("No command given."));
        if (inv.args.size() < command->minArgs || inv.args.size() > command->maxArgs) {
            throw UsageError(QStringLiteral("Usage: dayvane-records %1 %2")
                                 .arg(QString::fromUtf8(command->name), QString::fromUtf8(command->synopsis)));
        }
        if (int(inv.has("key")) + int(inv.has("password")) + int(inv.has("password-stdin")) > 1)
            throw UsageError(QCoreApplication::translate("dayvane-records",
                                                         "Give only one of --key, --password and --password-stdin."));
        int (*runCommand)(Invocation &) = command->run;
        for (const Runner &r : runners) {
            if (!runCommand && inv.command == r.name)
                runCommand = r.run;
        }
        // The helper (given runners) never hands over: it would start itself
        // again and again.
        if (!runCommand && !runners.isEmpty())
            throw DayvaneError(QCoreApplication::translate("dayvane-records", "No runner for the command %1.")
                                   .arg(QString::fromLatin1(command->name)));
        // Before any password is read: the helper reads standard input from
        // its start.
        if (!runCommand)
            handOver(*command, argv);
        if (inv.has("password"))
            inv.passwords = PasswordInput::Source::given(inv.option("password"));
        else if (inv.has("password-stdin"))
            inv.passwords = PasswordInput::Source::lines(stdin);
        // A single FILE without an option keeps the fixed key of calstore.dat:
        // nothing is asked for.
        if (inv.has("key"))
            inv.key = inv.option("key");
        else if (inv.passwords.fromOption() && !command->ownPasswords)
            inv.key = fileKeys(inv, inv.passwords.next(QString()));
        else
            inv.key = QByteArray(RecordFormat::kDefaultKey);
        checkDataFileWrite(inv);
        const int status = runCommand(inv);
        std::fflush(stdout);
        return status;
    } catch (const UsageError &e) {
        inv.warn(e.message());
        inv.warn(QStringLiteral("Try dayvane-records --help."));
    } catch (const DayvaneError &e) {
        std::fflush(stdout);
        inv.warn(e.message());
    }
    return kExitError;
}

} // namespace RecordsTool
