#pragma once
// dayconv without a window, for big archives, scripts and tests:
//
//   dayconv --password P [--dir D]     convert; "--password ''" for none (P
//                                      shows in the process list)
//   dayconv --password-stdin [--dir D] the same, the password read as the
//                                      first line of standard input; no
//                                      line at all is an error
//   dayconv --help
//
// Progress goes to standard error, one line a month; the summary (days
// carried, month files written) to standard output. Exit codes: 0 done, 1
// wrong password (nothing written), 2 any other error, with its message.
// Without any of these options dayconv opens its window (--dir still applies).

#include <cstdio>

#include <QString>
#include <QStringList>

class QTextStream;

namespace DayconvCli {

enum ExitCode { Done = 0, WrongPassword = 1, Failed = 2 };

struct Options {
    bool help = false;
    bool batch = false; // convert without a window
    bool passwordFromStdin = false;
    QString password;
    QString dir;   // empty: the application directory
    QString error; // what was wrong with the arguments
};

// arguments: without the program name.
Options parse(const QStringList &arguments);
// The same from the bytes of argv (without the program name): an argument
// whose bytes are not valid UTF-8 is an error naming it (the password is not
// repeated), never decoded into another folder or password.
Options parse(const QList<QByteArray> &arguments);
QString usage();

// The application directory (ending with '/'): the given folder, which must
// exist, or the rule of AppDir.h for the running program. Raises EFileError
// for a folder that does not exist.
QString baseDirectory(const QString &dir);

// Runs the conversion without a window (needs a QGuiApplication, for the
// text document). With --password-stdin the password is the first line of
// in. Returns the exit code.
int run(const Options &options, std::FILE *in, QTextStream &out, QTextStream &err);

} // namespace DayconvCli
