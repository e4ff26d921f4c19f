#pragma once
// The application directory: the one folder that holds the settings file, the
// data folder DATA1, the log, the icon pictures and the sayings. Both programs
// resolve it the same way, so the converter and the application always meet.
//
// Rule: the directory named by DAYVANE_DIR when it is set; otherwise the
// program's own directory when it is writable; otherwise the per-user data
// directory (~/.local/share/dayvane). The result ends with a '/'.

#include <QString>

namespace AppDirectory {

// programDir: the directory of the running program (QCoreApplication::applicationDirPath()).
// A DAYVANE_DIR whose bytes are not valid UTF-8 is never decoded into some
// other folder: resolve throws EFileError naming it.
QString resolve(const QString &programDir);

// Why resolve() would refuse (the message of its error), or empty. Programs
// check it before they start so they can show it and end.
QString unusableReason();

// Creates the directory when missing; returns false when it cannot be made.
bool ensureExists(const QString &appDir);

// Creates the data folder (DATA1) when missing, readable by its owner only:
// it holds the diary, the organizer's passwords and the keyed files. An
// existing folder is left as it is. Returns false when it cannot be made.
bool ensurePrivateDir(const QString &dir);

// Puts the shipped icon pictures (Images/) and sayings (TAGS.DAT) into appDir
// whenever they are missing there. Existing files are never overwritten, so a
// user's own pictures and sayings stay.
void installShippedFiles(const QString &appDir);

} // namespace AppDirectory
