#pragma once
// The application directory: the one folder that holds the settings file, the
// data folder DATA1, the log, the icon pictures and the sayings. Both programs
// resolve it the same way, so the converter and the application always meet.
//
// Rule: the directory named by DAYVANE_DIR when it is set; otherwise the
// program's own directory when it is writable and not a system-wide program
// directory (/usr/bin, /usr/local/bin, /bin or the one the build installs
// to: every user of the machine shares those, so one user's diary never goes
// there, not even when run as root); otherwise the per-user data directory
// (~/.local/share/dayvane). The result ends with a '/'.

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

// True when dir (after following links) is one of the system-wide program
// directories named above.
bool isSharedProgramDir(const QString &dir);

// Where an installation keeps its shipped pictures and sayings, relative to
// the program: <programDir>/../share/dayvane/ (ends with '/').
QString installedDataDir(const QString &programDir);

// Puts the shipped icon pictures (Images/) and sayings (TAGS.DAT, and the
// English ones TAGS_EN.DAT) into appDir
// whenever they are missing there. They are taken from the installation's data
// directory (installedDataDir(programDir)) when it holds them, so a packager
// or administrator may replace them; otherwise from the copies compiled into
// the program. Existing files are never overwritten, so a user's own pictures
// and sayings stay.
void installShippedFiles(const QString &appDir, const QString &programDir = QString());

} // namespace AppDirectory
