/*
 * Gives the current time, or a moment fixed by tests, through one function-local QDateTime shared
 * by now and today.
 */
#include "platform/Clock.h"

namespace Clock {

namespace {
QDateTime &fixedMoment()
{
    static QDateTime moment;
    return moment;
}
} // namespace

QDateTime now()
{
    return fixedMoment().isValid() ? fixedMoment() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setFixedForTests(const QDateTime &moment)
{
    fixedMoment() = moment;
}

} // namespace Clock
