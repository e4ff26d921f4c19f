/*
 * Recognises the conflict copies that file-sync engines leave beside the diary's data files and
 * lists them. parse tries the Syncthing, Nextcloud and Dropbox name patterns in turn and rebuilds
 * the original's name from the stem and the extension. classify then keeps only the names of month
 * files, STORE.DAT or calstore.dat. find reads the application folder and DATA1/ once each, parses
 * only the names that hold "conflict", drops copies found in the wrong folder and anything that is
 * not a regular file, and sorts the rest by path.
 */
#include "sync/ConflictCopies.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

namespace ConflictCopies {

namespace {

// Engine patterns: the original's stem, the engine's part, the extension.
const QRegularExpression &syncthingPattern()
{
    // Captures: 1 the stem, 2 to 7 the date and time digits, 8 the seven-character device part, 9
    // the optional extension. "DIARY032021.sync-conflict-20261213-101500-ABCDEF1.DAT" gives the
    // stem "DIARY032021" and the extension ".DAT".
    static const QRegularExpression re(QStringLiteral(
        "^(.+)\\.sync-conflict-(\\d{4})(\\d{2})(\\d{2})-(\\d{2})(\\d{2})(\\d{2})-([A-Z0-9]{7})(\\.[^.]*)?$"));
    return re;
}

const QRegularExpression &nextcloudPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^(.+) \\(conflicted copy (\\d{4}-\\d{2}-\\d{2}) (\\d{2})(\\d{2})(\\d{2})\\)(\\.[^.]*)?$"));
    return re;
}

const QRegularExpression &dropboxPattern()
{
    // The optional " (n)" after the date is matched and dropped; capture 2 is the device and
    // capture 4 the extension.
    static const QRegularExpression re(
        QStringLiteral("^(.+) \\((.+)'s conflicted copy (\\d{4}-\\d{2}-\\d{2})(?: \\(\\d+\\))?\\)(\\.[^.]*)?$"));
    return re;
}

const QRegularExpression &monthPattern()
{
    // A two-digit month from 01 to 12, then the year digits, matched in any case:
    // "diary032021.dat" gives month 3 and year 2021.
    static const QRegularExpression re(QStringLiteral("^DIARY(0[1-9]|1[0-2])(\\d{1,9})\\.DAT$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool classify(Copy &copy)
{
    const QString &name = copy.originalName;
    if (const QRegularExpressionMatch m = monthPattern().match(name); m.hasMatch()) {
        copy.kind = Kind::Month;
        copy.month = m.captured(1).toInt();
        bool ok = false;
        // A year that does not convert to an int makes classify, and so parse, reject the name.
        copy.year = m.captured(2).toInt(&ok);
        return ok;
    }
    if (name.compare(QLatin1String("STORE.DAT"), Qt::CaseInsensitive) == 0) {
        copy.kind = Kind::Store;
        return true;
    }
    if (name.compare(QLatin1String("calstore.dat"), Qt::CaseInsensitive) == 0) {
        copy.kind = Kind::Settings;
        return true;
    }
    return false;
}

// The names of the regular files in dir that hold "conflict" (any case).
QStringList candidates(const QString &dir)
{
    QStringList names;
    DIR *d = ::opendir(QFile::encodeName(dir).constData());
    if (!d)
        return names;
    while (const dirent *e = ::readdir(d)) {
        const char *n = e->d_name;
        // This cheap filter keeps the regular expressions off most of the folder's names.
        if (!::strcasestr(n, "conflict"))
            continue;
        // DT_UNKNOWN passes because some file systems do not fill d_type; find confirms each file
        // with lstat.
        if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN)
            continue;
        names.append(QFile::decodeName(n));
    }
    ::closedir(d);
    return names;
}

} // namespace

bool parse(const QString &name, Copy &copy)
{
    Copy c;
    if (const QRegularExpressionMatch m = syncthingPattern().match(name); m.hasMatch()) {
        c.engine = Engine::Syncthing;
        c.originalName = m.captured(1) + m.captured(9);
        c.date = QStringLiteral("%1-%2-%3 %4:%5:%6")
                     .arg(m.captured(2), m.captured(3), m.captured(4), m.captured(5), m.captured(6), m.captured(7));
        c.device = m.captured(8);
    } else if (const QRegularExpressionMatch m = nextcloudPattern().match(name); m.hasMatch()) {
        c.engine = Engine::Nextcloud;
        c.originalName = m.captured(1) + m.captured(6);
        c.date = QStringLiteral("%1 %2:%3:%4").arg(m.captured(2), m.captured(3), m.captured(4), m.captured(5));
    } else if (const QRegularExpressionMatch m = dropboxPattern().match(name); m.hasMatch()) {
        c.engine = Engine::Dropbox;
        c.originalName = m.captured(1) + m.captured(4);
        c.date = m.captured(3);
        c.device = m.captured(2);
    } else {
        return false;
    }
    if (!classify(c))
        return false;
    // copy is assigned only on success, so a rejected name leaves the caller's Copy as it was.
    copy = c;
    return true;
}

QList<Copy> find(const QString &appDir)
{
    QList<Copy> found;
    const QString dataDir = appDir + QLatin1String("DATA1/");
    for (const QString &dir : {appDir, dataDir}) {
        const bool inData = dir == dataDir;
        for (const QString &name : candidates(dir)) {
            Copy c;
            if (!parse(name, c))
                continue;
            // calstore.dat lives in the application directory, the rest in DATA1.
            if ((c.kind == Kind::Settings) == inData)
                continue;
            struct stat st { };
            // lstat does not follow links, so a symbolic link named like a copy is skipped.
            if (::lstat(QFile::encodeName(dir + name).constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            // originalPath below is rebuilt from the kind, month and year, so "diary032021
            // (conflicted copy 2026-12-13 101500).dat" points at DIARY032021.DAT in the same
            // folder.
            c.path = dir + name;
            // The original as the program names it; the engine keeps the
            // copy's stem as the original was spelled.
            c.originalPath = dir
                + (c.kind == Kind::Settings ? QStringLiteral("calstore.dat")
                       : c.kind == Kind::Store
                       ? QStringLiteral("STORE.DAT")
                       : QStringLiteral("DIARY%1%2.DAT").arg(c.month, 2, 10, QLatin1Char('0')).arg(c.year));
            found.append(c);
        }
    }
    // Sorting gives the same order whatever order readdir returned the names in.
    std::sort(found.begin(), found.end(), [](const Copy &a, const Copy &b) { return a.path < b.path; });
    return found;
}

QString mergedDir(const QString &appDir)
{
    // appDir must end with '/' for this to be a path inside it.
    return appDir + QStringLiteral("Merged/");
}

} // namespace ConflictCopies
