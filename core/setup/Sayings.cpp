#include "core/setup/Sayings.h"

#include <QFileInfo>

#include "core/Language.h"
#include "core/Settings.h"
#include "platform/Errors.h"
#include "platform/ini/IniFile.h"

namespace Sayings {

QString filePath(const QString &appDir)
{
    if (Language::current() == UiLanguage::English) {
        const QString english = appDir + QString::fromLatin1(kEnglishFileName);
        if (QFileInfo::exists(english))
            return english;
    }
    return appDir + QString::fromLatin1(kFileName);
}

int count(const QString &appDir)
{
    return IniFile(filePath(appDir)).readInteger(QString::fromLatin1(kSection), QStringLiteral("Count"), 0);
}

QString text(const QString &appDir, int n)
{
    QString saying = IniFile(filePath(appDir)).readString(QString::fromLatin1(kSection), QStringLiteral("T%1").arg(n));
    saying.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return saying;
}

int AdvanceSayingCounter(SettingsFile &settings, const QString &appDir)
{
    int n = settings.read(SettingsKeys::Inspire);
    if (n <= 0)
        return 0;
    // A sayings file that exists but cannot be read counts as having no
    // sayings here, so the rest of the start-up goes on; showing the saying
    // at its end then reports the file.
    int c = 0;
    try {
        c = count(appDir);
    } catch (const EFileError &) {
        c = 0;
    }
    // Count < n + 1, written so that the largest counter cannot overflow.
    if (n >= c)
        n = 1;
    settings.write(SettingsKeys::Inspire, n + 1);
    return n;
}

} // namespace Sayings
