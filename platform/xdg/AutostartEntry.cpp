/*
 * Turns an autostart entry name into a file path in the XDG autostart folder, then writes, deletes
 * or tests that file. Each function that takes a name goes through path(), which rejects unusable
 * names before any file is touched. write() checks the program path and working directory, then
 * builds the text key by key. Each value passes through escapeValue: Exec first through
 * execArgument, the name and description first through withoutControls. The file is replaced
 * through QSaveFile, so a reader sees either the old entry or the new one.
 */
#include "platform/xdg/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/Errors.h"

namespace AutostartEntry {

namespace {

// Characters that force an Exec argument into quotes.
const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#`()");

// C0 control characters and DEL; callers allow tab, newline and carriage return themselves.
bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

void checkName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QChar(0)))
        throw EInvalidOperation(QStringLiteral("\"%1\" cannot name an autostart entry.").arg(name));
}

void checkPath(const QString &what, const QString &value)
{
    for (QChar c : value) {
        if (isControl(c) && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            throw EInvalidOperation(
                QStringLiteral("The %1 of an autostart entry contains a control character.").arg(what));
    }
}

// Replaces instead of rejecting, so any name or description can be written; the tab, newline and
// CR it keeps are escaped later by escapeValue.
QString withoutControls(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (isControl(c) && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return out;
}

} // namespace

QString directory()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString path(const QString &name)
{
    checkName(name);
    return directory() + QLatin1Char('/') + name + QStringLiteral(".desktop");
}

// Quoting and escaping come first and string escapes later. A path a\b holds a reserved backslash,
// so it becomes "a\\b" here, and escapeValue doubles it again to "a\\\\b" in the file.
QString execArgument(const QString &programPath)
{
    QString arg = programPath;
    bool quote = false;
    for (QChar c : programPath) {
        if (kReserved.contains(c)) {
            quote = true;
            break;
        }
    }
    if (quote) {
        QString inner;
        for (QChar c : programPath) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                inner += QLatin1Char('\\');
            inner += c;
        }
        arg = QLatin1Char('"') + inner + QLatin1Char('"');
    }
    // Done after quoting, so every % survives as a literal: 100% becomes 100%%.
    arg.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return arg;
}

// \s is used only at index 0; spaces further in are kept as they are.
QString escapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char(' ') && i == 0)
            out += QStringLiteral("\\s");
        else
            out += c;
    }
    return out;
}

void write(const QString &name, const QString &programPath, const QString &description, const QString &workingDir)
{
    // path() validates the name first, so a bad name throws before anything else happens.
    const QString file = path(name);
    checkPath(QStringLiteral("program path"), programPath);
    checkPath(QStringLiteral("working directory"), workingDir);

    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=") + escapeValue(withoutControls(name)) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + escapeValue(execArgument(programPath)) + QLatin1Char('\n');
    if (!workingDir.isEmpty())
        text += QStringLiteral("Path=") + escapeValue(workingDir) + QLatin1Char('\n');
    text += QStringLiteral("Comment=") + escapeValue(withoutControls(description)) + QLatin1Char('\n');
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");

    // The folder is created only after every check has passed.
    const QString dir = directory();
    if (!QDir().mkpath(dir))
        throw EFileError(QStringLiteral("Cannot create the autostart folder %1.").arg(dir));
    QSaveFile out(file);
    const QByteArray bytes = text.toUtf8();
    // A short write counts as a failure like the others; an uncommitted QSaveFile leaves the
    // previous entry in place.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw EFileError(QStringLiteral("Cannot write the autostart entry %1: %2.").arg(file, out.errorString()));
}

bool remove(const QString &name)
{
    const QString file = path(name);
    // QFileInfo::exists follows links, so a link whose target is gone would look absent; isSymLink
    // catches that case, and QFile::remove deletes the link itself.
    if (!QFileInfo(file).isSymLink() && !QFileInfo::exists(file))
        return false;
    QFile f(file);
    if (!f.remove())
        throw EFileError(QStringLiteral("Cannot delete the autostart entry %1: %2.").arg(file, f.errorString()));
    return true;
}

bool exists(const QString &name)
{
    return QFileInfo::exists(path(name));
}

} // namespace AutostartEntry
