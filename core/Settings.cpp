/*
 * Wraps calstore.dat in typed reads and writes. Each SettingsKeys key carries its section, its
 * ident and, for integers, the default passed to the record store, and every call goes straight to
 * the TDataFile member. DeviceIdentity reads or makes this device's identifier and caches it for
 * the rest of the process.
 */
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>

using namespace SettingsKeys;

QString SettingsFile::path(const QString &appDir)
{
    // appDir is joined without a separator, so it must end with one.
    return appDir + QStringLiteral("calstore.dat");
}

SettingsFile::SettingsFile(const QString &appDir) : m_file(path(appDir))
{
    // The constructor of the record store has already set its default key.
}

SettingsFile::SettingsFile(const AtPath &at) : m_file(at.filePath, TDataFile::OpenMode::ExistingOnly) { }

qint32 SettingsFile::read(const IntKey &key)
{
    return m_file.ReadInteger(QLatin1String(key.section), QLatin1String(key.ident), key.def);
}

void SettingsFile::write(const IntKey &key, qint32 value)
{
    m_file.WriteInteger(QLatin1String(key.section), QLatin1String(key.ident), value);
}

QByteArray SettingsFile::read(const StringKey &key)
{
    return m_file.ReadString(QLatin1String(key.section), QLatin1String(key.ident), QByteArray());
}

QString SettingsFile::readText(const StringKey &key)
{
    return m_file.ReadText(QLatin1String(key.section), QLatin1String(key.ident), QString());
}

void SettingsFile::write(const StringKey &key, const QByteArray &value)
{
    m_file.WriteString(QLatin1String(key.section), QLatin1String(key.ident), value);
}

bool SettingsFile::exists(const StringKey &key)
{
    return m_file.ValueExists(QLatin1String(key.section), QLatin1String(key.ident));
}

namespace DeviceIdentity {

QByteArray local()
{
    static QByteArray known;
    if (!known.isEmpty())
        return known;
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/dayvane");
    const QString path = dir + QStringLiteral("/device-id");
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray id = file.read(64).trimmed();
        // Accepted only when the trimmed text is 32 hex digits: decoding and re-encoding must give
        // the same lowercase text, so any non-hex character rejects it and a new identifier is
        // made.
        if (id.size() == 32 && QByteArray::fromHex(id).toHex() == id.toLower())
            return known = id.toLower();
    }
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    // 16 random bytes give the 32 hex digits.
    const QByteArray id = QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
    QDir().mkpath(dir);
    QSaveFile out(path);
    // Failures return empty without caching, so a later call tries again.
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    out.write(id + '\n');
    if (!out.commit())
        return {};
    return known = id;
}

} // namespace DeviceIdentity
