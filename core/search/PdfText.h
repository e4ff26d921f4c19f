#pragma once
// The text a PDF written by Qt carries, mended so that it reads back as the
// text that was set.
//
// A PDF viewer, pdftotext, search and copy-and-paste read a font's text from
// its ToUnicode map, glyph by glyph. Qt builds that map by asking the font for
// the glyph of every code point from U+0000 up and keeping the first code
// point that reaches each glyph. The CJK faces draw a Kangxi radical
// (U+2F00..U+2FD5) and most radicals of the supplement (U+2E80..U+2EF3) with
// the glyph of the ideograph they look like, and those code points come before
// the ideographs: a PDF of "一月" read back "⼀⽉" (U+2F00 U+2F49), and a search
// for 一 found nothing.
//
// mendRadicals() rewrites each ToUnicode map Qt wrote (they are never
// compressed) so that a glyph shared by a radical and an ideograph reads as the
// ideograph, and moves the cross-reference table's offsets by what the maps
// grew. A radical typed as such is drawn with the same glyph and so also reads
// back as its ideograph, which is what a reader searching the text expects.
// A PDF in any other shape is left as it is.

#include <QByteArray>
#include <QString>

namespace PdfText {

// The ideograph a radical's glyph stands for in the CJK faces, or c itself.
char16_t ideographOfRadical(char16_t c);

// Mends the ToUnicode maps of pdf in place; true when anything changed.
bool mendRadicals(QByteArray &pdf);

// mendRadicals() on a PDF file, replaced atomically when it changed. A file
// that cannot be read or written is left as it is; false then.
bool mendRadicalsInFile(const QString &fileName);

} // namespace PdfText
