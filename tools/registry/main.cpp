// dayvane-registry: the registry files of Dayvane from the command line, so
// values can be carried over from an old Windows machine and the scheduler's
// jobs can be looked at.
//
// Exit status: 0 success, 1 the key or value was not there, 2 error.

#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include "platform/Errors.h"
#include "platform/LocalNames.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryFormat.h"

namespace {

// Printed to stderr when the arguments have the wrong shape, and to stdout for --help or -h.
const char kUsage[] = "Usage: dayvane-registry get KEY NAME\n"
                      "       dayvane-registry set KEY NAME VALUE\n"
                      "       dayvane-registry list [-r] KEY\n"
                      "       dayvane-registry delete KEY [NAME]\n"
                      "\n"
                      "KEY starts with its root, HKEY_CURRENT_USER (HKCU) or HKEY_LOCAL_MACHINE\n"
                      "(HKLM), followed by key names separated by backslashes, for example\n"
                      "'HKEY_LOCAL_MACHINE\\Software\\Brellin\\Skivern\\Job000'.\n"
                      "\n"
                      "get     prints the value's bytes as they are, followed by a newline.\n"
                      "set     stores VALUE byte for byte, creating the key when it is missing.\n"
                      "list    prints the subkeys (ending in '\\') and the values (\"name\"=\"value\",\n"
                      "        escaped as in the registry file); -r prints the whole subtree.\n"
                      "delete  removes the value NAME, or without NAME the key with all subkeys.\n"
                      "\n"
                      "The files are in $DAYVANE_REGISTRY_DIR, else in dayvane/registry in the\n"
                      "user's configuration folder.\n"
                      "Exit status: 0 done, 1 key or value not found, 2 error.\n";

// The same numbers as the exit status stated at the end of kUsage.
enum ExitCode { Done = 0, NotFound = 1, Failed = 2 };

// Writes the bytes unchanged, with no conversion and no added terminator, so a value read by get
// can hold NUL bytes or bytes that are not UTF-8.
void out(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

int fail(const QString &message)
{
    std::fprintf(stderr, "dayvane-registry: %s\n", message.toLocal8Bit().constData());
    return Failed;
}

// The same output as fail, but with exit status 1, so a missing key or value can be told apart
// from an error.
int notFound(const QString &message)
{
    std::fprintf(stderr, "dayvane-registry: %s\n", message.toLocal8Bit().constData());
    return NotFound;
}

int usage()
{
    std::fputs(kUsage, stderr);
    return Failed;
}

// Escapes both the name and the value with RegistryFormat::escapeQuoted. For example, name Color
// and value red give the line "Color"="red" followed by a newline.
QByteArray valueLine(const QString &name, const QByteArray &value)
{
    return '"' + RegistryFormat::escapeQuoted(name.toUtf8()) + "\"=\"" + RegistryFormat::escapeQuoted(value) + "\"\n";
}

// Reads each value by the names that valueNames lists and prints one line for each.
void listValues(const RegistryKey &key)
{
    for (const QString &name : key.valueNames())
        out(valueLine(name, key.readValue(name)));
}

// Walks the subtree depth first. Each key prints a [full name] header and its values, then a blank
// line before each subkey's own section. For example, HKCU\A with subkey B gives [HKCU\A], its
// values, a blank line, then [HKCU\A\B].
void listTree(const RegistryKey &key, const QString &fullName)
{
    out('[' + fullName.toUtf8() + "]\n");
    listValues(key);
    for (const QString &name : key.subKeyNames()) {
        const RegistryKey sub = key.subKey(name);
        if (!sub.isOpen())
            continue; // deleted by another process meanwhile
        out("\n");
        listTree(sub, fullName + QLatin1Char('\\') + name);
    }
}

// lastRawArgument holds the last command-line argument as raw bytes. Only set uses it, as VALUE.
int run(const QStringList &args, const QByteArray &lastRawArgument)
{
    if (args.isEmpty())
        return usage();
    const QString command = args[0];
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::fputs(kUsage, stdout);
        return Done;
    }

    bool recursive = false;
    int keyIndex = 1;
    // -r is recognised only as the second argument and only after list; anywhere else it counts as
    // an operand.
    if (command == QLatin1String("list") && args.size() > 1 && args[1] == QLatin1String("-r")) {
        recursive = true;
        keyIndex = 2;
    }
    // Counts the arguments after the command and the optional -r. For example, "list -r KEY" has
    // size 3 and keyIndex 2, which gives one operand.
    const qsizetype operands = args.size() - keyIndex;
    const bool shapeOk = (command == QLatin1String("get") && operands == 2)
        || (command == QLatin1String("set") && operands == 3) || (command == QLatin1String("list") && operands == 1)
        || (command == QLatin1String("delete") && (operands == 1 || operands == 2));
    if (!shapeOk)
        return usage();

    const QString keyText = args[keyIndex];
    // Gives an empty optional when the root part is not one of the four accepted spellings.
    const auto location = Registry::splitKeyPath(keyText);
    if (!location)
        return fail(QStringLiteral("'%1' does not start with HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKCU or HKLM.")
                        .arg(keyText));
    // Rebuilt from the canonical root name, so HKCU and HKEY_CURRENT_USER give the same text. A
    // key that is only a root gets no backslash after it. This name appears in messages and in the
    // headers printed by listTree.
    const QString fullName = Registry::rootName(location->root)
        + (location->path.isEmpty() ? QString() : QLatin1Char('\\') + location->path);

    if (command == QLatin1String("set")) {
        // VALUE, the last argument, is taken as raw bytes so any bytes can be stored.
        Registry::writeValue(location->root, location->path, args[keyIndex + 1], lastRawArgument);
        return Done;
    }

    if (command == QLatin1String("get")) {
        // A missing value gives exit status 1 with nothing written to stderr.
        const auto value = Registry::readValue(location->root, location->path, args[keyIndex + 1]);
        if (!value)
            return NotFound;
        // Appends a newline after the value's bytes, as the usage text promises.
        out(*value + '\n');
        return Done;
    }

    if (command == QLatin1String("list")) {
        const RegistryKey key = RegistryKey::open(location->root, location->path);
        if (!key.isOpen())
            return notFound(QStringLiteral("The key %1 does not exist.").arg(fullName));
        if (recursive) {
            listTree(key, fullName);
        } else {
            // Without -r, the subkey names come first, each ending in a backslash, and the values
            // follow.
            for (const QString &name : key.subKeyNames())
                out(name.toUtf8() + "\\\n");
            listValues(key);
        }
        return Done;
    }

    // delete
    if (operands == 2) {
        RegistryKey key = RegistryKey::open(location->root, location->path);
        const QString name = args[keyIndex + 1];
        // A false result from deleteValue is reported as a missing value, with exit status 1.
        if (!key.deleteValue(name))
            return notFound(QStringLiteral("The value \"%1\" of %2 does not exist.").arg(name, fullName));
        return Done;
    }
    // An empty path means KEY named only a root.
    if (location->path.isEmpty())
        return fail(QStringLiteral("The root %1 cannot be deleted.").arg(fullName));
    // A false result from deleteKey is reported as a missing key.
    if (!Registry::deleteKey(location->root, location->path))
        return notFound(QStringLiteral("The key %1 does not exist.").arg(fullName));
    return Done;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Key and value names as text; VALUE of set alone is taken as bytes. An
    // argument that is not UTF-8 would otherwise name another key.
    QStringList args;
    // Only a first argument that is exactly "set" makes the last argument raw.
    const bool set = argc > 1 && QByteArray(argv[1]) == "set";
    for (int i = 1; i < argc; ++i) {
        QByteArray arg(argv[i]);
        // The last argument of set skips the byte-order-mark removal and the UTF-8 check. Its
        // converted text only keeps the argument count right; run takes its bytes from argv.
        if (set && i == argc - 1) {
            args << QString::fromUtf8(arg);
            continue;
        }
        // A name copied from a file that starts with a byte order mark
        // (U+FEFF) carries it along; it is no part of the name, and the text
        // conversion drops it, so the argument would not read back as given.
        if (arg.startsWith("\xEF\xBB\xBF"))
            arg.remove(0, 3);
        // Any other argument that LocalNames::isFaithful rejects ends the program with status 2,
        // before any registry access.
        if (LocalNames::isFaithful(arg))
            args << QFile::decodeName(arg);
        else
            return fail(QCoreApplication::translate("dayvane-registry", "The argument \"%1\" is not valid UTF-8.")
                            .arg(LocalNames::shown(arg)));
    }
    // A DayvaneError thrown by the registry calls becomes exit status 2, with its message on
    // stderr.
    try {
        // Passes argv's last element as bytes. For example, in "set HKCU\X N ab", args[3] is "ab"
        // and the bytes come from argv[4].
        return run(args, argc > 1 ? QByteArray(argv[argc - 1]) : QByteArray());
    } catch (const DayvaneError &e) {
        return fail(e.message());
    }
}
