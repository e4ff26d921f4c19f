#pragma once
// Machine details for the start block of the diagnostics log, read from
// /proc, statvfs and QSysInfo.

#include <QString>

struct SystemInfo {
    QString processorType;      // architecture, e.g. "x86_64"
    QString processorName;      // "model name" of /proc/cpuinfo
    QString processorId;        // vendor, family, model and stepping
    qint64 processorFreq = 0;   // MHz
    qint64 colorCount = 0;      // colours of the screen's depth
    qint64 totalPhysMemory = 0; // bytes
    qint64 availPhysMemory = 0; // bytes
    qint64 diskFreeSpace = 0;   // bytes free on the disk that holds the folder asked about
    QString computerName;
};

// colorDepth: bits per pixel of the screen (0 when there is none).
// diskFolder: a folder on the disk whose free space is wanted.
SystemInfo readSystemInfo(int colorDepth, const QString &diskFolder);

// The parsers, for tests: the text of /proc/cpuinfo and /proc/meminfo.
void parseCpuInfo(const QByteArray &cpuinfo, SystemInfo &info);
void parseMemInfo(const QByteArray &meminfo, SystemInfo &info);
