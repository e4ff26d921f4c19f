#pragma once
// The change of the data key: every month file present in DATA1, whatever its
// year, and STORE.DAT are rewritten from the old key to the new one, and the
// settings file's "System"/"Handle" receives the new key. doc/password-change.md
// describes the files and the phases.
//
// Crash safety. A change never leaves data that the next start cannot open
// with the password its gate asks for (the one "Handle" holds):
//   1. The journal DATA1/REKEY.DAT is written: the files of the pass and two
//      salted fingerprints, of the stored key before and of the new key (never
//      a key itself).
//   2. Each file is read under the old key and written beside itself under the
//      new key (DATA1/TDIARYmmyyyy.DAT, DATA1/TSTORE.DAT). A file that does not
//      read completely under the old key stops the pass here.
//   3. The journal records which files got a twin and which months have no
//      entry; everything written so far is synced to disk.
//   4. "Handle" := the new key, synced. This is the point of no return.
//   5. Every twin is renamed over its original; months without entries are
//      removed; the journal is removed.
// recover() looks at an unfinished journal and at "Handle": a "Handle" that
// matches the new fingerprint means step 4 happened, and the change is
// finished (step 5 again; every part of it can be repeated); one that matches
// the old fingerprint means it did not, and the twins are removed (the
// originals were never touched). Either way the data then opens with the key
// in "Handle". A "Handle" that matches neither (changed by someone else) leaves
// everything as it is.
//
// The same pass turns a plain diary into a sealed one and back
// (doc/sealed-format.md): a form is "scrambled with key K" or "sealed with
// data key D", and the stored form is "Handle" = K or the lock of D in
// section "Seal" of calstore.dat. The journal's fingerprints are then taken
// of what identifies the stored form ("Handle", or the wrapped key), and
// step 4 replaces the old form's records by the new one's in one atomic
// write. Twins of a sealed form are sealed for the name they are renamed to.
//
// Errors are DayvaneError exceptions. run() never returns with the journal's
// decision left open when it can help it: on any error it runs recover()
// itself and throws ERekeyFailed, whose message says whether the password was
// changed.

#include <exception>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include "platform/Errors.h"
#include "recordstore/DataKeys.h"
#include "recordstore/Seal.h"

enum class RekeyOutcome {
    NothingPending, // no change was under way
    Completed,      // an interrupted change was finished: the new key is in force
    RolledBack,     // an interrupted change was undone: the old key is in force
    Undecided,      // "Handle" matches neither key of the journal: nothing was touched
};

// The status line's report of a start-up recovery: "  密碼變更已完成",
// "  密碼變更已取消", "  密碼變更無法完成"; empty for NothingPending.
QString rekeyStatusText(RekeyOutcome outcome);

// A pass that stopped. The message is for the user and names the outcome.
class ERekeyFailed : public DayvaneError {
public:
    ERekeyFailed(const QString &message, bool changed, const QString &unreadableFile = {})
        : DayvaneError(message), changed(changed), unreadableFile(unreadableFile)
    { }
    // True when the new key is in force ("Handle" holds it) after all.
    bool changed;
    // The data file (name inside DATA1) that did not read completely under
    // the old key, when that stopped the pass; nothing was changed then.
    QString unreadableFile;
};

class DataRekey {
public:
    // appDir: the application directory, ending with '/', holding
    // calstore.dat and DATA1.
    explicit DataRekey(const QString &appDir);

    // After every rewritten file and after the switch: done out of total.
    // The application lets pending events run here.
    std::function<void(int done, int total)> onProgress;
    // After every change on disk that recovery depends on, with a running
    // count from 1 (the journal, each twin, each rename, ...). Tests and the
    // support tool stop the process here.
    std::function<void(int count)> onCheckpoint;

    // Rewrites every data file from the old keys to the new ones and stores
    // the new form: "Handle" := newKeys.key for the plain form, newLock (the
    // lock of newKeys.seal) for the sealed one. So the one pass re-keys,
    // seals and unseals. Equal keys: nothing happens. An unfinished earlier
    // change is recovered first. Throws ERekeyFailed (after recovering) on
    // any error.
    void run(const DataKeys &oldKeys, const DataKeys &newKeys, const std::optional<SealLock> &newLock = {});

    // The change of password of a sealed diary: only its lock in
    // calstore.dat changes (DiaryPassword::rewrap), after recovering an
    // unfinished pass. Returns the new session keys; throws ERekeyFailed
    // (nothing changed) on any error.
    DataKeys changeSealedPassword(const DataKeys &keys, const QByteArray &newPassword);
    // The change of password of a sealed diary that also rotates the data
    // key: a new random data key locked by newPassword, and every data file
    // re-encrypted under it by run(). A backup made before then, opened with
    // the old password, no longer unlocks today's files. Returns the new
    // session keys; throws ERekeyFailed as run() does.
    DataKeys rotateSealedKey(const DataKeys &keys, const QByteArray &newPassword);

    // Finishes or undoes an interrupted change, as described above. Every
    // step can be interrupted and repeated. Raises DayvaneError when a file
    // cannot be renamed or removed; the journal then stays for the next try.
    RekeyOutcome recover();
    // True while a journal lies in DATA1.
    bool pending() const;

    // One data file of dataDir (ending with '/') brought from one set of keys
    // to another, outside any pass: every record as it is, byte for byte, to
    // a twin (sealed for name), which is synced and renamed over the file;
    // then the folder is synced. A kill leaves the file whole under the one
    // set of keys or the other; the twin left behind is removed by the next
    // call. A file that does not read whole under from raises DayvaneError
    // and is left as it is.
    static void rekeyFile(const QString &dataDir, const QString &name, const DataKeys &from, const DataKeys &to);

    static QString journalFileName(const QString &dataDir);                   // dataDir + "REKEY.DAT"
    static QString twinFileName(const QString &dataDir, const QString &name); // dataDir + "T" + name

private:
    // run(), step by step; Pass holds what the steps share. Before step 1:
    // the keys are checked, an earlier pass is recovered, the stored form
    // must be the one in use, and DATA1 must hold only the files of the pass.
    struct Pass;
    void checkStart(Pass &pass);
    void listFiles(Pass &pass);
    void removeEarlierTwins();
    void refuseStrayFiles(const Pass &pass);
    void writeJournal(Pass &pass);           // 1.
    void writeTwins(Pass &pass);             // 2.
    void markTwinsWritten(const Pass &pass); // 3.
    void storeNewForm(Pass &pass);           // 4.
    void switchToTwins(Pass &pass);          // 5.
    // Recovers what the pass left and throws ERekeyFailed for the error
    // that stopped it.
    [[noreturn]] void stop(const Pass &pass, const std::exception &error);

    // Finishes or undoes an earlier pass; raises when its journal cannot say
    // which.
    void recoverFirst();
    void removeTemporaryFiles();
    void checkpoint();
    void progress(int done, int total);

    QString m_appDir;
    QString m_dataDir;
    int m_checkpoints = 0;
};
