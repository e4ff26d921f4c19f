// The phrase finder against QString::indexOf, which Find has always used: the
// same place for every text, phrase, start and case rule, including the
// characters whose case folds in unusual ways and places near the ends of the
// eight-character blocks the finder looks at.

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QString>

#include "app/search/PhraseFinder.h"

namespace {

qsizetype qtIndex(const QString &text, const QString &phrase, qsizetype from, bool matchCase)
{
    if (phrase.isEmpty() || from < 0 || from > text.size())
        return -1;
    return text.indexOf(phrase, from, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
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
        {u"An absent phrase", u"e", 16, false, -1},          // from at the end
        {u"An absent phrase", u"e", 17, false, -1},          // from past the end
        {u"An absent phrase", u"", 0, false, -1},            // an empty phrase is found nowhere
        {u"short", u"longer than it", 0, false, -1},
        {u"0123456789abcdefXYZ", u"xyz", 0, false, 16},      // at the very end, after two blocks
        {u"0123456xyz", u"XYZ", 0, false, 7},                // across a block's edge
        {u"\u212Aelvin", u"kelvin", 0, false, 0},            // Kelvin sign folds to k
        {u"mi\u017Fs", u"SS", 0, false, 2},                  // long s folds to s
        {u"\u03A3\u03C3\u03C2", u"\u03C2\u03C2", 0, false, 0}, // final sigma
        {u"stra\u00DFe", u"strasse", 0, false, -1},          // no full folding
        {u"\u4ECA\u5929\u5F88\u597D", u"\u5F88\u597D", 0, false, 2},
        {u"x\U00010400y", u"\U00010428", 0, false, 1},       // surrogates at the ends: Qt's own search
        {u"x\U00010400y\U00010428", u"y\U00010428", 0, false, 3},
        {u"ab\U00010400cd", u"\U00010428CD", 0, false, 2},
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
    const char16_t alphabet[] = {u'a', u'A', u'b', u'B', u'k', u'K', 0x212A, u's', u'S', 0x017F, 0x03C3, 0x03A3,
                                 0x03C2, 0x4E2D, u' ', 0x00E9, 0x00C9, 0xD801, 0xDC00, 0xDC28};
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
        }
    }
    EXPECT_GT(found, 5000); // the comparison saw many matches, not only misses
}

} // namespace
