#pragma once
// Today's date and the present time, in one place so tests can fix them.

#include <QDate>
#include <QDateTime>

namespace Clock {

QDateTime now();
QDate today();

// Tests only: from now on now() gives this moment (an invalid one returns to
// the system clock).
void setFixedForTests(const QDateTime &moment);

} // namespace Clock
