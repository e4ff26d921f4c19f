#pragma once
// The start-up sayings. TAGS.DAT in the application directory is a Windows INI
// text file (UTF-8 or Big5) that comes with the application and is never
// written: section "Sayings", "Count" = c, and "T1", "T2", ... the sayings,
// where "|" stands for a line break. Starts show the sayings 1 to c - 1 in
// turn; saying c is never shown, so a file with n sayings has Count n + 1.
//
// The English interface reads TAGS_EN.DAT, in the same form, beside it; while
// that file is missing it reads TAGS.DAT.
//
// "Sys"/"Inspire" in calstore.dat is both the switch and the counter: 0 means
// no sayings, n >= 1 the saying of the next start (before it wraps round).

#include <QString>

class SettingsFile;

namespace Sayings {

inline constexpr char kFileName[] = "TAGS.DAT";
inline constexpr char kEnglishFileName[] = "TAGS_EN.DAT";
inline constexpr char kSection[] = "Sayings";

// appDir + the sayings file of the interface language (Language::current()):
// "TAGS.DAT", or "TAGS_EN.DAT" in English when appDir has it.
QString filePath(const QString &appDir);

// "Count" of the file; a missing file, section or key, or a value that is not
// a number, gives 0.
int count(const QString &appDir);

// Saying n ("T<n>") with every "|" made a line break; empty when missing. A
// saying is given whole, whatever its length.
QString text(const QString &appDir, int n);

// The start-up step, run while calstore.dat is open for the other start-up
// values: reads "Inspire" = n; when n > 0, wraps it to 1 once it reaches
// Count, and stores n + 1 for the next start. Gives the number of the saying
// to show at the end of the start-up, 0 for none (TAGS.DAT is then not read
// and nothing is written). A TAGS.DAT that cannot be read counts as Count 0
// here (text() and count() raise EFileError for it).
int AdvanceSayingCounter(SettingsFile &settings, const QString &appDir);

} // namespace Sayings
