/*
 * Rewrites the ToUnicode maps of a PDF so that glyphs mapped to a CJK radical code point (Kangxi
 * radicals or the radicals supplement) map to the matching ideograph, which changes the text a
 * reader extracts or searches. mendRadicalsInFile reads the file and hands it to mendRadicals.
 * mendRadicals finds each map stream, mendMap runs its bfrange lines through mendRange, and
 * mendRange maps each code with ideographOfRadical. The changes are gathered as Edit splices, then
 * the stream lengths, cross-reference offsets and startxref are rewritten to match. Any shape the
 * code does not expect makes it give up and leave the bytes as they were.
 */
#include "core/search/PdfText.h"

#include <QFile>
#include <QList>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace PdfText {

namespace {

// The radicals supplement has no compatibility mapping for most of its
// radicals; these are the ideographs whose glyph each one shares in the Noto
// CJK faces (Sans and Serif, every region).
constexpr std::pair<char16_t, char16_t> kSupplement[] = {
    {0x2E82, 0x4E5B}, {0x2E83, 0x4E5A}, {0x2E85, 0x4EBB}, {0x2E89, 0x5202}, {0x2E8B, 0x353E}, {0x2E8E, 0x5140},
    {0x2E8F, 0x5C23}, {0x2E90, 0x5C22}, {0x2E92, 0x5DF3}, {0x2E93, 0x5E7A}, {0x2E94, 0x5F51}, {0x2E95, 0x5F50},
    {0x2E96, 0x5FC4}, {0x2E98, 0x624C}, {0x2E99, 0x6535}, {0x2E9B, 0x65E1}, {0x2E9E, 0x6B7A}, {0x2E9F, 0x6BCD},
    {0x2EA0, 0x6C11}, {0x2EA1, 0x6C35}, {0x2EA3, 0x706C}, {0x2EA4, 0x722B}, {0x2EA6, 0x4E2C}, {0x2EA8, 0x72AD},
    {0x2EAB, 0x7F52}, {0x2EAD, 0x793B}, {0x2EAF, 0x7CF9}, {0x2EB0, 0x7E9F}, {0x2EB1, 0x7F53}, {0x2EB2, 0x7F52},
    {0x2EB3, 0x34C1}, {0x2EB9, 0x8002}, {0x2EBA, 0x8080}, {0x2EBE, 0x8279}, {0x2EBF, 0x8279}, {0x2EC1, 0x864E},
    {0x2EC2, 0x8864}, {0x2EC3, 0x8980}, {0x2EC4, 0x897F}, {0x2EC5, 0x89C1}, {0x2EC6, 0x89D2}, {0x2EC8, 0x8BA0},
    {0x2EC9, 0x8D1D}, {0x2ECB, 0x8F66}, {0x2ECC, 0x8FB6}, {0x2ECD, 0x8FB6}, {0x2ECE, 0x8FB6}, {0x2ED0, 0x9485},
    {0x2ED1, 0x9577}, {0x2ED2, 0x9578}, {0x2ED3, 0x957F}, {0x2ED4, 0x95E8}, {0x2ED6, 0x961D}, {0x2ED8, 0x9752},
    {0x2ED9, 0x97E6}, {0x2EDA, 0x9875}, {0x2EDB, 0x98CE}, {0x2EDC, 0x98DE}, {0x2EDD, 0x98DF}, {0x2EDF, 0x98E0},
    {0x2EE0, 0x9963}, {0x2EE2, 0x9A6C}, {0x2EE3, 0x9AA8}, {0x2EE4, 0x9B3C}, {0x2EE5, 0x9C7C}, {0x2EE6, 0x9E1F},
    {0x2EE7, 0x5364}, {0x2EE8, 0x9EA6}, {0x2EE9, 0x9EC4}, {0x2EEA, 0x9EFE}, {0x2EEB, 0x6589}, {0x2EEC, 0x9F50},
    {0x2EED, 0x6B6F}, {0x2EEE, 0x9F7F}, {0x2EEF, 0x7ADC}, {0x2EF0, 0x9F99}, {0x2EF1, 0x9F9C}, {0x2EF2, 0x4E80},
    {0x2EF3, 0x9F9F},
};

// Reads four hex digits at `at`, or nullopt when fewer than four bytes remain or they do not
// parse.
std::optional<ushort> hex4(const QByteArray &text, qsizetype at)
{
    if (at + 4 > text.size())
        return std::nullopt;
    bool ok = false;
    const ushort value = text.mid(at, 4).toUShort(&ok, 16);
    return ok ? std::optional<ushort>(value) : std::nullopt;
}

// Always four uppercase digits in angle brackets: 0xAB becomes "<00AB>".
QByteArray hexToken(ushort value)
{
    return '<' + QByteArray::number(value, 16).toUpper().rightJustified(4, '0') + '>';
}

// One line of a bfrange section: "<g0> <g1> <u>" (g0 reads u, the next glyphs
// the next code points) or "<g0> <g1> [<u> <u> ...]". The mended line, or the
// line itself when no radical is in it; nullopt when it has another shape.
std::optional<QByteArray> mendRange(const QByteArray &line)
{
    // "<XXXX> <XXXX> " before the target.
    if (line.size() < 15 || line[0] != '<' || line[5] != '>' || line[6] != ' ' || line[7] != '<' || line[12] != '>'
        || line[13] != ' ')
        return std::nullopt;
    const std::optional<ushort> first = hex4(line, 1);
    const std::optional<ushort> last = hex4(line, 8);
    if (!first || !last || *last < *first)
        return std::nullopt;
    // The number of glyphs the line covers: "<0003> <0005> ..." covers 3.
    const int count = *last - *first + 1;

    QList<ushort> codes;
    const QByteArray target = line.mid(14).trimmed();
    // Array form: one explicit code per glyph, separated by spaces and closed by ']'.
    if (target.startsWith('[')) {
        qsizetype at = 1;
        while (at < target.size() && target[at] != ']') {
            if (target[at] == ' ') {
                ++at;
                continue;
            }
            // Each token must be exactly "<XXXX>" and be followed by at least one more byte, so
            // the ']' can still come.
            if (target[at] != '<' || at + 5 >= target.size() || target[at + 5] != '>')
                return std::nullopt;
            const std::optional<ushort> code = hex4(target, at + 1);
            if (!code)
                return std::nullopt;
            codes << *code;
            at += 6;
        }
        // A missing ']' or a token count other than the glyph count rejects the whole map.
        if (at >= target.size() || codes.size() != count)
            return std::nullopt;
    } else {
        // Single form: the glyphs read consecutive codes, so "<0003> <0005> <0041>" gives 0x41,
        // 0x42 and 0x43. A run that would pass 0xFFFF is refused.
        if (target.size() != 6 || target[0] != '<' || target[5] != '>')
            return std::nullopt;
        const std::optional<ushort> code = hex4(target, 1);
        if (!code || *code + count - 1 > 0xFFFF)
            return std::nullopt;
        for (int i = 0; i < count; ++i)
            codes << ushort(*code + i);
    }

    bool changed = false;
    for (ushort &code : codes) {
        const ushort mended = ideographOfRadical(code);
        changed = changed || mended != code;
        code = mended;
    }
    // Returning the line unchanged keeps an untouched map byte for byte equal, so mendRadicals
    // adds no edit for it.
    if (!changed)
        return line;
    QByteArray mended = line.left(14);
    // Once a code is mended the run is no longer consecutive, so more than one glyph is written as
    // an explicit array. The array keeps a space before ']'.
    if (count == 1) {
        mended += hexToken(codes.first());
    } else {
        mended += '[';
        for (ushort code : codes)
            mended += hexToken(code) + ' ';
        mended += ']';
    }
    return mended;
}

// The mended text of a ToUnicode map; nullopt when a line of its ranges has
// an unknown shape.
std::optional<QByteArray> mendMap(const QByteArray &map)
{
    // Splitting and joining on '\n' keeps every line outside the ranges exactly as it was.
    QList<QByteArray> lines = map.split('\n');
    bool inRanges = false;
    for (QByteArray &line : lines) {
        // A section header carries its count before the keyword, as in "2 beginbfrange", so only
        // its ending is compared.
        if (line.endsWith("beginbfrange")) {
            inRanges = true;
        } else if (line == "endbfrange") {
            inRanges = false;
        } else if (inRanges) {
            const std::optional<QByteArray> mended = mendRange(line);
            if (!mended)
                return std::nullopt;
            line = *mended;
        } else if (line.endsWith("beginbfchar")) {
            return std::nullopt; // Qt writes ranges only
        }
    }
    return lines.join('\n');
}

// A splice of the original bytes. The final copy loop needs the edits in rising, non-overlapping
// order.
struct Edit {
    qsizetype from; // old offsets [from, to) become text
    qsizetype to;
    QByteArray text;
};

} // namespace

char16_t ideographOfRadical(char16_t c)
{
    // Qt's decomposition supplies the mapping here. Code points without a single-character
    // compatibility mapping stay as they are.
    if (c >= 0x2F00 && c <= 0x2FDF) {
        // Every Kangxi radical has its ideograph as compatibility mapping.
        const QChar radical(c);
        const QString mapped = radical.decomposition();
        if (radical.decompositionTag() == QChar::Compat && mapped.size() == 1)
            return mapped.at(0).unicode();
        return c;
    }
    if (c >= 0x2E80 && c <= 0x2EFF) {
        const auto *end = std::end(kSupplement);
        // The binary search depends on kSupplement being sorted by its first member. A radical not
        // in the table stays as it is.
        const auto *it = std::lower_bound(std::begin(kSupplement), end, c,
                                          [](const auto &entry, char16_t key) { return entry.first < key; });
        if (it != end && it->first == c)
            return it->second;
    }
    return c;
}

bool mendRadicals(QByteArray &pdf)
{
    static const QByteArray mapStart = "stream\n/CIDInit /ProcSet findresource begin\n";
    static const QByteArray lengthKey = "<< /Length ";
    QList<Edit> edits;
    // Each search restarts one byte past the last match, so every map stream is visited once, in
    // file order.
    for (qsizetype at = pdf.indexOf(mapStart); at >= 0; at = pdf.indexOf(mapStart, at + 1)) {
        // "<< /Length N >>\nstream\n" with the map's N bytes after it.
        const qsizetype dict = pdf.lastIndexOf(lengthKey, at);
        if (dict < 0)
            return false;
        const qsizetype number = dict + lengthKey.size();
        qsizetype numberEnd = number;
        while (numberEnd < pdf.size() && pdf[numberEnd] >= '0' && pdf[numberEnd] <= '9')
            ++numberEnd;
        bool ok = false;
        // The stream's declared length, taken from the digits directly after "/Length ". Anything
        // other than ">>" between them and "stream" stops the mend.
        const qsizetype length = pdf.mid(number, numberEnd - number).toLongLong(&ok);
        const QByteArray between = pdf.mid(numberEnd, at - numberEnd);
        if (!ok || between.trimmed() != ">>")
            return false;
        const qsizetype content = at + qsizetype(sizeof("stream\n") - 1);
        if (content + length > pdf.size())
            return false;
        const QByteArray map = pdf.mid(content, length);
        // The length is trusted only when "endstream" follows within 32 bytes of the map's end.
        if (!pdf.mid(content + length, 32).trimmed().startsWith("endstream"))
            return false;
        const std::optional<QByteArray> mended = mendMap(map);
        if (!mended)
            return false;
        // The edit runs from the length digits to the map's end. It rewrites the length with the
        // new size and carries the bytes between over unchanged.
        if (*mended != map)
            edits.append(
                {number, content + length, QByteArray::number(mended->size()) + between + "stream\n" + *mended});
    }
    // False here means nothing changed, and the caller then leaves the file alone.
    if (edits.isEmpty())
        return false;

    // The cross-reference table: "xref\n0 N\n" and N entries of 20 bytes,
    // "OOOOOOOOOO GGGGG n\r\n"; "startxref\nOFFSET" after the trailer.
    const qsizetype startXref = pdf.lastIndexOf("startxref");
    if (startXref < 0)
        return false;
    // Skips the nine characters of "startxref" and the whitespace before the offset.
    qsizetype offsetAt = startXref + 9;
    while (offsetAt < pdf.size() && (pdf[offsetAt] == '\n' || pdf[offsetAt] == '\r' || pdf[offsetAt] == ' '))
        ++offsetAt;
    qsizetype offsetEnd = offsetAt;
    while (offsetEnd < pdf.size() && pdf[offsetEnd] >= '0' && pdf[offsetEnd] <= '9')
        ++offsetEnd;
    bool ok = false;
    const qsizetype xref = pdf.mid(offsetAt, offsetEnd - offsetAt).toLongLong(&ok);
    // The table must come after every map edit. That keeps the edits in order and lets moved find
    // its new place.
    if (!ok || xref <= edits.last().to || !pdf.mid(xref).startsWith("xref"))
        return false;
    const qsizetype head = pdf.indexOf('\n', xref + 5);
    if (head < 0)
        return false;
    // Only a single subsection "0 N" is accepted. The skipped five bytes are "xref" and its line
    // break.
    const QList<QByteArray> subsection = pdf.mid(xref + 5, head - xref - 5).trimmed().split(' ');
    const qsizetype entries = subsection.size() == 2 ? subsection[1].toLongLong(&ok) : 0;
    if (!ok || entries <= 0 || head + 1 + entries * 20 > startXref)
        return false;

    // An offset moves by the size change of every edit ending at or before it: one map growing by
    // 3 bytes before an object at 5000 moves the object to 5003.
    const auto moved = [&edits](qsizetype offset) {
        qsizetype shift = 0;
        for (const Edit &edit : edits)
            if (offset >= edit.to)
                shift += edit.text.size() - (edit.to - edit.from);
        return offset + shift;
    };
    QByteArray table = pdf.mid(head + 1, entries * 20);
    for (qsizetype i = 0; i < entries; ++i) {
        char *entry = table.data() + i * 20;
        // Free entries carry no offset to update.
        if (entry[17] != 'n')
            continue;
        const qsizetype offset = QByteArray(entry, 10).toLongLong(&ok);
        if (!ok)
            return false;
        // A shifted offset needing more than ten digits would break the fixed 20-byte entry, so
        // the mend stops.
        const QByteArray fresh = QByteArray::number(moved(offset)).rightJustified(10, '0');
        if (fresh.size() != 10)
            return false;
        std::copy(fresh.begin(), fresh.end(), entry);
    }
    // Computed before the table and startxref edits are added. The table edit keeps its size and
    // the startxref edit comes after the table, so neither shifts this offset.
    const qsizetype newXref = moved(xref);
    edits.append({head + 1, head + 1 + entries * 20, table});
    edits.append({offsetAt, offsetEnd, QByteArray::number(newXref)});

    QByteArray out;
    out.reserve(pdf.size() + 4096);
    qsizetype copied = 0;
    for (const Edit &edit : edits) {
        out += QByteArrayView(pdf).sliced(copied, edit.from - copied);
        out += edit.text;
        copied = edit.to;
    }
    out += QByteArrayView(pdf).sliced(copied);
    // The input is replaced only here, after every check has passed.
    pdf = out;
    return true;
}

bool mendRadicalsInFile(const QString &fileName)
{
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray pdf = in.readAll();
    in.close();
    if (!mendRadicals(pdf))
        return false;
    // QSaveFile replaces the file only on commit, so a failed write leaves the original in place.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size())
        return false;
    return out.commit();
}

} // namespace PdfText
