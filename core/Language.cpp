/*
 * Picks and installs the interface language. Codes, locale names and the command line map to
 * UiLanguage through fromCode or fromLocaleName, and choose ranks forced over stored over locale.
 * install swaps the Qt translators and the default QLocale. The translators it loaded live in
 * g_installed, which owns them so they stay alive while installed and can be removed on the next
 * call. g_current records the last installed language for current().
 */
#include "core/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

#include "core/Settings.h"

namespace {

std::vector<std::unique_ptr<QTranslator>> g_installed;
UiLanguage g_current = UiLanguage::Chinese;

// Only a translator that loaded is installed and kept; on failure it is destroyed here and nothing
// changes.
bool load(const QString &file, const QString &directory)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file, directory))
        return false;
    QCoreApplication::installTranslator(translator.get());
    g_installed.push_back(std::move(translator));
    return true;
}

} // namespace

namespace Language {

std::optional<UiLanguage> fromCode(const QString &code)
{
    // Normalises before matching: " zh-TW " becomes "zh_tw" and gives Chinese; "english" matches
    // neither rule and gives nullopt.
    const QString c = code.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
    if (c == QLatin1String("zh") || c.startsWith(QLatin1String("zh_")))
        return UiLanguage::Chinese;
    if (c == QLatin1String("en") || c.startsWith(QLatin1String("en_")))
        return UiLanguage::English;
    return std::nullopt;
}

QString code(UiLanguage language)
{
    // Every value other than English maps to "zh_TW".
    return language == UiLanguage::English ? QStringLiteral("en") : QStringLiteral("zh_TW");
}

UiLanguage fromLocaleName(const QString &localeName)
{
    // "zh_TW.UTF-8@x" names its language before the first '_', '.' or '@'.
    QString language = localeName.trimmed();
    // Truncating at each stop in turn leaves the text before the first of them: "zh_TW.UTF-8@x"
    // becomes "zh" and gives Chinese, "de_DE" becomes "de" and gives English, and an empty name
    // gives Chinese.
    for (const QChar stop : {QLatin1Char('_'), QLatin1Char('.'), QLatin1Char('@'), QLatin1Char('-')}) {
        const qsizetype at = language.indexOf(stop);
        if (at >= 0)
            language.truncate(at);
    }
    language = language.toLower();
    if (language.isEmpty() || language == QLatin1String("c") || language == QLatin1String("posix")
        || language == QLatin1String("zh"))
        return UiLanguage::Chinese;
    return UiLanguage::English;
}

QString systemLocaleName()
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("C");
}

std::optional<UiLanguage> takeForced(QStringList &arguments, QString *bad)
{
    std::optional<UiLanguage> forced;
    for (qsizetype i = 0; i < arguments.size();) {
        QString value;
        qsizetype taken = 0;
        if (arguments[i] == QLatin1String("--lang")) {
            // A trailing "--lang" with no value is removed alone; its empty value matches no code,
            // so it counts as bad. When several are given, the last valid one wins and *bad holds
            // the last invalid one.
            taken = i + 1 < arguments.size() ? 2 : 1;
            if (taken == 2)
                value = arguments[i + 1];
        } else if (arguments[i].startsWith(QLatin1String("--lang="))) {
            taken = 1;
            value = arguments[i].mid(7);
        } else {
            ++i;
            continue;
        }
        // i stays in place after the removal, so the argument that moved into slot i is examined
        // next.
        arguments.remove(i, taken);
        if (const std::optional<UiLanguage> language = fromCode(value))
            forced = language;
        else if (bad)
            *bad = value;
    }
    return forced;
}

std::optional<UiLanguage> stored(SettingsFile &settings)
{
    return fromCode(QString::fromLatin1(settings.read(SettingsKeys::InterfaceLanguage)));
}

void store(SettingsFile &settings, std::optional<UiLanguage> language)
{
    // nullopt writes an empty record, which stored() reads back as nullopt.
    settings.write(SettingsKeys::InterfaceLanguage, language ? code(*language).toLatin1() : QByteArray());
}

UiLanguage choose(std::optional<UiLanguage> forced, std::optional<UiLanguage> storedChoice, const QString &localeName)
{
    if (forced)
        return *forced;
    if (storedChoice)
        return *storedChoice;
    return fromLocaleName(localeName);
}

QLocale localeFor(UiLanguage language)
{
    const QLocale system = QLocale::system();
    // The system locale is kept when it already speaks the language, so an en_GB system keeps its
    // own date order; a Simplified Chinese system gets the Taiwan locale instead.
    if (language == UiLanguage::English) {
        if (system.language() == QLocale::English)
            return system;
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
    if (system.language() == QLocale::Chinese && system.script() == QLocale::TraditionalChineseScript)
        return system;
    return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
}

bool install(UiLanguage language)
{
    // Earlier translators are removed from the application before the vector destroys them.
    for (const auto &translator : g_installed)
        QCoreApplication::removeTranslator(translator.get());
    g_installed.clear();
    g_current = language;
    QLocale::setDefault(localeFor(language));

    const QString qtDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (language == UiLanguage::English) {
        // The texts as written are Chinese; Qt's own are English already.
        return load(QStringLiteral("dayvane_en"), QStringLiteral(":/i18n"));
    }
    // The texts written in English (those beyond the program's first
    // version) in Chinese; the rest are Chinese as written.
    const bool ours = load(QStringLiteral("dayvane_zh_TW"), QStringLiteral(":/i18n"));
    // Qt's dialogs in Traditional Chinese; missing on a system without
    // Qt's translations, where they stay English.
    load(QStringLiteral("qtbase_zh_TW"), qtDir);
    return ours;
}

UiLanguage current()
{
    return g_current;
}

} // namespace Language
