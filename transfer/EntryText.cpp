/*
 * Builds QTextDocument content from other diaries' text formats and gives the text form used to
 * compare entries. insertTxt2Tags reads txt2tags line by line, handling headings and nested lists
 * itself and passing each line's text to insertInline for marks, links and pictures. setMarkdown
 * swaps image references for resource names before Qt's Markdown reader runs. setPlainText and
 * appendListLine handle plain text. Every picture gets a name from pictureName and is shown scaled
 * down when wider than kShownWidth. comparableText reduces plain text to words separated by single
 * spaces, which is how the importer decides an entry is already present.
 */
#include "transfer/EntryText.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <atomic>

#include "core/diary/DocumentPictures.h"

namespace EntryText {

namespace {

// Names of picture resources, numbered through the run: entries joined into
// one day's document keep their own pictures apart.
QString pictureName()
{
    static std::atomic<int> counter{0};
    // The counter is shared by every document in the process, so the first name is "picture-1" and
    // no name repeats within a run.
    return QStringLiteral("picture-%1").arg(++counter);
}

// Pictures wider than this are shown scaled down; the image keeps its size.
constexpr int kShownWidth = 480;

// Indexes both the on[] flags and kMarks; MarkCount is their size.
enum Mark { Bold, Italic, Underline, Strike, Mono, MarkCount };

const QString kMarks[MarkCount] = {QStringLiteral("**"), QStringLiteral("//"), QStringLiteral("__"),
                                   QStringLiteral("--"), QStringLiteral("``")};

QTextCharFormat formatOf(const QTextCharFormat &base, const bool (&on)[MarkCount])
{
    // Marks only add to base; a mark that is off leaves base's own bold, italic and so on as they
    // are.
    QTextCharFormat f = base;
    if (on[Bold])
        f.setFontWeight(QFont::Bold);
    if (on[Italic])
        f.setFontItalic(true);
    if (on[Underline])
        f.setFontUnderline(true);
    if (on[Strike])
        f.setFontStrikeOut(true);
    if (on[Mono])
        f.setFontFamilies({QStringLiteral("monospace")});
    return f;
}

bool isImageName(const QString &name)
{
    // Anchored at the end and case-insensitive: "Photo.JPG" matches, "a.jpg.txt" does not.
    static const QRegularExpression images(QStringLiteral("\\.(png|jpe?g|gif|bmp|svg|webp|tiff?)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return images.match(name).hasMatch();
}

QString unquoteTarget(QString target)
{
    // Doubled quotes are stripped only when they stand at both ends: "\"\"a b\"\"" becomes "a b".
    if (target.startsWith(QLatin1String("\"\"")) && target.endsWith(QLatin1String("\"\"")) && target.size() >= 4)
        target = target.mid(2, target.size() - 4);
    return target;
}

void insertLink(QTextCursor &cursor, const QString &text, const QString &href, const QTextCharFormat &base)
{
    QTextCharFormat f = base;
    // The link look is set here, underlined in colour (0,0,238), on top of whatever marks base
    // carries.
    f.setAnchor(true);
    f.setAnchorHref(href);
    f.setFontUnderline(true);
    f.setForeground(QColor(0, 0, 238));
    cursor.insertText(text, f);
}

// One line of txt2tags inline marks.
void insertInline(QTextCursor &cursor, const QString &line, const QTextCharFormat &base, const PictureLoader &pictures)
{
    // Each \G pattern matches only at the position i it is started from.
    static const QRegularExpression bracket(QStringLiteral("\\G\\[([^\\]]+)\\]"));
    static const QRegularExpression picture(QStringLiteral("^\"\"(.+)\"\"(\\.\\w+)$"));
    static const QRegularExpression linkWithText(QStringLiteral("^(.*\\S)\\s+(\\S+)$"));
    static const QRegularExpression bareUrl(QStringLiteral("\\G(?:https?|ftp|file|mailto):[^\\s\\]]+"));

    bool on[MarkCount] = {};
    QString run;
    const auto flush = [&] {
        if (!run.isEmpty())
            cursor.insertText(run, formatOf(base, on));
        run.clear();
    };
    const qsizetype n = line.size();
    // Each pass either consumes a whole picture, link, URL or mark, or adds one character to run,
    // the text still to insert with the current marks.
    for (qsizetype i = 0; i < n;) {
        const QChar c = line[i];
        if (c == u'[') {
            const QRegularExpressionMatch m = bracket.match(line, i);
            if (m.hasMatch()) {
                const QString inside = m.captured(1);
                const QRegularExpressionMatch pic = picture.match(inside);
                // A picture is either ""name"".ext or a single word ending in an image extension,
                // such as [photo.png].
                if (pic.hasMatch() || (!inside.contains(u' ') && isImageName(inside))) {
                    const QString name = pic.hasMatch() ? pic.captured(1) + pic.captured(2) : inside;
                    flush();
                    // With no loader, or no image for the name, the "Picture not found" text goes
                    // in its place.
                    const QImage image = pictures ? pictures(name) : QImage();
                    if (!image.isNull())
                        insertPicture(cursor, image);
                    else
                        cursor.insertText(missingPictureText(name), formatOf(base, on));
                    i += m.capturedLength();
                    continue;
                }
                const QRegularExpressionMatch link = linkWithText.match(inside);
                // The last word is the target, and the words before it are the shown text. A
                // target that is not one of the accepted kinds leaves the '[' to be read as a
                // plain character.
                if (link.hasMatch()) {
                    const QString target = unquoteTarget(link.captured(2));
                    if (target.contains(QLatin1String("://")) || target.startsWith(QLatin1String("www."))
                        || target.startsWith(QLatin1String("mailto:")) || target.startsWith(u'/')) {
                        flush();
                        insertLink(cursor, link.captured(1), target, formatOf(base, on));
                        i += m.capturedLength();
                        continue;
                    }
                } else if (inside.contains(QLatin1String("://"))) {
                    flush();
                    const QString target = unquoteTarget(inside);
                    insertLink(cursor, target, target, formatOf(base, on));
                    i += m.capturedLength();
                    continue;
                }
            }
        }
        // A bare URL counts only at the start of a word: a letter or digit just before 'h' rules
        // it out. It runs until white space or ']'.
        if ((c == u'h' || c == u'f' || c == u'm') && (i == 0 || !line[i - 1].isLetterOrNumber())) {
            const QRegularExpressionMatch m = bareUrl.match(line, i);
            if (m.hasMatch()) {
                flush();
                insertLink(cursor, m.captured(0), m.captured(0), formatOf(base, on));
                i += m.capturedLength();
                continue;
            }
        }
        int mark = -1;
        if (i + 1 < n) {
            // The marks differ in their first character, so at most one k matches.
            for (int k = 0; k < MarkCount; ++k) {
                if (line[i] == kMarks[k][0] && line[i + 1] == kMarks[k][1])
                    mark = k;
            }
        }
        if (mark >= 0) {
            // A mark opens before a non-space with a closing mark further on
            // the line, and closes after a non-space: "a -- b" stays text.
            const bool canClose = on[mark] && i > 0 && !line[i - 1].isSpace();
            bool canOpen = false;
            if (!on[mark] && i + 2 < n && !line[i + 2].isSpace()) {
                // The search starts at i+3, so at least one character lies between the marks and
                // line[j - 1] is always inside the line.
                for (qsizetype j = line.indexOf(kMarks[mark], i + 3); j >= 0; j = line.indexOf(kMarks[mark], j + 1)) {
                    if (!line[j - 1].isSpace()) {
                        canOpen = true;
                        break;
                    }
                }
            }
            if (canClose || canOpen) {
                flush();
                on[mark] = !on[mark];
                i += 2;
                continue;
            }
        }
        run += c;
        ++i;
    }
    // The flags are local, so a mark left open ends with its line.
    flush();
}

} // namespace

QString missingPictureText(const QString &name)
{
    // Not passed through translation, so the text stored in an entry does not depend on the
    // interface language.
    return QStringLiteral("Picture not found: %1").arg(name);
}

void insertPicture(QTextCursor &cursor, const QImage &image)
{
    QTextDocument *document = cursor.document();
    const QString name = pictureName();
    document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    // Only the shown size changes: 960×600 is shown as 480×300, and the resource keeps every
    // pixel.
    if (image.width() > kShownWidth) {
        format.setWidth(kShownWidth);
        format.setHeight(qreal(image.height()) * kShownWidth / image.width());
    }
    cursor.insertImage(format);
}

void insertTxt2Tags(QTextCursor &cursor, const QString &text, const PictureLoader &pictures)
{
    // The same number (1 to 5) of '=' must close the heading as open it: "== Title ==" is level 2.
    // A trailing [label] is accepted and dropped.
    static const QRegularExpression heading(
        QStringLiteral("^\\s*(={1,5})(?!=)\\s*(.*\\S)\\s*(?<!=)\\1(\\[[^\\]]*\\])?\\s*$"));
    static const QRegularExpression numberedHeading(
        QStringLiteral("^\\s*(\\+{1,5})(?!\\+)\\s*(.*\\S)\\s*(?<!\\+)\\1(\\[[^\\]]*\\])?\\s*$"));
    static const QRegularExpression listLine(QStringLiteral("^(\\s*)([-+]) (.*)$"));

    QString normalized = text;
    // Only CRLF is turned into LF; a lone CR stays in the line.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = normalized.split(u'\n');
    // The cursor's formats at the start are the plain formats of every new block and every piece
    // of text.
    const QTextCharFormat base = cursor.charFormat();
    const QTextBlockFormat plainBlock = cursor.blockFormat();
    // The open lists, outermost first, each with the indentation it began at.
    QList<std::pair<int, QTextList *>> lists;
    bool first = true;
    for (const QString &line : lines) {
        // Each line after the first opens a block, so n lines give n blocks, the first in the
        // cursor's current block.
        if (!first)
            cursor.insertBlock(plainBlock, base);
        first = false;
        QRegularExpressionMatch m = heading.match(line);
        if (!m.hasMatch())
            m = numberedHeading.match(line);
        if (m.hasMatch()) {
            // A heading ends every open list.
            lists.clear();
            const int level = int(m.captured(1).size());
            QTextBlockFormat block = plainBlock;
            block.setHeadingLevel(level);
            cursor.setBlockFormat(block);
            QTextCharFormat f = base;
            f.setFontWeight(QFont::Bold);
            const qreal size = base.fontPointSize() > 0 ? base.fontPointSize() : 10;
            // The base size, or 10 when unset, plus 2 for each level below 6: a level-2 heading
            // over 10pt text is 18pt.
            f.setFontPointSize(size + qMax(0, 6 - level) * 2);
            insertInline(cursor, m.captured(2), f, pictures);
            continue;
        }
        m = listLine.match(line);
        // A "- " with no text after it is plain text and ends the lists.
        if (m.hasMatch() && !m.captured(3).trimmed().isEmpty()) {
            const int indent = int(m.captured(1).size());
            // Lists opened at a deeper indentation than this line are closed.
            while (!lists.isEmpty() && lists.last().first > indent)
                lists.removeLast();
            const bool numbered = m.captured(2) == u"+";
            // A new list starts when none is open, when the line is indented further, or when the
            // kind changes at the same indentation, which replaces that list. Bullets alternate
            // disc and circle with depth, and the indent is depth + 1.
            if (lists.isEmpty() || lists.last().first < indent
                || (lists.last().second->format().style() == QTextListFormat::ListDecimal) != numbered) {
                if (!lists.isEmpty() && lists.last().first == indent)
                    lists.removeLast();
                QTextListFormat format;
                format.setStyle(
                    numbered ? QTextListFormat::ListDecimal
                             : (lists.size() % 2 == 0 ? QTextListFormat::ListDisc : QTextListFormat::ListCircle));
                format.setIndent(int(lists.size()) + 1);
                lists.append({indent, cursor.createList(format)});
            } else {
                // Same indentation and kind: the block joins the open list.
                lists.last().second->add(cursor.block());
            }
            insertInline(cursor, m.captured(3), base, pictures);
            continue;
        }
        // Any other line ends every open list.
        lists.clear();
        insertInline(cursor, line, base, pictures);
    }
}

void setMarkdown(QTextDocument &document, const QString &markdown, const PictureLoader &pictures)
{
    // Pictures are found first and named as resources, so the Markdown
    // reader sees only names this document holds.
    static const QRegularExpression image(
        QStringLiteral("!\\[([^\\]]*)\\]\\(\\s*<?([^)>\\s]+)>?(?:\\s+\"[^\"]*\")?\\s*\\)"));
    QString text;
    QList<std::pair<QString, QImage>> found;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = image.globalMatch(markdown); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        text += QStringView(markdown).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        // The target is percent-decoded before the loader sees it: "my%20pic.png" is asked for as
        // "my pic.png".
        const QString target = QUrl::fromPercentEncoding(m.captured(2).toUtf8());
        const QImage picture = pictures ? pictures(target) : QImage();
        if (picture.isNull()) {
            QString shown = missingPictureText(target);
            // Keep the line's Markdown from reading the name as marks.
            static const QRegularExpression special(QStringLiteral("([\\\\`*_{}\\[\\]()#+\\-.!<>|~])"));
            shown.replace(special, QStringLiteral("\\\\1"));
            text += shown;
            continue;
        }
        // A found picture becomes a generated resource name, so the reader never sees the source's
        // own path.
        const QString name = pictureName();
        found.append({name, picture});
        // Qt's Markdown reader drops a picture without alternative text.
        const QString alt = m.captured(1).trimmed().isEmpty() ? QStringLiteral("picture") : m.captured(1);
        text += QStringLiteral("![%1](%2)").arg(alt, name);
    }
    text += QStringView(markdown).mid(last);
    document.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
    // The images are added under the generated names the Markdown now refers to.
    for (const auto &[name, picture] : std::as_const(found))
        document.addResource(QTextDocument::ImageResource, QUrl(name), picture);
    // Pictures wider than the view are shown scaled down.
    DocumentPictures::changeEach(document, [&found](QTextImageFormat format) -> std::optional<QTextImageFormat> {
        for (const auto &[name, picture] : std::as_const(found)) {
            // Matched by name; only found pictures wider than kShownWidth get a shown size, the
            // rest keep theirs.
            if (name == format.name() && picture.width() > kShownWidth) {
                format.setWidth(kShownWidth);
                format.setHeight(qreal(picture.height()) * kShownWidth / picture.width());
                return format;
            }
        }
        return std::nullopt;
    });
}

void setPlainText(QTextDocument &document, const QString &text)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Trailing newlines are dropped, so "a\n\n" gives one block and no empty ones after it.
    while (normalized.endsWith(u'\n'))
        normalized.chop(1);
    document.setPlainText(normalized);
}

void appendListLine(QTextDocument &document, const QString &label, const QString &items)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    // A non-empty document gets the line in a new plain block; an empty one has its only block's
    // list or heading format cleared instead.
    const bool empty = document.isEmpty();
    if (!empty) {
        // Out of a list or heading the last block may be in.
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    } else {
        cursor.setBlockFormat(QTextBlockFormat());
    }
    // A plain character format, so no bold, link or other look carries over from the text before.
    cursor.insertText(label + QLatin1String(": ") + items, QTextCharFormat());
}

QString comparableText(const QString &plain)
{
    QString out;
    out.reserve(plain.size());
    bool space = false;
    for (const QChar c : plain) {
        // U+FFFC, the placeholder of a picture, is dropped, so pictures take no part in matching.
        if (c == QChar::ObjectReplacementCharacter)
            continue;
        if (c.isSpace() || c == QChar(0x2028) || c == QChar(0x2029)) {
            // A run of white space becomes one space, written only before the next kept character.
            // Leading and trailing space vanish: "  a \n b  " gives "a b".
            space = !out.isEmpty();
            continue;
        }
        if (space)
            out += u' ';
        space = false;
        out += c;
    }
    return out;
}

} // namespace EntryText
