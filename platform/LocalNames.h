#pragma once
// File and directory names as the system gives them: bytes. Qt holds a name
// as a QString and turns the bytes into text with QFile::decodeName; bytes
// that are not valid UTF-8 become replacement characters, and the name then
// points at another file. Every place that takes a name from outside (an
// argument, an environment variable) passes it through here, and a name that
// does not come back to the same bytes is refused instead of being used.

#include <QByteArray>
#include <QString>

namespace LocalNames {

// True when QFile::encodeName(QFile::decodeName(bytes)) gives bytes back.
bool isFaithful(const QByteArray &bytes);

// The name for messages: printable ASCII as it is, every other byte as \xHH,
// so the message itself shows which bytes are wrong.
QString shown(const QByteArray &bytes);

// The name as text. Throws EFileError naming it (as shown() gives it) when it
// is not faithful; what names the origin, such as "DAYVANE_DIR", when given.
QString decode(const QByteArray &bytes, const QString &what = QString());

// The environment variable name as text: empty when unset or empty. Throws
// EFileError when its value is not faithful.
QString fromEnvironment(const char *name);

} // namespace LocalNames
