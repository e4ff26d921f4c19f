/*
 * Turns file bytes into text, reading them as UTF-8 when the whole input decodes cleanly and as
 * Big5 otherwise, and writes text back as UTF-8.
 */
#include "platform/LegacyText.h"

#include <QStringDecoder>

namespace LegacyText {

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return decodeBig5(bytes);
}

QString decodeBig5(const QByteArray &bytes)
{
    QStringDecoder big5("Big5", QStringDecoder::Flag::Stateless);
    // isValid() is false when this Qt has no Big5 codec; Latin-1 then keeps each byte as one
    // character.
    if (big5.isValid())
        return big5(bytes);
    return QString::fromLatin1(bytes);
}

QByteArray encode(const QString &text)
{
    return text.toUtf8();
}

} // namespace LegacyText
