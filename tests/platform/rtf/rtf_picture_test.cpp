// Pictures in RTF: read from what WordPad and Word write, shown at their goal
// size, written back as the same bytes (a photo stays JPEG, a metafile stays
// the group it was), scaled on insert, resized; and RTF's default size.

#include "platform/rtf/RtfCodec.h"
#include "platform/rtf/RtfPicture.h"
#include "tests/platform/rtf/RtfTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

using namespace RtfTest;

namespace {

// One picture character: its document position and the image format that shows it.
struct Found {
    int position;
    QTextImageFormat format;
};

// The pictures of a document in order.
std::vector<Found> pictures(const QTextDocument &doc)
{
    std::vector<Found> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isImageFormat()) {
                // A fragment can hold several adjacent picture characters that share one format,
                // so each character gets its own entry.
                for (int i = 0; i < f.length(); ++i)
                    out.push_back({f.position() + i, f.charFormat().toImageFormat()});
            }
        }
    }
    return out;
}

QByteArray encoded(const QImage &img, const char *format, int quality = -1)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter w(&buffer, format);
    // A negative quality leaves the writer's default in place; only JPEG cases pass one.
    if (quality >= 0)
        w.setQuality(quality);
    w.write(img);
    return out;
}

// A photo-like image: a gradient, so JPEG has something to keep.
QImage photo(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    return img;
}

QByteArray pictureBytes(const QTextImageFormat &f)
{
    // The picture's original bytes are kept in a format property, separate from the image Qt
    // draws.
    return f.property(RtfPicture::kDataProperty).toByteArray();
}

} // namespace

TEST(Pictures, WordPadPngIsShownAtItsGoalSizeAndWrittenBackAsTheSameBytes)
{
    const QByteArray rtf = readFile(dataDir() + QStringLiteral("/handwritten/07-wordpad-pictures.rtf"));
    ASSERT_FALSE(rtf.isEmpty());
    QTextDocument doc;
    loadRtf(doc, rtf);
    const std::vector<Found> pics = pictures(doc);
    ASSERT_EQ(pics.size(), 2u); // the {\nonshppict} twin is not shown
    // "Before " has seven characters, so the first picture's replacement character sits at index
    // 7.
    EXPECT_EQ(doc.toRawText().indexOf(QChar(QChar::ObjectReplacementCharacter)), 7);

    // \picwgoal600\pichgoal450: 40 × 30 pixels; the second 120 × 90 twips at 50 %.
    EXPECT_DOUBLE_EQ(pics[0].format.width(), 40);
    // Goal sizes are in twips at 15 per pixel: 600 / 15 = 40 and 450 / 15 = 30.
    EXPECT_DOUBLE_EQ(pics[0].format.height(), 30);
    EXPECT_DOUBLE_EQ(pics[1].format.width(), 4);
    EXPECT_DOUBLE_EQ(pics[1].format.height(), 3);
    const QImage img = RtfPicture::image(doc, pics[0].format);
    // The decoded image keeps its own 4 × 3 pixels; the shown size comes only from the format's
    // width and height.
    ASSERT_EQ(img.size(), QSize(4, 3));
    EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(pics[0].format.name(), pics[1].format.name()); // the same picture, kept once

    // Written back: the PNG's own bytes, its sizes, and the same document.
    const QByteArray written = saveRtf(doc);
    // \picw and \pich are the pixel size and the goal sizes are kept as read, so the group can be
    // read back unchanged.
    EXPECT_TRUE(written.contains("{\\pict\\pngblip\\picw4\\pich3\\picwgoal600\\pichgoal450\r\n"));
    QTextDocument back;
    loadRtf(back, written);
    const std::vector<Found> again = pictures(back);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(pictureBytes(again[0].format), pictureBytes(pics[0].format));
    EXPECT_EQ(again[1].format.width(), 4);
    EXPECT_EQ(back.toRawText(), doc.toRawText());
    // Saving the reloaded document gives the same bytes, so writing settles after one round.
    EXPECT_EQ(saveRtf(back), written);

    // Find and the plain text: one position each, no text.
    EXPECT_EQ(rtfSearchText(written), doc.toRawText());
    EXPECT_EQ(rtfSearchText(rtf), doc.toRawText());
    // Plain text drops each picture character, while Find text keeps one position per picture so
    // that offsets match the editor.
    EXPECT_EQ(rtfPlainText(written, RtfBreaks::Newlines), QStringLiteral("Before after\nSecond  line"));
    EXPECT_EQ(savePlainText(doc), QByteArray("Before after\nSecond  line"));
    EXPECT_EQ(entryTextLength(written), entryTextLength(doc));
}

// Entries are stored with their pictures' bytes as \binN: the same pictures
// and text come back, Find sees the same text, and the entry is about half
// the size of the hexadecimal form.
TEST(Pictures, StoredEntriesKeepPicturesAsBinary)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("Before "));
    const QByteArray jpeg = encoded(photo(320, 240), "jpeg", 85);
    const std::optional<RtfPicture::Prepared> prepared = RtfPicture::prepareFile(jpeg);
    ASSERT_TRUE(prepared && prepared->data == jpeg);
    RtfPicture::insert(cursor, *prepared);
    cursor.insertText(QStringLiteral(" after"));

    const QByteArray hex = saveRtf(doc, RtfWriteOptions{950});
    const QByteArray stored = saveRtf(doc, RtfWriteOptions::storedEntry());
    // A stored entry writes \binN, one space, exactly N raw bytes and then the closing brace,
    // instead of two hex digits per byte.
    EXPECT_TRUE(stored.contains("\\bin" + QByteArray::number(jpeg.size()) + ' ' + jpeg + '}'));
    // Hex doubles the picture bytes, so the binary form must come in under 60 % of the hex size.
    EXPECT_LT(stored.size(), hex.size() * 6 / 10);
    QTextDocument back;
    loadRtf(back, stored);
    const std::vector<Found> pics = pictures(back);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pictureBytes(pics[0].format), jpeg);
    EXPECT_EQ(back.toRawText(), doc.toRawText());
    // Find text must not depend on how the picture bytes were stored.
    EXPECT_EQ(rtfSearchText(stored), rtfSearchText(hex));
    EXPECT_EQ(saveRtf(back, RtfWriteOptions::storedEntry()), stored);
}

TEST(Pictures, MetafileShowsAPlaceholderAndKeepsItsBytes)
{
    const QByteArray rtf = readFile(dataDir() + QStringLiteral("/handwritten/09-wordpad-metafile.rtf"));
    QTextDocument doc;
    loadRtf(doc, rtf);
    const std::vector<Found> pics = pictures(doc);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_DOUBLE_EQ(pics[0].format.width(), 100); // \picwgoal1500
    EXPECT_DOUBLE_EQ(pics[0].format.height(), 50);
    // Qt cannot draw the metafile, so image() returns a box at the shown size; 1500 twips / 15 =
    // 100 px.
    EXPECT_EQ(RtfPicture::image(doc, pics[0].format).size(), QSize(100, 50)); // the box

    const qsizetype start = rtf.indexOf("{\\pict");
    // Cuts the original {\pict ...} group up to its first closing brace; the written RTF must
    // contain it byte for byte.
    const QByteArray group = rtf.mid(start, rtf.indexOf('}', start) + 1 - start);
    const QByteArray written = saveRtf(doc);
    EXPECT_TRUE(written.contains(group)) << written.constData();
    QTextDocument back;
    loadRtf(back, written);
    EXPECT_EQ(saveRtf(back), written);
}

TEST(Pictures, PhotoStaysJpegAndAnyOtherImageBecomesPng)
{
    const QByteArray jpeg = encoded(photo(64, 48), "jpeg", 90);
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("x"));
    RtfPicture::insert(c, *RtfPicture::prepareFile(jpeg));
    const QByteArray rtf = saveRtf(doc);
    // 64 × 48 pixels gives goal sizes of 64 × 15 = 960 and 48 × 15 = 720 twips.
    EXPECT_TRUE(rtf.contains("{\\pict\\jpegblip\\picw64\\pich48\\picwgoal960\\pichgoal720\r\n"));
    // The hex of the JPEG's first bytes appears in the output, and the reload below confirms the
    // data was not re-encoded.
    EXPECT_TRUE(rtf.contains(jpeg.left(48).toHex()));
    QTextDocument back;
    loadRtf(back, rtf);
    ASSERT_EQ(pictures(back).size(), 1u);
    EXPECT_EQ(pictureBytes(pictures(back)[0].format), jpeg); // byte for byte, not recompressed

    // An image Qt put in from HTML, known only as a resource, is written as PNG.
    QTextDocument html;
    // The resource has a pixel image but no original file bytes, so the writer has to encode it,
    // and it does so as PNG.
    html.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:dot")), photo(5, 5));
    html.setHtml(QStringLiteral("<p>a<img src=\"mem:dot\">b</p>"));
    const QByteArray fromHtml = saveRtf(html);
    EXPECT_TRUE(fromHtml.contains("{\\pict\\pngblip\\picw5\\pich5"));
    QTextDocument read;
    loadRtf(read, fromHtml);
    ASSERT_EQ(pictures(read).size(), 1u);
    EXPECT_EQ(RtfPicture::image(read, pictures(read)[0].format).size(), QSize(5, 5));
}

TEST(Pictures, InsertedPicturesAreScaledToTheLongSideLimit)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        RtfPicture::Kind kind;
        QSize size;
        bool keptAsIs;
    };
    const QByteArray smallJpeg = encoded(photo(800, 600), "jpeg", 90);
    const QByteArray smallPng = encoded(photo(300, 200), "png");
    // The long side is capped at 1600 px: 4000 × 3000 scales by 0.4 to 1600 × 1200, and 900 × 2400
    // to 600 × 1600. A side of exactly 1600 is kept, and BMP is always re-encoded even when small.
    const Case cases[] = {
        {"large photo stays JPEG", encoded(photo(4000, 3000), "jpeg", 95), RtfPicture::Kind::Jpeg, QSize(1600, 1200),
         false},
        {"tall PNG", encoded(photo(900, 2400), "png"), RtfPicture::Kind::Png, QSize(600, 1600), false},
        {"small photo kept", smallJpeg, RtfPicture::Kind::Jpeg, QSize(800, 600), true},
        {"small PNG kept", smallPng, RtfPicture::Kind::Png, QSize(300, 200), true},
        {"BMP becomes PNG", encoded(photo(40, 30), "bmp"), RtfPicture::Kind::Png, QSize(40, 30), false},
        {"exactly the limit", encoded(photo(1600, 900), "png"), RtfPicture::Kind::Png, QSize(1600, 900), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RtfPicture::Prepared> p = RtfPicture::prepareFile(c.bytes);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->kind, c.kind);
        EXPECT_EQ(p->size, c.size);
        // The size read back from the prepared bytes must match the size prepareFile reports.
        EXPECT_EQ(RtfPicture::pixelSize(p->data), c.size);
        // keptAsIs means the file's bytes are used unchanged, with no re-encoding.
        EXPECT_EQ(p->data == c.bytes, c.keptAsIs);
        if (c.kind == RtfPicture::Kind::Jpeg)
            EXPECT_TRUE(p->data.startsWith("\xff\xd8"));
        else
            EXPECT_TRUE(p->data.startsWith("\x89PNG"));
    }
    // Bytes that decode as no image give no Prepared value at all.
    EXPECT_FALSE(RtfPicture::prepareFile("not a picture"));
    // A clipboard image: PNG, scaled the same way.
    const std::optional<RtfPicture::Prepared> clip = RtfPicture::prepareImage(photo(3200, 100));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->kind, RtfPicture::Kind::Png);
    // A clipboard image has no file bytes, so it is always encoded as PNG; 3200 × 100 scales by
    // one half to 1600 × 50.
    EXPECT_EQ(clip->size, QSize(1600, 50));
}

TEST(Pictures, ResizedByPercentOfTheirOwnSizeAndDeletedLikeACharacter)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("ab"));
    c.setPosition(1);
    // Inserted at position 1, between 'a' and 'b', so the picture is the character at 1.
    RtfPicture::insert(c, *RtfPicture::prepareFile(encoded(photo(1200, 800), "png")));
    ASSERT_TRUE(RtfPicture::pictureAt(doc, 1));
    EXPECT_DOUBLE_EQ(RtfPicture::pictureAt(doc, 1)->width(), RtfPicture::kMaxShownWidth); // shown narrower at first
    // The height keeps the 3:2 ratio at the capped shown width.
    EXPECT_DOUBLE_EQ(RtfPicture::pictureAt(doc, 1)->height(), 400);
    for (int percent : {25, 50, 100}) {
        ASSERT_TRUE(RtfPicture::setScale(doc, 1, percent));
        // Percent is of the picture's own pixel size, not of its current shown size: 25 % of 1200
        // is 300.
        EXPECT_DOUBLE_EQ(RtfPicture::pictureAt(doc, 1)->width(), 1200 * percent / 100);
        EXPECT_DOUBLE_EQ(RtfPicture::pictureAt(doc, 1)->height(), 800 * percent / 100);
    }
    RtfPicture::setScale(doc, 1, 25);
    QTextDocument back;
    loadRtf(back, saveRtf(doc));
    ASSERT_TRUE(RtfPicture::pictureAt(back, 1));
    EXPECT_DOUBLE_EQ(RtfPicture::pictureAt(back, 1)->width(), 300);
    // 100 % after a reload is still the picture's own size.
    RtfPicture::setScale(back, 1, 100);
    // The pixel size comes from the stored bytes, so 100 % after a reload is 1200 again and not
    // 300.
    EXPECT_DOUBLE_EQ(RtfPicture::pictureAt(back, 1)->width(), 1200);
    EXPECT_FALSE(RtfPicture::setScale(doc, 0, 50)); // 'a' is no picture

    c.setPosition(2);
    // Position 2 sits just after the picture, so one backspace removes it like any character.
    c.deletePreviousChar();
    EXPECT_EQ(doc.toRawText(), QStringLiteral("ab"));
    // With the picture deleted, nothing of it is written back.
    EXPECT_EQ(saveRtf(doc).indexOf("\\pict"), -1);
}

TEST(Pictures, DamagedPicturesNeverBreakTheText)
{
    // Each case puts 'a' before the picture, so the text before a broken picture must survive
    // whatever the picture data holds.
    const char *cases[] = {
        "{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0a}b}", // a PNG cut short
        "{\\rtf1 a{\\pict\\jpegblip\\picwgoal-5\\pichgoal99999999 ffd8}b}",
        "{\\rtf1 a{\\pict\\pngblip\\bin99999 }b}",                // \bin past the end
        "{\\rtf1 a{\\pict\\emfblip{\\*\\blipuid {\\}x}} 0102}b}", // braces inside
        "{\\rtf1 a{\\pict",                                       // truncated
        "{\\rtf1 a\\v{\\pict\\pngblip 00}\\v0 b}",                // hidden: no picture
    };
    for (const char *rtf : cases) {
        SCOPED_TRACE(rtf);
        QTextDocument doc;
        loadRtf(doc, rtf);
        EXPECT_TRUE(doc.toRawText().startsWith(QLatin1Char('a')));
        EXPECT_EQ(rtfPlainText(rtf), doc.toRawText());
        EXPECT_EQ(rtfSearchText(rtf), doc.toRawText());
        QTextDocument back;
        loadRtf(back, saveRtf(doc));
        // Whatever was kept must come back unchanged after a save and a reload.
        EXPECT_EQ(back.toRawText(), doc.toRawText());
    }
}

TEST(Sizes, TextWithoutFsIsReadAtTwelvePoints)
{
    struct Case {
        const char *rtf;
        qreal points; // 0: no size of its own (the document's)
    };
    // \fs counts half-points: \fs20 is 10 points. Text with no \fs, after \plain, after a closed
    // group or with a bare \fs gets RTF's 12.
    const Case cases[] = {
        {"{\\rtf1\\ansi x}", 12},
        {"{\\rtf1\\ansi\\fs20 x}", 10},
        {"{\\rtf1\\ansi\\fs20\\plain x}", 12},
        {"{\\rtf1\\ansi{\\fs36 y}x}", 12},
        {"{\\rtf1\\ansi\\fs x}", 12},
        {"x", 0}, // plain text takes the editor's size
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf);
        QTextDocument doc;
        QFont small;
        small.setPointSize(9);
        // A 9-point default makes 12 a size the reader must set itself, not one inherited from the
        // document.
        doc.setDefaultFont(small);
        loadRtf(doc, c.rtf);
        const int at = doc.toRawText().indexOf(QLatin1Char('x'));
        QTextCursor cur(&doc);
        // A cursor reports the format of the character before it, so it is placed just after 'x'.
        cur.setPosition(at + 1);
        if (c.points == 0)
            EXPECT_FALSE(cur.charFormat().hasProperty(QTextFormat::FontPointSize));
        else
            EXPECT_EQ(cur.charFormat().fontPointSize(), c.points);
    }
    // Outside RTF without \fs: pandoc's output keeps 12 points.
    QTextDocument pandoc;
    loadRtf(pandoc, readFile(dataDir() + QStringLiteral("/samples/31-pandoc-fixture-unicode-uc.rtf")));
    QTextCursor cur(&pandoc);
    cur.setPosition(1);
    // A fixture that never sets \fs also reads at 12 points, not the document's default.
    EXPECT_EQ(cur.charFormat().fontPointSize(), 12);
}
