// The password transform: cuts at a byte that becomes NUL, round trips
// everything else, at any length.

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include "recordstore/PasswordTransform.h"

namespace {

// One row of the table: the input bytes, the direction to transform them in, and the bytes
// expected back.
struct Case {
    const char *name;
    QByteArray text;
    TransformDirection dir;
    QByteArray expected;
};

} // namespace

TEST(PasswordTransformTest, CasesOfBothDirections)
{
    const auto F = TransformDirection::Forward;
    const auto R = TransformDirection::Reverse;
    const QList<Case> cases{
        {"empty forward", {}, F, {}},
        {"empty reverse", {}, R, {}},
        {"ascii forward", "abc", F, "def"},
        {"ascii reverse", "def", R, "abc"},
        {"wraps above 255", QByteArray("\xfe\xff", 2), F, QByteArray("\x01\x02", 2)},
        {"wraps below 0", QByteArray("\x01\x02", 2), R, QByteArray("\xfe\xff", 2)},
        {"253 cuts the forward result",
         QByteArray("ab\xfd"
                    "cd",
                    5),
         F, "de"},
        {"253 first gives nothing",
         QByteArray("\xfd"
                    "abc",
                    4),
         F,
         {}},
        {"3 cuts the reverse result", QByteArray("de\x03gh", 5), R, "ab"},
        {"text ends at its first NUL", QByteArray("ab\0cd", 5), F, "de"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing hex strings makes a failure print bytes such as fd or 00 readably, where raw
        // bytes would be unprintable.
        EXPECT_EQ(PasswordTransform(c.text, c.dir).toHex(), c.expected.toHex());
    }
}

TEST(PasswordTransformTest, ReverseUndoesForward)
{
    QByteArray everyByte;
    // The loop starts at 1 because a NUL would end the text. The byte skipped here is the one
    // Forward turns into NUL, so every other byte value must survive the round trip.
    for (int b = 1; b < 256; ++b) {
        if (b != 256 - kPasswordShift)
            everyByte.append(static_cast<char>(b));
    }
    const QList<QByteArray> texts{
        "secret",
        QString::fromUtf8("密碼 Ünïcödé ✓ 😀").toUtf8(), // UTF-8 never holds 0xFD
        everyByte, QByteArray(1000, 'x') + "tail",      // no length limit
    };
    for (const QByteArray &text : texts) {
        const QByteArray key = PasswordTransform(text, TransformDirection::Forward);
        // Forward keeps the length, so no byte of these texts was turned into NUL and cut off.
        EXPECT_EQ(key.size(), text.size());
        EXPECT_EQ(PasswordTransform(key, TransformDirection::Reverse), text);
    }
}
