// Joining two versions of an entry into one document: the only part of the
// merge that builds documents (QtGui).

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/rtf/RtfCodec.h"
#include "sync/DiaryMerge.h"

namespace DiaryMerge {

QByteArray joinEntries(const QByteArray &ours, const QByteArray &theirs, const QString &copyDate, qint32 *size)
{
    QTextDocument document;
    loadRtf(document, ours);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(separatorText(copyDate));
    cursor.insertBlock();
    insertRtf(cursor, theirs);
    // The other entry's final paragraph end leaves an empty paragraph after
    // it, which neither entry had.
    cursor.movePosition(QTextCursor::End);
    if (cursor.block().text().isEmpty() && document.blockCount() > 1)
        cursor.deletePreviousChar();
    if (size)
        *size = entryTextLength(document);
    return saveRtf(document, RtfWriteOptions::storedEntry());
}

} // namespace DiaryMerge
