#pragma once
// The language of the interface: Traditional Chinese (the texts as written in
// the source) or English (translations/dayvane_en.ts, built into the
// programs).
//
// The choice, strongest first: "--lang zh_TW|en" on the command line; the
// choice stored in calstore.dat ("Sys"/"Language", set on the setup page);
// the system locale, where Chinese and a locale that names no language (C,
// POSIX) give Chinese and any other language gives English.
//
// install() puts our translation and Qt's own (for the standard dialogs) in
// place and makes the language's locale the default one, so month names and
// dates that the program does not fix follow it too. What is stored never
// depends on it.

#include <optional>

#include <QLocale>
#include <QString>
#include <QStringList>

class SettingsFile;

enum class UiLanguage { Chinese, English };

namespace Language {

// "zh_TW" and "en" (also "zh", "zh-TW", "en_US"...); nullopt for anything else.
std::optional<UiLanguage> fromCode(const QString &code);
// The code stored and accepted by --lang: "zh_TW" or "en".
QString code(UiLanguage language);

// The language a locale name ("zh_TW.UTF-8", "de_DE", "C") asks for.
UiLanguage fromLocaleName(const QString &localeName);
// The system's locale name as the C library sees it: LC_ALL, LC_MESSAGES,
// LANG, in that order; "C" when none is set.
QString systemLocaleName();

// Takes "--lang CODE" or "--lang=CODE" out of arguments. Returns the forced
// language; an unknown code is taken out too and ignored (*bad set to it).
std::optional<UiLanguage> takeForced(QStringList &arguments, QString *bad = nullptr);

// The choice stored in calstore.dat: nullopt when it says to follow the system.
std::optional<UiLanguage> stored(SettingsFile &settings);
// Stores a choice; nullopt stores "follow the system".
void store(SettingsFile &settings, std::optional<UiLanguage> language);

// The language that applies: forced, else stored, else the system's.
UiLanguage choose(std::optional<UiLanguage> forced, std::optional<UiLanguage> storedChoice, const QString &localeName);

// Installs the translators of language into the running application,
// replacing those of an earlier call, and makes its locale the default.
// Returns false when a translation that should be there was not found (the
// interface then keeps the texts as written).
bool install(UiLanguage language);
// The language of the last install() (Chinese before any).
UiLanguage current();
// The locale of a language, the system's own when it speaks that language.
QLocale localeFor(UiLanguage language);

} // namespace Language
