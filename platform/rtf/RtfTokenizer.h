#pragma once
// The tokenizer both RTF readers share: the parser (RtfParser.cpp), which
// builds formats, runs and tables, and the search-text scanner
// (RtfSearchText.cpp), which keeps only the characters. Internal to the codec.
// Whatever runs per byte or per control word is inline here, so that each
// reader's loop is compiled as one piece; the keyword table is made once, in
// RtfTokenizer.cpp.

#include "platform/rtf/RtfFormat.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace RtfParse {

enum class Kw : uint8_t {
    // destinations
    Fonttbl,
    Colortbl,
    SkipDest,
    Pn,
    Pntxtb,
    Pntxta,
    Fldinst,
    Fldrslt,
    Field,
    Listtable,
    List,
    Listlevel,
    Leveltext,
    Listoverridetable,
    Listoverride,
    Upr,
    Ud,
    Bin,
    Pict,
    Shppict,
    // document
    Rtf,
    Ansi,
    Mac,
    Pc,
    Pca,
    Ansicpg,
    Deff,
    // text; the words from Par to Symbol stand for characters (isCharacterWord)
    Par,
    Line,
    Tab,
    U,
    Symbol,
    Cell,
    Row,
    Uc,
    // character format
    Plain,
    B,
    I,
    Ul,
    Ulnone,
    Strike,
    Fs,
    F,
    Cf,
    Highlight,
    Cb,
    Super,
    Sub,
    Nosupersub,
    Up,
    Dn,
    V,
    // paragraph format
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Sl,
    Slmult,
    Ls,
    Ilvl,
    Intbl,
    // tables
    Fcharset,
    Cpg,
    Red,
    Green,
    Blue,
    Pnlvlblt,
    Pnlvlbody,
    Pnlvlcont,
    Pnlvl,
    Pndec,
    Pnucltr,
    Pnlcltr,
    Pnucrm,
    Pnlcrm,
    Listid,
    Levelnfc,
};

struct Keyword {
    std::string_view name;
    Kw kw;
    char16_t symbol = 0; // Kw::Symbol: the character it stands for
};

// Control words are looked up in an open-addressed hash table: a document has
// one every few bytes, and a binary search over the names spent most of the
// parse in string comparisons.
class KeywordTable {
public:
    KeywordTable();

    // packed: the name's first eight letters, the first in the lowest byte
    // (the tokenizer gathers them as it reads the word).
    const Keyword *find(std::string_view name, uint64_t packed) const
    {
        if (name.size() <= 8) {
            // Nearly every control word of a document: one multiply and a
            // compare of the packed letters, which no other name of eight or
            // fewer letters shares.
            for (size_t slot = shortHash(packed);; slot = (slot + 1) & kMask) {
                if (m_short[slot] == packed)
                    return m_shortSlots[slot];
                if (m_short[slot] == 0)
                    return nullptr;
            }
        }
        for (size_t slot = hash(name) & kMask;; slot = (slot + 1) & kMask) {
            const Keyword *k = m_slots[slot];
            if (!k)
                return nullptr;
            if (k->name.size() == name.size() && std::memcmp(k->name.data(), name.data(), name.size()) == 0)
                return k;
        }
    }

private:
    static constexpr size_t kSlots = 1024; // well over twice the keywords: short probe runs
    static constexpr size_t kMask = kSlots - 1;

    static size_t shortHash(uint64_t packed) { return size_t((packed * 0x9e3779b97f4a7c15ull) >> 54) & kMask; }

    static uint64_t pack(std::string_view name);

    static size_t hash(std::string_view name)
    {
        uint32_t h = 2166136261u;
        for (const char c : name)
            h = (h ^ uchar(c)) * 16777619u;
        return h ^ (h >> 15);
    }

    std::vector<Keyword> m_keywords;
    std::array<const Keyword *, kSlots> m_slots{}; // names of more than eight letters
    std::array<uint64_t, kSlots> m_short{};        // names of up to eight, packed; 0: empty
    std::array<const Keyword *, kSlots> m_shortSlots{};
};

// Made when the program loads (RtfTokenizer.cpp): the tokenizer looks words up
// without asking each time whether it is made yet.
extern const KeywordTable kKeywordTable;

inline const Keyword *findKeyword(std::string_view name, uint64_t packed)
{
    return kKeywordTable.find(name, packed);
}

// \par, \line, \tab, \uN and the symbol words: what they mean is the
// tokenizer's, the same for both readers. One compare, as control words come
// every few bytes.
constexpr bool isCharacterWord(Kw kw)
{
    return kw >= Kw::Par && kw <= Kw::Symbol;
}

// Keywords that may follow \* and still be understood.
inline bool isKnownDestination(Kw kw)
{
    switch (kw) {
    case Kw::Fonttbl:
    case Kw::Colortbl:
    case Kw::Pn:
    case Kw::Pntxtb:
    case Kw::Pntxta:
    case Kw::Fldinst:
    case Kw::Fldrslt:
    case Kw::Listtable:
    case Kw::List:
    case Kw::Listlevel:
    case Kw::Leveltext:
    case Kw::Listoverridetable:
    case Kw::Listoverride:
    case Kw::Upr:
    case Kw::Ud:
    case Kw::SkipDest:
    case Kw::Pict:
    case Kw::Shppict: return true;
    default: return false;
    }
}

// Bytes that end a run of plain text.
constexpr std::array<bool, 256> makeSpecial()
{
    std::array<bool, 256> s{};
    s[uchar('{')] = s[uchar('}')] = s[uchar('\\')] = true;
    s[uchar('\r')] = s[uchar('\n')] = s[0] = s[uchar('\t')] = true;
    return s;
}
inline constexpr std::array<bool, 256> kSpecial = makeSpecial();

#if !defined(__SSE2__)
// Eight bytes at a time: whether any of them may end a run of plain text
// ('{', '}', '\\' or a byte below 0x20, which holds every other special
// byte). Never false when one does; true now and then when none does.
inline bool mayHoldSpecial(uint64_t v)
{
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    const auto hasZero = [](uint64_t x) { return (x - ones) & ~x & highs; };
    return hasZero(v ^ (ones * '{')) | hasZero(v ^ (ones * '}')) | hasZero(v ^ (ones * '\\'))
        | ((v - ones * 0x20) & ~v & highs);
}
#endif

// The end of the run of plain text that starts at p.
inline const char *plainRunEnd(const char *p, const char *end)
{
    for (;;) {
#if defined(__SSE2__)
        // Sixteen bytes at a time: '{', '}', '\\' or a byte below 0x20.
        const __m128i open = _mm_set1_epi8('{');
        const __m128i close = _mm_set1_epi8('}');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i belowSpace = _mm_set1_epi8(0x1f);
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i hit = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)),
                _mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(_mm_min_epu8(v, belowSpace), v)));
            if (const int mask = _mm_movemask_epi8(hit)) {
                p += __builtin_ctz(unsigned(mask));
                break;
            }
            p += 16;
        }
#else
        while (end - p >= 8) {
            uint64_t v;
            std::memcpy(&v, p, 8);
            if (mayHoldSpecial(v))
                break;
            p += 8;
        }
#endif
        // A byte below 0x20 may be plain text after all.
        const char *const stop = std::min(end, p + 16);
        while (p < stop && !kSpecial[uchar(*p)])
            ++p;
        if (p < stop || p == end)
            return p;
    }
}

inline bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr std::array<signed char, 256> makeHexValues()
{
    std::array<signed char, 256> v{};
    for (int c = 0; c < 256; ++c) {
        v[size_t(c)] = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'          ? c - 'a' + 10
            : c >= 'A' && c <= 'F'          ? c - 'A' + 10
                                            : -1;
    }
    return v;
}
inline constexpr std::array<signed char, 256> kHexValues = makeHexValues();

inline int hexValue(char c)
{
    return kHexValues[uchar(c)];
}

// The letters of a control word that starts at p: how many there are, and
// the first eight of them packed, the first in the lowest byte.
[[gnu::always_inline]] inline size_t controlWordLetters(const char *p, const char *end, uint64_t &packed)
{
#if defined(__SSE2__)
    if (end - p >= 16) {
        // Sixteen bytes at a time: a letter is a byte that, made lower case
        // by setting bit 5, lies in 'a'..'z' (bytes of 0x80 and up are
        // negative and fall outside).
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
        const __m128i letter =
            _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
        const unsigned notLetters = ~unsigned(_mm_movemask_epi8(letter));
        if (notLetters & 0xffffu) {
            const size_t length = size_t(__builtin_ctz(notLetters));
            uint64_t v8;
            std::memcpy(&v8, p, 8);
            packed = length >= 8 ? v8 : v8 & ((uint64_t(1) << (8 * length)) - 1);
            return length;
        }
    }
#endif
    packed = 0;
    const char *q = p;
    for (int shift = 0; q < end && isLetter(*q); ++q, shift += 8) {
        if (shift < 64)
            packed |= uint64_t(uchar(*q)) << shift;
    }
    return size_t(q - p);
}

// \uN: a signed 16-bit UTF-16 unit; some writers give whole code points.
inline char32_t unicodeOf(long long param)
{
    long long v = param;
    if (v < 0)
        v += 65536;
    return v >= 0 && v <= 0x10ffff ? char32_t(v) : char32_t(0xfffd);
}

// The font-table entry being read: {\fN\fcharsetM Name;}.
struct FontEntry {
    int number = 0;
    int codePage = 0;     // \fcharsetN or \cpgN; 0: the document's
    bool pending = false; // begun by \fN or by text of its name, not yet kept
};

// The code pages control words declare, kept alike by both readers so that the
// scanner decodes every byte as the parser does: the document's (\ansi, \mac,
// \pc, \pca, and \ansicpgN, after which those four change it no more) and,
// in the font table, that of the font being defined.
struct CodePages {
    int &document;
    bool &documentSet;
    FontEntry &font;
};

// The words above: \ansi, \mac, \pc, \pca, \ansicpgN, \fcharsetN, \cpgN.
constexpr bool isCodePageWord(Kw kw)
{
    switch (kw) {
    case Kw::Ansi:
    case Kw::Mac:
    case Kw::Pc:
    case Kw::Pca:
    case Kw::Ansicpg:
    case Kw::Fcharset:
    case Kw::Cpg: return true;
    default: return false;
    }
}

// Applies one of the words above (isCodePageWord(kw)); inFontTable: the word
// stands in the font table.
void codePageWord(Kw kw, bool hasParam, int value, bool inFontTable, const CodePages &pages);

// A control word read outside the tokenizer, in a picture group: its letters,
// its parameter (growing no further once past kMaxParameter) and whether a
// minus sign came before the digits.
struct PlainWord {
    std::string_view name;
    long long param = 0;
    bool negative = false;
};

// Reads the word whose first letter is at p, and the space that may end it;
// returns where reading goes on.
const char *readPlainWord(const char *p, const char *end, PlainWord &word);

// The '}' that closes the group whose content starts at p (or end): nested
// groups, escaped braces and \binN data are stepped over.
const char *groupClose(const char *p, const char *end);

// The tokenising both readers share: groups, control words with their
// parameter, control symbols, \binN, the fallback characters of \uN still to
// skip (m_skip) and the "\*" mark of an ignorable destination, and the words
// that stand for characters (\par, \line, \tab, \uN, the symbols), which mean
// the same to both readers. What any other token means is the reader's.
// Reader supplies:
//   openGroup(), closeGroup()          a group opens or closes
//   tab()                              a tab character outside a skip
//   text(begin, end)                   a run of plain bytes, skip and "\*" done
//   skippedGroupWord(name)             true when the group ignores its words
//                                      (it may bring the group back, as \ud)
//   skipGroup()                        the group's text goes nowhere
//   keyword(k, hasParam, param)        any other known control word
//   escapedByte(byte, fromHex)         \'hh, or \{ \} \\ (fromHex false)
//   escapesOnlySkip()                  true when \'hh while characters are
//                                      skipped does nothing but count
//   paragraphWord()                    \par (\sect, \page), or "\" followed
//                                      by a line end
//   appendUnicode(ch)                  a character: \~ \- \_, \line, \tab,
//                                      \uN and the symbol words
//   unicodeSkip()                      the group's \ucN: how many fallback
//                                      characters follow \uN
//   pictureGroup(word, p)              \pict at word, its parameters done at
//                                      p: where tokenising goes on
// and may supply (the search-text scanner does):
//   fastControlWord(p)                 a control word or symbol just past its
//                                      backslash at p, read as controlWord()
//                                      (protected) would, which it may call:
//                                      where tokenising goes on
template <class Reader>
class Tokenizer {
protected:
    const char *m_end = nullptr;
    bool m_done = false;
    bool m_ignorable = false;
    int m_skip = 0;            // fallback characters of \uN still to skip
    uint64_t m_lastPacked = 0; // the last control word of up to eight letters, packed
    const Keyword *m_lastKeyword = nullptr;

    [[gnu::always_inline]] void tokenize(const char *p)
    {
        while (p < m_end && !m_done) {
            const char c = *p;
            switch (c) {
            // Two cases rather than one that asks which brace it was: the
            // loop of the search text is measurably faster so.
            case '{':
                ++p;
                m_skip = 0;
                m_ignorable = false;
                reader().openGroup();
                break;
            case '}':
                ++p;
                m_skip = 0;
                m_ignorable = false;
                reader().closeGroup();
                break;
            case '\\':
                // A reader may take the commonest words itself and leave the
                // rest to controlWord().
                if constexpr (requires(Reader & r, const char *q) { r.fastControlWord(q); })
                    p = reader().fastControlWord(p + 1);
                else
                    p = controlWord(p + 1);
                break;
            case '\r':
            case '\n':
            case '\0': ++p; break;
            case '\t':
                ++p;
                if (m_skip > 0)
                    --m_skip;
                else
                    reader().tab();
                break;
            default: {
                const char *start = p;
                p = plainRunEnd(p, m_end);
                textRun(start, p);
                break;
            }
            }
        }
    }

    Reader &reader() { return static_cast<Reader &>(*this); }

    void textRun(const char *begin, const char *end)
    {
        if (m_skip > 0) {
            const qsizetype n = std::min<qsizetype>(m_skip, end - begin);
            begin += n;
            m_skip -= int(n);
            if (begin == end)
                return;
        }
        if (m_ignorable) {
            m_ignorable = false;
            reader().skipGroup();
        }
        reader().text(begin, end);
    }

    // The words that stand for characters mean the same to both readers.
    [[gnu::always_inline]] void characterWord(const Keyword &k, bool hasParam, long long param)
    {
        switch (k.kw) {
        case Kw::Par: reader().paragraphWord(); break;
        case Kw::Line:
            reader().appendUnicode(0x2028); // QChar::LineSeparator
            break;
        case Kw::Tab: reader().appendUnicode('\t'); break;
        case Kw::U:
            if (hasParam) {
                reader().appendUnicode(unicodeOf(param));
                m_skip = reader().unicodeSkip();
            }
            break;
        default: // Kw::Symbol
            reader().appendUnicode(k.symbol);
            break;
        }
    }

protected:
    // Kept in the tokenizing loop: a document has a control word every few
    // bytes.
    [[gnu::always_inline]] const char *controlWord(const char *p)
    {
        const char *end = m_end;
        if (p >= end)
            return p;
        const char c = *p;
        if (isLetter(c)) {
            const char *word = p;
            uint64_t packed;
            const size_t length = controlWordLetters(p, end, packed);
            p += length;
            bool hasParam = false;
            bool negative = false;
            long long param = 0;
            if (p + 1 < end && *p == '-' && isDigit(p[1])) {
                negative = true;
                ++p;
            }
            if (p < end && isDigit(*p)) {
                hasParam = true;
                // Eighteen digits cannot overflow; past them the value stops
                // growing once it is over the largest kept.
                for (const char *const plain = std::min(end, p + 18); p < plain && isDigit(*p); ++p)
                    param = param * 10 + (*p - '0');
                while (p < end && isDigit(*p)) {
                    if (param <= RtfFormat::kMaxParameter)
                        param = param * 10 + (*p - '0');
                    ++p;
                }
                param = std::min(param, RtfFormat::kMaxParameter);
                if (negative)
                    param = -param;
            }
            if (p < end && *p == ' ')
                ++p;
            const std::string_view name(word, length);
            if (name == "bin") {
                // Raw bytes follow; they are never text, even in the body.
                const long long n = std::clamp<long long>(hasParam ? param : 0, 0, end - p);
                m_skip = 0;
                m_ignorable = false;
                return p + n;
            }
            if (m_skip > 0) {
                --m_skip;
                return p;
            }
            if (reader().skippedGroupWord(name)) {
                m_ignorable = false;
                return p;
            }
            // The same word often comes again and again (\u before every
            // character of a script the code page lacks): the last one found
            // is kept.
            const Keyword *k;
            if (length <= 8 && packed == m_lastPacked) {
                k = m_lastKeyword;
            } else {
                k = length <= size_t(RtfFormat::kMaxKeywordLength) ? findKeyword(name, packed) : nullptr;
                if (length <= 8) {
                    m_lastPacked = packed;
                    m_lastKeyword = k;
                }
            }
            if (m_ignorable) {
                m_ignorable = false;
                if (!k || !isKnownDestination(k->kw)) {
                    reader().skipGroup();
                    return p;
                }
            }
            if (k) {
                if (k->kw == Kw::Pict)
                    return reader().pictureGroup(word - 1, p);
                if (isCharacterWord(k->kw))
                    characterWord(*k, hasParam, param);
                else
                    reader().keyword(*k, hasParam, param);
                // The fallback after \uN is nearly always N escaped bytes,
                // which then only count the skip down: taken here at once.
                if (m_skip > 0 && reader().escapesOnlySkip()) {
                    int skip = m_skip;
                    while (skip > 0 && end - p >= 4 && p[0] == '\\' && p[1] == '\''
                           && (hexValue(p[2]) | hexValue(p[3])) >= 0) {
                        p += 4;
                        --skip;
                    }
                    m_skip = skip;
                }
            }
            return p;
        }
        ++p;
        switch (c) {
        case '\'': {
            const int hi = p < end ? hexValue(p[0]) : -1;
            const int lo = p + 1 < end ? hexValue(p[1]) : -1;
            if (hi >= 0 && lo >= 0) {
                p += 2;
                reader().escapedByte(uchar(hi * 16 + lo), true);
                return p;
            }
            // A truncated escape counts as a character and yields none.
            if (hi >= 0)
                ++p;
            if (m_skip > 0)
                --m_skip;
            return p;
        }
        case '*': m_ignorable = true; return p;
        case '\r':
        case '\n':
            if (m_skip > 0) {
                --m_skip;
                return p;
            }
            reader().paragraphWord();
            return p;
        case '{':
        case '}':
        case '\\': reader().escapedByte(uchar(c), false); return p;
        case '~':
        case '-':
        case '_':
            if (m_skip > 0) {
                --m_skip;
                return p;
            }
            reader().appendUnicode(c == '~' ? 0xa0 : c == '-' ? 0xad : 0x2011);
            return p;
        default:
            if (m_skip > 0)
                --m_skip;
            return p;
        }
    }
};

} // namespace RtfParse
