#pragma once
// The diagnostics log DEBUG.TXT in the application directory.
//
// One line per message, each ended by CR LF. A message whose first character
// is '*' is written after a time stamp (the C library's ctime text of the local
// time, 24 characters) and two blanks. The file is opened, appended to and
// closed for every line, so it is complete after each call. A message and a
// finished line hold at most 399 bytes; longer ones are cut (never in the
// middle of a UTF-8 character). Nothing secret is ever logged.
// The file is created 0600; a FIFO, device or directory in its place is
// refused at once (LogMessage gives -1), never written to or waited on.

#include <QString>

struct SystemInfo;

// Switches logging on, deletes the previous run's log and writes the start
// block: the "*Current Directory" line, a separator, the nine machine lines and
// a separator.
void StartLog(const QString &appDir, const QString &fileName, const SystemInfo &info);

// printf-style. Gives 1 when logging is off, -1 when the file can be neither
// opened nor created, 0 otherwise. A message that formats to the empty text
// deletes the log file.
int LogMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The separator line of 59 '='.
void LogSeparator();

// For tests: switches logging off again so a later StartLog begins afresh.
void StopLogForTests();
