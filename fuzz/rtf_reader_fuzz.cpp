// libFuzzer target for the RTF reader. Besides crashes, hangs and leaks it
// checks the reader's promises: the plain-text extraction gives exactly the
// text of the loaded document, insertion survives the same data, and what the
// writer makes of the document reads back as the same text.

#include "platform/rtf/RtfCodec.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The writer leaves out what it cannot write: control characters and object
// placeholders.
QString writable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != '\t') || u == 0x7f || u == QChar::ObjectReplacementCharacter)
            continue;
        out += c;
    }
    return out;
}

[[noreturn]] void fail(const char *what, const QString &a, const QString &b)
{
    std::fprintf(stderr, "%s\n--- a (%lld)\n%s\n--- b (%lld)\n%s\n", what, (long long)a.size(), a.toUtf8().constData(),
                 (long long)b.size(), b.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::unique_ptr<QGuiApplication> app(new QGuiApplication(*argc, *argv));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString text = rtfPlainText(bytes);
    QTextDocument doc;
    loadRtf(doc, bytes);
    if (doc.toRawText() != text)
        fail("extraction differs from the loaded document", doc.toRawText(), text);
    if (entryTextLength(doc) != entryTextLength(bytes))
        fail("entry lengths differ", QString::number(entryTextLength(doc)), QString::number(entryTextLength(bytes)));

    QTextDocument target;
    target.setPlainText(QStringLiteral("before after"));
    QTextCursor cursor(&target);
    cursor.setPosition(7);
    insertRtf(cursor, bytes);

    const QByteArray written = saveRtf(doc);
    QTextDocument back;
    loadRtf(back, written);
    if (back.toRawText() != writable(text))
        fail("written document reads back differently", back.toRawText(), writable(text));
    return 0;
}
