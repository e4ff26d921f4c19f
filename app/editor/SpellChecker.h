#pragma once
// Spell checking of the editors' words, without widgets: Enchant-2 with the
// installed dictionaries (Hunspell's, from Debian's hunspell-* packages), a
// cache of the answers per word, and the user's personal word list.
//
// The personal list is the file "personal-words.txt" in the user's config
// folder ($XDG_CONFIG_HOME/dayvane/), UTF-8, one word a line; a word on it is
// never marked, whatever the language. It is kept by us and not in Enchant's
// own lists, so it travels with the rest of the program's settings. The file
// is read when the checker is made (a link, a device or a file over 4 MiB is
// not read) and replaced atomically, mode 0600 in a 0700 folder, on each
// addition.
//
// Words in a CJK script (Han, Hiragana, Katakana, Hangul, Bopomofo) are never
// looked up: they have no dictionary here and are never marked.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

struct str_enchant_broker;
struct str_enchant_dict;

class SpellChecker {
public:
    // personalDir: the folder of the personal list; empty: the user's config
    // folder (personalFolder()).
    explicit SpellChecker(const QString &personalDir = QString());
    ~SpellChecker();
    SpellChecker(const SpellChecker &) = delete;
    SpellChecker &operator=(const SpellChecker &) = delete;

    // $XDG_CONFIG_HOME/dayvane (~/.config/dayvane).
    static QString personalFolder();

    // The languages with an installed dictionary ("en_US", "en_GB"...), sorted.
    QStringList dictionaries() const;
    // The dictionary used when the user chose none: the English of the
    // system's locale when installed (en_GB for an en_GB locale), else en_US,
    // else any English, else the first installed; empty when there is none.
    // The Chinese interface gets it too: its Chinese is never checked, and the
    // English words a diarist writes between it are.
    QString defaultLanguage() const;

    // Uses the dictionary of language ("en_US"); an empty or missing one
    // makes the checker inactive. True when a dictionary is in use after it.
    bool setLanguage(const QString &language);
    QString language() const { return m_language; }
    // A dictionary is in use: words can be marked.
    bool isActive() const { return m_dict != nullptr; }

    // False only for a word the dictionary and the personal list both do not
    // know. Always true when inactive, and for words check() skips
    // (needsCheck()). Answers are kept per word until the language changes.
    bool check(const QString &word);
    // The dictionary's suggestions for word, best first (none when inactive).
    QStringList suggestions(const QString &word) const;
    // Adds word to the personal list and writes it. False (the word is still
    // known for this run) when the file cannot be written.
    bool addToPersonal(const QString &word);
    bool isPersonal(const QString &word) const { return m_personal.contains(word); }
    QString personalFile() const;

    // A word worth looking up: letters, with no CJK letter and no digit,
    // longer than one character.
    static bool needsCheck(QStringView word);
    // A letter of the scripts that are never checked.
    static bool isCjk(char32_t c);

private:
    void loadPersonal();
    void releaseDict();

    QString m_personalDir;
    QString m_language;
    str_enchant_broker *m_broker = nullptr;
    str_enchant_dict *m_dict = nullptr;
    QSet<QString> m_personal;
    QHash<QString, bool> m_known;
};
