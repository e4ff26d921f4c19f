#pragma once
// The words and characters of an entry, for the status line.

#include <QString>
#include <QStringView>

struct TextCounts {
    int words = 0;
    int characters = 0;
    bool operator==(const TextCounts &) const = default;
};

// Counts text as a reader would:
// - characters: every character (a surrogate pair is one), spaces included,
//   line and paragraph breaks not;
// - words: each Chinese, Japanese or Korean character is a word of its own
//   (those scripts do not put spaces between words); any other run of
//   characters between spaces and CJK characters is one word when it holds a
//   letter or digit ("don't", "e-mail", "3.5" are one word each; a lone dash
//   or a CJK comma is none).
TextCounts countText(QStringView text);

// The characters of the scripts written without spaces between words (Han,
// Hiragana, Katakana, Hangul, Bopomofo): each is a word of its own.
bool isCjkCharacter(char32_t c);
