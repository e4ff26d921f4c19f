#pragma once
// Text bytes from files of this system and of older Windows builds.
//
// Bytes are UTF-8; text that is not valid UTF-8 is read as Windows code page
// 950 (Big5), so files written by older Windows builds stay readable.

#include <QByteArray>
#include <QString>

namespace LegacyText {

QString decode(const QByteArray &bytes);
// The bytes as code page 950 (Big5), whether or not they are valid UTF-8: for
// callers that decided the encoding for a whole file.
QString decodeBig5(const QByteArray &bytes);
QByteArray encode(const QString &text); // always UTF-8

} // namespace LegacyText
