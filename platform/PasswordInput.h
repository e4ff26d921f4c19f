#pragma once
// Passwords for the command-line tools (dayvane-records, dayconv,
// dayvane-dataset), read the same way by all of them:
//
//   --password P       P itself. Other users of the machine can see it in the
//                      process list; it is kept for scripts.
//   --password-stdin   one line of standard input per password asked for, the
//                      line end ("\n" or "\r\n") taken off and nothing else.
//   neither            asked on the terminal without echo, the prompt on
//                      standard error, when standard input is a terminal.
//
// A tool asks only for what it needs: a tool working on an application
// directory asks only when a password is stored there.

#include <cstdio>

#include <QByteArray>
#include <QString>

namespace PasswordInput {

// One line of in without its line end. Returns false when the input ends
// before a single byte of the line; a last line without a line end counts.
bool readLine(std::FILE *in, QByteArray &line);

// True when in is a terminal.
bool isTerminal(std::FILE *in);

// Writes prompt to prompts, turns the echo of the terminal in off, reads one
// line and turns the echo back on, also when reading fails or the process is
// interrupted (SIGINT, SIGTERM, SIGHUP, SIGQUIT) meanwhile. Returns false when
// in is not a terminal or ends before a line.
bool askWithoutEcho(std::FILE *in, std::FILE *prompts, const QString &prompt, QByteArray &password);

// The passwords of one run of a tool.
class Source {
public:
    enum class Kind { Terminal, Given, Lines };

    // Neither option: next() asks on the terminal.
    Source() = default;
    // --password P: next() gives P every time.
    static Source given(const QByteArray &password);
    // --password-stdin: next() reads the next line of in.
    static Source lines(std::FILE *in = stdin);

    Kind kind() const { return m_kind; }
    // True when an option gave the passwords (--password or --password-stdin).
    bool fromOption() const { return m_kind != Kind::Terminal; }

    // The next password. prompt is used only on the terminal. Throws
    // DayvaneError when input ends before the line (--password-stdin), or when
    // there is no option and standard input is not a terminal; the message of
    // the latter names the options.
    QByteArray next(const QString &prompt);

private:
    Kind m_kind = Kind::Terminal;
    QByteArray m_password;
    std::FILE *m_in = stdin;
    std::FILE *m_prompts = stderr;
};

} // namespace PasswordInput
