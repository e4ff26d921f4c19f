/*
 * Gathers machine details into a SystemInfo: the architecture and host name from QSysInfo,
 * processor and memory fields from /proc text through field(), the colour count from the given
 * depth, and free space from statvfs. A value that cannot be read keeps its zero or empty default.
 */
#include "platform/SysInfo.h"

#include <QFile>
#include <QSysInfo>

#include <sys/statvfs.h>

namespace {

QByteArray readProcFile(const char *path)
{
    // /proc files report a size of 0, so read until the end.
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// "key\t: value" lines; the first occurrence wins (the first processor).
QByteArray field(const QByteArray &text, const QByteArray &key)
{
    for (const QByteArray &line : text.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        // Keys are compared after trimming, so "model" does not match the "model name" line, and
        // tabs before the colon do not matter.
        if (line.left(colon).trimmed() == key)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

void parseCpuInfo(const QByteArray &cpuinfo, SystemInfo &info)
{
    info.processorName = QString::fromUtf8(field(cpuinfo, "model name"));
    const QByteArray vendor = field(cpuinfo, "vendor_id");
    const QByteArray family = field(cpuinfo, "cpu family");
    const QByteArray model = field(cpuinfo, "model");
    const QByteArray stepping = field(cpuinfo, "stepping");
    if (!vendor.isEmpty())
        info.processorId = QStringLiteral("%1 Family %2 Model %3 Stepping %4")
                               .arg(QString::fromUtf8(vendor), QString::fromUtf8(family), QString::fromUtf8(model),
                                    QString::fromUtf8(stepping));
    // Example: "cpu MHz : 2400.512" gives 2401; a missing field converts to 0.
    info.processorFreq = qRound64(field(cpuinfo, "cpu MHz").toDouble());
    if (info.processorName.isEmpty()) // machines without "model name" (ARM)
        info.processorName = QString::fromUtf8(field(cpuinfo, "Hardware"));
}

void parseMemInfo(const QByteArray &meminfo, SystemInfo &info)
{
    auto kb = [&](const QByteArray &key) {
        QByteArray value = field(meminfo, key);
        value.replace("kB", "");
        // Example: "MemTotal: 16384 kB" gives 16777216 bytes.
        return value.trimmed().toLongLong() * 1024;
    };
    info.totalPhysMemory = kb("MemTotal");
    info.availPhysMemory = kb("MemAvailable");
}

SystemInfo readSystemInfo(int colorDepth, const QString &diskFolder)
{
    SystemInfo info;
    info.processorType = QSysInfo::currentCpuArchitecture();
    parseCpuInfo(readProcFile("/proc/cpuinfo"), info);
    parseMemInfo(readProcFile("/proc/meminfo"), info);
    // Example: depth 24 gives 16777216 colours. From 63 bits up the count is capped, since
    // shifting by 63 would overflow qint64.
    if (colorDepth > 0)
        info.colorCount = colorDepth >= 63 ? std::numeric_limits<qint64>::max() : (qint64(1) << colorDepth);
    struct statvfs fs { };
    if (::statvfs(QFile::encodeName(diskFolder).constData(), &fs) == 0)
        info.diskFreeSpace = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    info.computerName = QSysInfo::machineHostName();
    return info;
}
