#pragma once
// The rich-text codec: RTF as Windows rich-edit controls write it, read into
// and written from a QTextDocument. UI-free (QtGui only), usable without a
// widget. doc/rtf.md lists the control words read and written.
//
// Two libraries: the plain text of RTF (isRtf, rtfPlainText, rtfSearchText,
// entryTextLength of bytes) needs only QtCore and is in dv_rtf_scan; reading
// into and writing from documents is in dv_rtf, which links dv_rtf_scan.
//
// Every diary entry, note and to-do text is stored as RTF. The reader accepts
// what rich-edit controls, word processors and this writer produce, in any
// Windows code page; the writer produces RTF that rich-edit controls, word
// processors and this reader show as the same document.
//
// Reading never throws and never fails: malformed, truncated or hostile input
// loads what can be made of it. Data that does not start with "{\rtf" is
// plain text (UTF-8, or code page 950 when not valid UTF-8).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QTextCursor;
class QTextDocument;

struct RtfWriteOptions {
    // The code page declared with \ansicpg. Non-ASCII text is always written
    // as \uN; characters this code page can encode get its bytes as the
    // fallback older readers show, all others "?".
    int codePage = 1252;
    // Pictures as \binN followed by their bytes, instead of hexadecimal: half
    // the size, and a reader steps over them at once.
    bool binaryPictures = false;

    // The form every entry the diary stores is written in: Big5 declared,
    // pictures in binary.
    static RtfWriteOptions storedEntry() { return {950, true}; }
};

// How paragraph ends and line breaks appear in extracted plain text.
enum class RtfBreaks {
    // U+2029 between paragraphs, U+2028 for a line break: exactly what
    // QTextDocument::toRawText() gives for the same RTF.
    Raw,
    // "\n" for both; one character each as well, so positions agree with Raw.
    Newlines,
};

// True when data starts with "{\rtf".
bool isRtf(QByteArrayView data);

// How a face name of the font table becomes the font families of the text
// read: the face alone, unless the program gives a function. The editors
// type with a face followed by the interface's fallbacks for Chinese, so the
// program has every face read that way: the text read back shows in the same
// fonts it was typed in (with the face alone, Chinese characters, or every
// character of a face that is missing, would fall back to whatever the
// system picks, and the entry would reflow). A null function restores the
// face alone. Set once, before documents are read.
using RtfFaceFamilies = QStringList (*)(const QString &face);
void setRtfFaceFamilies(RtfFaceFamilies families);

// Replaces the whole content of document with the RTF (or plain text) in data.
// A final \par ends the last paragraph and adds no empty one. The undo history
// is cleared, as after QTextDocument::setHtml().
void loadRtf(QTextDocument &document, QByteArrayView data);

// Replaces the selection of cursor (or inserts at its position) with the RTF in
// data, as one undo step. Every \par of the data becomes a paragraph break, a
// final one included, so RTF of a whole document inserted at the end of
// another appends its paragraphs after the caret. Text after the last \par
// joins the paragraph that follows the insertion point. Afterwards cursor
// stands after the inserted text, without a selection.
void insertRtf(QTextCursor &cursor, QByteArrayView data);

// The whole document as RTF: {\rtf1\ansi\ansicpgN\deff0 ...}, every paragraph
// ended by \par.
QByteArray saveRtf(const QTextDocument &document, const RtfWriteOptions &options = {});

// Only the selection of cursor; a \par for each paragraph end inside it. An
// empty selection gives an RTF document without text.
QByteArray saveRtf(const QTextCursor &selection, const RtfWriteOptions &options = {});

// The whole document, or the selection, as UTF-8 plain text: paragraphs and
// line breaks as "\n", no final newline, pictures left out.
QByteArray savePlainText(const QTextDocument &document);
QByteArray savePlainText(const QTextCursor &selection);

// The plain text that loadRtf() puts into a document, straight from the bytes
// and without building one: character i of the result is characterAt(i) of the
// loaded document (with RtfBreaks::Raw; Newlines differs only in the break
// characters). Used to search entries without loading them into an editor.
QString rtfPlainText(QByteArrayView data, RtfBreaks breaks = RtfBreaks::Raw);

// The length of an entry's text, stored as its "Size": the number of character
// positions in the editor, each paragraph break counting as one and the final
// paragraph end not at all (QTextDocument::characterCount() - 1). An empty
// editor gives 0. It is the measure the editor's caret positions and the Find
// positions use, independent of how line ends are spelled on disk.
int entryTextLength(const QTextDocument &document);

// The same measure straight from RTF bytes: entryTextLength() of a document
// after loadRtf(data).
int entryTextLength(QByteArrayView data);

// Exactly rtfPlainText(data) with RtfBreaks::Raw, made faster for searching:
// a byte scanner that keeps no formats gives the text of the documents it
// covers (what rich-edit controls and this writer produce), the full reader
// that of all others.
QString rtfSearchText(QByteArrayView data);

// The same text made in out, whose buffer is used again when it is large
// enough and not shared: a walk over thousands of entries that keeps few of
// their texts makes each one in the same memory.
void rtfSearchText(QByteArrayView data, QString &out);
