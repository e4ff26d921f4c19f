#pragma once
// The text form of a root file (grammar in doc/registry.md):
//
//   Dayvane Registry 1                        first line, the signature
//   ; comment                                 ';' or '#' lines are skipped
//   [HKEY_LOCAL_MACHINE\Software\Brellin]     a key, root name first
//   "name"="value"                            a value of the key above
//
// Key names escape '%', control characters and C1 controls as %XX. Value
// names and values are quoted; inside the quotes \\ \" \n \r \t and \xHH
// stand for bytes, and every byte that is not printable valid UTF-8 is
// written as \xHH, so any byte string survives the round trip and the file
// stays readable text.

#include <memory>

#include <QByteArray>
#include <QString>

#include "platform/registry/RegistryTree.h"

namespace RegistryFormat {

inline constexpr char kSignature[] = "Dayvane Registry 1";

// Thrown by parse(); the store turns it into an EFileError that names the file.
struct ParseError {
    int line; // 1-based
    QString reason;
};

// The whole file for a root. Keys without values are written only when they
// have no subkeys; a key with subkeys exists through them.
QByteArray serialize(const RegistryNode &root, const QString &rootName);

// Reads a whole file. An empty file (or one of blanks only) is an empty root.
// Throws ParseError for anything that is not in the grammar, so a damaged
// file is never mistaken for an empty one and overwritten.
std::unique_ptr<RegistryNode> parse(const QByteArray &text, const QString &rootName);

// The body of a quoted string (without the quotes) and its reverse. unquote
// gives false on a bad escape.
QByteArray escapeQuoted(const QByteArray &bytes);
bool unescapeQuoted(const QByteArray &body, QByteArray *out);

// The name that name bytes in a file stand for: UTF-8, where a leading U+FEFF
// is a character of the name like any other (a byte-order mark is a thing of
// the file's start only). Malformed sequences read as U+FFFD.
QString decodeName(const QByteArray &bytes);

// Whether a key or value name survives the file unchanged. Every name that
// is valid UTF-16 does; a lone surrogate has no UTF-8 form and is refused.
bool isStorableName(const QString &name);

// One key name as it appears between backslashes in a key line, and back.
QByteArray escapeKeyName(const QString &name);
bool unescapeKeyName(const QByteArray &text, QString *out);

} // namespace RegistryFormat
