/*
 * Finds a phrase where QStringView::indexOf would, with a faster path for searches that ignore
 * case. The constructor takes that path only when the phrase is not empty and its first and last
 * units are not surrogates. Each of those two units must also have at most eight UTF-16 units
 * folding like it. scan then tests only places whose first and last units are in those sets, with
 * SSE2 eight places per step. matchesAt confirms each candidate, comparing ASCII text directly and
 * leaving everything else to Qt's case-insensitive compare.
 */
#include "app/search/PhraseFinder.h"

#include <algorithm>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Folds one UTF-16 unit on its own, as Qt folds units outside the surrogates.
char16_t fold(char16_t c)
{
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// Every unit outside the surrogates whose folded form is another unit, as
// (folded, unit), sorted: which units fold to a given one. Made once.
const std::vector<std::pair<char16_t, char16_t>> &foldedFrom()
{
    // Built on the first call; a function-local static is initialised once even when several
    // threads call at the same time.
    static const std::vector<std::pair<char16_t, char16_t>> table = [] {
        std::vector<std::pair<char16_t, char16_t>> t;
        for (char32_t u = 0; u <= 0xffff; ++u) {
            if (u >= 0xd800 && u <= 0xdfff)
                continue;
            const char16_t f = fold(char16_t(u));
            if (f != u)
                t.emplace_back(f, char16_t(u));
        }
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

bool isSurrogate(char16_t c)
{
    return c >= 0xd800 && c <= 0xdfff;
}

} // namespace

// Collects c, its folded form when that form folds to itself, and every unit the table maps to
// that form. With 'k' this gives 'k', 'K' and the Kelvin sign. It returns false once a ninth
// distinct unit would be needed.
bool PhraseFinder::unitsFoldingLike(char16_t c, Units &out)
{
    const char16_t f = fold(c);
    const auto add = [&out](char16_t u) {
        // A unit already in the set takes no slot.
        if (std::find(out.unit.begin(), out.unit.begin() + out.count, u) != out.unit.begin() + out.count)
            return true;
        if (out.count == int(out.unit.size()))
            return false;
        out.unit[size_t(out.count++)] = u;
        return true;
    };
    bool ok = add(c);
    if (fold(f) == f)
        ok = ok && add(f);
    const auto &table = foldedFrom();
    const auto range = std::equal_range(table.begin(), table.end(), std::pair<char16_t, char16_t>(f, 0),
                                        [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto it = range.first; ok && it != range.second; ++it)
        ok = add(it->second);
    return ok;
}

PhraseFinder::PhraseFinder(const QString &phrase, bool matchCase) : m_phrase(phrase), m_matchCase(matchCase)
{
    if (matchCase || phrase.isEmpty())
        return;
    const char16_t first = phrase.front().unicode();
    const char16_t last = phrase.back().unicode();
    // A surrogate's case depends on its neighbour: such phrases are left to Qt.
    if (isSurrogate(first) || isSurrogate(last))
        return;
    // When either set overflows, m_fast stays false and indexIn falls back to Qt.
    m_fast = unitsFoldingLike(first, m_first) && unitsFoldingLike(last, m_last);
    // Left empty for a phrase with any non-ASCII character, which turns off the ASCII comparison
    // in scan.
    if (std::all_of(phrase.cbegin(), phrase.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        m_asciiLower = phrase.toLower();
}

qsizetype PhraseFinder::indexIn(QStringView text, qsizetype from) const
{
    // from may equal the text's size, where nothing can be found; a negative or larger from gives
    // -1.
    if (m_phrase.isEmpty() || from < 0 || from > text.size())
        return -1;
    if (!m_fast)
        return text.indexOf(m_phrase, from, m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    return scan(text, from);
}

qsizetype PhraseFinder::scan(QStringView text, qsizetype from) const
{
    const qsizetype n = m_phrase.size();
    const qsizetype size = text.size();
    // This also guarantees lastStart >= from below.
    if (size - from < n)
        return -1;
    const char16_t *const s = text.utf16();
    const char16_t *const lower = m_asciiLower.isEmpty() ? nullptr : QStringView(m_asciiLower).utf16();
    const auto matchesAt = [&](qsizetype i) {
        // With one unit the set test already decides the match.
        if (n == 1)
            return true;
        if (lower) {
            // An ASCII phrase: ASCII characters of the text compare by their
            // lower case, and most places fail at once. A character past
            // ASCII may still fold to one (the Kelvin sign to k): Qt decides.
            for (qsizetype k = 0; k < n; ++k) {
                const char16_t c = s[i + k];
                // A unit past ASCII leaves the loop so Qt decides.
                if (c >= 0x80)
                    break;
                if (char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c) != lower[k])
                    return false;
                if (k == n - 1)
                    return true;
            }
        }
        return QStringView(s + i, n).compare(m_phrase, Qt::CaseInsensitive) == 0;
    };
    const auto isIn = [](const Units &units, char16_t c) {
        for (int k = 0; k < units.count; ++k) {
            if (units.unit[size_t(k)] == c)
                return true;
        }
        return false;
    };
    qsizetype i = from;
    const qsizetype lastStart = size - n; // the last place the phrase fits
#if defined(__SSE2__)
    // Eight places at a time: where the first character may stand and the
    // last may stand n - 1 further on.
    __m128i firstUnits[8], lastUnits[8];
    for (int k = 0; k < m_first.count; ++k)
        firstUnits[k] = _mm_set1_epi16(short(m_first.unit[size_t(k)]));
    for (int k = 0; k < m_last.count; ++k)
        lastUnits[k] = _mm_set1_epi16(short(m_last.unit[size_t(k)]));
    // The step runs only while all eight places fit the phrase. For size 20 and n 5, lastStart is
    // 15: i = 0 and i = 8 run, and the tail load at i = 8 reads units 12 to 19.
    for (; lastStart - i >= 7; i += 8) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + n - 1));
        __m128i atFirst = _mm_cmpeq_epi16(head, firstUnits[0]);
        for (int k = 1; k < m_first.count; ++k)
            atFirst = _mm_or_si128(atFirst, _mm_cmpeq_epi16(head, firstUnits[k]));
        __m128i atLast = _mm_cmpeq_epi16(tail, lastUnits[0]);
        for (int k = 1; k < m_last.count; ++k)
            atLast = _mm_or_si128(atLast, _mm_cmpeq_epi16(tail, lastUnits[k]));
        // movemask gives two bits per 16-bit lane. Lane 3 sets bits 6 and 7, so ctz gives 6 and at
        // = i + 3; clearing 3u << bit drops both bits of that lane.
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(atFirst, atLast)));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            const qsizetype at = i + bit / 2;
            if (matchesAt(at))
                return at;
            mask &= ~(3u << bit);
        }
    }
#endif
    // Covers the places left after the eight-wide step, and every place in builds without SSE2.
    for (; i <= lastStart; ++i) {
        if (isIn(m_first, s[i]) && isIn(m_last, s[i + n - 1]) && matchesAt(i))
            return i;
    }
    return -1;
}
