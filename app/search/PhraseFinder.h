#pragma once

#include <array>

#include <QString>
#include <QStringView>

// Finds a phrase in entry texts exactly where QString::indexOf finds it, with
// or without matching case, but faster without: Qt folds the case of every
// character it passes, while this looks for places where both the phrase's
// first and last characters may stand, eight characters at a time, and
// compares the phrase only there.
//
// Made once per search and shared by the threads that search months: it is
// never changed after it is made.
class PhraseFinder {
public:
    PhraseFinder(const QString &phrase, bool matchCase);

    // The first place at or after from where the phrase stands, or -1. An
    // empty phrase is found nowhere (Find next would stand still on it).
    qsizetype indexIn(QStringView text, qsizetype from = 0) const;

private:
    // The UTF-16 units that fold to the same character as one of the phrase.
    struct Units {
        std::array<char16_t, 8> unit{};
        int count = 0;
    };
    static bool unitsFoldingLike(char16_t c, Units &out);
    qsizetype scan(QStringView text, qsizetype from) const;

    QString m_phrase;
    bool m_matchCase;
    bool m_fast = false; // without case, and the first and last characters are no surrogates
    Units m_first;
    Units m_last;
    QString m_asciiLower; // the phrase in lower case when it is all ASCII
};
