// Writing a QTextDocument, or a part of it, as RTF in the form rich-edit
// controls write: explicit character format changes (\b ... \b0), \pard when
// the paragraph format changes, bullets as {\pntext ...}{\*\pn ...}, and
// non-ASCII text as \uN with a fallback for readers without Unicode.

#include "platform/rtf/RtfCodec.h"
#include "platform/rtf/RtfCodePage.h"
#include "platform/rtf/RtfFormat.h"
#include "platform/rtf/RtfPicture.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <cmath>

namespace {

using namespace RtfFormat;

// The character state that setChar compares against. font and halfPoints start at -1, so the first
// setChar always writes \f and \fs. The other defaults match a reader's plain text: no bold,
// automatic colours, no raised or lowered text.
struct WChar {
    int font = -1;
    int halfPoints = -1;
    int fg = 0; // colour-table index, 0: automatic
    int bg = 0;
    // 0 for the baseline, 1 for superscript, 2 for subscript, as charState sets it.
    int8_t vAlign = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool operator==(const WChar &) const = default;
};

// Paragraph state that blockStart compares as a whole. Any difference starts a new \pard,
// including a different QTextList pointer with the same format.
struct WPara {
    // 0 left, 1 right, 2 centred, 3 justified, as paraState maps the Qt alignment.
    int align = 0;
    // Twips. left and first stay 0 for list paragraphs, because blockStart writes their indents
    // from the list level.
    int left = 0, right = 0, first = 0, before = 0, after = 0;
    // The \sl value in twips. It is negative for an exact height, positive for a minimum and 0 for
    // the reader's default. With lineMultiple it counts 240ths of a line.
    int lineSpacing = 0;
    bool lineMultiple = false;
    const QTextList *list = nullptr;
    bool operator==(const WPara &) const = default;
};

// Rounds to whole twips and clamps to ±kMaxTwips, so huge margins or sizes still give an RTF
// number in range.
int twips(qreal pixels)
{
    return std::clamp(int(std::lround(pixels * kTwipsPerPixel)), -kMaxTwips, kMaxTwips);
}

// Only these three styles get a fixed bullet glyph; every other style is written as a numbered
// list.
bool isBulletStyle(QTextListFormat::Style s)
{
    return s == QTextListFormat::ListDisc || s == QTextListFormat::ListCircle || s == QTextListFormat::ListSquare;
}

class Writer {
public:
    Writer(const QTextDocument &document, int from, int to, const RtfWriteOptions &options)
        : m_doc(document),
          m_from(from),
          m_to(to),
          m_codePage(options.codePage),
          m_binaryPictures(options.binaryPictures)
    {
        // A code page that is zero, negative or unknown to RtfCodePage becomes 1252, so \ansicpg
        // and the fallback bytes always agree.
        if (m_codePage <= 0 || !RtfCodePage::isSupported(m_codePage))
            m_codePage = 1252;
        m_default = document.defaultFont();
        // fontIndex hands out indexes in first-use order, so this call must come before any other.
        fontIndex(family(m_default)); // \deff0 is the document's own font
    }

    QByteArray write();

private:
    // Takes the first entry of the font's family list when there is one, so a list of fallbacks
    // still gives a single table name.
    static QString family(const QFont &f)
    {
        const QStringList families = f.families();
        return families.isEmpty() ? f.family() : families.first();
    }

    // Looks the family up by name and appends it on first use. The index is its position in
    // m_fonts, which is the \fN number write() gives it. The symbol flag only counts at a name's
    // first registration.
    int fontIndex(const QString &name, bool symbol = false)
    {
        auto it = m_fontIndex.constFind(name);
        if (it != m_fontIndex.constEnd())
            return *it;
        m_fonts.append({name, symbol});
        m_fontIndex.insert(name, int(m_fonts.size()) - 1);
        return int(m_fonts.size()) - 1;
    }

    // Colour-table index for a brush: 0 (automatic) when there is no brush, otherwise 1 plus the
    // colour's position in m_colours, because write() puts an empty automatic entry before them.
    // Only RGB is kept, so colours that differ only in alpha share an entry.
    int colourIndex(const QBrush &brush)
    {
        if (brush.style() == Qt::NoBrush)
            return 0;
        const QRgb rgb = brush.color().rgb();
        auto it = m_colourIndex.constFind(rgb);
        if (it != m_colourIndex.constEnd())
            return *it;
        m_colours.append(rgb);
        m_colourIndex.insert(rgb, int(m_colours.size()));
        return int(m_colours.size());
    }

    // Resolves the fragment's font against the document default, so unset properties inherit it.
    // As a side effect it registers the family and colours the fragment uses.
    WChar charState(const QTextCharFormat &fmt)
    {
        WChar w;
        const QFont f = fmt.font().resolve(m_default);
        w.font = fontIndex(family(f));
        qreal points = f.pointSizeF();
        // Pixel sizes convert at 96 pixels to 72 points: 16 px gives 12 pt. A font with neither
        // size gets 12 pt.
        if (points <= 0 && f.pixelSize() > 0)
            points = f.pixelSize() * 72.0 / 96.0;
        if (points <= 0)
            points = 12;
        // RTF \fs counts half points: 10.5 pt gives 21, clamped to kMinHalfPoints..kMaxHalfPoints.
        w.halfPoints = std::clamp(int(std::lround(points * 2)), kMinHalfPoints, kMaxHalfPoints);
        // Any weight above Medium, such as DemiBold, counts as bold, since \b is only on or off.
        w.bold = f.weight() > QFont::Medium;
        w.italic = f.italic();
        w.underline = f.underline();
        w.strike = f.strikeOut();
        w.fg = colourIndex(fmt.foreground());
        w.bg = colourIndex(fmt.background());
        if (fmt.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            w.vAlign = 1;
        else if (fmt.verticalAlignment() == QTextCharFormat::AlignSubScript)
            w.vAlign = 2;
        return w;
    }

    // Appends a control word. m_needSpace makes text() put a space before the next plain
    // character, which ends the word for the reader.
    void word(const char *w)
    {
        m_out += w;
        m_needSpace = true;
    }

    void word(const char *w, int value)
    {
        m_out += w;
        m_out += QByteArray::number(value);
        m_needSpace = true;
    }

    // For groups and escapes that end themselves, so no delimiting space follows them.
    void raw(const char *s)
    {
        m_out += s;
        m_needSpace = false;
    }

    // Writes one byte as \'hh with lowercase digits, e.g. 233 as \'e9.
    void hexByte(uchar b)
    {
        static const char hex[] = "0123456789abcdef";
        m_out += "\\'";
        m_out += hex[b >> 4];
        m_out += hex[b & 15];
        m_needSpace = false;
    }

    // Writes only the properties that differ from m_cur, then takes w as current, so runs with
    // equal formats add nothing. Any code that writes formatting inside a group, such as a link,
    // must restore m_cur when the group closes.
    void setChar(const WChar &w)
    {
        if (w.font != m_cur.font)
            word("\\f", w.font);
        if (w.halfPoints != m_cur.halfPoints)
            word("\\fs", w.halfPoints);
        if (w.bold != m_cur.bold)
            word(w.bold ? "\\b" : "\\b0");
        if (w.italic != m_cur.italic)
            word(w.italic ? "\\i" : "\\i0");
        if (w.underline != m_cur.underline)
            word(w.underline ? "\\ul" : "\\ulnone");
        if (w.strike != m_cur.strike)
            word(w.strike ? "\\strike" : "\\strike0");
        if (w.fg != m_cur.fg)
            word("\\cf", w.fg);
        if (w.bg != m_cur.bg)
            word("\\highlight", w.bg);
        if (w.vAlign != m_cur.vAlign)
            word(w.vAlign == 1 ? "\\super" : w.vAlign == 2 ? "\\sub" : "\\nosupersub");
        m_cur = w;
    }

    // The bytes older readers show in place of a \uN: the declared code page's
    // own bytes when it has the character.
    QByteArray fallback(char32_t ch)
    {
        // Cached, so encodeChar is asked only once per distinct character.
        auto it = m_fallbacks.constFind(ch);
        if (it != m_fallbacks.constEnd())
            return *it;
        QByteArray bytes = RtfCodePage::encodeChar(m_codePage, ch);
        // An encoding longer than four bytes, or none at all, becomes a single "?".
        if (bytes.isEmpty() || bytes.size() > 4)
            bytes = "?";
        m_fallbacks.insert(ch, bytes);
        return bytes;
    }

    void unicode(char16_t unit, const QByteArray &fb)
    {
        if (fb.size() != m_uc) {
            word("\\uc", int(fb.size()));
            m_uc = int(fb.size());
        }
        word("\\u", int(int16_t(unit)));
        // A "?" goes out as itself, every other fallback byte as \'hh.
        for (char b : fb) {
            if (b == '?')
                raw("?");
            else
                hexByte(uchar(b));
        }
    }

    void text(QStringView t)
    {
        const qsizetype n = t.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = t[i].unicode();
            // Printable ASCII goes out literally, except backslash and braces, which RTF uses for
            // its syntax and so are escaped.
            if (c >= 0x20 && c < 0x7f) {
                if (c == '\\' || c == '{' || c == '}') {
                    m_out += '\\';
                    m_out += char(c);
                    m_needSpace = false;
                    continue;
                }
                // This space only ends the preceding control word; readers consume it and do not
                // show it.
                if (m_needSpace) {
                    m_out += ' ';
                    m_needSpace = false;
                }
                m_out += char(c);
                continue;
            }
            switch (c) {
            case '\t': word("\\tab"); continue;
            case QChar::LineSeparator: word("\\line"); continue;
            case QChar::ParagraphSeparator: word("\\par"); continue;
            // No-break space, soft hyphen and non-breaking hyphen have their own RTF control
            // symbols.
            case 0xa0: raw("\\~"); continue;
            case 0xad: raw("\\-"); continue;
            case 0x2011: raw("\\_"); continue;
            case QChar::ObjectReplacementCharacter: continue; // a character without its picture
            default: break;
            }
            // Other C0 control characters and DEL are dropped.
            if (c < 0x20 || c == 0x7f)
                continue;
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(t[i + 1].unicode())) {
                unicode(c, "?");
                unicode(t[++i].unicode(), "?");
                continue;
            }
            // A lone surrogate is written as U+FFFD.
            if (QChar::isSurrogate(c)) {
                unicode(0xfffd, "?");
                continue;
            }
            unicode(c, fallback(c));
        }
    }

    // A picture as {\pict\pngblip ...} or \jpegblip with its own and its
    // shown size; a picture of another kind as the group it was read from.
    void picture(const QTextImageFormat &format)
    {
        // Without an encoding nothing is written for this position.
        const std::optional<RtfPicture::Encoded> pic = RtfPicture::encoded(m_doc, format);
        if (!pic)
            return;
        // Pictures of other kinds are copied byte for byte.
        if (pic->kind == RtfPicture::Kind::Other) {
            m_out += pic->data;
            m_needSpace = false;
            return;
        }
        // An unreadable size gives 0 for both \picw and \pich.
        QSize px = RtfPicture::pixelSize(pic->data);
        if (!px.isValid())
            px = QSize(0, 0);
        // The shown size comes from the format when it sets one, otherwise from the picture's own
        // pixels. Both become twips and are never negative.
        const qreal shownWidth = format.hasProperty(QTextFormat::ImageWidth) ? format.width() : px.width();
        const qreal shownHeight = format.hasProperty(QTextFormat::ImageHeight) ? format.height() : px.height();
        m_out += pic->kind == RtfPicture::Kind::Jpeg ? "{\\pict\\jpegblip" : "{\\pict\\pngblip";
        m_out += "\\picw" + QByteArray::number(px.width()) + "\\pich" + QByteArray::number(px.height());
        m_out += "\\picwgoal" + QByteArray::number(std::max(0, twips(shownWidth)));
        m_out += "\\pichgoal" + QByteArray::number(std::max(0, twips(shownHeight)));
        m_out += "\r\n";
        // Binary form is \binN, one space, then exactly N raw bytes, which readers skip by count.
        if (m_binaryPictures) {
            m_out += "\\bin" + QByteArray::number(pic->data.size()) + ' ';
            m_out += pic->data;
            m_out += "}";
            m_needSpace = false;
            return;
        }
        // Hexadecimal in lines of 128 digits, as rich-edit controls write it.
        static const char hex[] = "0123456789abcdef";
        const qsizetype n = pic->data.size();
        const uchar *d = reinterpret_cast<const uchar *>(pic->data.constData());
        const qsizetype start = m_out.size();
        // Reserves two digits per byte plus a CRLF for every 64 bytes and one spare pair. For 130
        // bytes that is 260 digits and two line breaks (264 chars) in 266 reserved; the resize
        // after the loop trims to what was written.
        m_out.resize(start + n * 2 + (n / 64 + 1) * 2);
        char *o = m_out.data() + start;
        for (qsizetype i = 0; i < n; ++i) {
            *o++ = hex[d[i] >> 4];
            *o++ = hex[d[i] & 15];
            // After every 64th byte, so each line holds 128 hex digits.
            if (i % 64 == 63) {
                *o++ = '\r';
                *o++ = '\n';
            }
        }
        m_out.resize(o - m_out.data());
        m_out += "}";
        m_needSpace = false;
    }

    WPara paraState(const QTextBlock &block) const
    {
        const QTextBlockFormat f = block.blockFormat();
        WPara p;
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        // AlignRight is tested first, so a combined mask resolves to right, then centre, then
        // justify.
        if (a & Qt::AlignRight)
            p.align = 1;
        else if (a & Qt::AlignHCenter)
            p.align = 2;
        else if (a & Qt::AlignJustify)
            p.align = 3;
        p.list = block.textList();
        // List paragraphs take their indents from the list level in blockStart instead.
        if (!p.list) {
            p.left = twips(f.leftMargin());
            p.first = twips(f.textIndent());
        }
        p.right = twips(f.rightMargin());
        p.before = twips(f.topMargin());
        p.after = twips(f.bottomMargin());
        switch (f.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // 100% is the default and writes no \sl. Otherwise 240 twips stand for one line, so
            // 150% gives \sl360 with \slmult1.
            if (qRound(f.lineHeight()) != 100) {
                p.lineSpacing = std::clamp(int(std::lround(f.lineHeight() * 240 / 100)), 1, kMaxTwips);
                p.lineMultiple = true;
            }
            break;
        // A minimum height goes out as a positive \sl, a fixed height as a negative one, which RTF
        // reads as exact.
        case QTextBlockFormat::MinimumHeight: p.lineSpacing = std::max(0, twips(f.lineHeight())); break;
        case QTextBlockFormat::FixedHeight: p.lineSpacing = -std::max(0, twips(f.lineHeight())); break;
        default: break;
        }
        return p;
    }

    // Writes the marker that readers show before the paragraph as a \pntext group. With definition
    // set it also writes the \pn group that describes the list to readers that rebuild numbering.
    void listMarker(const QTextBlock &block, const QTextList *list, bool definition)
    {
        const QTextListFormat lf = list->format();
        const QTextListFormat::Style style = lf.style();
        if (isBulletStyle(style)) {
            int font;
            const char *glyph;
            // Each bullet style has a fixed font and glyph. Wingdings and Symbol are registered as
            // symbol fonts, so write() gives them charset 2.
            if (style == QTextListFormat::ListCircle) {
                font = fontIndex(QStringLiteral("Courier New"));
                glyph = "o";
            } else if (style == QTextListFormat::ListSquare) {
                font = fontIndex(QStringLiteral("Wingdings"), true);
                glyph = "\\'a7";
            } else {
                font = fontIndex(QStringLiteral("Symbol"), true);
                glyph = "\\'b7";
            }
            // A space separates the font number from a glyph that starts with a letter; an escaped
            // glyph starts with a backslash, which delimits by itself.
            m_out += "{\\pntext\\f" + QByteArray::number(font) + (glyph[0] == '\\' ? "" : " ") + glyph + "\\tab}";
            if (definition) {
                m_out += "{\\*\\pn\\pnlvlblt\\pnf" + QByteArray::number(font) + "\\pnindent0{\\pntxtb"
                    + (glyph[0] == '\\' ? "" : " ") + glyph + "}}";
            }
            m_needSpace = false;
            return;
        }
        // The \f0 inside the braces applies to the marker only, so the state in m_cur is put back
        // unchanged after the group.
        const WChar saved = m_cur;
        m_out += "{\\pntext\\f0";
        m_needSpace = true;
        // The marker text is the item's label as the list formats it, prefix and suffix included.
        text(list->itemText(block));
        m_out += "\\tab}";
        m_cur = saved;
        if (definition) {
            // Decimal unless the style is one of the four letter or Roman styles; numbering always
            // starts at 1.
            const char *type = "\\pndec";
            switch (style) {
            case QTextListFormat::ListLowerAlpha: type = "\\pnlcltr"; break;
            case QTextListFormat::ListUpperAlpha: type = "\\pnucltr"; break;
            case QTextListFormat::ListLowerRoman: type = "\\pnlcrm"; break;
            case QTextListFormat::ListUpperRoman: type = "\\pnucrm"; break;
            default: break;
            }
            m_out += QByteArray("{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1") + type;
            m_needSpace = true;
            if (!lf.numberPrefix().isEmpty()) {
                raw("{\\pntxtb");
                m_needSpace = true;
                text(lf.numberPrefix());
                raw("}");
            }
            if (!lf.numberSuffix().isEmpty()) {
                raw("{\\pntxta");
                m_needSpace = true;
                text(lf.numberSuffix());
                raw("}");
            }
            raw("}");
        }
        // The marker ends with a brace, so following text needs no delimiting space.
        m_needSpace = false;
    }

    // Writes \pard and every non-default property only when the paragraph state changed. An
    // unchanged paragraph carries the previous properties over, so it gets just its list marker
    // without a new definition.
    void blockStart(const QTextBlock &block)
    {
        const WPara p = paraState(block);
        // The first block always counts as changed.
        const bool changed = !m_havePara || !(p == m_para);
        if (changed) {
            m_out += "\\pard";
            m_needSpace = true;
            if (p.list)
                listMarker(block, p.list, true);
            if (p.align == 1)
                word("\\qr");
            else if (p.align == 2)
                word("\\qc");
            else if (p.align == 3)
                word("\\qj");
            // A list paragraph hangs its marker one kListIndentTwips step left of a text indent
            // one step deeper than its level. Level 1 gives \li of twice kListIndentTwips; the
            // level is clamped to 1..kMaxListLevels.
            if (p.list) {
                const int indent = std::clamp(p.list->format().indent(), 1, kMaxListLevels);
                word("\\fi", -kListIndentTwips);
                word("\\li", kListIndentTwips * (indent + 1));
            } else {
                if (p.first)
                    word("\\fi", p.first);
                if (p.left)
                    word("\\li", p.left);
            }
            if (p.right)
                word("\\ri", p.right);
            if (p.before)
                word("\\sb", p.before);
            if (p.after)
                word("\\sa", p.after);
            if (p.lineSpacing) {
                word("\\sl", p.lineSpacing);
                word("\\slmult", p.lineMultiple ? 1 : 0);
            }
        } else if (p.list) {
            listMarker(block, p.list, false);
        }
        m_para = p;
        m_havePara = true;
    }

    // Opens a HYPERLINK field; the text that follows lands in its \fldrslt group until closeLink.
    // m_cur is saved because formatting written inside that group ends with its braces.
    void openLink(const QString &href)
    {
        m_linkSaved = m_cur;
        raw("{\\field{\\*\\fldinst{HYPERLINK \"");
        QString target = href;
        // A double quote would end the quoted target, so it is written as %22; text() then escapes
        // backslashes and braces.
        target.replace(QLatin1Char('"'), QLatin1String("%22"));
        text(target);
        raw("\"}}{\\fldrslt{");
        m_link = href;
    }

    // Closes the inner result group, \fldrslt and \field. m_cur goes back to the state the reader
    // returns to after those braces. Does nothing when no link is open.
    void closeLink()
    {
        if (m_link.isEmpty())
            return;
        raw("}}}");
        m_cur = m_linkSaved;
        m_link.clear();
    }

    const QTextDocument &m_doc;
    int m_from;
    int m_to;
    int m_codePage;
    bool m_binaryPictures;
    QFont m_default;
    // The position in this list is the \fN number; the flag selects charset 2 in the font table.
    QList<QPair<QString, bool>> m_fonts; // family, symbol charset
    // Entry i has colour-table index i + 1.
    QList<QRgb> m_colours;
    QHash<QString, int> m_fontIndex;
    QHash<QRgb, int> m_colourIndex;
    // Fallback bytes per character for m_codePage, shared by body text and font names.
    QHash<char32_t, QByteArray> m_fallbacks;
    QByteArray m_out;
    // Set after a control word whose end must still be marked before plain text.
    bool m_needSpace = false;
    int m_uc = 1;
    WChar m_cur;
    WPara m_para;
    // False until the first block, which forces that block's \pard.
    bool m_havePara = false;
    // Href of the open field, empty when none is open.
    QString m_link;
    WChar m_linkSaved;
};

// Writes the body first and the header last, since the font and colour tables only hold what the
// body used.
QByteArray Writer::write()
{
    m_out.reserve(1024);
    // Starts at the block holding m_from and stops at the first block that begins at or after
    // m_to.
    for (QTextBlock block = m_doc.findBlock(m_from); block.isValid(); block = block.next()) {
        const int start = block.position();
        if (start >= m_to)
            break;
        const int textEnd = start + block.length() - 1; // position of the paragraph end
        blockStart(block);
        bool wroteText = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int fs = std::max(frag.position(), m_from);
            // Each fragment is clipped to the range and to the paragraph's text: a fragment at
            // 10..20 with m_from 15 writes 15..20. Fragments wholly outside are skipped.
            const int fe = std::min({frag.position() + frag.length(), m_to, textEnd});
            if (fs >= fe)
                continue;
            const QTextCharFormat fmt = frag.charFormat();
            const QString href = fmt.isAnchor() ? fmt.anchorHref() : QString();
            // A change of href ends the open field before a new one opens, so adjacent links stay
            // separate fields.
            if (href != m_link) {
                closeLink();
                if (!href.isEmpty())
                    openLink(href);
            }
            // Set after any link opens, so a link's formatting lies inside its result group.
            setChar(charState(fmt));
            if (fmt.isImageFormat()) {
                // Equal pictures side by side share one fragment.
                for (int i = fs; i < fe; ++i)
                    picture(fmt.toImageFormat());
            } else {
                text(QStringView(frag.text()).mid(fs - frag.position(), fe - fs));
            }
            wroteText = true;
        }
        // A field never spans a paragraph mark.
        closeLink();
        // The paragraph mark is written only when it lies in the range, so a selection ending
        // inside a paragraph gets no \par.
        if (textEnd >= m_from && textEnd < m_to) {
            // An empty paragraph takes its block's character format, so its \par carries that font
            // and size.
            if (!wroteText)
                setChar(charState(block.charFormat()));
            raw("\\par\r\n");
        }
    }

    QByteArray head = "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(m_codePage) + "\\deff0\\deflang1033{\\fonttbl";
    const int charset = RtfCodePage::toCharset(m_codePage);
    for (int i = 0; i < m_fonts.size(); ++i) {
        head += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset"
            + QByteArray::number(m_fonts[i].second ? 2 : charset) + " ";
        for (QChar c : m_fonts[i].first) {
            const char16_t u = c.unicode();
            // A semicolon ends a font entry and braces or backslashes would break the table, so
            // these and control characters are left out of names.
            if (u == ';' || u == '\\' || u == '{' || u == '}' || u < 0x20)
                continue;
            if (u < 0x7f) {
                head += char(u);
                continue;
            }
            // Readers of the font table take its names in the font's code
            // page, as rich-edit controls write them ("\'b7\'73..." for a
            // Big5 face name); \uN only for what the code page cannot hold.
            const QByteArray bytes = m_fonts[i].second ? QByteArray() : fallback(u);
            if (bytes.isEmpty() || bytes == "?") {
                head += "\\u" + QByteArray::number(int(int16_t(u))) + "?";
                continue;
            }
            for (char b : bytes)
                head += "\\'" + QByteArray::number(uchar(b), 16).rightJustified(2, '0');
        }
        head += ";}";
    }
    head += "}\r\n";
    if (!m_colours.isEmpty()) {
        // The leading ";" is the automatic entry that index 0 refers to.
        head += "{\\colortbl ;";
        for (QRgb c : m_colours) {
            head += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue"
                + QByteArray::number(qBlue(c)) + ";";
        }
        head += "}\r\n";
    }
    head += "{\\*\\generator Dayvane;}\\viewkind4\\uc1 \r\n";
    return head + m_out + "}\r\n";
}

// Uses the same range rules as write(): text clipped to each paragraph, and '\n' only for
// paragraph ends inside [from, to). Line separators become '\n' and picture placeholders are
// removed.
QString plainText(const QTextDocument &document, int from, int to)
{
    QString out;
    for (QTextBlock block = document.findBlock(from); block.isValid(); block = block.next()) {
        const int start = block.position();
        if (start >= to)
            break;
        const int textEnd = start + block.length() - 1;
        const int s = std::max(start, from);
        const int e = std::min(textEnd, to);
        if (s < e)
            out += block.text().mid(s - start, e - s);
        if (textEnd >= from && textEnd < to)
            out += QLatin1Char('\n');
    }
    out.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    out.remove(QChar(QChar::ObjectReplacementCharacter));
    return out;
}

} // namespace

// to is characterCount(), which takes in the last paragraph's end, so the output ends with \par.
QByteArray saveRtf(const QTextDocument &document, const RtfWriteOptions &options)
{
    return Writer(document, 0, document.characterCount(), options).write();
}

// Without a document the writer runs on an empty temporary, giving a header with only the default
// font and no body.
QByteArray saveRtf(const QTextCursor &selection, const RtfWriteOptions &options)
{
    const QTextDocument *doc = selection.document();
    if (!doc)
        return Writer(QTextDocument(), 0, 0, options).write();
    return Writer(*doc, selection.selectionStart(), selection.selectionEnd(), options).write();
}

QByteArray savePlainText(const QTextDocument &document)
{
    // characterCount() - 1 leaves out the last paragraph's end, so the text has no trailing
    // newline.
    return plainText(document, 0, document.characterCount() - 1).toUtf8();
}

QByteArray savePlainText(const QTextCursor &selection)
{
    const QTextDocument *doc = selection.document();
    // A cursor without a document gives empty bytes.
    if (!doc)
        return {};
    return plainText(*doc, selection.selectionStart(), selection.selectionEnd()).toUtf8();
}
