#pragma once
// The start-up saying in its message box.

#include <QString>

// With a negative number gives "Count" of TAGS.DAT in appDir; with n >= 0
// shows saying n in the box "今日的思維諺語" (an empty box when it is
// missing), waits until it is closed and gives 0.
int ShowSaying(const QString &appDir, int n);
