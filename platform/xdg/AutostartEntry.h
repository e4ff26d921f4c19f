#pragma once
// Programs that start with the user's session: desktop entries in the XDG
// autostart folder, $XDG_CONFIG_HOME/autostart (~/.config/autostart when
// XDG_CONFIG_HOME is unset, empty or not an absolute path). They take the
// place of the shortcuts that the Windows builds put in the Startup folder.
//
// An entry "<name>.desktop" holds:
//   [Desktop Entry]
//   Type=Application
//   Name=<name>
//   Exec=<program path>          quoted and escaped as the Desktop Entry
//                                format requires
//   Path=<working directory>     only when one is given
//   Comment=<description>
//   X-GNOME-Autostart-enabled=true
//
// Names become file names, so a name must not be empty, ".", "..", or hold
// '/' or NUL (EInvalidOperation). Failures to write or delete raise EFileError.

#include <QString>

namespace AutostartEntry {

// The autostart folder (it may not exist yet).
QString directory();

// directory() + "/" + name + ".desktop".
QString path(const QString &name);

// Writes the entry atomically, replacing one of the same name and creating
// the folder when it is missing. The program path and working directory must
// not contain control characters other than tab, newline and carriage
// return, which the format can carry (EInvalidOperation); in the name and
// description other control characters become spaces.
void write(const QString &name, const QString &programPath, const QString &description, const QString &workingDir = {});

// Deletes the entry. Gives false when there was none.
bool remove(const QString &name);

bool exists(const QString &name);

// The Exec= value for one program path without arguments, before the
// string escapes of the file are applied: the path in double quotes when it
// holds a reserved character, with ", `, $ and \ escaped inside the quotes,
// and every % doubled.
QString execArgument(const QString &programPath);

// A string value as the file stores it: \\ \n \t \r escapes, and \s for a
// leading space so that it is not taken for padding.
QString escapeValue(const QString &value);

} // namespace AutostartEntry
