#pragma once

#include <array>
#include <memory>

#include <QList>
#include <QString>
#include <QStringView>

class QRegularExpression;

// How Find matches its phrase. Widths always fold: the full-width forms of
// the ASCII characters (U+FF01 to U+FF5E, as a Chinese input method types
// them) equal their half-width forms (U+0021 to U+007E), so ａｂｃ１ finds
// abc1 and the other way round.
struct FindOptions {
    bool matchCase = false;  // upper and lower case must match exactly
    bool wholeWords = false; // the match neither starts nor ends inside a word
    bool regex = false;      // the phrase is a regular expression (QRegularExpression)
    bool operator==(const FindOptions &) const = default;
};

// Finds a phrase in entry texts. A plain phrase is found where QString::indexOf
// finds it in the texts with their widths folded, with or without matching
// case, but faster without: Qt folds the case of every character it passes,
// while this looks for places where both the phrase's first and last
// characters may stand (in any case and width), eight characters at a time,
// and compares the phrase only there.
//
// Whole words: a word is a run of letters, digits and '_' outside the CJK
// scripts; each CJK character is a word of its own (as TextCounts counts
// them). A match is whole when the characters on each side of it do not
// continue a word that its first or last character belongs to.
//
// A regular expression matches case-insensitively unless matchCase, with
// Unicode properties (\w takes Chinese characters too), against the text with
// its widths folded; full-width letters and digits in the pattern are taken
// as half-width. A match of no characters is no match.
//
// Made once per search and shared by the threads that search months: it is
// never changed after it is made.
class PhraseFinder {
public:
    PhraseFinder(const QString &phrase, FindOptions options);
    PhraseFinder(const QString &phrase, bool matchCase) : PhraseFinder(phrase, FindOptions{matchCase}) { }
    ~PhraseFinder();

    struct Match {
        qsizetype position = -1; // -1: none
        qsizetype length = 0;
    };
    // The first match at or after from. An empty phrase (or a pattern that
    // is not valid) is found nowhere: Find next would stand still on it.
    Match matchIn(QStringView text, qsizetype from = 0) const;
    qsizetype indexIn(QStringView text, qsizetype from = 0) const { return matchIn(text, from).position; }
    // Every match in text: the first from its start, each next one from the
    // end of the last (the places Find and then Find next step through).
    QList<Match> matchesIn(QStringView text) const;

    // False for a regular expression that does not compile; errorText() then
    // says why and where, for the user.
    bool isValid() const { return m_error.isEmpty(); }
    const QString &errorText() const { return m_error; }

    // The half-width form of a full-width ASCII character; any other unit
    // as it is.
    static constexpr char16_t foldWidth(char16_t c) { return c >= 0xFF01 && c <= 0xFF5E ? char16_t(c - 0xFEE0) : c; }
    static QString foldWidths(QStringView text);

private:
    // The UTF-16 units that fold to the same character as one of the phrase.
    struct Units {
        std::array<char16_t, 8> unit{};
        int count = 0;
    };
    bool unitsFoldingLike(char16_t c, Units &out) const;
    qsizetype scan(QStringView text, qsizetype from) const;
    qsizetype scanWide(const char16_t *s, qsizetype &i, qsizetype lastStart) const;
    template <int FirstCount, int LastCount>
    qsizetype scanWideWith(const char16_t *s, qsizetype &i, qsizetype lastStart) const;
    bool matchesAt(const char16_t *s, qsizetype i) const;
    qsizetype firstCandidateMatch(const char16_t *s, qsizetype i, unsigned mask) const;
    bool wholeAt(QStringView text, qsizetype position, qsizetype length) const;
    Match plainMatch(QStringView text, qsizetype from) const;
    Match regexMatch(QStringView text, qsizetype from) const;

    QString m_phrase; // with its widths folded
    FindOptions m_options;
    bool m_fast = false;  // the first and last characters are no surrogates, nor any between
    bool m_folds = false; // the phrase has a character that widths fold (or case, without matchCase)
    Units m_first;
    Units m_last;
    // The units the scan compares: those above, or, when it makes fewer,
    // each with bit 0x20 set, compared with the text's units with that bit
    // set (a and A, ａ and Ａ become one comparison each). A looser test
    // only lets more places through to matchesAt, which decides.
    Units m_firstScan;
    Units m_lastScan;
    char16_t m_firstMask = 0;
    char16_t m_lastMask = 0;
    std::unique_ptr<QRegularExpression> m_regex;
    QString m_error;
};

// Whole words and CJK: the characters that words are made of, and those that
// are a word on their own.
bool isWordCharacter(char16_t c);
