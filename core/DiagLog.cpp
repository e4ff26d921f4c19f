/*
 * Writes the diagnostics log, one file append per line. StartLog sets the two shared globals, the
 * on switch and the path, deletes the previous log and writes the start block; until then every
 * call returns 1 and touches no file. LogMessage formats into a fixed 400-byte buffer and passes
 * the text to writeLine. writeLine puts a time stamp before '*' lines, cuts the line to 399 bytes,
 * appends CR LF, and opens and closes the file for that one line. StopLogForTests resets both
 * globals.
 */
#include "core/DiagLog.h"

#include "platform/RegularFile.h"
#include "platform/SysInfo.h"

#include <QFile>

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include <unistd.h>

namespace {

constexpr int kBufferSize = 400; // a message and a line hold at most 399 bytes

bool g_loggingOn = false;
QString g_logPath;

// Cuts text to at most maxBytes without splitting a UTF-8 sequence.
QByteArray cutUtf8(QByteArray text, int maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    int end = maxBytes;
    // Steps back over continuation bytes (10xxxxxx), so the cut lands on the first byte of a
    // sequence and drops that character whole; e.g. with a three-byte character at bytes 397 to
    // 399 and maxBytes 399, bytes 399 and 398 are continuation bytes, end stops at 397 and the
    // character goes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.truncate(end);
    return text;
}

QByteArray timeStamp()
{
    const std::time_t now = std::time(nullptr);
    char buffer[32] = {};
    // ctime_r's text is 24 characters, a newline and a NUL, which fits in the 32 bytes; the
    // newline is chopped below.
    ctime_r(&now, buffer);
    QByteArray stamp(buffer);
    if (stamp.endsWith('\n'))
        stamp.chop(1);
    return stamp;
}

int writeLine(const QByteArray &message)
{
    if (!g_loggingOn)
        return 1;
    QFile file(g_logPath);
    if (message.isEmpty()) {
        file.remove();
        return 0;
    }
    // The log is the user's own business: created 0600. A FIFO or device put
    // in its place is refused, never waited on.
    const RegularFile::Opened opened = RegularFile::openForAppending(g_logPath, 0600);
    if (opened.fd < 0)
        return -1;
    // With AutoCloseHandle the QFile closes the descriptor when it goes out of scope; only a
    // failed open leaves it to be closed here.
    if (!file.open(opened.fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        return -1;
    }
    QByteArray line = message.startsWith('*') ? timeStamp() + "  " + message : message;
    line = cutUtf8(line, kBufferSize - 1);
    line += "\r\n";
    file.write(line);
    return 0;
}

} // namespace

int LogMessage(const char *format, ...)
{
    if (!g_loggingOn)
        return 1;
    char buffer[kBufferSize];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the full text would need, which can exceed the buffer; the qMin
    // below keeps only the bytes that were actually written.
    const int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (needed < 0)
        return -1;
    QByteArray message(buffer, qMin(needed, kBufferSize - 1));
    return writeLine(cutUtf8(message, kBufferSize - 1));
}

void LogSeparator()
{
    LogMessage("%s", QByteArray(59, '=').constData());
}

void StartLog(const QString &appDir, const QString &fileName, const SystemInfo &info)
{
    g_loggingOn = true;
    // appDir is joined without a separator, so it must end with one.
    g_logPath = appDir + fileName;
    // An empty message makes writeLine delete the file instead of writing a line.
    writeLine(QByteArray()); // the previous run's log goes
    LogMessage("*Current Directory: %s", appDir.toUtf8().constData());
    LogSeparator();
    LogMessage("Processor Type: %s", info.processorType.toUtf8().constData());
    LogMessage("Processor Name: %s", info.processorName.toUtf8().constData());
    LogMessage("Processor ID: %s", info.processorId.toUtf8().constData());
    LogMessage("Processor Freq: %lld", static_cast<long long>(info.processorFreq));
    LogMessage("Color Count: %lld", static_cast<long long>(info.colorCount));
    LogMessage("totalPhysmemory: %lld", static_cast<long long>(info.totalPhysMemory));
    LogMessage("AvailPhysmemory: %lld", static_cast<long long>(info.availPhysMemory));
    LogMessage("diskfreespace: %lld", static_cast<long long>(info.diskFreeSpace));
    LogMessage("Computername: %s", info.computerName.toUtf8().constData());
    LogSeparator();
}

void StopLogForTests()
{
    g_loggingOn = false;
    g_logPath.clear();
}
