/*
 * Turns a RegistryNode tree into the text of a root file and back. serialize walks the tree depth
 * first through writeNode, quoting value names and values with escapeQuoted and writing key names
 * with escapeKeyName. parse reads the text line by line, checks the signature, and builds keys
 * with ensureChild and values with setValue, decoding them through unescapeKeyName, readQuoted and
 * decodeName. Both escapers ask printableSequence which bytes may stay raw, and hexValue reads the
 * digits of both %XX and \xHH escapes.
 */
#include "platform/registry/RegistryFormat.h"

#include <QList>
#include <QStringDecoder>

namespace RegistryFormat {

namespace {

// Escapes are always written with lowercase digits; hexValue below reads either case.
const char kHex[] = "0123456789abcdef";

// Gives -1 for a byte that is not a hex digit, so callers reject a bad escape by testing for a
// negative result.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Length of the printable UTF-8 sequence at data[i], or 0 when the byte
// there must be escaped: ASCII controls, DEL, bytes that do not start a
// well-formed sequence (overlong forms, surrogates, beyond U+10FFFF, cut
// short) and the C1 controls U+0080..U+009F, which editors show as nothing.
int printableSequence(const QByteArray &data, qsizetype i)
{
    const auto b0 = static_cast<unsigned char>(data[i]);
    if (b0 < 0x80)
        return (b0 >= 0x20 && b0 != 0x7f) ? 1 : 0;
    int len;
    char32_t cp;
    if (b0 >= 0xc2 && b0 <= 0xdf) {
        len = 2;
        cp = b0 & 0x1f;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
        len = 3;
        cp = b0 & 0x0f;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + len > data.size())
        return 0;
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(data[i + k]);
        if ((b & 0xc0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3f);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10ffff)
        return 0;
    if (cp >= 0xd800 && cp <= 0xdfff)
        return 0;
    if (cp >= 0x80 && cp <= 0x9f)
        return 0;
    return len;
}

// For example, prefix "%" and byte 0x0a give "%0a".
void appendHexEscape(QByteArray &out, const char *prefix, unsigned char b)
{
    out += prefix;
    out += kHex[b >> 4];
    out += kHex[b & 0xf];
}

void writeKeyLine(QByteArray &out, const QByteArray &path)
{
    // An empty line comes before each key line to set sections apart; parse skips it.
    out += '\n';
    out += '[';
    out += path;
    out += "]\n";
}

void writeNode(QByteArray &out, const RegistryNode &node, const QByteArray &path, bool isRoot)
{
    // The root gets its own line only when it holds values, so an empty root leaves just the
    // header. An empty leaf key gets a line of its own, so it survives the round trip. Children
    // follow in the order of their folded names, and each path is the parent's path, a backslash
    // and the escaped child name.
    const bool listed = !node.values().empty() || (node.children().empty() && !isRoot);
    if (listed) {
        writeKeyLine(out, path);
        for (const RegistryNode::Value &v : node.values()) {
            out += '"';
            out += escapeQuoted(v.name.toUtf8());
            out += "\"=\"";
            out += escapeQuoted(v.data);
            out += "\"\n";
        }
    }
    for (const auto &[folded, child] : node.children())
        writeNode(out, *child, path + '\\' + escapeKeyName(child->name()), false);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Reads a quoted string starting at line[pos] (which is '"'); leaves pos
// behind the closing quote.
bool readQuoted(const QByteArray &line, qsizetype &pos, QByteArray *out)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    // Each backslash is skipped together with the byte after it, so \" does not end the string. A
    // line that ends inside the string gives false.
    qsizetype i = pos + 1;
    while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\')
            ++i; // an escaped character, possibly a quote
        ++i;
    }
    if (i >= line.size())
        return false;
    if (!unescapeQuoted(line.mid(pos + 1, i - pos - 1), out))
        return false;
    pos = i + 1;
    return true;
}

} // namespace

// The five named escapes are handled first. Any other byte goes to printableSequence, which either
// copies a whole valid sequence or makes one \xHH. For example, the bytes 61 01 c3 a9 ff become
// a\x01é\xff.
QByteArray escapeQuoted(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 8);
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            ++i;
            continue;
        case '"':
            out += "\\\"";
            ++i;
            continue;
        case '\n':
            out += "\\n";
            ++i;
            continue;
        case '\r':
            out += "\\r";
            ++i;
            continue;
        case '\t':
            out += "\\t";
            ++i;
            continue;
        default: break;
        }
        const int len = printableSequence(bytes, i);
        if (len == 0) {
            appendHexEscape(out, "\\x", static_cast<unsigned char>(c));
            ++i;
        } else {
            out.append(bytes.constData() + i, len);
            i += len;
        }
    }
    return out;
}

// Refuses a raw quote, a backslash at the end, an unknown escape letter and \x without two hex
// digits. On failure out is left untouched. For example, ab\x41 gives abA, while ab\x4 fails.
bool unescapeQuoted(const QByteArray &body, QByteArray *out)
{
    QByteArray result;
    result.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '"')
            return false;
        if (c != '\\') {
            result += c;
            continue;
        }
        if (++i >= body.size())
            return false;
        switch (body[i]) {
        case '\\': result += '\\'; break;
        case '"': result += '"'; break;
        case 'n': result += '\n'; break;
        case 'r': result += '\r'; break;
        case 't': result += '\t'; break;
        case 'x': {
            // Both digits, at i + 1 and i + 2, must lie inside the body.
            if (i + 2 >= body.size())
                return false;
            const int hi = hexValue(body[i + 1]);
            const int lo = hexValue(body[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            result += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    *out = result;
    return true;
}

QString decodeName(const QByteArray &bytes)
{
    // QString::fromUtf8 would drop a leading U+FEFF: a name that is or
    // starts with one would lose it, and a key name of just U+FEFF would
    // come back empty and be written as a key line no reader accepts.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8(bytes);
}

bool isStorableName(const QString &name)
{
    return name.isValidUtf16();
}

QByteArray escapeKeyName(const QString &name)
{
    const QByteArray bytes = name.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        // '%' is always escaped, though printable, because unescapeKeyName reads every '%' as the
        // start of an escape. For example, "50%" becomes "50%25".
        const int len = c == '%' ? 0 : printableSequence(bytes, i);
        if (len == 0) {
            appendHexEscape(out, "%", static_cast<unsigned char>(c));
            ++i;
        } else {
            out.append(bytes.constData() + i, len);
            i += len;
        }
    }
    return out;
}

bool unescapeKeyName(const QByteArray &text, QString *out)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // A '%' needs two hex digits after it.
        if (i + 2 >= text.size())
            return false;
        const int hi = hexValue(text[i + 1]);
        const int lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    // The test runs on the decoded bytes, so a backslash is refused even when written as %5c. An
    // empty part, from a doubled backslash in a key line, fails here too. On failure out is left
    // untouched.
    if (bytes.isEmpty() || bytes.contains('\\'))
        return false;
    *out = decodeName(bytes);
    return true;
}

QByteArray serialize(const RegistryNode &root, const QString &rootName)
{
    QByteArray out = kSignature;
    // The comment line after the signature is skipped by parse like any other ';' line.
    out += "\n; ";
    out += rootName.toUtf8();
    out += ". Written by Dayvane; the format is described in doc/registry.md.\n";
    writeNode(out, root, rootName.toUtf8(), true);
    return out;
}

std::unique_ptr<RegistryNode> parse(const QByteArray &text, const QString &rootName)
{
    auto root = std::make_unique<RegistryNode>();
    QByteArray data = text;
    // Only a byte-order mark at the very start of the file is dropped; one inside a name stays
    // part of it.
    if (data.startsWith("\xef\xbb\xbf"))
        data.remove(0, 3);
    const QList<QByteArray> lines = data.split('\n');
    const QByteArray rootBytes = rootName.toUtf8();
    RegistryNode *current = nullptr;
    bool signatureSeen = false;

    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        // Accepts CRLF line ends as well as LF.
        if (line.endsWith('\r'))
            line.chop(1);
        qsizetype begin = 0;
        while (begin < line.size() && isBlank(line[begin]))
            ++begin;
        qsizetype end = line.size();
        while (end > begin && isBlank(line[end - 1]))
            --end;
        // Blank lines are skipped before the signature too, so a file of blanks returns the empty
        // root without reaching the signature check.
        if (begin == end)
            continue;
        const int lineNo = int(n + 1);
        if (!signatureSeen) {
            if (line.mid(begin, end - begin) != kSignature)
                throw ParseError{lineNo, QStringLiteral("not a registry file")};
            signatureSeen = true;
            continue;
        }
        const char first = line[begin];
        // Comments are whole lines only; a ';' after a value fails as a bad value.
        if (first == ';' || first == '#')
            continue;
        if (first == '[') {
            if (line[end - 1] != ']')
                throw ParseError{lineNo, QStringLiteral("a key line must end with ']'")};
            // The text between the brackets is split at every backslash. The first part must be
            // the root name in any case, and every later part must unescape to a name, so
            // [HKEY_CURRENT_USER\A\\B] fails as a bad key name.
            const QList<QByteArray> parts = line.mid(begin + 1, end - begin - 2).split('\\');
            if (parts.first().compare(rootBytes, Qt::CaseInsensitive) != 0)
                throw ParseError{lineNo, QStringLiteral("the key is not under %1").arg(rootName)};
            // Every key line starts again from the root, so key lines may come in any order. A key
            // given twice gathers the values of both sections.
            current = root.get();
            for (qsizetype p = 1; p < parts.size(); ++p) {
                QString name;
                if (!unescapeKeyName(parts[p], &name))
                    throw ParseError{lineNo, QStringLiteral("bad key name")};
                current = current->ensureChild(name);
            }
            continue;
        }
        if (first == '"') {
            if (!current)
                throw ParseError{lineNo, QStringLiteral("a value before the first key")};
            qsizetype pos = begin;
            QByteArray name, value;
            if (!readQuoted(line, pos, &name))
                throw ParseError{lineNo, QStringLiteral("bad value name")};
            // Blanks are allowed on both sides of '='.
            while (pos < end && isBlank(line[pos]))
                ++pos;
            if (pos >= end || line[pos] != '=')
                throw ParseError{lineNo, QStringLiteral("'=' expected after the value name")};
            ++pos;
            while (pos < end && isBlank(line[pos]))
                ++pos;
            // The test pos != end refuses anything but trailing blanks after the closing quote.
            if (!readQuoted(line, pos, &value) || pos != end)
                throw ParseError{lineNo, QStringLiteral("bad value")};
            // A value name given twice in one key keeps its first spelling and place and takes the
            // later data.
            current->setValue(decodeName(name), value);
            continue;
        }
        throw ParseError{lineNo, QStringLiteral("unexpected text")};
    }
    return root;
}

} // namespace RegistryFormat
