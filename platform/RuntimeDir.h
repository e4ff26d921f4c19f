#pragma once
// The per-user runtime folder of this machine, for what belongs to a running
// program and not to the diary: the application directory's lock and the
// single-instance socket. A diary folder kept in a file-sync engine must not
// carry them to another device, where they would mean nothing.
//
// The folder is $XDG_RUNTIME_DIR/dayvane. Without XDG_RUNTIME_DIR it is
// /tmp/dayvane-UID, made by this user with mode 0700; an existing one is used
// only when it is a real folder (not a link) owned by this user, and its mode
// is set to 0700 again. Everything else is refused: another user's folder in
// /tmp would let them take or fake our locks.

#include <QString>

namespace RuntimeDir {

// The folder, ending with '/', made when missing; empty when no safe one
// can be had (the caller falls back or reports).
QString path();

// The /tmp/dayvane-UID folder alone, checked as above: for a local socket,
// whose path must stay short, when the session's folder has a long path.
QString tmpPath();

// A name for appDir's own files in that folder: a hash of the canonical path
// of the directory (its absolute path when it does not exist), so two
// folders never share one, and one folder reached by two paths has one.
QString keyOf(const QString &appDir);

} // namespace RuntimeDir
