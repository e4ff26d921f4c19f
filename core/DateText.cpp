#include "core/DateText.h"

namespace DateText {

QString shortFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString shortDate(const QDate &date, const QLocale &locale)
{
    if (!date.isValid())
        return {};
    return locale.toString(date, shortFormat(locale));
}

QString shortDateTime(const QDateTime &moment, const QLocale &locale)
{
    if (!moment.isValid())
        return {};
    // The time in 24 hours: some locales' own short time names the period of
    // the day in a form QLocale does not write ("B" in zh_TW).
    return shortDate(moment.date(), locale) + QLatin1Char(' ') + moment.time().toString(QStringLiteral("HH:mm"));
}

} // namespace DateText
