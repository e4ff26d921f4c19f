/*
 * Loads and saves the six setup flags as 1 or 0 in the settings file and manages the application's
 * own autostart entry. load reads each key on its own, while save groups its six writes in one
 * RecordBatch that reaches the file only at commit.
 */
#include "core/setup/SetupOptions.h"

#include "core/Settings.h"
#include "platform/xdg/AutostartEntry.h"
#include "recordstore/RecordBatch.h"

SetupOptions SetupOptions::load(SettingsFile &settings)
{
    SetupOptions options;
    // The order in which the page has always read them.
    options.HitliteDate = settings.read(SettingsKeys::HitliteDate) != 0;
    options.Inspiration = settings.read(SettingsKeys::Inspire) != 0;
    options.BackupOnStartup = settings.read(SettingsKeys::BackupOnStartup) != 0;
    options.ShowAtStartup = settings.read(SettingsKeys::ShowAtStartup) != 0;
    options.TrayOnClose = settings.read(SettingsKeys::TrayOnClose) != 0;
    options.OnThisDay = settings.read(SettingsKeys::OnThisDay) != 0;
    return options;
}

void SetupOptions::save(SettingsFile &settings) const
{
    // The batch is created before the first write so that the six writes below join it.
    RecordBatch batch(settings.file());
    settings.write(SettingsKeys::HitliteDate, HitliteDate ? 1 : 0);
    settings.write(SettingsKeys::Inspire, Inspiration ? 1 : 0);
    settings.write(SettingsKeys::BackupOnStartup, BackupOnStartup ? 1 : 0);
    settings.write(SettingsKeys::ShowAtStartup, ShowAtStartup ? 1 : 0);
    settings.write(SettingsKeys::TrayOnClose, TrayOnClose ? 1 : 0);
    settings.write(SettingsKeys::OnThisDay, OnThisDay ? 1 : 0);
    // Committed only after all six writes have been made.
    batch.commit();
}

void StartupShortcut(const QString &programPath, int mode)
{
    const QString name = QString::fromLatin1(SetupKeys::kStartupEntryName);
    // Any mode other than 1 or 0 does nothing; the entry is written without a working directory
    // argument.
    if (mode == 1)
        AutostartEntry::write(name, programPath, name);
    else if (mode == 0)
        AutostartEntry::remove(name);
}
