#pragma once
// The commands of dayvane-records, one function each (see RecordsTool.h).

#include <memory>
#include <optional>

#include "core/diary/DiaryDay.h"
#include "platform/AppDirLock.h"
#include "tools/records/RecordsTool.h"

class DataRekey;
class QGuiApplication;

namespace RecordsTool {

// dayvane-records runs these:
int runList(Invocation &inv);
int runGet(Invocation &inv);
int runPut(Invocation &inv);
int runDelete(Invocation &inv);
int runFind(Invocation &inv);
int runOnThisDay(Invocation &inv);
int runStats(Invocation &inv);
int runRekey(Invocation &inv);
int runSalvage(Invocation &inv);
int runSeal(Invocation &inv);
int runUnseal(Invocation &inv);
int runRtfText(Invocation &inv);
// and dayvane-records-full these (QtGui or libarchive):
int runBackup(Invocation &inv);
int runRestore(Invocation &inv);
int runRtfRewrite(Invocation &inv);
int runExport(Invocation &inv);
int runMerge(Invocation &inv);
int runImport(Invocation &inv);

// The date of option --NAME given as MMDDYYYY, the application's
// command-line date; raises UsageError for anything else.
DiaryDay parseDate(const char *option, const QByteArray &text);

// Documents lay text out with fonts, which needs a GUI application: one on
// the offscreen platform, with no window, when none runs yet (null when one
// does). It lives as long as the returned pointer. dayvane-records-full only.
std::unique_ptr<QGuiApplication> documentApplication();

// The passes over a whole diary (rekey, seal, unseal):
// The application directory of the first argument, ending with '/'; raises
// DayvaneError when it lacks calstore.dat or DATA1.
QString applicationDirectory(const Invocation &inv);
// Progress lines on stderr and DAYVANE_REKEY_STOP_AFTER=N, which kills the
// process with SIGKILL at the pass's N-th checkpoint.
void preparePass(Invocation &inv, DataRekey &pass);
// Refuses a diary whose data files are sealed while its lock is gone, before
// the password is checked (it would only say "wrong password"). A pass that
// a kill interrupted has sealed twins before its lock is stored: then the
// check waits until recoverBeforePass has settled it.
void refuseLostLock(const QString &appDir);
// Finishes or undoes an interrupted pass, as a start of the application
// would; raises DayvaneError when it cannot be decided.
void recoverBeforePass(Invocation &inv, DataRekey &pass);

// Every command that writes a diary starts with one of these
// (SettleCommand.cpp): the directory's lock (EDirInUse when another program
// holds it), then an interrupted restore or change of password finished or
// undone first, and said on stderr. An undecided change raises.
AppDirLock settleDiary(Invocation &inv, const QString &appDir);
// The same for the diary that FILE (the first argument) belongs to — its
// calstore.dat or a file in its DATA1 — held until the end; nothing for a
// file outside a diary.
std::optional<AppDirLock> settleDiaryOfFile(Invocation &inv);

// The value formats of `get --as`, one function each; the command looks the
// format up by name. `record` holds the value's unscrambled bytes.
struct ValueFormat {
    const char *name;
    int (*print)(Invocation &inv, const QByteArray &record);
};
const QList<ValueFormat> &valueFormats();

// `get --as text`: the plain text of an RTF record, a newline after each
// paragraph.
int printRtfText(Invocation &inv, const QByteArray &record);

// The bytes of the file named by the first argument (rtf-text, rtf-rewrite).
QByteArray readRtfFile(const Invocation &inv);

} // namespace RecordsTool
