#include "app/editor/EditorPictures.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include "app/editor/EditorSupport.h"
#include "platform/rtf/RtfCodec.h"
#include "platform/rtf/RtfPicture.h"

namespace {

// A picture file larger than this is not read: no photo a diary holds comes
// near it, and reading it would only stall the editor.
constexpr qint64 kMaxPictureFile = 64 * 1024 * 1024;

const QSet<QString> &imageSuffixes()
{
    static const QSet<QString> suffixes = [] {
        QSet<QString> s;
        for (const QByteArray &f : QImageReader::supportedImageFormats())
            s.insert(QString::fromLatin1(f).toLower());
        return s;
    }();
    return suffixes;
}

QStringList localImageFiles(const QMimeData &data)
{
    QStringList files;
    if (!data.hasUrls())
        return files;
    for (const QUrl &url : data.urls()) {
        if (url.isLocalFile() && imageSuffixes().contains(QFileInfo(url.toLocalFile()).suffix().toLower()))
            files << url.toLocalFile();
    }
    return files;
}

// The picture the clipboard itself carries: its JPEG or PNG bytes when it
// offers them (a photo stays JPEG), else its image.
std::optional<RtfPicture::Prepared> carriedPicture(const QMimeData &data)
{
    for (const char *type : {"image/jpeg", "image/png"}) {
        const QString name = QLatin1String(type);
        if (data.hasFormat(name))
            if (auto p = RtfPicture::prepareFile(data.data(name)))
                return p;
    }
    if (data.hasImage())
        return RtfPicture::prepareImage(qvariant_cast<QImage>(data.imageData()));
    return std::nullopt;
}

// The bytes of a data: URL, or nothing for any other URL.
std::optional<QByteArray> dataUrlBytes(const QString &url)
{
    if (!url.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    const QStringView head = QStringView(url).mid(5, comma - 5);
    const QByteArray body = url.mid(comma + 1).toLatin1();
    if (head.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return QByteArray::fromBase64(QByteArray::fromPercentEncoding(body));
    return QByteArray::fromPercentEncoding(body);
}

// HTML read without reaching out: no image is loaded from a file or the
// network while the HTML is parsed and laid out.
class OfflineDocument final : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

// Replaces the picture at position of doc with prepared, shown at the size the
// HTML gave when it gave one.
void replacePicture(QTextDocument &doc, int position, const QTextImageFormat &old, const RtfPicture::Prepared &prepared)
{
    QSizeF shown;
    if (old.width() > 0 && old.height() > 0)
        shown = QSizeF(old.width(), old.height());
    else if (old.width() > 0 && !prepared.size.isEmpty())
        shown = QSizeF(old.width(), old.width() * prepared.size.height() / prepared.size.width());
    else if (!prepared.size.isEmpty())
        shown = QSizeF(prepared.size).width() > RtfPicture::kMaxShownWidth
            ? QSizeF(RtfPicture::kMaxShownWidth,
                     RtfPicture::kMaxShownWidth * prepared.size.height() / qreal(prepared.size.width()))
            : QSizeF(prepared.size);
    QTextCursor c(&doc);
    c.setPosition(position);
    c.setPosition(position + 1, QTextCursor::KeepAnchor);
    QTextCharFormat f = old;
    f.merge(RtfPicture::pictureFormat(doc, prepared.kind, prepared.data, shown));
    c.setCharFormat(f);
}

bool insertHtml(QTextEdit &editor, const QMimeData &data)
{
    OfflineDocument doc;
    doc.setDefaultFont(editor.document()->defaultFont());
    doc.setHtml(data.html());
    struct Image {
        int position;
        QTextImageFormat format;
    };
    std::vector<Image> images;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat())
                continue;
            for (int i = 0; i < f.length(); ++i)
                images.push_back({f.position() + i, f.charFormat().toImageFormat()});
        }
    }
    if (images.empty())
        return false;
    // The image the clipboard carries stands for the first image the HTML
    // names but does not hold (a browser's copy of one picture gives both).
    std::optional<RtfPicture::Prepared> carried = carriedPicture(data);
    std::vector<std::optional<RtfPicture::Prepared>> prepared(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        if (const std::optional<QByteArray> bytes = dataUrlBytes(images[i].format.name()))
            prepared[i] = RtfPicture::prepareFile(*bytes);
        else if (carried)
            prepared[i] = std::exchange(carried, std::nullopt);
    }
    // From the end, so that removing a picture moves none still to come.
    for (size_t i = images.size(); i-- > 0;) {
        if (prepared[i]) {
            replacePicture(doc, images[i].position, images[i].format, *prepared[i]);
        } else {
            QTextCursor c(&doc);
            c.setPosition(images[i].position);
            c.deleteChar();
        }
    }
    // In the form the entry is stored: what shows is what is saved.
    QTextCursor all(&doc);
    all.select(QTextCursor::Document); // no paragraph end after the last line
    QTextCursor cursor = editor.textCursor();
    insertRtf(cursor, saveRtf(all));
    editor.setTextCursor(cursor);
    editor.ensureCursorVisible();
    return true;
}

// At first a picture is shown no wider than the editor.
int shownWidthLimit(const QTextEdit &editor)
{
    const int room = editor.viewport()->width() - 2 * int(editor.document()->documentMargin()) - 8;
    return room >= 64 ? std::min(room, RtfPicture::kMaxShownWidth) : RtfPicture::kMaxShownWidth;
}

void insertPrepared(QTextEdit &editor, const RtfPicture::Prepared &picture)
{
    QTextCursor cursor = editor.textCursor();
    const int limit = shownWidthLimit(editor);
    // A picture wider than half the editor goes on a line of its own: beside
    // text it would wrap anyway, and the line it leaves keeps its height.
    const bool wide = std::min(picture.size.width(), limit) > limit / 2;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (wide && !cursor.atBlockStart())
        cursor.insertBlock();
    const bool textAfter = !cursor.atBlockEnd();
    RtfPicture::insert(cursor, picture, limit);
    if (wide && textAfter) {
        cursor.insertBlock();
        cursor.movePosition(QTextCursor::PreviousCharacter);
    }
    cursor.endEditBlock();
    editor.setTextCursor(cursor);
    editor.ensureCursorVisible();
}

std::optional<RtfPicture::Prepared> readPictureFile(const QString &path, QString &error)
{
    const QFileInfo info(path);
    // Only a regular file: a pipe or device would never end.
    if (!info.isFile()) {
        error = QCoreApplication::translate("EditorPictures", "\"%1\" is not a picture file.").arg(path);
        return std::nullopt;
    }
    if (info.size() > kMaxPictureFile) {
        error = QCoreApplication::translate("EditorPictures", "\"%1\" is too large for a picture (more than 64 MB).")
                    .arg(path);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QCoreApplication::translate("EditorPictures", "Cannot read \"%1\". %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kMaxPictureFile + 1);
    std::optional<RtfPicture::Prepared> p = RtfPicture::prepareFile(bytes);
    if (!p)
        error = QCoreApplication::translate("EditorPictures", "\"%1\" is no picture this program can show.").arg(path);
    return p;
}

// The picture of editor that a context menu at pos stands for: the one under
// the pointer, else a selected one.
std::optional<int> pictureUnder(QTextEdit &editor, QPoint pos)
{
    QTextDocument *doc = editor.document();
    const QPointF at(pos.x() + editor.horizontalScrollBar()->value(), pos.y() + editor.verticalScrollBar()->value());
    const int hit = doc->documentLayout()->hitTest(at, Qt::ExactHit);
    for (int p : {hit, hit - 1}) {
        if (p < 0 || !RtfPicture::pictureAt(*doc, p))
            continue;
        // The hit position is the caret position nearest to the point: the
        // picture either follows or precedes it; take the one whose box holds it.
        QTextCursor c(doc);
        c.setPosition(p);
        const QRect r = editor.cursorRect(c);
        const QTextImageFormat f = *RtfPicture::pictureAt(*doc, p);
        const QRectF box(r.left(), r.bottom() - f.height(), f.width(), f.height() + r.height());
        if (box.contains(pos))
            return p;
    }
    const QTextCursor sel = editor.textCursor();
    if (sel.hasSelection() && sel.selectionEnd() - sel.selectionStart() == 1
        && RtfPicture::pictureAt(*doc, sel.selectionStart()))
        return sel.selectionStart();
    return std::nullopt;
}

} // namespace

namespace EditorPictures {

bool hasPictures(const QMimeData &data)
{
    if (data.hasImage() || !localImageFiles(data).isEmpty())
        return true;
    return data.hasHtml() && data.html().contains(QLatin1String("<img"), Qt::CaseInsensitive);
}

bool insert(QTextEdit &editor, const QMimeData &data)
{
    if (editor.isReadOnly())
        return false;
    if (data.hasHtml() && data.html().contains(QLatin1String("<img"), Qt::CaseInsensitive) && editor.acceptRichText()
        && insertHtml(editor, data))
        return true;
    if (const QStringList files = localImageFiles(data); !files.isEmpty()) {
        QStringList errors;
        for (const QString &file : files) {
            QString error;
            if (const std::optional<RtfPicture::Prepared> p = readPictureFile(file, error))
                insertPrepared(editor, *p);
            else
                errors << error;
        }
        if (!errors.isEmpty())
            QMessageBox::warning(&editor, QString(), errors.join(QLatin1Char('\n')));
        return true;
    }
    if (data.hasImage() || data.hasFormat(QStringLiteral("image/png"))
        || data.hasFormat(QStringLiteral("image/jpeg"))) {
        if (const std::optional<RtfPicture::Prepared> p = carriedPicture(data)) {
            insertPrepared(editor, *p);
            return true;
        }
    }
    return false;
}

QString insertFile(QTextEdit &editor, const QString &path)
{
    if (editor.isReadOnly())
        return {};
    QString error;
    if (const std::optional<RtfPicture::Prepared> p = readPictureFile(path, error))
        insertPrepared(editor, *p);
    return error;
}

QString fileFilter()
{
    QStringList patterns;
    for (const QString &s : imageSuffixes())
        patterns << QStringLiteral("*.") + s;
    patterns.sort();
    return QCoreApplication::translate("EditorPictures", "Pictures (%1)").arg(patterns.join(QLatin1Char(' ')));
}

void chooseAndInsert(QTextEdit &editor)
{
    if (editor.isReadOnly())
        return;
    QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();
    const QString path = QFileDialog::getOpenFileName(
        &editor, QCoreApplication::translate("EditorPictures", "Insert picture"), start, fileFilter());
    if (path.isEmpty())
        return;
    const QString error = insertFile(editor, path);
    if (!error.isEmpty())
        QMessageBox::warning(&editor, QCoreApplication::translate("EditorPictures", "Insert picture"), error);
    editor.setFocus();
}

QKeySequence insertKey()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I);
}

void addPictureActions(QMenu *menu, QTextEdit *editor, QPoint pos)
{
    if (!menu || !editor || editor->isReadOnly())
        return;
    const std::optional<int> position = pictureUnder(*editor, pos);
    if (!position)
        return;
    menu->addSeparator();
    for (int percent : {25, 50, 100}) {
        QAction *a = menu->addAction(QCoreApplication::translate("EditorPictures", "Picture at %1 %").arg(percent));
        a->setObjectName(QStringLiteral("PicturePercent%1").arg(percent));
        // 100 %: the picture's own size, no wider than the editor.
        QObject::connect(a, &QAction::triggered, editor, [editor, p = *position, percent] {
            RtfPicture::setScale(*editor->document(), p, percent, shownWidthLimit(*editor));
        });
    }
}

} // namespace EditorPictures

bool TPictureEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return EditorPictures::hasPictures(*source) || QTextEdit::canInsertFromMimeData(source);
}

void TPictureEdit::insertFromMimeData(const QMimeData *source)
{
    // RTF first (it holds the pictures of other programs too), then pictures,
    // then what QTextEdit itself takes.
    if (!EditorClipboard::insertRich(*this, *source))
        QTextEdit::insertFromMimeData(source);
}

QMimeData *TPictureEdit::createMimeDataFromSelection() const
{
    if (QMimeData *data = EditorClipboard::mimeDataOf(textCursor()))
        return data;
    return QTextEdit::createMimeDataFromSelection();
}
