#pragma once
// The 20-year data set of the diary benchmarks: made once in the build
// directory and reused while its stamp matches (delete the folder to make it
// again).

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cstdio>

#include "bench/BenchSupport.h"

namespace BenchData {

inline constexpr int kStartYear = 2000;
inline constexpr int kYears = 20;
inline constexpr int kEntrySize = 2048;

struct SetSize {
    int monthFiles = 0;
    qint64 bytes = 0;
};

inline SetSize measure(const QString &appDir)
{
    SetSize size;
    QDirIterator it(appDir + QStringLiteral("DATA1"), {QStringLiteral("DIARY*.DAT")}, QDir::Files);
    while (it.hasNext()) {
        it.next();
        ++size.monthFiles;
        size.bytes += it.fileInfo().size();
    }
    return size;
}

// Where the data set lives: DIARY_BENCH_DIR when set (for instance a folder
// on a RAM disk, to see the program's own time apart from the disk's), else
// the build directory.
inline QString location()
{
    const QString dir = qEnvironmentVariable("DIARY_BENCH_DIR");
    return dir.isEmpty() ? QStringLiteral(DIARY_BENCH_DATASET) : dir;
}

// The application directory of the data set (ends with '/'), made when missing.
// Needs a QGuiApplication.
inline QString ensure(const QString &dir)
{
    const QString appDir = QDir(dir).absolutePath() + QLatin1Char('/');
    const QByteArray stamp = BenchSupport::stampOf(kStartYear, kYears, kEntrySize);
    if (BenchSupport::stamped(appDir, stamp))
        return appDir;
    // A diary made by other means in the folder DIARY_BENCH_DIR names (such
    // as the long entries of `dayvane-dataset --years 20 --start-year 2000
    // --text-chars 1800`): used as it is, never made again over it.
    if (!QFileInfo::exists(appDir + QStringLiteral("dataset.stamp")) && !qEnvironmentVariableIsEmpty("DIARY_BENCH_DIR")
        && QFileInfo(appDir + QStringLiteral("DATA1")).isDir()
        && QFileInfo(appDir + QStringLiteral("calstore.dat")).isFile()) {
        return appDir;
    }
    BenchSupport::generate(BenchSupport::options(appDir, kStartYear, kYears, kEntrySize), stamp);
    return appDir;
}

inline void printSize(const QString &appDir)
{
    const SetSize size = measure(appDir);
    if (!QFileInfo::exists(appDir + QStringLiteral("dataset.stamp"))) {
        std::printf("data set: %s, made by other means; %d month files, %.1f MB\n", qPrintable(appDir), size.monthFiles,
                    size.bytes / 1048576.0);
        return;
    }
    std::printf("data set: %d years from %d, an entry of about %d bytes of RTF every day; "
                "%d month files, %.1f MB\n",
                kYears, kStartYear, kEntrySize, size.monthFiles, size.bytes / 1048576.0);
}

} // namespace BenchData
