#pragma once
// The options of the setup page as stored in calstore.dat ("Sys"), and the
// autostart entry that starts the application with the user's session.
//
// Each option is stored as 1 (on) or 0 (off) and read as on when it is not 0.
// "Inspire" doubles as the counter of the start-up sayings (Sayings.h):
// storing the option on puts the counter back to 1.

#include <QString>

class SettingsFile;

struct SetupOptions {
    bool Inspiration = false;     // "Inspire": a saying at every start
    bool HitliteDate = true;      // "HitliteDate": days with text drawn yellow
    bool BackupOnStartup = false; // "BackupOnStartup": a backup at each start
    bool ShowAtStartup = false;   // "ShowAtStartup": the autostart entry
    bool TrayOnClose = false;     // "TrayOnClose": closing hides to the tray when there is one
    bool OnThisDay = true;        // "OnThisDay": the calendar page's On this day list

    // Missing keys read as their defaults (HitliteDate and OnThisDay on, the
    // others off).
    static SetupOptions load(SettingsFile &settings);
    // Writes all six values as one change of the file.
    void save(SettingsFile &settings) const;
};

namespace SetupKeys {
// The name of the application's autostart entry.
inline constexpr char kStartupEntryName[] = "Dayvane Pro";
} // namespace SetupKeys

// Mode 1 writes the autostart entry "Dayvane Pro" that starts programPath (the
// running program) with the user's session, replacing one that is there; mode
// 0 deletes it (a missing entry is no error). Failures raise EFileError or
// EInvalidOperation (AutostartEntry.h) with a message for the user.
void StartupShortcut(const QString &programPath, int mode);
