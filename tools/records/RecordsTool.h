#pragma once
// dayvane-records: inspect and repair record files from the command line.
//
// The tool is a table of commands (Commands.cpp), one function each. A command
// gets an Invocation: its positional arguments, its options and the key chosen
// by --key / --password / --password-stdin, and returns the exit status. Errors are exceptions:
// DayvaneError (from the record store or raised by a command) ends the run with
// its message on stderr and status 2; UsageError adds a pointer to --help.
//
// Adding a command: write `int runX(Invocation &)` in a file of its own, then
// add a row to the table in Commands.cpp.
//
// Two programs share the table. dayvane-records runs the commands that need
// only QtCore (and libsodium): finding, reading and repairing records starts
// without loading the GUI or archive libraries. The commands that build
// documents (QtGui) or zip archives (libarchive) have no run function in the
// table; dayvane-records hands their command line, unchanged, to the helper
// dayvane-records-full (execv: the helper takes over the process, its
// standard input and output and its exit status), which gets their runners
// from its main() and runs every command.

#include <cstdio>
#include <memory>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include "platform/Errors.h"
#include "platform/PasswordInput.h"
#include "recordstore/DataFile.h"
#include "recordstore/DataKeys.h"

namespace RecordsTool {

constexpr int kExitOk = 0;
constexpr int kExitNotFound = 1;
constexpr int kExitError = 2;

// A command line that does not fit the command's synopsis.
class UsageError : public DayvaneError {
public:
    using DayvaneError::DayvaneError;
};

struct Invocation {
    QByteArray command;
    QList<QByteArray> args;                // positional arguments, as bytes
    QHash<QByteArray, QByteArray> options; // "--as string" is {"as", "string"}
    DataKeys key;                          // from --key, --password(-stdin) or the default key
    PasswordInput::Source passwords;       // --password, --password-stdin or the terminal
    std::FILE *out = stdout;
    std::FILE *err = stderr;

    // The first positional argument as a file name. Throws EFileError when its
    // bytes are not valid UTF-8 (they would name another file).
    QString fileName() const;
    // Positional argument i as a section or ident name (UTF-8).
    QString name(int i) const { return QString::fromUtf8(args.at(i)); }
    bool has(const char *option) const { return options.contains(option); }
    QByteArray option(const char *option) const { return options.value(option); }

    // A store on the file with the chosen key. Read-only commands pass
    // mustExist: a missing file is then an error and is never created.
    std::unique_ptr<TDataFile> openStore(bool mustExist) const;

    // The data key of the application directory appDir (ending with '/'),
    // for commands that declare ownPasswords: --key K literally; otherwise
    // the password from --password, --password-stdin or, only when appDir
    // stores one, the terminal, after the check the start-up gate makes.
    // A wrong password raises "Invalid password.". For a sealed diary, the
    // keys hold the data key the password unlocks.
    DataKeys dataKey(const QString &appDir);

    void print(const QByteArray &bytes) const { std::fwrite(bytes.constData(), 1, bytes.size(), out); }
    void print(const QString &text) const { print(text.toUtf8()); }
    void warn(const QString &text) const;
};

struct Command {
    const char *name;
    const char *synopsis;             // arguments and options after the name
    const char *summary;              // one line for --help
    QList<const char *> valueOptions; // options of this command that take a value
    int minArgs;
    int maxArgs;
    int (*run)(Invocation &);             // null: run by dayvane-records-full
    QList<const char *> flagOptions = {}; // options of this command without a value ("--case")
    // The command reads its passwords itself (an application directory, see
    // Invocation::dataKey); otherwise the key is chosen before it runs.
    bool ownPasswords = false;
};

// The stored key of the application directory appDir ("System"/"Handle" of
// its calstore.dat, which must exist); empty when no password is set.
QByteArray storedKey(const QString &appDir);

const QList<Command> &commands();

// A run function for a command whose run is null in the table.
struct Runner {
    const char *name;
    int (*run)(Invocation &);
};

// The helper program: looked for next to dayvane-records (a build tree),
// then in the installation's libexec folder for dayvane.
constexpr char kHelperName[] = "dayvane-records-full";

// Sets the allocator up for one pass over a diary (both programs' main()).
void prepareAllocator();

// The whole program: parses argv, runs the command, maps errors to status 2.
// A command the table leaves to the helper runs with its runner from runners;
// without one (dayvane-records) the command line goes to the helper program,
// after the same checks of its syntax and before anything is read.
int run(int argc, char **argv, const QList<Runner> &runners = {});

} // namespace RecordsTool
