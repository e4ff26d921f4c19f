/*
 * Streams a QTextEdit's content or selection to and from a QIODevice through the RTF codec,
 * checking the device's open mode first and throwing EOutOfResources on a short write or a failed
 * read. The TRichEditRawRtf members forward to the two free functions, and CopyRawRtf chains them
 * through an in-memory buffer, so a copy takes exactly the save and load paths.
 */
#include "app/editor/RichEditRawRtf.h"

#include "platform/Errors.h"
#include "platform/rtf/RtfCodec.h"

#include <QBuffer>
#include <QIODevice>

void saveRawRtf(const QTextEdit &edit, QIODevice &stream, bool selectionOnly, bool textMode)
{
    static const QString failed = QStringLiteral("Failed to save stream.");
    if (!stream.isOpen() || !stream.isWritable())
        throw EOutOfResources(failed);
    QByteArray data;
    if (textMode) {
        data = selectionOnly ? savePlainText(edit.textCursor()) : savePlainText(*edit.document());
    } else {
        data = selectionOnly ? saveRtf(edit.textCursor()) : saveRtf(*edit.document());
    }
    // A partial write counts as failure, so truncated output is reported instead of passing
    // unnoticed.
    if (stream.write(data) != data.size())
        throw EOutOfResources(failed);
}

void loadRawRtf(QTextEdit &edit, QIODevice &stream, bool selectionOnly)
{
    static const QString failed = QStringLiteral("Failed to load stream.");
    if (!stream.isOpen() || !stream.isReadable())
        throw EOutOfResources(failed);
    QByteArray data;
    char block[16384];
    // Reads 16 KiB at a time until a read returns zero (end of stream); a negative count is a read
    // error.
    for (;;) {
        const qint64 n = stream.read(block, sizeof block);
        if (n < 0)
            throw EOutOfResources(failed);
        if (n == 0)
            break;
        data.append(block, n);
    }
    if (selectionOnly) {
        QTextCursor cursor = edit.textCursor();
        insertRtf(cursor, data);
        // insertRtf leaves the cursor after the inserted text, and writing it back moves the
        // editor's caret there.
        edit.setTextCursor(cursor);
    } else {
        loadRtf(*edit.document(), data);
        edit.moveCursor(QTextCursor::Start);
    }
}

void TRichEditRawRtf::SaveRawRtf(QIODevice &stream, bool selectionOnly, bool textMode, bool noObjects, bool plainRtf)
{
    Q_UNUSED(noObjects);
    Q_UNUSED(plainRtf);
    saveRawRtf(*this, stream, selectionOnly, textMode);
}

void TRichEditRawRtf::LoadRawRtf(QIODevice &stream, bool selectionOnly, bool plainRtf)
{
    Q_UNUSED(plainRtf);
    loadRawRtf(*this, stream, selectionOnly);
}

void TRichEditRawRtf::CopyRawRtf(QTextEdit &destination, bool sourceSelectionOnly, bool intoDestinationSelection)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    SaveRawRtf(buffer, sourceSelectionOnly, false, false, false);
    // Rewinds so the load reads what was just written; without it the read would start at the end
    // and get nothing.
    buffer.seek(0);
    loadRawRtf(destination, buffer, intoDestinationSelection);
}
