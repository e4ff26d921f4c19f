#include "core/diary/TextCounts.h"

#include <QChar>

bool isCjkCharacter(char32_t c)
{
    // Below U+1100 (Hangul Jamo) no character belongs to these scripts.
    if (c < 0x1100)
        return false;
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo: return true;
    default: return false;
    }
}

namespace {

bool isBreak(char32_t c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

} // namespace

TextCounts countText(QStringView text)
{
    TextCounts counts;
    bool inRun = false;      // inside a run of non-space, non-CJK characters
    bool runHasWord = false; // that run holds a letter or digit
    auto endRun = [&] {
        if (inRun && runHasWord)
            ++counts.words;
        inRun = runHasWord = false;
    };
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = s[i];
        if (c < 0x80) {
            // ASCII, most of many diaries, without the Unicode tables.
            if (c == u'\n' || c == u'\r') {
                endRun();
                continue;
            }
            ++counts.characters;
            if (c == u' ' || (c >= 0x09 && c <= 0x0d)) {
                endRun();
            } else {
                inRun = true;
                runHasWord = runHasWord || (c >= u'0' && c <= u'9') || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z');
            }
            continue;
        }
        // A surrogate pair is one character; a lone surrogate counts as one.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1]))
            c = QChar::surrogateToUcs4(char16_t(c), s[++i]);
        if (!isBreak(c))
            ++counts.characters;
        if (QChar::isSpace(c) || isBreak(c)) {
            endRun();
        } else if (isCjkCharacter(c)) {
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
