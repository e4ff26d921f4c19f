/*
 * With n below zero, returns the number of sayings in appDir. Otherwise it shows saying n under a
 * translated caption and returns 0.
 */
#include "app/setup/SayingBox.h"

#include <QCoreApplication>

#include "app/page/PlainMessage.h"
#include "core/setup/Sayings.h"

int ShowSaying(const QString &appDir, int n)
{
    if (n < 0)
        return Sayings::count(appDir);
    PlainMessage::show(QCoreApplication::translate("SayingBox", "今日的思維諺語"), Sayings::text(appDir, n));
    return 0;
}
