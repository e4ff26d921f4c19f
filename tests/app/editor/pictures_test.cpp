// Pictures in the editors: pasted images and HTML, dropped files, "Insert
// picture…" with its key, the picture sizes of the context menu, and copy
// and paste of a selection that holds a picture.

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QImageWriter>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QToolButton>
#include <QUrl>

#include "app/editor/EditorPictures.h"
#include "app/editor/EditorSupport.h"
#include "app/editor/EntryToolbar.h"
#include "app/page/AppState.h"
#include "platform/rtf/RtfCodec.h"
#include "platform/rtf/RtfPicture.h"
#include "tests/app/AppTestSupport.h"

namespace {

// Each pixel's colour depends on its position: red runs across, green runs down, and blue stays at
// 90. For example, x = 1200 in a 2400-wide image gives red 1200*255/2400 = 127.
QImage photo(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 90));
    return img;
}

// Encodes img into the named format through an in-memory QBuffer. The result of write is not
// checked, so the caller gets back whatever bytes were written.
QByteArray encoded(const QImage &img, const char *format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(img);
    return out;
}

// One picture character: its position in the document and the image format it carries.
struct Pic {
    int position;
    QTextImageFormat format;
};

// Lists every picture character in document order. Qt merges neighbouring characters with equal
// formats into one fragment, so a fragment of length n yields n entries, one per position.
std::vector<Pic> pictures(const QTextDocument &doc)
{
    std::vector<Pic> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                for (int i = 0; i < it.fragment().length(); ++i)
                    out.push_back({it.fragment().position() + i, it.fragment().charFormat().toImageFormat()});
    return out;
}

// The kind is stored as an int property. If the property is absent, intProperty returns 0, which
// is then cast to Kind.
RtfPicture::Kind kindOf(const QTextImageFormat &f)
{
    return RtfPicture::Kind(f.intProperty(RtfPicture::kKindProperty));
}

// Size decoded from the stored picture bytes, not the display width or height set on the format.
QSize storedSize(const QTextImageFormat &f)
{
    return RtfPicture::pixelSize(f.property(RtfPicture::kDataProperty).toByteArray());
}

// Unlike toPlainText, raw text keeps U+FFFC for each picture and U+2029 for each paragraph break,
// so the tests can see where pictures sit.
QString text(const QTextEdit &editor)
{
    return editor.document()->toRawText();
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void pastedImagesAndHtml();
    void droppedFiles();
    void insertPictureButtonAndKey();
    void contextMenuSizes();
    void copyAndPasteKeepsThePicture();
};

void TestPictures::pastedImagesAndHtml()
{
    // The caret is placed between "a" and "b" at position 1, so the insert lands mid-line.
    TPictureEdit edit;
    edit.setPlainText(QStringLiteral("ab"));
    QTextCursor c = edit.textCursor();
    c.setPosition(1);
    edit.setTextCursor(c);

    // A large photo on the clipboard stays JPEG, scaled to 1600 pixels.
    QMimeData jpeg;
    // A 2400x1800 JPEG is expected back at 1600x1200, the same 4:3 ratio with the long side at
    // 1600.
    jpeg.setData(QStringLiteral("image/jpeg"), encoded(photo(2400, 1800), "jpeg"));
    QVERIFY(EditorPictures::hasPictures(jpeg) || jpeg.hasFormat(QStringLiteral("image/jpeg")));
    QVERIFY(EditorClipboard::insertRich(edit, jpeg));
    QCOMPARE(text(edit), QStringLiteral("a\u2029\uFFFC\u2029b")); // a wide picture: a line of its own
    // Positions are a=0, break=1, picture=2, break=3, so position 3 puts the caret right after the
    // picture.
    QCOMPARE(edit.textCursor().position(), 3);
    auto pics = pictures(*edit.document());
    QCOMPARE(pics.size(), size_t(1));
    QCOMPARE(kindOf(pics[0].format), RtfPicture::Kind::Jpeg);
    QCOMPARE(storedSize(pics[0].format), QSize(1600, 1200));

    // A screenshot-like image becomes PNG.
    edit.clear();
    QMimeData image;
    image.setImageData(photo(50, 40));
    // Uses insert rather than insertRich; its result is not checked here, only the document.
    EditorClipboard::insert(edit, image);
    pics = pictures(*edit.document());
    QCOMPARE(pics.size(), size_t(1));
    QCOMPARE(kindOf(pics[0].format), RtfPicture::Kind::Png);
    // A 50-pixel image is not scaled, so the display width equals its pixel width.
    QCOMPARE(pics[0].format.width(), 50.0);

    // HTML: a data: image is kept, a remote one is never fetched and left
    // out; the text around them stays.
    edit.clear();
    QMimeData html;
    // One data: image and one http image lie between x, y and z; only the embedded one should
    // become a picture.
    html.setHtml(QStringLiteral("<p>x<img src=\"data:image/png;base64,%1\" width=\"20\">y"
                                "<img src=\"http://example.invalid/a.png\">z</p>")
                     .arg(QString::fromLatin1(encoded(photo(40, 30), "png").toBase64())));
    EditorClipboard::insert(edit, html);
    QCOMPARE(text(edit), QStringLiteral("x\uFFFCyz"));
    pics = pictures(*edit.document());
    QCOMPARE(pics.size(), size_t(1));
    // The source is 40x30 and the HTML sets width 20, so the height is 30*20/40 = 15.
    QCOMPARE(pics[0].format.width(), 20.0); // the width the HTML gave, height in proportion
    QCOMPARE(pics[0].format.height(), 15.0);

    // A browser's copy of one picture: HTML naming it and the image itself.
    edit.clear();
    QMimeData browser;
    browser.setHtml(QStringLiteral("<img src=\"https://example.invalid/photo.jpg\">"));
    // The same data holds both the HTML reference and the image, yet only one picture is expected.
    browser.setImageData(photo(30, 20));
    EditorClipboard::insert(edit, browser);
    pics = pictures(*edit.document());
    QCOMPARE(pics.size(), size_t(1));
    QVERIFY(!RtfPicture::image(*edit.document(), pics[0].format).isNull());

    // Read-only editors take nothing.
    edit.clear();
    // In read-only mode insertRich returns false and the document stays empty.
    edit.setReadOnly(true);
    QVERIFY(!EditorClipboard::insertRich(edit, image));
    QVERIFY(text(edit).isEmpty());
}

void TestPictures::droppedFiles()
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("a.png"));
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    QVERIFY(photo(30, 20).save(png));
    QFile f(notes);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("hello") == 5);
    f.close();

    TPictureEdit edit;
    edit.resize(400, 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QMimeData files;
    // The same file is listed twice, so two pictures are expected.
    files.setUrls({QUrl::fromLocalFile(png), QUrl::fromLocalFile(png)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    // The drag-enter is sent before the drop at the same point, in the order a real drag delivers
    // them.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &enter);
    QApplication::sendEvent(edit.viewport(), &drop);
    QCOMPARE(text(edit), QStringLiteral("\uFFFC\uFFFC"));
    // Both dropped copies refer to the same image resource name.
    QCOMPARE(pictures(*edit.document())[0].format.name(), pictures(*edit.document())[1].format.name());

    // A file that is no picture: the editor's own drop (its address as text).
    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(notes)});
    // A text file does not count as a picture, so the editor's ordinary drop handling applies.
    QVERIFY(!EditorPictures::hasPictures(other));

    // A picture file that cannot be read is reported, nothing inserted.
    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    QFile b(bad);
    QVERIFY(b.open(QIODevice::WriteOnly) && b.write("not a png") == 9);
    b.close();
    edit.clear();
    // A non-empty return is the failure report; the unreadable file must leave the document empty.
    QVERIFY(!EditorPictures::insertFile(edit, bad).isEmpty());
    // A folder path also yields a report and inserts nothing.
    QVERIFY(!EditorPictures::insertFile(edit, dir.path()).isEmpty()); // a folder
    QVERIFY(text(edit).isEmpty());
}

void TestPictures::insertPictureButtonAndKey()
{
    QTemporaryDir dir;
    const QString jpg = dir.filePath(QStringLiteral("p.jpg"));
    QVERIFY(photo(64, 48).save(jpg, "jpeg"));

    AppState state;
    TEntryToolbar toolbar(state);
    EditorSupport support(state, toolbar);
    QTextEdit edit;
    support.attach(&edit, EditorRole::Editor);
    // The toolbar button and key act on this editor once it is set as the active one.
    state.ActiveEditor = &edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));

    // The callback is armed before each click or key press, because the file dialog runs modally
    // inside that call; it selects the JPEG and accepts.
    const auto chooseFile = [&jpg] {
        whenModalShows<QFileDialog>([&jpg](QFileDialog *d) {
            d->selectFile(jpg);
            QMetaObject::invokeMethod(d, "accept");
        });
    };
    chooseFile();
    toolbar.PictureButton->click();
    QCOMPARE(text(edit), QStringLiteral("\uFFFC"));
    QCOMPARE(kindOf(pictures(*edit.document())[0].format), RtfPicture::Kind::Jpeg);

    chooseFile();
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(text(edit), QStringLiteral("\uFFFC\uFFFC"));

    // Cancel inserts nothing.
    whenModalShows<QFileDialog>([](QFileDialog *d) { d->reject(); });
    toolbar.PictureButton->click();
    QCOMPARE(text(edit), QStringLiteral("\uFFFC\uFFFC"));
}

void TestPictures::contextMenuSizes()
{
    TPictureEdit edit;
    edit.resize(700, 500);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setPlainText(QStringLiteral("see "));
    QTextCursor c = edit.textCursor();
    c.movePosition(QTextCursor::End);
    // Inserts a 400x200 picture right after "see ", at position 4.
    RtfPicture::insert(c, *RtfPicture::prepareImage(photo(400, 200)));
    c.insertText(QStringLiteral(" then"));
    const int at = 4;
    QCOMPARE(pictures(*edit.document())[0].position, at);

    // Over the picture: the three sizes.
    c.setPosition(at);
    const QRect caret = edit.cursorRect(c);
    // A point inside the picture, 100 px right of its left edge and 50 px above the line's bottom.
    const QPoint over(caret.left() + 100, caret.bottom() - 50);
    QMenu menu;
    EditorPictures::addPictureActions(&menu, &edit, over);
    // The size actions are found by their object names.
    auto *quarter = menu.findChild<QAction *>(QStringLiteral("PicturePercent25"));
    QVERIFY(quarter);
    QVERIFY(menu.findChild<QAction *>(QStringLiteral("PicturePercent100")));
    quarter->trigger();
    // 25% of 400x200 is 100x50, and the resize marks the document modified.
    QCOMPARE(pictures(*edit.document())[0].format.width(), 100.0);
    QCOMPARE(pictures(*edit.document())[0].format.height(), 50.0);
    QVERIFY(edit.document()->isModified());
    // Undone like any edit.
    edit.undo();
    QCOMPARE(pictures(*edit.document())[0].format.width(), 400.0);

    // Over the text: nothing added.
    QMenu plain;
    // At x = 2 the point lies over the text "see ", so the menu must receive no actions.
    EditorPictures::addPictureActions(&plain, &edit, QPoint(2, caret.bottom() - 3));
    QVERIFY(plain.actions().isEmpty());
}

void TestPictures::copyAndPasteKeepsThePicture()
{
    QTextEdit from;
    QTextCursor c(from.document());
    c.insertText(QStringLiteral("a"));
    RtfPicture::insert(c, *RtfPicture::prepareImage(photo(12, 8)));
    c.insertText(QStringLiteral("b"));
    from.selectAll();
    // mimeDataOf hands back a new object, held here in unique_ptr so it is deleted.
    std::unique_ptr<QMimeData> data(EditorClipboard::mimeDataOf(from.textCursor()));
    QVERIFY(data);
    TPictureEdit to;
    EditorClipboard::insert(to, *data);
    QCOMPARE(text(to), QStringLiteral("a\uFFFCb"));
    // The pasted picture keeps the 12x8 pixel size of the copied image.
    QCOMPARE(RtfPicture::image(*to.document(), pictures(*to.document())[0].format).size(), QSize(12, 8));
}

QTEST_MAIN(TestPictures)
#include "pictures_test.moc"
