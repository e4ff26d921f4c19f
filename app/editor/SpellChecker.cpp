/*
 * Spell-checks words through an Enchant broker and one dictionary at a time, backed by a personal
 * word list stored in a file under the configuration folder. The constructor opens the broker and
 * loads the personal words; setLanguage then opens a dictionary, and until it succeeds check
 * accepts every word. check filters words through needsCheck, then asks the cache m_known, the
 * personal set and the dictionary in that order, caching each answer. addToPersonal updates the
 * set and the cache together and rewrites the whole sorted list through QSaveFile.
 */
#include "app/editor/SpellChecker.h"

#include <enchant.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LocalNames.h"
#include "platform/RegularFile.h"
#include "core/diary/TextCounts.h"

namespace {

// A larger personal file is ignored as a whole, so the personal set starts empty.
constexpr qint64 kMaxPersonalBytes = 4 * 1024 * 1024;

QString personalName()
{
    return QStringLiteral("personal-words.txt");
}

// Typographic apostrophes as dictionaries know them ("don’t" is "don't").
QString forDictionary(const QString &word)
{
    QString plain = word;
    plain.replace(QChar(0x2019), QLatin1Char('\''));
    return plain;
}

} // namespace

// An empty personalDir falls back to personalFolder(), which may itself be empty and so leave no
// personal file; m_broker may be null, and the methods check it.
SpellChecker::SpellChecker(const QString &personalDir)
    : m_personalDir(personalDir.isEmpty() ? personalFolder() : personalDir), m_broker(enchant_broker_init())
{
    loadPersonal();
}

SpellChecker::~SpellChecker()
{
    releaseDict();
    if (m_broker)
        enchant_broker_free(m_broker);
}

QString SpellChecker::personalFolder()
{
    // The same check of the variable as for the registry folder below it:
    // a name that is not UTF-8 is refused, not decoded into another folder.
    try {
        // Only whether this throws matters; the path itself comes from QStandardPaths.
        LocalNames::fromEnvironment("XDG_CONFIG_HOME");
    } catch (...) {
        return {};
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/dayvane");
}

QString SpellChecker::personalFile() const
{
    return m_personalDir.isEmpty() ? QString() : m_personalDir + QLatin1Char('/') + personalName();
}

QStringList SpellChecker::dictionaries() const
{
    QStringList tags;
    if (!m_broker)
        return tags;
    enchant_broker_list_dicts(
        m_broker,
        [](const char *const tag, const char *const, const char *const, const char *const, void *data) {
            static_cast<QStringList *>(data)->append(QString::fromUtf8(tag));
        },
        &tags);
    // Sorting makes installed.first() in defaultLanguage a predictable choice.
    tags.removeDuplicates();
    tags.sort();
    return tags;
}

QString SpellChecker::defaultLanguage() const
{
    const QStringList installed = dictionaries();
    if (installed.isEmpty())
        return {};
    const QString system = QLocale::system().name(); // "en_GB", "zh_TW", "C"
    // With locale "en_GB" and {de_DE, en_GB, en_US} this gives en_GB; with locale "zh_TW", en_US;
    // with {de_DE, en_AU}, en_AU; with {de_DE, fr_FR}, de_DE.
    if (system.startsWith(QLatin1String("en_")) && installed.contains(system))
        return system;
    if (installed.contains(QStringLiteral("en_US")))
        return QStringLiteral("en_US");
    const auto english = std::find_if(installed.begin(), installed.end(),
                                      [](const QString &tag) { return tag.startsWith(QLatin1String("en")); });
    return english != installed.end() ? *english : installed.first();
}

void SpellChecker::releaseDict()
{
    if (m_dict)
        enchant_broker_free_dict(m_broker, m_dict);
    m_dict = nullptr;
}

bool SpellChecker::setLanguage(const QString &language)
{
    // An unchanged language keeps its dictionary and cache; an unchanged language whose dictionary
    // failed to open is tried again.
    if (language == m_language && (m_dict || language.isEmpty()))
        return isActive();
    releaseDict();
    m_language = language;
    // Cached answers came from the old dictionary and would be wrong for the new one.
    m_known.clear();
    if (!m_broker || language.isEmpty())
        return false;
    const QByteArray tag = language.toUtf8();
    // For a tag that is not installed m_dict stays null, and check then accepts every word.
    if (enchant_broker_dict_exists(m_broker, tag.constData()) != 1)
        return false;
    m_dict = enchant_broker_request_dict(m_broker, tag.constData());
    return isActive();
}

bool SpellChecker::isCjk(char32_t c)
{
    // The characters the word counts take one by one, and the marks of the
    // ideographic iteration and the prolonged sound.
    return isCjkCharacter(c) || c == 0x3005 || c == 0x3006 || c == 0x30FC;
}

bool SpellChecker::needsCheck(QStringView word)
{
    if (word.size() < 2)
        return false;
    bool letter = false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        char32_t c = word[i].unicode();
        // Joins a surrogate pair into one code point so that supplementary letters and CJK
        // characters are classified; the ++i skips the low half.
        if (QChar::isHighSurrogate(c) && i + 1 < word.size() && word[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(word[i], word[++i]);
        if (c < 0x80) {
            if (c >= '0' && c <= '9')
                return false;
            // OR-ing 0x20 folds ASCII upper case to lower, and the unsigned subtraction wraps
            // below 'a', so one comparison covers both cases: 'Q' 0x51 becomes 0x71, and 0x71 -
            // 0x61 = 16 < 26.
            letter = letter || (c | 0x20) - 'a' < 26u;
            continue;
        }
        if (isCjk(c) || QChar::isDigit(c))
            return false;
        letter = letter || QChar::isLetter(c);
    }
    // Words of only punctuation or symbols, such as "--", are not checked.
    return letter;
}

bool SpellChecker::check(const QString &word)
{
    if (!m_dict || !needsCheck(word))
        return true;
    const auto known = m_known.constFind(word);
    if (known != m_known.constEnd())
        return *known;
    // The personal set is matched on the word as typed, without the apostrophe mapping the
    // dictionary gets.
    bool correct = m_personal.contains(word);
    if (!correct) {
        const QByteArray utf8 = forDictionary(word).toUtf8();
        // 0: known; above 0: not known; below 0: an error, which marks nothing.
        correct = enchant_dict_check(m_dict, utf8.constData(), utf8.size()) <= 0;
    }
    m_known.insert(word, correct);
    return correct;
}

QStringList SpellChecker::suggestions(const QString &word) const
{
    QStringList result;
    if (!m_dict || word.isEmpty())
        return result;
    const QByteArray utf8 = forDictionary(word).toUtf8();
    size_t count = 0;
    char **list = enchant_dict_suggest(m_dict, utf8.constData(), utf8.size(), &count);
    for (size_t i = 0; list && i < count; ++i)
        result << QString::fromUtf8(list[i]);
    if (list)
        enchant_dict_free_string_list(m_dict, list);
    return result;
}

void SpellChecker::loadPersonal()
{
    const QString path = personalFile();
    if (path.isEmpty())
        return;
    const RegularFile::Opened opened = RegularFile::openForReading(path);
    if (opened.fd < 0)
        return; // missing, or not a file we read: no personal words
    struct stat info { };
    QByteArray bytes;
    // When fstat fails or the file is too large, bytes stays empty; a read error or an early end
    // keeps only the bytes that arrived.
    if (::fstat(opened.fd, &info) == 0 && info.st_size <= kMaxPersonalBytes) {
        bytes.resize(qsizetype(info.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(opened.fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        bytes.truncate(done);
    }
    ::close(opened.fd);
    // One word per line; trimming removes a trailing carriage return, and blank lines are skipped.
    for (const QByteArray &line : bytes.split('\n')) {
        const QString word = QString::fromUtf8(line).trimmed();
        if (!word.isEmpty())
            m_personal.insert(word);
    }
}

bool SpellChecker::addToPersonal(const QString &word)
{
    const QString plain = word.trimmed();
    // A newline would make the word read back as two entries.
    if (plain.isEmpty() || plain.contains(QLatin1Char('\n')))
        return false;
    m_personal.insert(plain);
    // The set and the cache change before the file is written, so the word counts as correct for
    // this session even when saving then fails.
    m_known.insert(plain, true);

    const QString path = personalFile();
    if (path.isEmpty())
        return false;
    if (!QFileInfo::exists(m_personalDir)) {
        if (!QDir().mkpath(m_personalDir))
            return false;
        ::chmod(QFile::encodeName(m_personalDir).constData(), 0700);
    }
    QStringList words(m_personal.begin(), m_personal.end());
    words.sort();
    const QByteArray text = words.join(QLatin1Char('\n')).toUtf8() + '\n';
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    ::fchmod(file.handle(), 0600);
    if (file.write(text) != text.size())
        return false;
    return file.commit();
}
