/*
 * Reads an INI file once into memory and answers lookups from it. The constructor reads the bytes
 * through RegularFile and fromBytes takes them directly; both hand them to parse. Parse chooses
 * UTF-8 or Big5 for the whole file and builds m_sections in file order, with m_sectionIndex
 * mapping each folded section name to its position. Names are folded with foldedName while parsing
 * and with lookupName when asked for, so both sides meet in one hash key. Every reader goes
 * through findSection and value; readString decodes with the file's encoding and readInteger
 * parses with toInteger.
 */
#include "platform/ini/IniFile.h"

#include <cstring>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include "platform/Errors.h"
#include "platform/LegacyText.h"
#include "platform/RegularFile.h"

namespace {

// The blanks trimmed around names and values. '\r' is among them, so the CR of a CR LF line end
// goes with the trimming.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Trims blanks from both ends of [begin, end); an all-blank range gives an empty array.
QByteArray trimmed(const char *begin, const char *end)
{
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
    return QByteArray(begin, end - begin);
}

// The blanks of the file (not QString::trimmed's wider Unicode set: a name
// ending in an ideographic space or U+0085 would then be listed but not found).
QString trimBlanks(const QString &name)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f'; };
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && blank(name[begin]))
        ++begin;
    while (end > begin && blank(name[end - 1]))
        --end;
    return name.mid(begin, end - begin);
}

// The choice is made for the whole file at once: one invalid sequence anywhere makes every name
// and value of the file decode as Big5.
bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(bytes); // the decoder runs only when its result is taken
    return !utf8.hasError();
}

} // namespace

IniFile::IniFile(const QString &path)
{
    // A FIFO or device in place of the file is refused, not waited on.
    const RegularFile::Opened opened = RegularFile::openForReading(path);
    // A missing file is the only case that leaves the object empty; every other failure to open
    // raises.
    if (opened.missing)
        return;
    if (opened.fd < 0)
        throw EFileError(QCoreApplication::translate("IniFile", "Cannot read %1: %2.")
                             .arg(QDir::toNativeSeparators(path), opened.reason));
    QFile file;
    // QFile takes over the descriptor, and AutoCloseHandle closes it, only once open has
    // succeeded, so the failure branch closes it itself.
    if (!file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        throw EFileError(QCoreApplication::translate("IniFile", "Cannot read %1: %2.")
                             .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // readAll alone cannot tell a failed read from an empty file. The error state is checked so
    // that a failed read never parses as a file without sections.
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QCoreApplication::translate("IniFile", "Cannot read %1: %2.")
                             .arg(QDir::toNativeSeparators(path), file.errorString()));
    parse(bytes);
}

// Uses the private default constructor, so the object starts with m_utf8 true and no sections
// until parse decides.
IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    ini.parse(bytes);
    return ini;
}

void IniFile::parse(const QByteArray &input)
{
    QByteArray bytes = input;
    // The UTF-8 mark is dropped, and a UTF-16LE file is converted to UTF-8 here, so the rest of
    // parse and isValidUtf8 see UTF-8 bytes in both cases.
    if (bytes.startsWith("\xef\xbb\xbf")) {
        bytes.remove(0, 3);
    } else if (bytes.startsWith("\xff\xfe")) {
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        bytes = QString(utf16(bytes.mid(2))).toUtf8();
    }
    m_utf8 = isValidUtf8(bytes);

    Section *current = nullptr; // nullptr before the first section and inside repeated ones
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    while (p < end) {
        // Lines are split at LF only; the CR of CR LF is a blank that trimmed removes. After the
        // last line eol is end, p moves one past it, and the loop stops.
        const char *eol = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
        if (!eol)
            eol = end;
        const QByteArray line = trimmed(p, eol);
        p = eol + 1;

        if (line.isEmpty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // The last ']' closes the name, so "[a]b]" names section "a]b" and text after it is
            // dropped. "[]" gives a section with an empty name.
            const qsizetype close = line.lastIndexOf(']');
            if (close > 0) {
                const QByteArray rawName = trimmed(line.constData() + 1, line.constData() + close);
                const QString folded = foldedName(rawName);
                // A repeated header turns current off, so the keys below it are skipped until the
                // next new section.
                if (m_sectionIndex.contains(folded)) {
                    current = nullptr; // a later section of a name already seen is never consulted
                } else {
                    m_sectionIndex.insert(folded, qsizetype(m_sections.size()));
                    m_sections.push_back(Section{decode(rawName), {}, {}});
                    // current points into m_sections. It is set again right after every push_back,
                    // so it never refers to storage that a later push_back moved.
                    current = &m_sections.back();
                }
                continue;
            }
            // "[" without "]" is an ordinary line.
        }
        // Lines before the first section and inside repeated sections are skipped, as is "[a"
        // without '='. "[a=b" is a key named "[a".
        const qsizetype eq = line.indexOf('=');
        if (eq < 0 || !current)
            continue;
        const QByteArray rawKey = trimmed(line.constData(), line.constData() + eq);
        QByteArray value = trimmed(line.constData() + eq + 1, line.constData() + line.size());
        // Both ends must hold the same quote: a value of "x" reads as x, a single " stays as it
        // is, and "" gives an empty value.
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.mid(1, value.size() - 2);
        const QString folded = foldedName(rawKey);
        // The first key of a name wins. keyOrder gets only that first spelling, so keys() and
        // values hold the same names.
        if (current->values.contains(folded))
            continue;
        current->values.insert(folded, value);
        current->keyOrder << decode(rawKey);
    }
}

QString IniFile::decode(const QByteArray &bytes) const
{
    if (m_utf8)
        return QString::fromUtf8(bytes);
    // Big5 is used for every file that is not valid UTF-8 as a whole; parse fixes the choice in
    // m_utf8.
    return LegacyText::decodeBig5(bytes);
}

// Names from the file and names asked for are folded alike, so every name
// that sections() and keys() list is found again, whatever the decoder made
// of the bytes (a Big5 lead byte before a CR, for example, leaves the CR in
// the decoded name).
QString IniFile::foldedName(const QByteArray &bytes) const
{
    return lookupName(decode(bytes));
}

QString IniFile::lookupName(const QString &name)
{
    // Trims the file's own blank set, then folds case, so " Main " and "MAIN" give one key.
    return trimBlanks(name).toCaseFolded();
}

const IniFile::Section *IniFile::findSection(const QString &section) const
{
    const auto it = m_sectionIndex.constFind(lookupName(section));
    // The index holds positions, not pointers. m_sections is filled only by parse, so every
    // position in the index names an element.
    return it == m_sectionIndex.constEnd() ? nullptr : &m_sections[size_t(*it)];
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

std::optional<QByteArray> IniFile::value(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return std::nullopt;
    const auto it = s->values.constFind(lookupName(key));
    if (it == s->values.constEnd())
        return std::nullopt;
    return *it;
}

QByteArray IniFile::readBytes(const QString &section, const QString &key, const QByteArray &defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const auto bytes = value(section, key);
    // Only found bytes are decoded; defaultValue is returned as given.
    return bytes ? decode(*bytes) : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const auto bytes = value(section, key);
    return bytes ? toInteger(*bytes, defaultValue) : defaultValue;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    const Section *s = findSection(section);
    // An unknown section gives an empty list, the same as a section without keys.
    return s ? s->keyOrder : QStringList();
}

int IniFile::toInteger(const QByteArray &input, int defaultValue)
{
    QByteArray text = input;
    // Only "0x" at index 0 becomes '$'. " 0x1F" and "-0x1F" stop at the 'x' and give defaultValue;
    // "0x" alone is too short for this and also fails at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = '$' + text.mid(2);

    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const bool hex = i < text.size() && text[i] == '$';
    if (hex)
        ++i;
    // Empty text, or a sign or '$' with no digits after it, gives defaultValue.
    if (i >= text.size())
        return defaultValue;

    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return defaultValue;
        magnitude = magnitude * (hex ? 16 : 10) + quint64(digit);
        // The check runs after each digit, so magnitude never exceeds 0xFFFFFFFF * 16 + 15 and
        // quint64 cannot wrap.
        if (magnitude > 0xffffffffULL)
            return defaultValue;
    }
    if (hex) {
        // Hexadecimal fills all 32 bits; $FFFFFFFF is -1.
        const auto bits = static_cast<quint32>(magnitude);
        // Negation is done in 32 bits: "-$1" gives 0xFFFFFFFF, which is -1, and "$80000000" gives
        // -2147483648.
        const auto value = static_cast<qint32>(negative ? 0u - bits : bits);
        return value;
    }
    if (negative) {
        // -2147483648 is accepted because its magnitude 0x80000000 fits; negating in 64 bits keeps
        // the conversion exact.
        if (magnitude > 0x80000000ULL)
            return defaultValue;
        return static_cast<int>(-static_cast<qint64>(magnitude));
    }
    if (magnitude > 0x7fffffffULL)
        return defaultValue;
    return static_cast<int>(magnitude);
}
