#pragma once
// Read-only access to Windows INI text files (the sayings file TAGS.DAT, the
// month files of the previous version), answering lookups the way the
// Windows profile-string functions did for the old program, which read them
// through the VCL's TIniFile:
//
// - "[section]" lines open a section; "key=value" lines give values; lines
//   whose first non-blank character is ';' are comments, and a line without
//   '=' is ignored. Lines end in LF or CR LF; a UTF-8 byte-order mark at the
//   start is skipped, and a file that starts with a UTF-16LE mark is read as
//   UTF-16LE, as Windows does.
// - Section and key names are matched without regard to case. Blanks around
//   names and values are dropped. There are no escapes.
// - The first match wins: of several sections with one name only the first
//   is seen, and of several keys with one name in it only the first.
// - A value enclosed entirely in a pair of double or single quotes loses them
//   ("abc" and 'abc' read as abc, "abc' does not change).
// - A missing file reads as empty. A file that exists but cannot be read
//   raises EFileError, so a converter never takes it for an empty one.
//
// The file is read and parsed once, when the object is made; lookups are
// hash lookups. Values are given as the bytes in the file, or as text: a file
// that is valid UTF-8 as a whole is read as UTF-8, any other as Big5 (Windows
// code page 950), the encoding of the old Windows files.

#include <optional>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class IniFile {
public:
    explicit IniFile(const QString &path);
    static IniFile fromBytes(const QByteArray &bytes);

    bool sectionExists(const QString &section) const;

    // The raw bytes of a value; nothing when the section or key is missing.
    std::optional<QByteArray> value(const QString &section, const QString &key) const;
    QByteArray readBytes(const QString &section, const QString &key, const QByteArray &defaultValue = {}) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;

    // TIniFile.ReadInteger: the value must be a whole number in its entirety
    // (see toInteger); anything else, and a missing key, gives defaultValue.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;

    // Section names in file order (the first spelling of each name), and the
    // keys of a section in file order.
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Text of bytes in this file's encoding.
    QString decode(const QByteArray &bytes) const;

    // Delphi's StrToIntDef as TIniFile.ReadInteger uses it: leading spaces,
    // an optional sign, then decimal digits, or '$' and hexadecimal digits
    // ("0x" at the very start counts as '$'), and nothing after them. The
    // number must fit a signed 32-bit integer (hexadecimal up to $FFFFFFFF,
    // which wraps to negative numbers). Anything else gives defaultValue.
    static int toInteger(const QByteArray &text, int defaultValue);

private:
    IniFile() = default;
    void parse(const QByteArray &bytes);
    QString foldedName(const QByteArray &bytes) const;
    static QString lookupName(const QString &name);

    struct Section {
        QString name;
        QStringList keyOrder;
        QHash<QString, QByteArray> values; // by folded key name
    };
    const Section *findSection(const QString &section) const;

    std::vector<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex; // folded name -> index in m_sections
    bool m_utf8 = true;
};
