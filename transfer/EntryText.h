#pragma once
// Building the formatted text of imported entries with a QTextCursor: the
// marks of txt2tags (RedNotebook), Markdown (Day One, jrnl, note folders),
// pictures kept in the document's resources, and the lines an import adds
// (a time above each entry of a day, tags and categories below).
//
// Pictures are put in as QTextImageFormat naming a resource of the document
// ("picture-N", numbered through the run); the image itself is added with addResource. A picture that
// cannot be found or read is a plain line naming it instead.

#include <functional>

#include <QImage>
#include <QString>

class QTextCursor;
class QTextDocument;

namespace EntryText {

// Finds a picture named in the text; a null image when it is missing or not
// a picture.
using PictureLoader = std::function<QImage(const QString &name)>;

// Inserts txt2tags text at cursor: **bold**, //italic//, __underline__,
// --strike--, ``mono``, nested in any order within a line; "= title ="
// headings (one to five '=' on both sides); "- " and "+ " list lines (nested
// by their indentation); [text URL] links and bare URLs; [""picture"".png]
// and [picture.png] pictures. Every source line becomes a paragraph.
void insertTxt2Tags(QTextCursor &cursor, const QString &text, const PictureLoader &pictures);

// Fills document from Markdown (CommonMark with GitHub's extensions).
// Pictures ![alt](target) are resolved with pictures.
void setMarkdown(QTextDocument &document, const QString &markdown, const PictureLoader &pictures);

// Plain text, one paragraph a line.
void setPlainText(QTextDocument &document, const QString &text);

// Adds a last paragraph "label: items" (the tags or categories of an entry).
void appendListLine(QTextDocument &document, const QString &label, const QString &items);

// The lines an import adds are the same in every interface language: what
// the diary stores never depends on it, and a later import recognises them.
//
// A picture in the document at cursor, as a resource of the document.
void insertPicture(QTextCursor &cursor, const QImage &image);

// The text of a missing picture: "Picture not found: NAME".
QString missingPictureText(const QString &name);

// The text by which an import recognises an entry it brought before: the
// plain text with every run of white space (paragraph ends included) made
// one space and pictures left out.
QString comparableText(const QString &plain);

} // namespace EntryText
