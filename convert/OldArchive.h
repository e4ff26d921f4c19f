#pragma once
// Where the previous version kept its month files: the folder DATA beside the
// program, one INI text file a month named "CAL%d%d.DAT" of month and year
// without leading zeros (March 1999 is CAL31999.DAT, November 1999 is
// CAL111999.DAT).
//
// Files copied over from Windows may have come in any letter case
// ("data/cal31999.dat"), so the folder and the files are found without regard
// to case. When several spellings of one name exist, the exact one wins, else
// the first in name order.

#include <QHash>
#include <QList>
#include <QString>

#include "core/diary/MonthFile.h"

class OldArchive {
public:
    // Looks at appDir (ending with '/') once; later changes are not seen.
    explicit OldArchive(const QString &appDir);

    static QString fileName(int month, int year); // "CAL%d%d.DAT"

    // The DATA folder with a trailing '/', empty when there is none.
    QString folder() const { return m_folder; }

    // The path of the month's old file, empty when it does not exist.
    QString monthFile(int month, int year) const;

    // Every month with an old file, by year and month. Names are read with a
    // four-digit year, which makes CAL111999.DAT November 1999 and never
    // January 11999.
    QList<DiaryDay> months() const;

private:
    QString m_folder;
    QHash<QString, QString> m_files; // upper-case name -> name on disk
};
