/*
 * Reads passwords from a fixed value, from lines of a stream, or from the terminal with echo off,
 * as Source::next() chooses by its kind. The terminal read holds an EchoOff, which restores the
 * saved settings when it ends. The same settings sit in globals so the signal handler can put them
 * back.
 */
#include "platform/PasswordInput.h"

#include <csignal>

#include <QCoreApplication>

#include <termios.h>
#include <unistd.h>

#include "platform/Errors.h"

namespace PasswordInput {

namespace {

// The terminal's settings while its echo is off, for the signal handler.
int g_ttyFd = -1;
// The settings before echo went off; g_ttyFd is -1 whenever no EchoOff holds the terminal, so the
// handler then leaves it alone.
struct termios g_ttySaved;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void restoreAndRaise(int signal)
{
    if (g_ttyFd >= 0)
        ::tcsetattr(g_ttyFd, TCSAFLUSH, &g_ttySaved);
    // Back to the default action and raised again, so the process ends as that signal would have
    // ended it.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Echo off for the life of the object; the signals above put the terminal
// back before they end the process.
class EchoOff {
public:
    explicit EchoOff(int fd) : m_fd(fd)
    {
        // When the settings cannot be read, no handler is installed and the terminal is untouched;
        // the destructor then finds g_ttyFd at -1 and returns.
        if (::tcgetattr(fd, &m_saved) != 0)
            return;
        // The globals are filled before the handlers go in, so a signal arriving right after
        // installation already finds the settings to restore.
        g_ttySaved = m_saved;
        g_ttyFd = fd;
        struct sigaction action = {};
        action.sa_handler = restoreAndRaise;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &action, &m_previous[i]);
        struct termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // ECHONL still echoes the newline, so the cursor moves on when Enter is pressed.
        quiet.c_lflag |= ECHONL;
        m_active = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (g_ttyFd < 0)
            return;
        if (m_active)
            ::tcsetattr(m_fd, TCSADRAIN, &m_saved); // input typed after the line stays
        g_ttyFd = -1;
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &m_previous[i], nullptr);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    int m_fd;
    bool m_active = false;
    struct termios m_saved = {};
    struct sigaction m_previous[std::size(kSignals)] = {};
};

} // namespace

bool readLine(std::FILE *in, QByteArray &line)
{
    line.clear();
    // Only this first read tells ended input from an empty line: a lone "\n" gives an empty line
    // and true.
    int c = std::getc(in);
    if (c == EOF)
        return false;
    while (c != EOF && c != '\n') {
        line.append(char(c));
        c = std::getc(in);
    }
    // Only a \r directly before \n goes: "pw\r\n" gives "pw", while a last "pw\r" without a line
    // end keeps its \r.
    if (c == '\n' && line.endsWith('\r'))
        line.chop(1);
    return true;
}

bool isTerminal(std::FILE *in)
{
    return ::isatty(::fileno(in)) == 1;
}

bool askWithoutEcho(std::FILE *in, std::FILE *prompts, const QString &prompt, QByteArray &password)
{
    if (!isTerminal(in))
        return false;
    // Echo off before the prompt: switching it off drops what was typed
    // ahead, and an answer typed on seeing the prompt must not be dropped.
    const EchoOff quiet(::fileno(in));
    const QByteArray text = prompt.toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), prompts);
    std::fflush(prompts);
    return readLine(in, password);
}

Source Source::given(const QByteArray &password)
{
    Source s;
    s.m_kind = Kind::Given;
    s.m_password = password;
    return s;
}

Source Source::lines(std::FILE *in)
{
    Source s;
    s.m_kind = Kind::Lines;
    s.m_in = in;
    return s;
}

QByteArray Source::next(const QString &prompt)
{
    QByteArray password;
    switch (m_kind) {
    case Kind::Given: return m_password;
    case Kind::Lines:
        if (!readLine(m_in, password)) {
            throw DayvaneError(QCoreApplication::translate(
                "PasswordInput",
                "Standard input ended before the password (--password-stdin reads one line for "
                "each password)."));
        }
        return password;
    case Kind::Terminal: break;
    }
    if (!isTerminal(m_in)) {
        throw DayvaneError(QCoreApplication::translate(
            "PasswordInput",
            "A password is needed: give --password-stdin and the password on standard input, "
            "or run on a terminal to be asked for it."));
    }
    if (!askWithoutEcho(m_in, m_prompts, prompt, password))
        throw DayvaneError(QCoreApplication::translate("PasswordInput", "No password was typed."));
    return password;
}

} // namespace PasswordInput
