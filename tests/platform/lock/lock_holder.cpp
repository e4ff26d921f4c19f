// lock_holder APPDIR NAME: takes the application-directory lock as NAME,
// prints "held" (or "busy HOLDER" and exits 1), then keeps the lock until
// its standard input closes or it is killed. The tests' other process.

#include <cstdio>

#include <QString>

#include "platform/AppDirLock.h"

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    AppDirLock::Holder holder;
    const auto lock = AppDirLock::tryAcquire(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), &holder);
    if (!lock) {
        std::printf("busy %s\n", holder.describe().toUtf8().constData());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) { }
    return 0;
}
