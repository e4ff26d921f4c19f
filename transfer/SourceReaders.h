#pragma once
// The readers of the sources an import takes (ImportSource.h lists them).
// Each reads the whole source into entries and problems and writes nothing.
// Documents are built, so a QGuiApplication must run (offscreen will do).
//
// Files are opened without following a link at their own name, checked to
// be regular files and sized before they are read; a zip's members are
// checked the same way (regular files only, names inside the archive's
// folder, sizes bounded) before a byte of them is unpacked.

#include <functional>

#include <QString>

#include "transfer/ImportSource.h"

namespace Transfer {

// Reads source as kind. Raises DayvaneError when the source cannot be read at
// all (missing, not a folder or file of the kind, not a zip).
SourceData readSource(SourceKind kind, const QString &source);

SourceData readRedNotebook(const QString &folder);
SourceData readDayOne(const QString &zipOrFolder);
SourceData readJrnl(const QString &file);
SourceData readMarkdownFolder(const QString &folder);
SourceData readDayvaneJson(const QString &file);

// The bytes of a regular file, refused (false, *reason set) when it is a
// link, not a regular file, or larger than limit.
bool readBoundedFile(const QString &path, qint64 limit, QByteArray *bytes, QString *reason);

} // namespace Transfer
