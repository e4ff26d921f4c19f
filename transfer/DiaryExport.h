#pragma once
// Taking the whole diary out in forms other programs read (doc/import-export.md):
//
// - JSON, one document holding every day's stored records (the entry's RTF
//   as stored, its plain text, icon and size), the special days, and, only
//   when asked for, the organizer (its grid holds passwords; its notes and
//   to-do text). Importing it into an empty diary gives the same records,
//   byte for byte.
// - A Markdown folder: YYYY/MM/YYYY-MM-DD.md a day, the formatting as
//   Markdown (underline, which Markdown lacks, is dropped), pictures as files
//   beside the day's file.
//
// Files are written 0600 and folders made 0700: the export holds the diary
// in clear, sealed or not. Each file is replaced only when complete
// (QSaveFile). Month files are only read; no lock is needed. Documents are
// built for the Markdown folder, so a QGuiApplication must run there.

#include <functional>

#include <QByteArray>
#include <QString>

#include "recordstore/DataKeys.h"

namespace Transfer {

struct ExportOptions {
    bool includeOrganizer = false;
    // After each month: done of total months.
    std::function<void(int done, int total)> progress;
};

// The JSON document of the diary of appDir (ending with '/'); *days gets the
// number of days written.
QByteArray diaryJson(const QString &appDir, const DataKeys &keys, const ExportOptions &options = {},
                     int *days = nullptr);

// diaryJson written to the file out. Returns the number of days.
int exportJson(const QString &appDir, const DataKeys &keys, const QString &out, const ExportOptions &options = {});

// The Markdown folder in outDir (made when missing). Returns the number of days.
int exportMarkdownFolder(const QString &appDir, const DataKeys &keys, const QString &outDir,
                         const ExportOptions &options = {});

} // namespace Transfer
