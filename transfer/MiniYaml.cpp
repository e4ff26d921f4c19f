/*
 * Parses a subset of YAML (block and flow maps and sequences, plain, quoted and block scalars)
 * into a tree of Node values. Parser walks the text with a position p and a line counter.
 * document() skips directives and the "---" marker; blockAt() picks the kind of block node, and
 * value() reads what follows a "key:" or "- ", recursing through blockAt(), flow() and the scalar
 * readers. Any error throws Fail with a line, which parse() turns into an Error and false;
 * anchors, aliases, tags and complex keys are refused, and DepthGuard caps nesting at kMaxDepth.
 */
#include "transfer/MiniYaml.h"

#include <QCoreApplication>

namespace MiniYaml {

// A linear search in insertion order, so with duplicate keys the first one wins; nullptr when the
// key is absent. The pointer is into map and stays valid only while map is unchanged.
const Node *Node::value(const QString &key) const
{
    for (const auto &[k, v] : map) {
        if (k == key)
            return &v;
    }
    return nullptr;
}

namespace {

// Counted by DepthGuard: each blockAt and flow() adds a level, and a flow collection after a key
// adds two (value's guard and flow's own). Deeper input fails instead of recursing further.
constexpr int kMaxDepth = 64;

QString tr(const char *text)
{
    return QCoreApplication::translate("MiniYaml", text);
}

// Thrown from anywhere in Parser and caught only in parse(). line is the parser's current line,
// except for an unclosed quote, which reports the line where the quote opened.
struct Fail {
    int line;
    QString message;
};

// Empty text, "~" and the three spellings of null all make a null node rather than a scalar.
bool isNullText(const QString &t)
{
    return t.isEmpty() || t == u"~" || t == u"null" || t == u"Null" || t == u"NULL";
}

// A null-like text leaves the node's type as a default Node has it; the line is kept either way,
// so messages can still point at it.
Node plainNode(const QString &text, int line)
{
    Node n;
    n.line = line;
    if (!isNullText(text)) {
        n.type = Node::Type::Scalar;
        n.scalar = text;
    }
    return n;
}

class Parser {
public:
    // Keeps a reference to text, so the string must outlive the parser; parse() passes its local
    // normalized copy.
    explicit Parser(const QString &text) : s(text) { }

    // Trace "---\nname: x\n": the marker is skipped, skipToContent lands on "name" at column 0,
    // and blockAt(0) reads a map. Text after "---" on the same line is read at its own column,
    // e.g. "--- a: 1" gives blockAt(4).
    Node document()
    {
        // Directives and the document start marker.
        for (;;) {
            const int indent = skipToContent();
            if (indent < 0)
                return Node{};
            if (indent == 0 && s[p] == u'%') {
                skipLine();
                continue;
            }
            if (indent == 0 && s.mid(p, 3) == u"---" && (p + 3 >= s.size() || s[p + 3].isSpace())) {
                p += 3;
                const int next = skipToContent();
                if (next < 0)
                    return Node{};
            }
            break;
        }
        Node root = blockAt(column());
        const int rest = skipToContent();
        // Only a "..." end marker at column 0 may follow the root; what comes after that marker is
        // not examined.
        if (rest >= 0 && !(s.mid(p, 3) == u"..." && rest == 0))
            fail(tr("unexpected text after the document"));
        return root;
    }

private:
    const QString &s;
    // Only step() counts lines, so every move across a '\n' must go through it for line to stay
    // correct; the ++p moves elsewhere never pass a line break.
    qsizetype p = 0;
    int line = 1;
    // The current nesting level, kept by DepthGuard.
    int depth = 0;

    [[noreturn]] void fail(const QString &message) const { throw Fail{line, message}; }
    bool eof() const { return p >= s.size(); }
    QChar cur() const { return p < s.size() ? s[p] : QChar(); }
    QChar peek(qsizetype n = 1) const { return p + n < s.size() ? s[p + n] : QChar(); }
    void step()
    {
        if (s[p] == u'\n')
            ++line;
        ++p;
    }
    // Counts characters back to the previous line break, so a tab counts as one column.
    int column() const
    {
        qsizetype b = p;
        while (b > 0 && s[b - 1] != u'\n')
            --b;
        return int(p - b);
    }
    void skipSpaces()
    {
        while (!eof() && (s[p] == u' ' || s[p] == u'\t'))
            ++p;
    }
    void skipLine()
    {
        while (!eof() && s[p] != u'\n')
            ++p;
    }
    // After a value: only spaces and a comment may follow on its line.
    void endOfLine()
    {
        skipSpaces();
        if (!eof() && s[p] == u'#')
            skipLine();
        if (!eof() && s[p] != u'\n')
            fail(tr("unexpected text after a value"));
    }
    // Moves to the first character of the next line with content (comments
    // and blank lines skipped) and returns its indentation; -1 at the end.
    int skipToContent()
    {
        for (;;) {
            while (!eof() && s[p] == u' ')
                ++p;
            if (!eof() && s[p] == u'\t') {
                // A tab may end a blank line, but never indents content.
                qsizetype q = p;
                // Spaces and tabs mixed before a line break or a '#' are allowed; any tab before
                // real content fails.
                while (q < s.size() && (s[q] == u'\t' || s[q] == u' '))
                    ++q;
                if (q < s.size() && s[q] != u'\n' && s[q] != u'#')
                    fail(tr("a tab in the indentation"));
                p = q;
            }
            if (eof())
                return -1;
            if (s[p] == u'#')
                skipLine();
            if (eof())
                return -1;
            if (s[p] == u'\n') {
                step();
                continue;
            }
            return column();
        }
    }
    // Once constructed, the destructor restores depth even when a Fail unwinds through the scope.
    struct DepthGuard {
        Parser &parser;
        explicit DepthGuard(Parser &pr) : parser(pr)
        {
            if (++parser.depth > kMaxDepth)
                parser.fail(tr("nested too deeply"));
        }
        ~DepthGuard() { --parser.depth; }
    };

    // A '-' counts as an item only before a space, a line break or the end, so "-1" and "---" are
    // not items.
    bool atSequenceItem() const { return cur() == u'-' && (peek() == u' ' || peek() == u'\n' || p + 1 >= s.size()); }

    // A block node whose first line starts at p, indented by indent.
    Node blockAt(int indent)
    {
        DepthGuard guard(*this);
        if (atSequenceItem())
            return blockSequence(indent);
        if (cur() == u'{' || cur() == u'[') {
            Node n = flow();
            endOfLine();
            return n;
        }
        if (cur() == u'"' || cur() == u'\'') {
            // A quoted scalar or a quoted key: look past it for ':'.
            const qsizetype save = p;
            const int saveLine = line;
            quoted();
            skipSpaces();
            const bool isKey = cur() == u':';
            p = save;
            line = saveLine;
            if (!isKey) {
                Node n = quoted();
                endOfLine();
                return n;
            }
        }
        return blockMap(indent);
    }

    // An empty node of type that starts on the current line.
    Node nodeHere(Node::Type type) const
    {
        Node n;
        n.type = type;
        n.line = line;
        return n;
    }

    // Steps to the content of the next line of a block indented by indent;
    // false where the block ends (the end of the text, a line indented less).
    bool nextInBlock(int indent)
    {
        const int at = skipToContent();
        if (at < 0 || at < indent)
            return false;
        if (at > indent)
            fail(tr("unexpected indentation"));
        return true;
    }

    Node blockSequence(int indent)
    {
        Node n = nodeHere(Node::Type::Seq);
        while (nextInBlock(indent) && atSequenceItem()) {
            // Skips only the '-'; value() skips the spaces after it.
            ++p;
            n.seq.append(value(indent));
        }
        return n;
    }

    // Keys are kept in source order and duplicates are all appended; a "..." at column 0 ends the
    // root map.
    Node blockMap(int indent)
    {
        Node n = nodeHere(Node::Type::Map);
        while (nextInBlock(indent)) {
            if (indent == 0 && s.mid(p, 3) == u"...")
                break;
            if (atSequenceItem())
                fail(tr("a list item where a key belongs"));
            const QString key = blockKey();
            n.map.append({key, value(indent)});
        }
        return n;
    }

    QString blockKey()
    {
        if (cur() == u'"' || cur() == u'\'') {
            const QString key = quoted().scalar;
            skipSpaces();
            if (cur() != u':')
                fail(tr("a key without ':'"));
            ++p;
            return key;
        }
        if (cur() == u'&' || cur() == u'*' || cur() == u'!' || cur() == u'?')
            fail(tr("anchors, aliases, tags and complex keys are not read"));
        const qsizetype start = p;
        while (!eof() && s[p] != u'\n') {
            if (s[p] == u':' && (p + 1 >= s.size() || s[p + 1] == u' ' || s[p + 1] == u'\n')) {
                const QString key = s.mid(start, p - start).trimmed();
                ++p;
                return key;
            }
            ++p;
        }
        fail(tr("a key without ':'"));
    }

    // The value after "key:" or "- " of a block node indented by indent.
    Node value(int indent)
    {
        skipSpaces();
        const int here = line;
        if (eof() || cur() == u'\n' || cur() == u'#') {
            skipLine();
            const qsizetype save = p;
            const int saveLine = line;
            const int next = skipToContent();
            if (next > indent)
                return blockAt(next);
            if (next == indent && atSequenceItem())
                return blockSequence(next);
            // Rewinds so the outer block's nextInBlock sees the next line; the value is then a
            // null node carrying the key's line.
            p = save;
            line = saveLine;
            Node n;
            n.line = here;
            return n;
        }
        const QChar c = cur();
        if (c == u'|' || c == u'>')
            return blockScalar(indent);
        if (c == u'"' || c == u'\'') {
            Node n = quoted();
            endOfLine();
            return n;
        }
        if (c == u'{' || c == u'[') {
            DepthGuard guard(*this);
            Node n = flow();
            endOfLine();
            return n;
        }
        if (c == u'&' || c == u'*' || c == u'!')
            fail(tr("anchors, aliases and tags are not read"));
        if (atSequenceItem())
            fail(tr("a list cannot start on the line of its key"));
        return plainBlock(indent);
    }

    // A plain scalar that may go on over more indented lines, folded.
    Node plainBlock(int indent)
    {
        const int here = line;
        QString text = restOfLinePlain();
        for (;;) {
            const qsizetype save = p;
            const int saveLine = line;
            if (eof())
                break;
            step(); // the line break
            int breaks = 0;
            for (;;) {
                qsizetype q = p;
                while (q < s.size() && (s[q] == u' ' || s[q] == u'\t'))
                    ++q;
                if (q < s.size() && s[q] == u'\n') {
                    p = q;
                    step();
                    ++breaks;
                    continue;
                }
                break;
            }
            const qsizetype lineAt = p;
            while (!eof() && s[p] == u' ')
                ++p;
            const int at = int(p - lineAt);
            // p and line go back to before the line break, so the caller meets this line itself; a
            // comment line, even indented deeper, also ends the scalar.
            if (eof() || at <= indent || cur() == u'#') {
                p = save;
                line = saveLine;
                break;
            }
            const QString more = restOfLinePlain();
            // A continuation that looks like "key: value" fails instead of being folded into the
            // text.
            if (more.contains(QLatin1String(": ")) || more.endsWith(u':'))
                fail(tr("a key inside a text"));
            text += breaks == 0 ? QString(u' ') : QString(breaks, u'\n');
            text += more;
        }
        return plainNode(text, here);
    }

    // A '#' starts a comment only after a space or tab, so "a#b" keeps its '#'. Returns the text
    // trimmed and leaves p on the line break.
    QString restOfLinePlain()
    {
        const qsizetype start = p;
        while (!eof() && s[p] != u'\n') {
            if (s[p] == u'#' && p > start && (s[p - 1] == u' ' || s[p - 1] == u'\t'))
                break;
            ++p;
        }
        const QString t = s.mid(start, p - start).trimmed();
        skipLine();
        return t;
    }

    // The header takes up to two indicators in either order: a chomp sign '-' or '+' and an
    // indentation digit 1 to 9. Without a digit, the first non-blank line sets the content
    // indentation and must be deeper than indent; any less indented non-blank line ends the
    // scalar.
    Node blockScalar(int indent)
    {
        Node n = nodeHere(Node::Type::Scalar);
        const bool folded = cur() == u'>';
        ++p;
        QChar chomp;
        int explicitIndent = 0;
        for (int i = 0; i < 2 && !eof(); ++i) {
            if ((cur() == u'-' || cur() == u'+') && chomp.isNull()) {
                chomp = cur();
                ++p;
            } else if (cur().isDigit() && cur() != u'0' && explicitIndent == 0) {
                explicitIndent = cur().digitValue();
                ++p;
            }
        }
        endOfLine();
        if (!eof())
            step();
        int contentIndent = explicitIndent > 0 ? indent + explicitIndent : -1;
        QStringList lines;
        while (!eof()) {
            const qsizetype start = p;
            qsizetype end = s.indexOf(u'\n', p);
            if (end < 0)
                end = s.size();
            const QStringView text = QStringView(s).mid(start, end - start);
            int spaces = 0;
            while (spaces < text.size() && text[spaces] == u' ')
                ++spaces;
            const bool blank = text.trimmed().isEmpty();
            if (!blank) {
                if (contentIndent < 0) {
                    if (spaces <= indent)
                        break;
                    contentIndent = spaces;
                }
                if (spaces < contentIndent)
                    break;
            }
            // Blank or whitespace-only lines are kept as empty strings, so blank lines inside the
            // text survive and trailing ones can be counted for chomping.
            lines.append(blank ? QString() : text.mid(contentIndent).toString());
            p = end;
            if (!eof())
                step();
        }
        // p stands at the start of the first line not taken: it belongs to
        // what follows.
        int trailing = 0;
        while (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
            ++trailing;
        }
        QString body;
        // Folded text joins lines with a space, and n blank lines between them give n line breaks.
        // Around lines that start with a space or tab the breaks are kept, pendingBreaks + 1 of
        // them. Trace ">\n  a\n  b\n\n  c" gives "a b\nc\n".
        if (!folded) {
            body = lines.join(u'\n');
        } else {
            int pendingBreaks = 0;
            bool previousMore = false;
            bool first = true;
            for (const QString &l : std::as_const(lines)) {
                if (l.isEmpty()) {
                    ++pendingBreaks;
                    continue;
                }
                const bool more = l.startsWith(u' ') || l.startsWith(u'\t');
                if (!first) {
                    if (more || previousMore)
                        body += QString(pendingBreaks + 1, u'\n');
                    else
                        body += pendingBreaks > 0 ? QString(pendingBreaks, u'\n') : QString(u' ');
                } else if (pendingBreaks > 0) {
                    body += QString(pendingBreaks, u'\n');
                }
                body += l;
                pendingBreaks = 0;
                previousMore = more;
                first = false;
            }
        }
        // Trace "|\n  a\n  b\n\n": lines are "a", "b" with one trailing blank. By default the
        // result is "a\nb\n", '-' gives "a\nb" and '+' gives "a\nb\n\n".
        if (chomp == u'+')
            body += QString(lines.isEmpty() ? trailing : trailing + 1, u'\n');
        else if (chomp.isNull() && !lines.isEmpty())
            body += u'\n';
        n.scalar = body;
        return n;
    }

    // A quoted scalar at p, over as many lines as it takes.
    Node quoted()
    {
        Node n = nodeHere(Node::Type::Scalar);
        const bool dq = cur() == u'"';
        ++p;
        QString out;
        for (;;) {
            if (eof())
                throw Fail{n.line, tr("a quoted text is not closed")};
            const QChar c = s[p];
            if (dq && c == u'"') {
                ++p;
                break;
            }
            if (!dq && c == u'\'') {
                if (peek() == u'\'') {
                    out += u'\'';
                    p += 2;
                    continue;
                }
                ++p;
                break;
            }
            if (c == u'\n') {
                while (out.endsWith(u' ') || out.endsWith(u'\t'))
                    out.chop(1);
                int breaks = 0;
                while (!eof() && (s[p] == u'\n' || s[p] == u' ' || s[p] == u'\t')) {
                    if (s[p] == u'\n')
                        ++breaks;
                    step();
                }
                out += breaks == 1 ? QString(u' ') : QString(breaks - 1, u'\n');
                continue;
            }
            if (dq && c == u'\\') {
                ++p;
                if (eof())
                    fail(tr("a quoted text is not closed"));
                const QChar e = s[p];
                // An escaped line break joins the lines with no space and drops the next line's
                // leading spaces and tabs.
                if (e == u'\n') {
                    step();
                    while (!eof() && (s[p] == u' ' || s[p] == u'\t'))
                        ++p;
                    continue;
                }
                ++p;
                switch (e.unicode()) {
                case '0': out += QChar(0); break;
                case 'a': out += QChar(7); break;
                case 'b': out += QChar(8); break;
                case 't':
                case '\t': out += u'\t'; break;
                case 'n': out += u'\n'; break;
                case 'v': out += QChar(11); break;
                case 'f': out += QChar(12); break;
                case 'r': out += u'\r'; break;
                case 'e': out += QChar(27); break;
                case ' ': out += u' '; break;
                case '"': out += u'"'; break;
                case '/': out += u'/'; break;
                case '\\': out += u'\\'; break;
                case 'N': out += QChar(0x85); break;
                case '_': out += QChar(0xA0); break;
                case 'L': out += QChar(0x2028); break;
                case 'P': out += QChar(0x2029); break;
                case 'x':
                case 'u':
                case 'U': {
                    // Exactly 2, 4 or 8 hex digits must follow; fewer, a value above 0x10FFFF or a
                    // surrogate code fails.
                    const int digits = e == u'x' ? 2 : e == u'u' ? 4 : 8;
                    bool ok = false;
                    const uint code = s.mid(p, digits).toUInt(&ok, 16);
                    if (!ok || s.mid(p, digits).size() != digits || code > 0x10FFFF
                        || (code >= 0xD800 && code <= 0xDFFF))
                        fail(tr("a wrong escape in a quoted text"));
                    p += digits;
                    const char32_t c32 = code;
                    out += QString::fromUcs4(&c32, 1);
                    break;
                }
                default: fail(tr("a wrong escape in a quoted text"));
                }
                continue;
            }
            out += c;
            ++p;
        }
        n.scalar = out;
        return n;
    }

    // Line breaks and comments are allowed anywhere between flow items, and step() keeps line
    // counting right across them.
    void skipFlowSpace()
    {
        for (;;) {
            while (!eof() && (s[p] == u' ' || s[p] == u'\t' || s[p] == u'\n'))
                step();
            if (!eof() && s[p] == u'#') {
                skipLine();
                continue;
            }
            return;
        }
    }

    // A flow mapping or sequence at p.
    Node flow()
    {
        DepthGuard guard(*this);
        Node n;
        n.line = line;
        const bool isMap = cur() == u'{';
        n.type = isMap ? Node::Type::Map : Node::Type::Seq;
        const QChar close = isMap ? u'}' : u']';
        ++p;
        for (;;) {
            skipFlowSpace();
            if (eof())
                fail(tr("a %1 is not closed").arg(isMap ? QStringLiteral("{") : QStringLiteral("[")));
            if (cur() == close) {
                ++p;
                return n;
            }
            if (isMap) {
                Node key = flowValue(true);
                skipFlowSpace();
                Node v;
                v.line = line;
                if (cur() == u':') {
                    ++p;
                    skipFlowSpace();
                    if (cur() != u',' && cur() != close)
                        v = flowValue(false);
                }
                // Only the key's scalar text is stored, so a null-like key such as "~" becomes an
                // empty key.
                n.map.append({key.scalar, v});
            } else {
                n.seq.append(flowValue(false));
            }
            skipFlowSpace();
            if (cur() == u',') {
                ++p;
                continue;
            }
            if (cur() != close)
                fail(tr("',' or '%1' expected").arg(close));
        }
    }

    Node flowValue(bool isKey)
    {
        const QChar c = cur();
        if (c == u'"' || c == u'\'')
            return quoted();
        if (c == u'{' || c == u'[') {
            if (isKey)
                fail(tr("anchors, aliases, tags and complex keys are not read"));
            return flow();
        }
        if (c == u'&' || c == u'*' || c == u'!')
            fail(tr("anchors, aliases and tags are not read"));
        const int here = line;
        QString text;
        while (!eof()) {
            const QChar d = s[p];
            if (d == u',' || d == u'}' || d == u']')
                break;
            if (d == u':'
                && (p + 1 >= s.size() || s[p + 1] == u' ' || s[p + 1] == u'\n' || s[p + 1] == u',' || s[p + 1] == u'}'
                    || s[p + 1] == u']'))
                break;
            // A '#' ends the value only after white space; p is left on it, and skipFlowSpace then
            // skips the comment.
            if (d == u'#' && !text.isEmpty() && (text.endsWith(u' ') || text.endsWith(u'\n')))
                break;
            text += d == u'\n' ? QChar(u' ') : d;
            step();
        }
        return plainNode(text.simplified(), here);
    }
};

} // namespace

bool parse(const QString &text, Node *root, Error *error)
{
    // CRLF pairs become LF and a leading byte order mark is dropped before parsing; a lone '\r' is
    // left in the text.
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (normalized.startsWith(QChar(0xFEFF)))
        normalized.remove(0, 1);
    try {
        Parser parser(normalized);
        *root = parser.document();
        return true;
    } catch (const Fail &f) {
        if (error)
            *error = Error{f.line, f.message};
        return false;
    }
}

} // namespace MiniYaml
