#include "recordstore/PasswordTransform.h"

QByteArray PasswordTransform(const QByteArray &text, TransformDirection dir)
{
    const int shift = dir == TransformDirection::Forward ? kPasswordShift : -kPasswordShift;
    QByteArray result;
    result.reserve(text.size());
    for (const char c : text) {
        if (c == '\0')
            break; // the text ends at its first NUL
        const auto moved = static_cast<unsigned char>(static_cast<unsigned char>(c) + shift);
        if (moved == 0)
            break; // a byte that becomes NUL ends the working text
        result.append(static_cast<char>(moved));
    }
    return result;
}
