#pragma once
// The settings file calstore.dat: every key of the system, in one typed place.
//
// calstore.dat is a record file that is always read and written with the
// record store's default key, never with the data key. Integers are 4-byte
// records, strings string records; each key's default is what a reader passes
// when the record is missing.
//
// A SettingsFile opens the file for one step and closes it when it goes out of
// scope; nothing keeps the file open between user actions.

#include <QByteArray>
#include <QString>

#include "recordstore/DataFile.h"

namespace SettingsKeys {

struct IntKey {
    const char *section;
    const char *ident;
    qint32 def;
};
struct StringKey {
    const char *section;
    const char *ident;
};

// The stored password after the password transform, equal to the data key;
// missing or empty means no password.
inline constexpr StringKey Handle{"System", "Handle"};

inline constexpr IntKey PosX{"Pos", "X", -1}; // -1: no position stored
inline constexpr IntKey PosY{"Pos", "Y", 0};
inline constexpr IntKey PosW{"Pos", "W", 0};
inline constexpr IntKey PosH{"Pos", "H", 0};

inline constexpr IntKey Build{"Sys", "Build", 0};     // always written as 1
inline constexpr IntKey Inspire{"Sys", "Inspire", 0}; // saying switch and counter
inline constexpr IntKey HitliteDate{"Sys", "HitliteDate", 1};
inline constexpr IntKey BackupOnStartup{"Sys", "BackupOnStartup", 0};
inline constexpr IntKey ShowAtStartup{"Sys", "ShowAtStartup", 0};
inline constexpr IntKey TrayOnClose{"Sys", "TrayOnClose", 0};
// The calendar page's "On this day" list beside the entry: shown unless 0.
inline constexpr IntKey OnThisDay{"Sys", "OnThisDay", 1};
// The folder of the backups when the user chose one; empty: AppDir/Backup/.
inline constexpr StringKey BackupDir{"Sys", "BackupDir"};

// The interface language chosen on the setup page, "zh_TW" or "en"; missing
// or empty follows the system (core/Language.h).
inline constexpr StringKey InterfaceLanguage{"Sys", "Language"};

// Spell checking of the editors: on (1, the default) or off (0), and the
// dictionary ("en_US"); missing or empty follows the interface language
// (SpellChecker::defaultLanguage()).
inline constexpr IntKey SpellCheck{"Spell", "Check", 1};
inline constexpr StringKey SpellLanguage{"Spell", "Language"};

inline constexpr StringKey DefFontName{"DefFont", "Name"};
inline constexpr IntKey DefFontStyle{"DefFont", "Style", 0}; // 1 = bold
inline constexpr IntKey DefFontSize{"DefFont", "Size", 10};  // points
inline constexpr IntKey DefFontColor{"DefFont", "Color", 0}; // 0x00BBGGRR colour value

// The device that last saved the window's settings (DeviceIdentity below):
// when a file-sync engine sets this device's calstore.dat aside as a conflict
// copy, the merge still keeps this device's settings (doc/sync.md).
inline constexpr StringKey SyncDevice{"Sync", "Device"};

} // namespace SettingsKeys

namespace DeviceIdentity {

// This device's identity: 32 random hex digits kept in the user's
// configuration folder ($XDG_CONFIG_HOME/dayvane/device-id, mode 0600), made
// at the first call. Empty when it can be neither read nor made.
QByteArray local();

} // namespace DeviceIdentity

class SettingsFile {
public:
    static QString path(const QString &appDir); // appDir + "calstore.dat"

    // Opens (and creates when missing) calstore.dat in appDir.
    explicit SettingsFile(const QString &appDir);
    // Opens the settings file at filePath (a conflict copy that a file-sync
    // engine left, doc/sync.md); a missing file reads as empty.
    struct AtPath {
        QString filePath;
    };
    explicit SettingsFile(const AtPath &at);

    qint32 read(const SettingsKeys::IntKey &key);
    void write(const SettingsKeys::IntKey &key, qint32 value);
    QByteArray read(const SettingsKeys::StringKey &key);
    QString readText(const SettingsKeys::StringKey &key);
    void write(const SettingsKeys::StringKey &key, const QByteArray &value);
    bool exists(const SettingsKeys::StringKey &key);

    TDataFile &file() { return m_file; }

private:
    TDataFile m_file;
};
