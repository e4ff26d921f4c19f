#pragma once
// The reversible byte transform between a password and the key that scrambles
// the data files. The key stored as "System"/"Handle" in calstore.dat and the
// DataKey of a session are PasswordTransform(password, Forward).
//
// Every byte is moved by kPasswordShift, forward up and reverse down (modulo
// 256). A byte that becomes 0 ends the text: the result is cut just before it.
// The text is also taken only up to its own first NUL byte.
//
// Length: the whole text is transformed, however long. (Builds that used a
// 256-byte working buffer could only hold 255 bytes; cutting here as well
// would make reverse(forward(x)) differ from x for longer passwords and lock
// their owner out at the start-up check, so no cut is made.)

#include <QByteArray>

enum class TransformDirection { Forward, Reverse };

// The shift is 3 because the byte 256 - 3 = 0xFD never occurs in UTF-8 text,
// so the forward transform never cuts a UTF-8 password. It must never change:
// every stored key of every build depends on it.
constexpr int kPasswordShift = 3;

QByteArray PasswordTransform(const QByteArray &text, TransformDirection dir);
