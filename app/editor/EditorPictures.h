#pragma once
// Pictures put into a rich edit: pasted or dropped images, HTML holding
// images, image files, and "Insert picture…". Every picture goes in at the
// caret in the form the RTF of the entry stores (platform/rtf/RtfPicture.h):
// a photo scaled to at most 1600 pixels on its long side and kept JPEG, any
// other image as PNG. Nothing is ever fetched from the network: an HTML image
// comes from a data: URL or from the image the same clipboard carries, and
// one that has neither is left out.
//
// TPictureEdit is a QTextEdit that takes its pastes and drops this way; its
// drags carry RTF, so a picture dragged within the editor stays a picture.
// The picture menu (addPictureActions) offers 25, 50 and 100 % of a
// picture's own size, no wider than the editor.

#include <QPoint>
#include <QString>
#include <QTextEdit>

class QMenu;
class QMimeData;

namespace EditorPictures {

// Whether data holds a picture to insert: an image, image files, or HTML
// with images.
bool hasPictures(const QMimeData &data);

// Inserts what data holds at the caret of editor (replacing the selection)
// when it holds pictures: an image as one picture, local image files as
// pictures one after the other, HTML with images as its text with the
// pictures that could be had. Returns false, inserting nothing, for data
// without pictures, and in a read-only editor.
bool insert(QTextEdit &editor, const QMimeData &data);

// Inserts the picture file at path at the caret. Returns an error text for
// the user (empty on success): the file cannot be read, is too large, or is
// no picture.
QString insertFile(QTextEdit &editor, const QString &path);

// "Insert picture…": a file dialog for an image, then insertFile(); an error
// is shown in a message box.
void chooseAndInsert(QTextEdit &editor);

// The file name filter of the dialog: every image format Qt reads.
QString fileFilter();

// The standard key of "Insert picture…" (Ctrl+Shift+I).
QKeySequence insertKey();

// Adds the picture sizes to menu when the context menu was opened at pos
// (viewport coordinates) over a picture of editor, or with one selected:
// 25, 50 and 100 % of its own size made no wider than the editor (the size
// it is inserted at). Adds nothing elsewhere.
void addPictureActions(QMenu *menu, QTextEdit *editor, QPoint pos);

} // namespace EditorPictures

class TPictureEdit : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
};
