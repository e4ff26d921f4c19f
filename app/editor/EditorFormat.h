#pragma once
// Character formats of the rich edits: the editor's default format
// (AppState::DefaultAttributes) and the fonts the font dialog shows and
// returns.
//
// The formats here carry what a rich edit's text attributes carry: face name
// (with the CJK fallbacks behind it), size in points, colour (none = the
// window's text colour), and the styles bold, italic, underline and
// strike-out. Bold is a style, not a weight: anything heavier than medium
// counts as bold and is written back as QFont::Bold.

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTextCharFormat>

class QTextEdit;
class SettingsFile;

namespace EditorFormat {

// A face name followed by the interface fallbacks (Traditional Chinese faces),
// without duplicates, so Chinese text shows with any Latin face.
QStringList familiesWithFallbacks(const QString &face);
// Makes the RTF reader give every face its fallbacks, as typed text has them
// (setRtfFaceFamilies): an entry shows again in the fonts it was typed in.
// The main window and the calendar page call it; calling it again is harmless.
void readFacesWithFallbacks();
// The face name of a format: its first family, or empty when it has none.
QString faceName(const QTextCharFormat &format);

// The font a format stands for: the properties the format sets, the rest
// taken from base; the size always in points (pixel sizes are converted at
// dpi dots per inch).
QFont fontOfFormat(const QTextCharFormat &format, const QFont &base, int dpi = 96);
// The format that gives text a font: face with fallbacks, size in points
// (rounded to half points, as an entry stores sizes), bold or normal, italic,
// underline, strike-out. No colour.
QTextCharFormat formatOfFont(const QFont &font, int dpi = 96);

// Colour values as stored in calstore.dat: a Windows colour 0x00BBGGRR. System
// colours (high byte 0xFF, e.g. clWindowText 0xFF000008) and clNone/clDefault
// mean "the window's text colour", which a format expresses by having no
// foreground.
inline constexpr qint32 kWindowTextColour = qint32(0xFF000008u);
// The colour of a stored value; invalid for "the window's text colour".
QColor fromWindowsColour(qint32 value);
// The stored value of a format's colour: kWindowTextColour without one.
qint32 toWindowsColour(const QTextCharFormat &format);

// The default character format of an editor: its document's default font
// (face, size in points, styles); no colour.
QTextCharFormat editorDefaultAttributes(const QTextEdit &editor);

// Gives an editor a default character format and left alignment, as a day's
// entry is loaded: the document's default font becomes the format's font and,
// when the document is empty, its paragraph and typing format take the whole
// format (colour included) and left alignment, without an undo step.
// Call after clearing the editor and before loading text: text loaded from RTF
// keeps its own format; the default shows where text has none of its own and
// in an empty entry.
void applyDefaultAttributes(QTextEdit &editor, const QTextCharFormat &defaults);

// RestoreDefaultFont: the "DefFont" keys of an open settings file into
// attributes. Nothing changes when no face name is stored. Otherwise the face
// is set, a stored style other than 0 adds bold (nothing is removed), the size
// is set from "Size" (points, kept within 1 to 1638 as a rich edit accepts)
// and the colour from "Color".
void RestoreDefaultFont(SettingsFile &settings, QTextCharFormat &attributes);
// SaveDefaultFont: writes "Name" (face name), "Style" (1 when bold, else 0;
// italic, underline and strike-out are not stored), "Size" (points, rounded)
// and "Color" of attributes into an open settings file.
void SaveDefaultFont(SettingsFile &settings, const QTextCharFormat &attributes);

} // namespace EditorFormat
