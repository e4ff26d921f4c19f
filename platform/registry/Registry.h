#pragma once
// A small registry of keys and named string values, kept in one text file per
// root (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE). Dayvane keeps the scheduler's
// jobs here, and the converter finds the previous version's password here.
// The file format is described in doc/registry.md.
//
// Names of keys and values are matched without regard to case, as on Windows;
// a name keeps the spelling with which it was first written. Values are byte
// strings: whatever bytes are written are read back unchanged.
//
// Every operation looks at the file afresh, so values written by another
// process (the scheduler) are seen at once. Reads are cheap: the parsed file
// is kept and read again only when the file on disk changed. Every change is
// a read-modify-write under a lock file beside the root file and replaces the
// file atomically, so two processes that write at the same time lose nothing
// and a reader never sees half a file.
//
// Errors (a file that cannot be read, parsed or replaced, a lock that cannot be
// taken) raise EFileError (Errors.h). A missing file is an empty root.

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

enum class RegistryRoot { CurrentUser, LocalMachine };

namespace Registry {

// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
QString rootName(RegistryRoot root);

// Recognises a root name regardless of case: the full names and the short
// forms "HKCU" and "HKLM".
std::optional<RegistryRoot> parseRoot(const QString &name);

struct KeyLocation {
    RegistryRoot root;
    QString path; // below the root, e.g. "Software\Brellin\Skivern"; empty for the root itself
};

// Splits "HKEY_LOCAL_MACHINE\Software\Brellin\Skivern" (or "HKLM\...") into
// root and path. Gives nothing when the text does not start with a root name.
std::optional<KeyLocation> splitKeyPath(const QString &fullPath);

// The directory of the root files: $DAYVANE_REGISTRY_DIR when set and not
// empty, else "dayvane/registry" in the per-user configuration directory.
// Throws EFileError when $DAYVANE_REGISTRY_DIR is not valid UTF-8.
QString directory();

// The file that holds a root: directory() + "/HKEY_CURRENT_USER.reg" and so on.
QString filePath(RegistryRoot root);

// Key paths are names joined by backslashes. Empty names (leading, trailing
// or doubled backslashes) are skipped, so "\A\\B\" is the key A\B.
QStringList splitPath(const QString &path);

// One-step helpers for callers that read or write single values. A missing
// key or value reads as nothing; writing creates the key and its parents.
std::optional<QByteArray> readValue(RegistryRoot root, const QString &keyPath, const QString &name);
void writeValue(RegistryRoot root, const QString &keyPath, const QString &name, const QByteArray &value);
bool keyExists(RegistryRoot root, const QString &keyPath);
// Deletes a key with all its subkeys and values. Gives false when it was not
// there. The root itself cannot be deleted (EInvalidOperation).
bool deleteKey(RegistryRoot root, const QString &keyPath);

// Forgets every parsed file this process keeps, so the next access reads the
// files again. Only needed when files are changed behind the library's back
// in ways a file's size and times do not show.
void dropCache();

} // namespace Registry

// An opened key, in the spirit of a Windows HKEY. It names the key; each call
// consults the current file, so a key that another process deletes reads as
// empty, and writing through it creates it again.
class RegistryKey {
public:
    enum OpenMode { OpenExisting, CreateIfMissing };

    RegistryKey() = default; // not open

    // Opens root\path. With CreateIfMissing a missing key is created with its
    // parents (the file is written only when something was missing). With
    // OpenExisting a missing key gives a key that is not open.
    static RegistryKey open(RegistryRoot root, const QString &path, OpenMode mode = OpenExisting);

    bool isOpen() const { return m_open; }
    RegistryRoot root() const { return m_root; }
    QString path() const { return m_components.join(QLatin1Char('\\')); }

    // Opens a key below this one.
    RegistryKey subKey(const QString &relativePath, OpenMode mode = OpenExisting) const;

    // The bytes of a value, or nothing when the key or value is missing.
    std::optional<QByteArray> value(const QString &name) const;
    // The bytes of a value, or defaultValue when it is missing.
    QByteArray readValue(const QString &name, const QByteArray &defaultValue = {}) const;
    // The value as text (UTF-8, or Big5 when it is not valid UTF-8).
    QString readString(const QString &name, const QString &defaultValue = {}) const;
    bool hasValue(const QString &name) const { return value(name).has_value(); }

    // Sets a value, creating the key (and its parents) when it is missing.
    // Needs an open key (EInvalidOperation otherwise).
    void writeValue(const QString &name, const QByteArray &value);

    // Gives false when there was no such value.
    bool deleteValue(const QString &name);
    // Deletes a key below this one with all its subkeys. Gives false when it
    // was not there.
    bool deleteSubKey(const QString &relativePath);

    // Names of the direct subkeys, ordered without regard to case, and of the
    // values, in the order in which they were first written.
    QStringList subKeyNames() const;
    QStringList valueNames() const;

private:
    RegistryKey(RegistryRoot root, QStringList components)
        : m_root(root), m_components(std::move(components)), m_open(true)
    { }

    RegistryRoot m_root = RegistryRoot::CurrentUser;
    QStringList m_components;
    bool m_open = false;
};
