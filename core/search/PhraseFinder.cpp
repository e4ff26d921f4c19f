#include "core/search/PhraseFinder.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QRegularExpression>

#include "core/diary/TextCounts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

char16_t fold(char16_t c)
{
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// Every unit outside the surrogates whose folded form is another unit, as
// (folded, unit), sorted: which units fold to a given one. Made once.
const std::vector<std::pair<char16_t, char16_t>> &foldedFrom()
{
    static const std::vector<std::pair<char16_t, char16_t>> table = [] {
        std::vector<std::pair<char16_t, char16_t>> t;
        for (char32_t u = 0; u <= 0xffff; ++u) {
            // Blocks without case, passed over whole: CJK ideographs (with the
            // Yijing signs between), Hangul syllables and jamo, surrogates,
            // private use.
            if (u == 0x3400)
                u = 0xa000;
            if (u == 0xac00)
                u = 0xf900;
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

// A half-width unit that has a full-width twin.
bool hasWideTwin(char16_t c)
{
    return c >= 0x21 && c <= 0x7e;
}

bool hasFullWidth(QStringView text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E; });
}

// Full-width Latin letters and digits become half-width; full-width
// punctuation stays as typed, since its half-width form may mean something
// else in a pattern.
QString foldPatternWidths(const QString &pattern)
{
    QString out = pattern;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if ((u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A))
            c = QChar(PhraseFinder::foldWidth(u));
    }
    return out;
}

} // namespace

// The comparison the scan makes for units: with 0x20 set on both sides
// when that takes fewer comparisons.
template <typename Units>
void scanUnits(const Units &units, Units &out, char16_t &mask)
{
    Units masked;
    for (int k = 0; k < units.count; ++k) {
        const char16_t u = char16_t(units.unit[size_t(k)] | 0x20);
        if (std::find(masked.unit.begin(), masked.unit.begin() + masked.count, u) == masked.unit.begin() + masked.count)
            masked.unit[size_t(masked.count++)] = u;
    }
    const bool fewer = masked.count < units.count;
    out = fewer ? masked : units;
    mask = fewer ? 0x20 : 0;
}

bool isWordCharacter(char16_t c)
{
    if (c == u'_')
        return true;
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return !isSurrogate(c) && QChar::isLetterOrNumber(char32_t(c)) && !isCjkCharacter(char32_t(c));
}

QString PhraseFinder::foldWidths(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out)
        c = QChar(foldWidth(c.unicode()));
    return out;
}

bool PhraseFinder::unitsFoldingLike(char16_t c, Units &out) const
{
    const auto add = [&out](char16_t u) {
        if (std::find(out.unit.begin(), out.unit.begin() + out.count, u) != out.unit.begin() + out.count)
            return true;
        if (out.count == int(out.unit.size()))
            return false;
        out.unit[size_t(out.count++)] = u;
        return true;
    };
    bool ok = add(c);
    if (!m_options.matchCase) {
        const char16_t f = fold(c);
        if (fold(f) == f)
            ok = ok && add(f);
        const auto &table = foldedFrom();
        const auto range = std::equal_range(table.begin(), table.end(), std::pair<char16_t, char16_t>(f, 0),
                                            [](const auto &a, const auto &b) { return a.first < b.first; });
        for (auto it = range.first; ok && it != range.second; ++it)
            ok = add(it->second);
    }
    // Each of them as the text may hold it: in full width too.
    for (int k = 0, n = out.count; ok && k < n; ++k) {
        if (hasWideTwin(out.unit[size_t(k)]))
            ok = add(char16_t(out.unit[size_t(k)] + 0xFEE0));
    }
    return ok;
}

PhraseFinder::PhraseFinder(const QString &phrase, FindOptions options) : m_options(options)
{
    if (options.regex) {
        if (phrase.isEmpty())
            return;
        QRegularExpression::PatternOptions patternOptions = QRegularExpression::UseUnicodePropertiesOption;
        if (!options.matchCase)
            patternOptions |= QRegularExpression::CaseInsensitiveOption;
        m_regex = std::make_unique<QRegularExpression>(foldPatternWidths(phrase), patternOptions);
        if (!m_regex->isValid()) {
            m_error = QCoreApplication::translate("PhraseFinder",
                                                  "This regular expression is not valid: %1 (at character %2).")
                          .arg(m_regex->errorString())
                          .arg(m_regex->patternErrorOffset() + 1);
            m_regex.reset();
            return;
        }
        m_regex->optimize();
        return;
    }
    m_phrase = foldWidths(phrase);
    if (m_phrase.isEmpty())
        return;
    m_folds = !options.matchCase
        || std::any_of(m_phrase.cbegin(), m_phrase.cend(), [](QChar c) { return hasWideTwin(c.unicode()); });
    // A surrogate's case depends on its neighbour: such phrases are left to Qt.
    if (std::any_of(m_phrase.cbegin(), m_phrase.cend(), [](QChar c) { return isSurrogate(c.unicode()); }))
        return;
    // A phrase that neither case nor width folds is Qt's exact search.
    if (!m_folds)
        return;
    m_fast =
        unitsFoldingLike(m_phrase.front().unicode(), m_first) && unitsFoldingLike(m_phrase.back().unicode(), m_last);
    scanUnits(m_first, m_firstScan, m_firstMask);
    scanUnits(m_last, m_lastScan, m_lastMask);
}

PhraseFinder::~PhraseFinder() = default;

PhraseFinder::Match PhraseFinder::matchIn(QStringView text, qsizetype from) const
{
    if (from < 0 || from > text.size())
        return {};
    return m_options.regex ? regexMatch(text, from) : plainMatch(text, from);
}

QList<PhraseFinder::Match> PhraseFinder::matchesIn(QStringView text) const
{
    QList<Match> found;
    for (Match match = matchIn(text); match.position >= 0; match = matchIn(text, match.position + match.length))
        found.append(match);
    return found;
}

bool PhraseFinder::wholeAt(QStringView text, qsizetype position, qsizetype length) const
{
    // A word continues across the place between at - 1 and at.
    const auto joins = [&text](qsizetype at) {
        return at > 0 && at < text.size() && isWordCharacter(text[at - 1].unicode())
            && isWordCharacter(text[at].unicode());
    };
    return !joins(position) && !joins(position + length);
}

PhraseFinder::Match PhraseFinder::plainMatch(QStringView text, qsizetype from) const
{
    const qsizetype n = m_phrase.size();
    if (n == 0)
        return {};
    QString folded; // the text with its widths folded, for Qt's search
    QStringView subject = text;
    if (!m_fast && m_folds && hasFullWidth(text)) {
        folded = foldWidths(text);
        subject = folded;
    }
    const Qt::CaseSensitivity cs = m_options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype at = from; at <= text.size();) {
        const qsizetype p = m_fast ? scan(text, at) : subject.indexOf(m_phrase, at, cs);
        if (p < 0)
            return {};
        if (!m_options.wholeWords || wholeAt(text, p, n))
            return {p, n};
        at = p + 1;
    }
    return {};
}

PhraseFinder::Match PhraseFinder::regexMatch(QStringView text, qsizetype from) const
{
    if (!m_regex)
        return {};
    QString folded;
    QStringView subject = text;
    if (hasFullWidth(text)) {
        folded = foldWidths(text);
        subject = folded;
    }
    for (qsizetype at = from; at <= subject.size();) {
        const QRegularExpressionMatch m = m_regex->match(subject, at);
        if (!m.hasMatch())
            return {};
        const qsizetype start = m.capturedStart();
        const qsizetype length = m.capturedLength();
        if (length > 0 && (!m_options.wholeWords || wholeAt(subject, start, length)))
            return {start, length};
        // On past this place, never into the middle of a surrogate pair.
        at = start + 1;
        if (at < subject.size() && subject[at].isLowSurrogate() && subject[at - 1].isHighSurrogate())
            ++at;
    }
    return {};
}

bool PhraseFinder::matchesAt(const char16_t *s, qsizetype i) const
{
    const qsizetype n = m_phrase.size();
    const char16_t *const p = QStringView(m_phrase).utf16();
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = foldWidth(s[i + k]);
        const char16_t q = p[k];
        if (c == q)
            continue;
        if (m_options.matchCase)
            return false;
        if (c < 0x80 && q < 0x80) {
            // Most places fail here, on ASCII letters compared by lower case.
            if (char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c) != char16_t(q >= 'A' && q <= 'Z' ? q + 32 : q))
                return false;
            continue;
        }
        // A character past ASCII may still fold to one (the Kelvin sign to k).
        if (fold(c) != fold(q))
            return false;
    }
    return true;
}

// The first of the places a wide comparison let through that holds the
// phrase, or -1: mask has two bits (one unit) for each place from i.
qsizetype PhraseFinder::firstCandidateMatch(const char16_t *s, qsizetype i, unsigned mask) const
{
    while (mask) {
        const int bit = __builtin_ctz(mask);
        const qsizetype at = i + bit / 2;
        if (matchesAt(s, at))
            return at;
        mask &= ~(3u << bit);
    }
    return -1;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The loop of scan() below, sixteen places at a time: the first match from i,
// or -1 with i left where fewer than sixteen places remain. Made for as many
// units of the first and of the last character as a phrase mostly has (a
// letter: one unit, or two, with its full-width forms three), with the
// comparisons laid out and their units held in registers; a count of 0 takes
// the phrase's own counts (up to eight each) as the loop runs.
template <int FirstCount, int LastCount>
__attribute__((target("avx2"))) qsizetype PhraseFinder::scanWideWith(const char16_t *s, qsizetype &i,
                                                                     qsizetype lastStart) const
{
    const qsizetype n = m_phrase.size();
    const int firstCount = FirstCount > 0 ? FirstCount : m_firstScan.count;
    const int lastCount = LastCount > 0 ? LastCount : m_lastScan.count;
    __m256i firstUnits[FirstCount > 0 ? FirstCount : 8], lastUnits[LastCount > 0 ? LastCount : 8];
    for (int k = 0; k < firstCount; ++k)
        firstUnits[k] = _mm256_set1_epi16(short(m_firstScan.unit[size_t(k)]));
    for (int k = 0; k < lastCount; ++k)
        lastUnits[k] = _mm256_set1_epi16(short(m_lastScan.unit[size_t(k)]));
    const __m256i firstMask = _mm256_set1_epi16(short(m_firstMask));
    const __m256i lastMask = _mm256_set1_epi16(short(m_lastMask));
    for (; lastStart - i >= 15; i += 16) {
        const __m256i head = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i)), firstMask);
        const __m256i tail =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i + n - 1)), lastMask);
        __m256i atFirst = _mm256_cmpeq_epi16(head, firstUnits[0]);
        for (int k = 1; k < firstCount; ++k)
            atFirst = _mm256_or_si256(atFirst, _mm256_cmpeq_epi16(head, firstUnits[k]));
        __m256i atLast = _mm256_cmpeq_epi16(tail, lastUnits[0]);
        for (int k = 1; k < lastCount; ++k)
            atLast = _mm256_or_si256(atLast, _mm256_cmpeq_epi16(tail, lastUnits[k]));
        const unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_and_si256(atFirst, atLast)));
        if (mask) {
            if (const qsizetype at = firstCandidateMatch(s, i, mask); at >= 0)
                return at;
        }
    }
    return -1;
}

__attribute__((target("avx2"))) qsizetype PhraseFinder::scanWide(const char16_t *s, qsizetype &i,
                                                                 qsizetype lastStart) const
{
    // Counts are 1 to 8: each pair has a key of its own.
    switch (m_firstScan.count * 16 + m_lastScan.count) {
    case 1 * 16 + 1: return scanWideWith<1, 1>(s, i, lastStart);
    case 1 * 16 + 2: return scanWideWith<1, 2>(s, i, lastStart);
    case 1 * 16 + 3: return scanWideWith<1, 3>(s, i, lastStart);
    case 2 * 16 + 1: return scanWideWith<2, 1>(s, i, lastStart);
    case 2 * 16 + 2: return scanWideWith<2, 2>(s, i, lastStart);
    case 2 * 16 + 3: return scanWideWith<2, 3>(s, i, lastStart);
    case 3 * 16 + 1: return scanWideWith<3, 1>(s, i, lastStart);
    case 3 * 16 + 2: return scanWideWith<3, 2>(s, i, lastStart);
    case 3 * 16 + 3: return scanWideWith<3, 3>(s, i, lastStart);
    default: return scanWideWith<0, 0>(s, i, lastStart);
    }
}
#endif

qsizetype PhraseFinder::scan(QStringView text, qsizetype from) const
{
    const qsizetype n = m_phrase.size();
    const qsizetype size = text.size();
    if (size - from < n)
        return -1;
    const char16_t *const s = text.utf16();
    const auto isIn = [](const Units &units, char16_t c) {
        for (int k = 0; k < units.count; ++k) {
            if (units.unit[size_t(k)] == c)
                return true;
        }
        return false;
    };
    qsizetype i = from;
    const qsizetype lastStart = size - n; // the last place the phrase fits
#if defined(__x86_64__) && defined(__GNUC__)
    // Sixteen places at a time where the processor can (AVX2, nearly every
    // x86-64 of the last ten years); the rest below.
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && lastStart - i >= 15) {
        if (const qsizetype at = scanWide(s, i, lastStart); at >= 0)
            return at;
    }
#endif
#if defined(__SSE2__)
    // Eight places at a time: where the first character may stand and the
    // last may stand n - 1 further on.
    __m128i firstUnits[8], lastUnits[8];
    for (int k = 0; k < m_firstScan.count; ++k)
        firstUnits[k] = _mm_set1_epi16(short(m_firstScan.unit[size_t(k)]));
    for (int k = 0; k < m_lastScan.count; ++k)
        lastUnits[k] = _mm_set1_epi16(short(m_lastScan.unit[size_t(k)]));
    const __m128i firstMask = _mm_set1_epi16(short(m_firstMask));
    const __m128i lastMask = _mm_set1_epi16(short(m_lastMask));
    for (; lastStart - i >= 7; i += 8) {
        const __m128i head = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i)), firstMask);
        const __m128i tail = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + n - 1)), lastMask);
        __m128i atFirst = _mm_cmpeq_epi16(head, firstUnits[0]);
        for (int k = 1; k < m_firstScan.count; ++k)
            atFirst = _mm_or_si128(atFirst, _mm_cmpeq_epi16(head, firstUnits[k]));
        __m128i atLast = _mm_cmpeq_epi16(tail, lastUnits[0]);
        for (int k = 1; k < m_lastScan.count; ++k)
            atLast = _mm_or_si128(atLast, _mm_cmpeq_epi16(tail, lastUnits[k]));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(atFirst, atLast)));
        if (mask) {
            if (const qsizetype at = firstCandidateMatch(s, i, mask); at >= 0)
                return at;
        }
    }
#endif
    for (; i <= lastStart; ++i) {
        if (isIn(m_firstScan, char16_t(s[i] | m_firstMask)) && isIn(m_lastScan, char16_t(s[i + n - 1] | m_lastMask))
            && matchesAt(s, i))
            return i;
    }
    return -1;
}
