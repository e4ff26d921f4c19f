#pragma once
// One run of a program the build made beside the tests (dayvane-records and
// the like): its exit status, standard output and standard error.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

struct ToolRun {
    int status = -1; // -1: it did not start, did not end in time or was killed
    QByteArray out;
    QByteArray err;
};

// PROGRAM ARGS with input on its standard input.
inline ToolRun runProgram(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        return {};
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

inline ToolRun runRecordsTool(const QStringList &args, const QByteArray &input = {})
{
    return runProgram(QStringLiteral(DAYVANE_BIN_DIR "/dayvane-records"), args, input);
}
