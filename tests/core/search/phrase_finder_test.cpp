// The phrase finder against QString::indexOf, which Find has always used: the
// same place for every text, phrase, start and case rule, including the
// characters whose case folds in unusual ways and places near the ends of the
// eight-character blocks the finder looks at.

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QString>

#include "core/search/PhraseFinder.h"

namespace {

// Qt's search on the texts with their widths folded: full-width ASCII
// (U+FF01..U+FF5E) equals half-width.
qsizetype qtIndex(const QString &text, const QString &phrase, qsizetype from, bool matchCase)
{
    if (phrase.isEmpty() || from < 0 || from > text.size())
        return -1;
    return PhraseFinder::foldWidths(text).indexOf(PhraseFinder::foldWidths(phrase), from,
                                                  matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

struct Case {
    const char16_t *text;
    const char16_t *phrase;
    qsizetype from;
    bool matchCase;
    qsizetype expected;
};

TEST(PhraseFinder, KnownCases)
{
    const Case cases[] = {
        {u"An absent phrase", u"ABSENT", 0, false, 3},
        {u"An absent phrase", u"ABSENT", 0, true, -1},
        {u"An absent phrase", u"absent", 4, false, -1},
        {u"An absent phrase", u"e", 16, false, -1}, // from at the end
        {u"An absent phrase", u"e", 17, false, -1}, // from past the end
        {u"An absent phrase", u"", 0, false, -1},   // an empty phrase is found nowhere
        {u"short", u"longer than it", 0, false, -1},
        {u"0123456789abcdefXYZ", u"xyz", 0, false, 16},        // at the very end, after two blocks
        {u"0123456xyz", u"XYZ", 0, false, 7},                  // across a block's edge
        {u"\u212Aelvin", u"kelvin", 0, false, 0},              // Kelvin sign folds to k
        {u"mi\u017Fs", u"SS", 0, false, 2},                    // long s folds to s
        {u"\u03A3\u03C3\u03C2", u"\u03C2\u03C2", 0, false, 0}, // final sigma
        {u"stra\u00DFe", u"strasse", 0, false, -1},            // no full folding
        {u"\u4ECA\u5929\u5F88\u597D", u"\u5F88\u597D", 0, false, 2},
        {u"x\U00010400y", u"\U00010428", 0, false, 1}, // surrogates at the ends: Qt's own search
        {u"x\U00010400y\U00010428", u"y\U00010428", 0, false, 3},
        {u"ab\U00010400cd", u"\U00010428CD", 0, false, 2},
        {u"\uFF41\uFF42\uFF43\uFF11", u"abc1", 0, false, 0}, // full width in the text
        {u"abc1", u"\uFF41\uFF42\uFF43\uFF11", 0, false, 0}, // and in the phrase
        {u"x\uFF21\uFF22\uFF23", u"abc", 0, true, -1},       // width folds, case still counts
        {u"x\uFF21\uFF22\uFF23", u"ABC", 0, true, 1},
        {u"\u4ECA\uFF01", u"\u4ECA!", 0, true, 0}, // full-width punctuation
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QString phrase = QString::fromUtf16(c.phrase);
        SCOPED_TRACE(text.toStdString() + " / " + phrase.toStdString());
        const PhraseFinder finder(phrase, c.matchCase);
        EXPECT_EQ(finder.indexIn(text, c.from), c.expected);
        EXPECT_EQ(finder.indexIn(text, c.from), qtIndex(text, phrase, c.from, c.matchCase));
    }
}

TEST(PhraseFinder, AgreesWithQtOnRandomText)
{
    // Units whose case folds together, others that do not, and surrogates
    // (paired and alone).
    const char16_t alphabet[] = {u'a',   u'A',   u'b',   u'B',   u'k',   u'K',   0x212A, u's',   u'S',
                                 0x017F, 0x03C3, 0x03A3, 0x03C2, 0x4E2D, u' ',   0x00E9, 0x00C9, 0xD801,
                                 0xDC00, 0xDC28, 0xFF41, 0xFF21, 0xFF4B, 0xFF2B, u'1',   0xFF11, 0x3000};
    QRandomGenerator random(17);
    const auto randomText = [&](int length) {
        QString s;
        for (int i = 0; i < length; ++i)
            s += QChar(alphabet[random.bounded(int(std::size(alphabet)))]);
        return s;
    };
    int found = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString text = randomText(random.bounded(0, 60));
        QString phrase;
        if (!text.isEmpty() && random.bounded(3) != 0) {
            // A piece of the text with its case changed here and there, so
            // that it is often found.
            const int start = random.bounded(int(text.size()));
            phrase = text.mid(start, random.bounded(1, 9));
            for (QChar &c : phrase) {
                if (random.bounded(2))
                    c = c.isUpper() ? c.toLower() : c.toUpper();
            }
        } else {
            phrase = randomText(random.bounded(1, 5));
        }
        const bool matchCase = random.bounded(4) == 0;
        const PhraseFinder finder(phrase, matchCase);
        for (const qsizetype from : {qsizetype(0), qsizetype(random.bounded(int(text.size()) + 2))}) {
            const qsizetype expected = qtIndex(text, phrase, from, matchCase);
            ASSERT_EQ(finder.indexIn(text, from), expected)
                << "text " << text.toStdString() << " phrase " << phrase.toStdString() << " from " << from;
            found += expected >= 0;
            // Whole words: the first of Qt's places whose sides end words.
            const QString folded = PhraseFinder::foldWidths(text);
            const auto joins = [&folded](qsizetype at) {
                return at > 0 && at < folded.size() && isWordCharacter(folded[at - 1].unicode())
                    && isWordCharacter(folded[at].unicode());
            };
            qsizetype whole = expected;
            while (whole >= 0 && (joins(whole) || joins(whole + phrase.size())))
                whole = qtIndex(text, phrase, whole + 1, matchCase);
            ASSERT_EQ(PhraseFinder(phrase, FindOptions{matchCase, true, false}).indexIn(text, from), whole)
                << "whole words: text " << text.toStdString() << " phrase " << phrase.toStdString();
        }
    }
    EXPECT_GT(found, 5000); // the comparison saw many matches, not only misses
}

// Whole words, regular expressions and width folding, as the Find page and
// dayvane-records find use them.
TEST(PhraseFinder, Options)
{
    struct OptionCase {
        const char16_t *text;
        const char16_t *phrase;
        FindOptions options;
        qsizetype position;
        qsizetype length;
    };
    const FindOptions words{false, true, false};
    const FindOptions regex{false, false, true};
    const FindOptions regexWords{false, true, true};
    const FindOptions regexCase{true, false, true};
    const OptionCase cases[] = {
        {u"the cathedral cat", u"cat", words, 14, 3}, // not inside "cathedral"
        {u"concat cat_x cat.", u"cat", words, 13, 3}, // '_' is part of a word
        {u"Cat", u"cat", words, 0, 3},
        {u"e-mail", u"mail", words, 2, 4},                     // a dash ends a word
        {u"\u4ECA\u5929\u5F88\u597D", u"\u5929", words, 1, 1}, // each CJK character is a word
        {u"abc\u4ECA\u5929", u"abc", words, 0, 3},             // Latin next to CJK
        {u"\uFF41\uFF42\uFF43x abc", u"abc", words, 5, 3},     // full-width letters are letters
        {u"\uFF41\uFF42\uFF43\uFF11", u"ABC1", words, 0, 4},
        {u"no words here", u"or", words, -1, 0},
        {u"Meeting at 10:30 and 9:05", u"\\d+:\\d\\d", regex, 11, 5},
        {u"Meeting at \uFF11\uFF10:30", u"\\d+:\\d\\d", regex, 11, 5}, // widths fold for patterns too
        {u"ABC abc", u"abc", regexCase, 4, 3},
        {u"ABC abc", u"abc", regex, 0, 3},
        {u"\u4ECA\u5929 ok", u"\\w+", regex, 0, 2}, // \w takes Chinese characters
        {u"aaa", u"x*", regex, -1, 0},              // an empty match is none
        {u"cathedral cat", u"ca\\w*", regexWords, 0, 9},
        {u"concat cat", u"cat", regexWords, 7, 3},
        {u"\uFF41\uFF42\uFF43", u"\uFF41bc", regex, 0, 3}, // full-width letters in the pattern
    };
    for (const OptionCase &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QString phrase = QString::fromUtf16(c.phrase);
        SCOPED_TRACE(text.toStdString() + " / " + phrase.toStdString());
        const PhraseFinder finder(phrase, c.options);
        ASSERT_TRUE(finder.isValid()) << finder.errorText().toStdString();
        const PhraseFinder::Match m = finder.matchIn(text);
        EXPECT_EQ(m.position, c.position);
        if (c.position >= 0) {
            EXPECT_EQ(m.length, c.length);
        }
    }

    // A pattern that does not compile finds nothing and says why and where.
    for (const char16_t *bad : {u"(unclosed", u"a**", u"[z-a]"}) {
        const PhraseFinder finder(QString::fromUtf16(bad), regex);
        EXPECT_FALSE(finder.isValid());
        EXPECT_TRUE(finder.errorText().contains(QStringLiteral("at character"))) << finder.errorText().toStdString();
        EXPECT_EQ(finder.indexIn(QStringLiteral("(unclosed a** z")), -1);
    }
}

} // namespace
