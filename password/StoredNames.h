#pragma once
// The names under which the password and the seal keep their records: the
// lock of a sealed diary's data key in calstore.dat, and the journal of a
// re-keying pass in DATA1. Both give their format's version and their salt
// under the same value names.

namespace StoredNames {

inline constexpr char kVersion[] = "Version";
inline constexpr char kSalt[] = "Salt";

// calstore.dat, section "Seal": the lock (SealLock) of a sealed diary.
namespace Lock {
inline constexpr char kSeal[] = "Seal";
inline constexpr char kOpsLimit[] = "OpsLimit";
inline constexpr char kMemLimit[] = "MemLimit";
inline constexpr char kWrappedKey[] = "WrappedKey";
} // namespace Lock

// DATA1/REKEY.DAT: section "Rekey" holds the pass's own values, section
// "File" one record per data file of the pass (ident = its name in DATA1).
namespace Rekey {
inline constexpr char kJournalName[] = "REKEY.DAT";
inline constexpr char kRekey[] = "Rekey";
inline constexpr char kPhase[] = "Phase";
inline constexpr char kOldPrint[] = "Old";
inline constexpr char kNewPrint[] = "New";
inline constexpr char kFile[] = "File";
} // namespace Rekey

} // namespace StoredNames
