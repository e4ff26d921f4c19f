// What an entry is as a document: MonthFile::saveEntry and loadEntry, in
// dv_diary_core with the RTF codec (QtGui). The rest of MonthFile needs only
// QtCore (dv_diary_files), for the tools that read entries without documents.

#include "core/diary/MonthFile.h"

#include <QTextDocument>

#include "platform/rtf/RtfCodec.h"

void MonthFile::saveEntry(int day, const QTextDocument &document, qint32 icon)
{
    const int length = entryTextLength(document);
    if (length == 0 && icon < 1) {
        removeEntry(day);
        return;
    }
    writeEntry(day, saveRtf(document, RtfWriteOptions::storedEntry()), icon, length);
}

bool MonthFile::loadEntry(int day, QTextDocument &document)
{
    if (!hasEntry(day))
        return false;
    loadRtf(document, journal(day));
    return true;
}
