// Building a QTextDocument from RTF. The plain text of RTF, without a
// document, is in RtfPlainText.cpp (QtCore only).

#include "platform/rtf/RtfCodec.h"
#include "platform/rtf/RtfFormat.h"
#include "platform/rtf/RtfParser.h"
#include "platform/rtf/RtfPicture.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <atomic>
#include <optional>

using namespace RtfParse;

namespace {

// Hook that maps an RTF font name to Qt font families, null until setRtfFaceFamilies stores one.
// Relaxed ordering suffices because only the pointer itself is published through this atomic.
std::atomic<RtfFaceFamilies> g_faceFamilies{nullptr};

// With no hook set, the face name stands as the only family.
QStringList familiesOf(const QString &face)
{
    const RtfFaceFamilies families = g_faceFamilies.load(std::memory_order_relaxed);
    return families ? families(face) : QStringList{face};
}

// Any kind not named below, None included, falls to a disc.
QTextListFormat::Style listStyle(ListKind kind)
{
    switch (kind) {
    case ListKind::Circle: return QTextListFormat::ListCircle;
    case ListKind::Square: return QTextListFormat::ListSquare;
    case ListKind::Decimal: return QTextListFormat::ListDecimal;
    case ListKind::LowerAlpha: return QTextListFormat::ListLowerAlpha;
    case ListKind::UpperAlpha: return QTextListFormat::ListUpperAlpha;
    case ListKind::LowerRoman: return QTextListFormat::ListLowerRoman;
    case ListKind::UpperRoman: return QTextListFormat::ListUpperRoman;
    default: return QTextListFormat::ListDisc;
    }
}

// Turns the parser's events into edits through the caller's cursor, held by reference so the
// caller's cursor ends where the data ends. Paragraphs in a row with the same ListKey join one
// QTextList; any other paragraph starts a new list or ends the current one.
class DocumentSink final : public Sink {
public:
    DocumentSink(QTextCursor &cursor, bool insertion) : m_cursor(cursor), m_insertion(insertion)
    {
        // The format of the paragraph the insertion splits is kept for the blocks the data opens.
        if (insertion)
            m_tailFormat = cursor.blockFormat();
        // The picture bytes are needed below, both for the natural size and for the image itself.
        wantsPictureData = true;
    }

    void picture(const Picture &pic, const CharState &format) override
    {
        QTextDocument *doc = m_cursor.document();
        const RtfPicture::Kind kind = pic.kind == PictureKind::Png ? RtfPicture::Kind::Png
            : pic.kind == PictureKind::Jpeg                        ? RtfPicture::Kind::Jpeg
                                                                   : RtfPicture::Kind::Other;
        // The shown size: the goal size, else the picture's own (pixels of a
        // bitmap, hundredths of a millimetre of a metafile), scaled.
        QSizeF shown;
        if (pic.goalWidth > 0 && pic.goalHeight > 0) {
            // Goal sizes are in twips.
            shown = QSizeF(pic.goalWidth, pic.goalHeight) / RtfFormat::kTwipsPerPixel;
        } else if (kind != RtfPicture::Kind::Other) {
            shown = QSizeF(RtfPicture::pixelSize(pic.data));
        } else if (pic.width > 0 && pic.height > 0) {
            // Hundredths of a millimetre to pixels at 96 per inch: 2540 units (one inch) give 96
            // pixels.
            shown = QSizeF(pic.width, pic.height) * (96.0 / 2540.0);
        }
        // Scale factors are percentages. For example, 200×100 pixels at scaleX 50 becomes 100×100.
        // Each side stays at least one pixel and at most kMaxTwips in pixels. An empty size is
        // passed on as it is.
        if (!shown.isEmpty())
            shown = QSizeF(std::max(1.0, shown.width() * pic.scaleX / 100.0),
                           std::max(1.0, shown.height() * pic.scaleY / 100.0))
                        .boundedTo(QSizeF(RtfFormat::kMaxTwips, RtfFormat::kMaxTwips) / RtfFormat::kTwipsPerPixel);
        QTextImageFormat f = RtfPicture::pictureFormat(*doc, kind, pic.data, shown);
        QTextCharFormat merged = charFormat(format);
        // The picture keeps the run's character format, with the image properties merged over it.
        merged.merge(f);
        m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), merged);
    }

    void text(const QString &text, const CharState &format) override { m_cursor.insertText(text, charFormat(format)); }

    void startBlock(const CharState &format) override
    {
        // In an insertion the new block takes the rest of the paragraph the
        // insertion started in, so it keeps that paragraph's format until a
        // \par of the data gives it its own.
        m_cursor.insertBlock(m_insertion ? m_tailFormat : QTextBlockFormat(), charFormat(format));
    }

    void finishBlock(const ParaInfo &para, const CharState &mark) override
    {
        m_cursor.setBlockFormat(blockFormat(para));
        // A block of length 1 holds only its end mark, so an empty paragraph takes the format of
        // that mark.
        if (m_cursor.block().length() == 1)
            m_cursor.setBlockCharFormat(charFormat(mark));
        // Leaving a list clears m_list, so a later list paragraph starts a fresh QTextList rather
        // than continuing this one.
        if (para.list == ListKind::None) {
            m_list = nullptr;
            return;
        }
        const ListKey key{para.list, para.level, para.source, para.prefix, para.suffix};
        // Same kind, level, source, prefix and suffix means the paragraph is the next item of the
        // current list.
        if (m_list && key == m_listKey) {
            m_list->add(m_cursor.block());
            return;
        }
        QTextListFormat lf;
        lf.setStyle(listStyle(para.list));
        // Qt list indents start at 1, so RTF level 0 becomes indent 1.
        lf.setIndent(para.level + 1);
        // This relies on the order of ListKind: Decimal and every kind after it are numbered, so
        // only those take the number prefix and suffix.
        if (para.list >= ListKind::Decimal) {
            lf.setNumberPrefix(para.prefix);
            lf.setNumberSuffix(para.suffix);
        }
        // createList makes the current block the first item.
        m_list = m_cursor.createList(lf);
        m_listKey = key;
    }

    void finishLast(const ParaInfo &para, const CharState &mark) override
    {
        // Text after the last \par of inserted data joins the paragraph that
        // follows the insertion point and keeps its format.
        if (!m_insertion)
            finishBlock(para, mark);
    }

private:
    struct ListKey {
        ListKind kind;
        int level;
        int source;
        QString prefix;
        QString suffix;
        bool operator==(const ListKey &) const = default;
    };

    // Caches the last state and its format, so a run of text in an unchanged state reuses the
    // format. The returned reference is valid only until the next call.
    const QTextCharFormat &charFormat(const CharState &s)
    {
        if (m_haveFormat && s == m_lastState)
            return m_lastFormat;
        QTextCharFormat f;
        // A negative font means none was set in the group, so the document's default font is used.
        const int number = s.font >= 0 ? s.font : tables->defaultFont;
        auto font = tables->fonts.constFind(number);
        if (font != tables->fonts.constEnd() && !font->name.isEmpty())
            f.setFontFamilies(familiesOf(font->name));
        // Half points: 24 gives 12 pt. A value of zero or less leaves the size unset.
        if (s.halfPoints > 0)
            f.setFontPointSize(s.halfPoints / 2.0);
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.strike);
        // vAlign 1 is superscript and 2 is subscript; any other value leaves the baseline.
        if (s.vAlign == 1)
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (s.vAlign == 2)
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        if (const std::optional<QColor> c = colour(s.fg))
            f.setForeground(*c);
        if (const std::optional<QColor> c = colour(s.bg))
            f.setBackground(*c);
        // A link index outside the table gives no anchor.
        if (s.link >= 0 && size_t(s.link) < tables->links.size()) {
            f.setAnchor(true);
            f.setAnchorHref(tables->links[size_t(s.link)]);
        }
        m_lastState = s;
        m_lastFormat = f;
        m_haveFormat = true;
        return m_lastFormat;
    }

    // A negative or out-of-range index, or an empty entry in the colour table, yields nullopt, so
    // the format keeps Qt's default.
    std::optional<QColor> colour(int index) const
    {
        if (index < 0 || size_t(index) >= tables->colours.size())
            return std::nullopt;
        const std::optional<Rgb> &c = tables->colours[size_t(index)];
        if (!c)
            return std::nullopt;
        return QColor(c->red, c->green, c->blue);
    }

    static QTextBlockFormat blockFormat(const ParaInfo &info)
    {
        const ParaState &p = info.para;
        QTextBlockFormat f;
        // Alignment codes: 1 is right, 2 is centred, 3 is justified, and anything else is left.
        switch (p.align) {
        case 1: f.setAlignment(Qt::AlignRight); break;
        case 2: f.setAlignment(Qt::AlignHCenter); break;
        case 3: f.setAlignment(Qt::AlignJustify); break;
        default: f.setAlignment(Qt::AlignLeft); break;
        }
        // A list paragraph is indented by its list level; its \li and \fi
        // only place the bullet in the writing program.
        if (info.list == ListKind::None) {
            // A zero value leaves the property unset instead of setting it to zero.
            if (p.left)
                f.setLeftMargin(p.left / RtfFormat::kTwipsPerPixel);
            if (p.first)
                f.setTextIndent(p.first / RtfFormat::kTwipsPerPixel);
        }
        if (p.right)
            f.setRightMargin(p.right / RtfFormat::kTwipsPerPixel);
        if (p.before)
            f.setTopMargin(p.before / RtfFormat::kTwipsPerPixel);
        if (p.after)
            f.setBottomMargin(p.after / RtfFormat::kTwipsPerPixel);
        // With lineMultiple set, the spacing is in 240ths of a line: 360 gives 150%. A positive
        // value without it is a minimum height, and a negative one is an exact height.
        if (p.lineSpacing > 0 && p.lineMultiple) {
            f.setLineHeight(qRound(p.lineSpacing * 100.0 / 240.0), QTextBlockFormat::ProportionalHeight);
        } else if (p.lineSpacing > 0) {
            f.setLineHeight(p.lineSpacing / RtfFormat::kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
        } else if (p.lineSpacing < 0) {
            f.setLineHeight(-p.lineSpacing / RtfFormat::kTwipsPerPixel, QTextBlockFormat::FixedHeight);
        }
        return f;
    }

    QTextCursor &m_cursor;
    bool m_insertion;
    QTextBlockFormat m_tailFormat;
    bool m_haveFormat = false;
    CharState m_lastState;
    QTextCharFormat m_lastFormat;
    QTextList *m_list = nullptr;
    ListKey m_listKey{};
};

} // namespace

void setRtfFaceFamilies(RtfFaceFamilies families)
{
    g_faceFamilies.store(families, std::memory_order_relaxed);
}

void loadRtf(QTextDocument &document, QByteArrayView data)
{
    // Undo is off during the load so that filling the document adds no undo history; the previous
    // setting is restored afterwards.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    {
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        DocumentSink sink(cursor, false);
        parse(data, sink, false);
        cursor.endEditBlock();
    }
    document.setUndoRedoEnabled(undo);
}

void insertRtf(QTextCursor &cursor, QByteArrayView data)
{
    // Removing the selection and inserting the data fall in one edit block, so a single undo
    // reverts both.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    {
        DocumentSink sink(cursor, true);
        parse(data, sink, true);
    }
    cursor.endEditBlock();
    // The cursor stays at the end of the inserted text with nothing selected.
    cursor.clearSelection();
}

int entryTextLength(const QTextDocument &document)
{
    // characterCount includes the final paragraph separator: an empty document counts 1 and gives
    // 0.
    return document.characterCount() - 1;
}
