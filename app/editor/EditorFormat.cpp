/*
 * Converts between rich-edit character formats, QFonts and the Windows colour values kept in the
 * settings file, and moves the editor's default format in and out of those settings. formatOfFont
 * and fontOfFormat are the two directions between a font and a format. fromWindowsColour and
 * toWindowsColour do the same for colours. RestoreDefaultFont and SaveDefaultFont combine these
 * with the settings keys. applyDefaultAttributes should run on a cleared editor, before its text
 * is loaded.
 */
#include "app/editor/EditorFormat.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

#include "core/ProductInfo.h"
#include "core/Settings.h"
#include "platform/rtf/RtfCodec.h"

namespace EditorFormat {

namespace {

// The sizes a rich edit accepts, in points.
constexpr int kMinPoints = 1;
constexpr int kMaxPoints = 1638;

// A weight between Medium and Bold, such as DemiBold, already counts as bold here.
bool isBold(int weight)
{
    return weight > QFont::Medium;
}

} // namespace

// An empty face gives the fallbacks alone. The case-insensitive check keeps a face that is itself
// a fallback from appearing twice.
QStringList familiesWithFallbacks(const QString &face)
{
    QStringList families;
    if (!face.isEmpty())
        families << face;
    for (const char *fallback : ProductInfo::kUiFontFamilies) {
        const QString family = QString::fromUtf8(fallback);
        if (!families.contains(family, Qt::CaseInsensitive))
            families << family;
    }
    return families;
}

void readFacesWithFallbacks()
{
    setRtfFaceFamilies(&familiesWithFallbacks);
}

QString faceName(const QTextCharFormat &format)
{
    // value(0) gives an empty string for a format with no families.
    return format.fontFamilies().toStringList().value(0);
}

QFont fontOfFormat(const QTextCharFormat &format, const QFont &base, int dpi)
{
    // resolve takes from base every property the format leaves unset.
    QFont font = format.font().resolve(base);
    // Only a pixel-sized font is converted, with a dpi of 0 or less read as 96. For example, 16 px
    // at 96 dpi gives 16 * 72 / 96 = 12 points.
    if (font.pointSizeF() <= 0 && font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / (dpi > 0 ? dpi : 96));
    font.setWeight(isBold(font.weight()) ? QFont::Bold : QFont::Normal);
    return font;
}

QTextCharFormat formatOfFont(const QFont &font, int dpi)
{
    QTextCharFormat format;
    format.setFontFamilies(familiesWithFallbacks(font.family()));
    qreal points = font.pointSizeF();
    if (points <= 0 && font.pixelSize() > 0)
        points = font.pixelSize() * 72.0 / (dpi > 0 ? dpi : 96);
    // In half points, as an entry stores it: the size typed is the size read.
    if (points > 0)
        format.setFontPointSize(qMax(0.5, std::round(points * 2) / 2));
    format.setFontWeight(isBold(font.weight()) ? QFont::Bold : QFont::Normal);
    format.setFontItalic(font.italic());
    format.setFontUnderline(font.underline());
    format.setFontStrikeOut(font.strikeOut());
    return format;
}

QColor fromWindowsColour(qint32 value)
{
    const quint32 v = quint32(value);
    // 0xFFxxxxxx: a system colour; 0x1FFFFFFF clNone; 0x20000000 clDefault.
    if ((v & 0xFF000000u) == 0xFF000000u || v == 0x1FFFFFFFu || v == 0x20000000u)
        return {};
    // The low byte is red, the next is green, and the third is blue.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint32 toWindowsColour(const QTextCharFormat &format)
{
    // A format with no brush, or a NoBrush one, stands for the window's text colour.
    if (!format.hasProperty(QTextFormat::ForegroundBrush) || format.foreground().style() == Qt::NoBrush)
        return kWindowTextColour;
    const QColor colour = format.foreground().color().toRgb();
    // Alpha is dropped, and the high byte stays 0 so the value never reads back as a system
    // colour.
    return qint32(quint32(colour.red()) | (quint32(colour.green()) << 8) | (quint32(colour.blue()) << 16));
}

QTextCharFormat editorDefaultAttributes(const QTextEdit &editor)
{
    return formatOfFont(editor.document()->defaultFont(), editor.logicalDpiY());
}

void applyDefaultAttributes(QTextEdit &editor, const QTextCharFormat &defaults)
{
    QTextDocument *document = editor.document();
    // This runs even for a non-empty document, so that loaded text without its own format still
    // takes the new default font.
    document->setDefaultFont(fontOfFormat(defaults, document->defaultFont(), editor.logicalDpiY()));
    if (!document->isEmpty())
        return;
    // An empty entry: its one paragraph and the typing format carry the whole
    // default, colour included. Formatting an empty document is no edit the
    // user could undo.
    const bool undo = document->isUndoRedoEnabled();
    // The modified flag is restored afterwards so that loading an empty entry does not mark it as
    // changed.
    const bool modified = document->isModified();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    QTextBlockFormat block = cursor.blockFormat();
    block.setAlignment(Qt::AlignLeft);
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(defaults);
    document->setUndoRedoEnabled(undo);
    document->setModified(modified);
    editor.setTextCursor(cursor);
    editor.setCurrentCharFormat(defaults);
}

void RestoreDefaultFont(SettingsFile &settings, QTextCharFormat &attributes)
{
    using namespace SettingsKeys;
    const QString name = settings.readText(DefFontName);
    if (name.isEmpty())
        return;
    attributes.setFontFamilies(familiesWithFallbacks(name));
    if (settings.read(DefFontStyle) != 0)
        attributes.setFontWeight(QFont::Bold);
    // A stored 0 becomes 1, and 2000 becomes 1638.
    attributes.setFontPointSize(qBound(kMinPoints, settings.read(DefFontSize), kMaxPoints));
    const QColor colour = fromWindowsColour(settings.read(DefFontColor));
    if (colour.isValid())
        attributes.setForeground(colour);
    else
        attributes.clearForeground();
}

void SaveDefaultFont(SettingsFile &settings, const QTextCharFormat &attributes)
{
    using namespace SettingsKeys;
    settings.write(DefFontName, faceName(attributes).toUtf8());
    settings.write(DefFontStyle, isBold(attributes.fontWeight()) ? 1 : 0);
    const qreal points = attributes.fontPointSize();
    // For example, 10.5 points is saved as 11. A format without a size writes the key's default
    // instead.
    settings.write(DefFontSize, points > 0 ? qRound(points) : DefFontSize.def);
    settings.write(DefFontColor, toWindowsColour(attributes));
}

} // namespace EditorFormat
