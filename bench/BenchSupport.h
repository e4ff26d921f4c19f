#pragma once
// What the timing programs share: a generated diary made once in a folder
// and reused while its stamp matches (delete the folder to make it again),
// and copies of it to work on.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <functional>

#include "tools/dataset/Dataset.h"

namespace BenchSupport {

// The options of a data set in appDir (ending with '/') of years years from
// startYear, an entry of about entrySize bytes of RTF a day.
inline Dataset::Options options(const QString &appDir, int startYear, int years, int entrySize)
{
    Dataset::Options options;
    options.appDir = appDir;
    options.startYear = startYear;
    options.years = years;
    options.entrySize = entrySize;
    return options;
}

// Whether appDir holds a data set made with stamp.
inline bool stamped(const QString &appDir, const QByteArray &stamp)
{
    QFile stampFile(appDir + QStringLiteral("dataset.stamp"));
    return stampFile.open(QIODevice::ReadOnly) && stampFile.readAll() == stamp;
}

// Makes the data set of options (options.appDir, ending with '/'), adds
// what more writes, then stamps it, so that stamped() finds it next time.
inline void generate(const Dataset::Options &options, const QByteArray &stamp, const std::function<void()> &more = {})
{
    std::printf("making the data set in %s ...\n", qPrintable(options.appDir));
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    Dataset::generate(options);
    if (more)
        more();
    std::printf("made in %.1f s\n", timer.elapsed() / 1000.0);
    QFile stampFile(options.appDir + QStringLiteral("dataset.stamp"));
    if (stampFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        stampFile.write(stamp);
}

// The stamp of a data set of years years from startYear, entries of about
// entrySize bytes.
inline QByteArray stampOf(int startYear, int years, int entrySize)
{
    return QByteArray::number(startYear) + ' ' + QByteArray::number(years) + ' ' + QByteArray::number(entrySize) + '\n';
}

// A copy of the application directory from (ending with '/') in to: its
// calstore.dat and the files of its DATA1.
inline void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to + QStringLiteral("DATA1"));
    QFile::copy(from + QStringLiteral("calstore.dat"), to + QStringLiteral("calstore.dat"));
    const QDir data(from + QStringLiteral("DATA1"));
    for (const QString &name : data.entryList(QDir::Files))
        QFile::copy(data.filePath(name), to + QStringLiteral("DATA1/") + name);
}

} // namespace BenchSupport
