/*
 * Lets a name in only when its bytes survive QFile's decode and re-encode unchanged, and otherwise
 * throws EFileError with the bytes spelled out by shown(). fromEnvironment() puts environment
 * values through the same check.
 */
#include "platform/LocalNames.h"

#include <QCoreApplication>
#include <QFile>

#include "platform/Errors.h"

namespace LocalNames {

bool isFaithful(const QByteArray &bytes)
{
    // When decoding turns some bytes into replacement characters, re-encoding gives other bytes
    // and the comparison fails.
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

QString shown(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Example: the bytes 'a' and 0xFF give "a\xff", and a tab gives "\x09" rather than a raw
        // control character.
        if (byte >= 0x20 && byte < 0x7f)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text;
}

QString decode(const QByteArray &bytes, const QString &what)
{
    if (isFaithful(bytes))
        return QFile::decodeName(bytes);
    const QString message = what.isEmpty()
        ? QCoreApplication::translate("LocalNames",
                                      "The name \"%1\" is not valid UTF-8; it cannot be used. Rename it or give "
                                      "another name.")
              .arg(shown(bytes))
        : QCoreApplication::translate("LocalNames",
                                      "%1 names \"%2\", which is not valid UTF-8; it cannot be used. Rename it or "
                                      "give another name.")
              .arg(what, shown(bytes));
    throw EFileError(message);
}

QString fromEnvironment(const char *name)
{
    const QByteArray value = qgetenv(name);
    // An unset and an empty variable both give an empty string without a check; the variable's own
    // name becomes what in the message.
    if (value.isEmpty())
        return QString();
    return decode(value, QString::fromLatin1(name));
}

} // namespace LocalNames
