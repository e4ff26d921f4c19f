/*
 * Keeps registry keys and values in one text file per root, inside a private folder of the user's
 * configuration, and gives the Registry functions and RegistryKey their access to it. Every access
 * goes through the RegistryStore singleton. Its read refreshes the cached tree of the root's file
 * and hands it to a callback. Its modify also takes a lock file shared with other processes,
 * refreshes, lets a callback change the tree, and saves the whole file when the callback reports a
 * change. A RegistryKey holds only its root and path components, so each call finds its node again
 * in the current tree.
 */
#include "platform/registry/Registry.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/Errors.h"
#include "platform/FileStamp.h"
#include "platform/LegacyText.h"
#include "platform/LocalNames.h"
#include "platform/registry/RegistryFormat.h"
#include "platform/registry/RegistryTree.h"
#include "platform/RegularFile.h"

namespace {

// How long a writer waits for another one, and after how long a lock left
// behind by a process that still exists is taken as abandoned. A
// read-modify-write takes milliseconds.
constexpr int kLockWaitMs = 10000;
constexpr int kStaleLockMs = 10000;

// A file whose modification time lies this close to (or after) the moment
// we read it may have been rewritten in place within the same tick of the
// file system clock without changing size or times; such a file is read
// again on the next access instead of being trusted.
constexpr qint64 kRacyWindowNs = 100'000'000;

// Wall-clock time in nanoseconds, so it can be compared with FileStamp::mtimeNs as the racy-window
// check does.
qint64 nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// One root file as last seen. valid false forces the next refresh to read and parse; the kept
// bytes let a refresh keep the tree when a new stamp hides unchanged content.
struct CachedRoot {
    bool valid = false;
    FileStamp stamp;
    qint64 readAtNs = 0; // clock when the bytes below were read
    QByteArray bytes;
    std::unique_ptr<RegistryNode> tree = std::make_unique<RegistryNode>();
};

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// mkdir -p where every folder made is private (0700); folders that exist are
// left as they are.
bool makePrivatePath(const QString &dir)
{
    // stat follows links, so an existing link to a folder is accepted and its target is left
    // unchanged; an existing non-folder fails.
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    struct stat st { };
    if (::stat(QFile::encodeName(clean).constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const QString parent = QFileInfo(clean).path();
    // Recursion stops at the file system root, whose parent is itself.
    if (parent != clean && !makePrivatePath(parent))
        return false;
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) == 0)
        return true;
    // EEXIST means another process made the folder between the stat and the mkdir; it still has to
    // be a folder.
    return errno == EEXIST && ::stat(QFile::encodeName(clean).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Keeps the parsed root files of this process. One mutex guards all of them;
// the lock file guards against other processes.
class RegistryStore {
public:
    static RegistryStore &instance()
    {
        // A function-local static, made on first use and shared by all threads of the process.
        static RegistryStore store;
        return store;
    }

    template <typename F>
    auto read(RegistryRoot root, F &&f)
    {
        QMutexLocker locker(&m_mutex);
        const QString path = Registry::filePath(root);
        // Entries are keyed by file path, not by root, so a different registry folder chosen
        // through the environment gets its own cache entries.
        CachedRoot &cached = m_cache[path];
        refresh(cached, path, Registry::rootName(root));
        // f runs with the mutex held and gets a const tree. The callbacks in this file return
        // copies, because the tree may be replaced once the mutex is released.
        return f(static_cast<const RegistryNode &>(*cached.tree));
    }

    // f(RegistryNode &) changes the tree and gives whether it changed; the
    // file is written only then. Gives what f gave.
    template <typename F>
    bool modify(RegistryRoot root, F &&f)
    {
        QMutexLocker locker(&m_mutex);
        const QString path = Registry::filePath(root);
        const QString dir = QFileInfo(path).absolutePath();
        // The folder must exist before the lock file can be made inside it.
        if (!makePrivatePath(dir))
            throw EFileError(QStringLiteral("Cannot create the registry folder %1.").arg(nativePath(dir)));
        // QLockFile reads a lock file it cannot create; a FIFO there would
        // make it wait forever.
        const QString lockPath = path + QStringLiteral(".lock");
        struct stat lockSt { };
        // lstat reports a link itself, so a link at the lock path is refused as well; nothing at
        // that path at all is fine.
        if (::lstat(QFile::encodeName(lockPath).constData(), &lockSt) == 0 && !S_ISREG(lockSt.st_mode))
            throw EFileError(
                QCoreApplication::translate("Registry", "Cannot create the lock file of the registry file %1.")
                    .arg(nativePath(path)));

        QLockFile lock(lockPath);
        lock.setStaleLockTime(kStaleLockMs);
        // Waits up to kLockWaitMs. LockFailedError means another holder kept the lock the whole
        // time; any other error means the lock file could not be made.
        if (!lock.tryLock(kLockWaitMs)) {
            if (lock.error() == QLockFile::LockFailedError)
                throw EFileError(
                    QStringLiteral("The registry file %1 is in use by another program.").arg(nativePath(path)));
            throw EFileError(
                QCoreApplication::translate("Registry", "Cannot create the lock file of the registry file %1.")
                    .arg(nativePath(path)));
        }

        CachedRoot &cached = m_cache[path];
        // The refresh happens after the lock is held, so f sees whatever another process wrote
        // before it.
        refresh(cached, path, Registry::rootName(root));
        bool changed = false;
        try {
            changed = f(*cached.tree);
            if (changed)
                save(cached, path, Registry::rootName(root));
        } catch (...) {
            // The tree may now differ from the file; read it again next time.
            cached.valid = false;
            throw;
        }
        return changed;
    }

    void drop()
    {
        QMutexLocker locker(&m_mutex);
        // Every cached tree is discarded; the next access to any root reads its file again.
        m_cache.clear();
    }

private:
    // Brings the cached tree up to the file's current state.
    static void refresh(CachedRoot &cached, const QString &path, const QString &rootName)
    {
        const QByteArray encoded = QFile::encodeName(path);
        struct stat st { };
        // stat follows links. A missing file, or a missing folder on the way, reads as an empty
        // registry.
        if (::stat(encoded.constData(), &st) != 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                throw EFileError(QStringLiteral("Cannot read the registry file %1: %2.")
                                     .arg(nativePath(path), QString::fromLocal8Bit(std::strerror(errno))));
            cached.valid = true;
            cached.stamp = FileStamp{};
            cached.bytes.clear();
            // A fresh empty tree, so keys the cache still held are not kept once the file is gone.
            cached.tree = std::make_unique<RegistryNode>();
            return;
        }
        if (!S_ISREG(st.st_mode))
            throw EFileError(QCoreApplication::translate("Registry", "Cannot read the registry file %1: %2.")
                                 .arg(nativePath(path), RegularFile::notRegularReason()));
        const FileStamp stamp = FileStamp::of(st);
        // For example, a file last read at 10.00 s with mtime 9.80 s is trusted while its stamp is
        // unchanged. With mtime 9.95 s it lies within 100 ms of the read, so it is read again on
        // each access until a read happens more than 100 ms after its mtime.
        if (cached.valid && stamp == cached.stamp && stamp.mtimeNs < cached.readAtNs - kRacyWindowNs)
            return;

        // Taken before the read, so the next check measures the window from no later than the
        // moment the bytes were read.
        const qint64 readAt = nowNs();
        // Opened without blocking and checked again: what was a file at the
        // stat above may be a FIFO by now.
        const RegularFile::Opened opened = RegularFile::openForReading(path);
        // A file removed since the stat above is reported with the system's text for ENOENT.
        if (opened.fd < 0)
            throw EFileError(QCoreApplication::translate("Registry", "Cannot read the registry file %1: %2.")
                                 .arg(nativePath(path),
                                      opened.missing ? QString::fromLocal8Bit(std::strerror(ENOENT)) : opened.reason));
        QFile file;
        if (!file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(opened.fd);
            throw EFileError(QCoreApplication::translate("Registry", "Cannot read the registry file %1: %2.")
                                 .arg(nativePath(path), file.errorString()));
        }
        // Stamp and bytes must describe the same file, which may have been
        // replaced since the stat above.
        struct stat openSt { };
        if (::fstat(file.handle(), &openSt) != 0)
            throw EFileError(QCoreApplication::translate("Registry", "Cannot read the registry file %1: %2.")
                                 .arg(nativePath(path), QString::fromLocal8Bit(std::strerror(errno))));
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw EFileError(QCoreApplication::translate("Registry", "Cannot read the registry file %1: %2.")
                                 .arg(nativePath(path), file.errorString()));

        // When the bytes equal the cached ones, the current tree is kept; only the stamp and read
        // time are updated below.
        if (!cached.valid || bytes != cached.bytes) {
            // Set false first: if parsing throws, the entry stays marked for a fresh read on the
            // next access.
            cached.valid = false;
            try {
                cached.tree = RegistryFormat::parse(bytes, rootName);
            } catch (const RegistryFormat::ParseError &e) {
                throw EFileError(QStringLiteral("The registry file %1 is damaged (line %2: %3).")
                                     .arg(nativePath(path))
                                     .arg(e.line)
                                     .arg(e.reason));
            }
            cached.bytes = bytes;
        }
        // The stamp comes from the opened descriptor, so it belongs to the bytes just read even if
        // the path has been replaced since.
        cached.stamp = FileStamp::of(openSt);
        cached.readAtNs = readAt;
        cached.valid = true;
    }

    static void save(CachedRoot &cached, const QString &path, const QString &rootName)
    {
        // The whole tree is written each time; there is no partial update.
        const QByteArray bytes = RegistryFormat::serialize(*cached.tree, rootName);
        // Taken before the write, so the new file's mtime lies after it and inside the racy
        // window; the next refresh therefore reads the file once more.
        const qint64 writtenAt = nowNs();
        // The files hold reminder texts: readable by their owner only, also
        // when an older file was readable by others.
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
        // leaves the old file in place. The owner-only mode is set before any data is written.
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || file.write(bytes) != bytes.size() || !file.commit())
            throw EFileError(
                QStringLiteral("Cannot write the registry file %1: %2.").arg(nativePath(path), file.errorString()));
        struct stat st { };
        // When the new file cannot be stat'ed, the cache is marked stale, so the next access reads
        // the file instead of trusting the saved bytes.
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
            cached.valid = false;
            return;
        }
        // The tree already matches the bytes just written, so no parse is needed.
        cached.bytes = bytes;
        cached.stamp = FileStamp::of(st);
        cached.readAtNs = writtenAt;
        cached.valid = true;
    }

    QMutex m_mutex;
    // One entry per file path; entries stay until drop clears them.
    std::map<QString, CachedRoot> m_cache;
};

// Refuses, before anything is written, a name that the file could not give
// back as it is.
void checkStorableName(const QString &name)
{
    // The check runs before modify, so a refused name leaves both the file and the cache
    // untouched.
    if (!RegistryFormat::isStorableName(name))
        throw EInvalidOperation(
            QCoreApplication::translate("Registry",
                                        "The registry name \"%1\" cannot be stored: it holds a lone UTF-16 surrogate.")
                .arg(name));
}

} // namespace

namespace Registry {

QString rootName(RegistryRoot root)
{
    // Any root other than LocalMachine maps to HKEY_CURRENT_USER.
    return root == RegistryRoot::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                              : QStringLiteral("HKEY_CURRENT_USER");
}

std::optional<RegistryRoot> parseRoot(const QString &name)
{
    // Long and short root names are accepted in any case: "hkcu" and "HKEY_CURRENT_USER" both give
    // CurrentUser.
    if (name.compare(QLatin1String("HKEY_CURRENT_USER"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("HKCU"), Qt::CaseInsensitive) == 0)
        return RegistryRoot::CurrentUser;
    if (name.compare(QLatin1String("HKEY_LOCAL_MACHINE"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("HKLM"), Qt::CaseInsensitive) == 0)
        return RegistryRoot::LocalMachine;
    return std::nullopt;
}

std::optional<KeyLocation> splitKeyPath(const QString &fullPath)
{
    const qsizetype sep = fullPath.indexOf(QLatin1Char('\\'));
    const auto root = parseRoot(sep < 0 ? fullPath : fullPath.left(sep));
    if (!root)
        return std::nullopt;
    const QString rest = sep < 0 ? QString() : fullPath.mid(sep + 1);
    return KeyLocation{*root, splitPath(rest).join(QLatin1Char('\\'))};
}

QString directory()
{
    // Bytes that are not UTF-8 are refused (EFileError), never decoded into
    // the name of another folder.
    const QString fromEnv = LocalNames::fromEnvironment("DAYVANE_REGISTRY_DIR");
    // A set DAYVANE_REGISTRY_DIR replaces the default folder outright.
    if (!fromEnv.isEmpty())
        return fromEnv;
    // The result is discarded; the call is made only for its check of XDG_CONFIG_HOME, which
    // raises before QStandardPaths uses that variable.
    LocalNames::fromEnvironment("XDG_CONFIG_HOME"); // the same check for the folder below
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/dayvane/registry");
}

QString filePath(RegistryRoot root)
{
    // For example <directory>/HKEY_CURRENT_USER.reg. directory() is evaluated again on every call,
    // so the environment is consulted each time.
    return directory() + QLatin1Char('/') + rootName(root) + QStringLiteral(".reg");
}

QStringList splitPath(const QString &path)
{
    // Empty parts are dropped, so leading, trailing and doubled backslashes do not produce empty
    // key names.
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

std::optional<QByteArray> readValue(RegistryRoot root, const QString &keyPath, const QString &name)
{
    // Each of these helpers opens the key afresh, which reads the root's file through the cache.
    return RegistryKey::open(root, keyPath).value(name);
}

void writeValue(RegistryRoot root, const QString &keyPath, const QString &name, const QByteArray &value)
{
    // Makes the key first when it is missing, then writes the value; these are two separate locked
    // updates of the file.
    RegistryKey::open(root, keyPath, RegistryKey::CreateIfMissing).writeValue(name, value);
}

bool keyExists(RegistryRoot root, const QString &keyPath)
{
    return RegistryKey::open(root, keyPath).isOpen();
}

bool deleteKey(RegistryRoot root, const QString &keyPath)
{
    QStringList components = splitPath(keyPath);
    // An empty path, or one made only of backslashes, names the root itself.
    if (components.isEmpty())
        throw EInvalidOperation(QStringLiteral("The registry root %1 cannot be deleted.").arg(rootName(root)));
    const QString last = components.takeLast();
    return RegistryStore::instance().modify(root, [&](RegistryNode &tree) {
        RegistryNode *parent = tree.find(components);
        // Returns false, and writes nothing, when the parent or the child is missing.
        return parent && parent->removeChild(last);
    });
}

void dropCache()
{
    RegistryStore::instance().drop();
}

} // namespace Registry

RegistryKey RegistryKey::open(RegistryRoot root, const QString &path, OpenMode mode)
{
    QStringList components = Registry::splitPath(path);
    // Reads first, so opening an existing key never takes the lock file.
    bool exists = RegistryStore::instance().read(
        root, [&](const RegistryNode &tree) { return tree.find(components) != nullptr; });
    if (!exists && mode == CreateIfMissing) {
        // All components are checked before the file is touched, so a bad name leaves no key half
        // made.
        for (const QString &component : components)
            checkStorableName(component);
        RegistryStore::instance().modify(root, [&](RegistryNode &tree) {
            bool created = false;
            // ensure reports whether it made anything. If another process made the key between the
            // read above and the lock, nothing is written.
            tree.ensure(components, &created);
            return created;
        });
        exists = true;
    }
    if (!exists)
        return RegistryKey();
    return RegistryKey(root, std::move(components));
}

RegistryKey RegistryKey::subKey(const QString &relativePath, OpenMode mode) const
{
    if (!m_open)
        return RegistryKey();
    // The joined path is split again by open, so extra or trailing backslashes disappear.
    return open(m_root, path() + QLatin1Char('\\') + relativePath, mode);
}

std::optional<QByteArray> RegistryKey::value(const QString &name) const
{
    if (!m_open)
        return std::nullopt;
    return RegistryStore::instance().read(m_root, [&](const RegistryNode &tree) -> std::optional<QByteArray> {
        const RegistryNode *node = tree.find(m_components);
        // The key may have been deleted since it was opened; then there is no value.
        if (!node)
            return std::nullopt;
        const RegistryNode::Value *v = node->findValue(name);
        if (!v)
            return std::nullopt;
        return v->data;
    });
}

QByteArray RegistryKey::readValue(const QString &name, const QByteArray &defaultValue) const
{
    return value(name).value_or(defaultValue);
}

QString RegistryKey::readString(const QString &name, const QString &defaultValue) const
{
    const auto bytes = value(name);
    return bytes ? LegacyText::decode(*bytes) : defaultValue;
}

void RegistryKey::writeValue(const QString &name, const QByteArray &value)
{
    // Unlike the other methods of a key that is not open, writing raises rather than doing
    // nothing.
    if (!m_open)
        throw EInvalidOperation(QStringLiteral("A value cannot be written through a registry key that is not open."));
    checkStorableName(name);
    RegistryStore::instance().modify(m_root, [&](RegistryNode &tree) {
        bool created = false;
        RegistryNode *node = tree.ensure(m_components, &created);
        // ensure makes the key again if it was deleted since it was opened. The file is written
        // when the value changed or the key had to be made.
        return node->setValue(name, value) || created;
    });
}

bool RegistryKey::deleteValue(const QString &name)
{
    if (!m_open)
        return false;
    return RegistryStore::instance().modify(m_root, [&](RegistryNode &tree) {
        RegistryNode *node = tree.find(m_components);
        // Returns false, with no write, when the key or the value is already gone.
        return node && node->removeValue(name);
    });
}

bool RegistryKey::deleteSubKey(const QString &relativePath)
{
    if (!m_open)
        return false;
    QStringList rel = Registry::splitPath(relativePath);
    if (rel.isEmpty())
        throw EInvalidOperation(QStringLiteral("A registry key cannot delete itself through an empty path."));
    // Goes through Registry::deleteKey with the full path, which removes the last component from
    // its parent.
    return Registry::deleteKey(m_root, (m_components + rel).join(QLatin1Char('\\')));
}

QStringList RegistryKey::subKeyNames() const
{
    if (!m_open)
        return {};
    return RegistryStore::instance().read(m_root, [&](const RegistryNode &tree) {
        QStringList names;
        // A key deleted since it was opened lists no subkeys; each child gives its own stored
        // name.
        if (const RegistryNode *node = tree.find(m_components)) {
            for (const auto &[folded, child] : node->children())
                names << child->name();
        }
        return names;
    });
}

QStringList RegistryKey::valueNames() const
{
    if (!m_open)
        return {};
    return RegistryStore::instance().read(m_root, [&](const RegistryNode &tree) {
        QStringList names;
        // A key deleted since it was opened lists no values.
        if (const RegistryNode *node = tree.find(m_components)) {
            for (const RegistryNode::Value &v : node->values())
                names << v.name;
        }
        return names;
    });
}
