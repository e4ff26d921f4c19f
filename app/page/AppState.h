#pragma once
// Program-wide state of the running application, shared by the main window and
// its pages. One instance, owned by the main window, alive from start-up to exit.

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTextEdit>

#include "recordstore/DataKeys.h"

struct AppState {
    QString AppExeName; // full path of the running program
    QString AppDir;     // the application directory, with its trailing '/'
    QString BuildText;  // the build label of the About box

    // Keys of the data files: the password after the password transform
    // (empty when no password is set: the files are then unscrambled), and
    // for a sealed diary the data key that seals them (DataKeys.h).
    DataKeys DataKey;
    DataKeys PreviousKey; // the data keys before the last password change

    // The rich edit on which the formatting toolbar acts.
    QPointer<QTextEdit> ActiveEditor;
    // The entry editor's default character format, given to every loaded entry.
    QTextCharFormat DefaultAttributes;

    bool FirstActivation = true; // until the first activation finished its one-time work
    bool DiaryReady = false;     // until the main window's creation finished
    bool PasswordFailed = true;  // result of the start-up password gate

    QString dataDir() const { return AppDir + QStringLiteral("DATA1/"); }
};
