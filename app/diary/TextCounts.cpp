#include "app/diary/TextCounts.h"

#include <QChar>
#include <QList>
#include <QStringView>

namespace {

// The scripts written without spaces between words, where a character
// stands for a word.
bool isCjk(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return true;
    default:
        return false;
    }
}

bool isBreak(char32_t c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

} // namespace

TextCounts countText(const QString &text)
{
    TextCounts counts;
    bool inRun = false;     // inside a run of non-space, non-CJK characters
    bool runHasWord = false; // that run holds a letter or digit
    auto endRun = [&] {
        if (inRun && runHasWord)
            ++counts.words;
        inRun = runHasWord = false;
    };
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (!isBreak(c))
            ++counts.characters;
        if (QChar::isSpace(c) || isBreak(c)) {
            endRun();
        } else if (isCjk(c)) {
            endRun();
            ++counts.words;
        } else {
            inRun = true;
            runHasWord = runHasWord || QChar::isLetterOrNumber(c);
        }
    }
    endRun();
    return counts;
}
