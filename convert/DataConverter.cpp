#include "convert/DataConverter.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QStringEncoder>

#include "password/DiaryPassword.h"
#include "core/ProductInfo.h"
#include "core/Settings.h"
#include "convert/OldArchive.h"
#include "convert/OldScramble.h"
#include "platform/AppDir.h"
#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"
#include "platform/rtf/RtfCodec.h"
#include "recordstore/DataFile.h"
#include "recordstore/PasswordTransform.h"
#include "recordstore/RecordBatch.h"

namespace {

// Where the old build kept its password.
constexpr char kOldPasswordKey[] = "Dayvane\\Sys";
constexpr char kOldPasswordValue[] = "OnTop";

// Keys of a day in an old month file.
constexpr char kCnt[] = "Cnt";
constexpr char kOldIcon[] = "Icon";

QString oldLineName(int i)
{
    return QString::asprintf("Line%02d", i);
}

// The highest n whose key "Line%02d" of n is in the section, or -1.
int lastPresentLine(const IniFile &old, const QString &section)
{
    static const QRegularExpression pattern(QStringLiteral("^line([0-9]+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    int last = -1;
    for (const QString &key : old.keys(section)) {
        const QRegularExpressionMatch match = pattern.match(key);
        bool ok = false;
        const int n = match.hasMatch() ? match.captured(1).toInt(&ok) : -1;
        if (ok && oldLineName(n).compare(key, Qt::CaseInsensitive) == 0)
            last = std::max(last, n);
    }
    return last;
}

// True when the application directory holds a diary that the typed
// password does not open: it stores another password, or it stores none
// while its data files are unscrambled and the typed password is not empty.
// (Months under the typed password without a stored one are those of an
// earlier conversion that was stopped: converting again finishes it.)
bool diaryOfAnotherPassword(const QString &appDir, const QByteArray &typed)
{
    if (DiaryPassword::isSet(appDir))
        return !DiaryPassword::check(appDir, typed);
    if (typed.isEmpty())
        return false;
    const QDir dataDir(appDir + QStringLiteral("DATA1"));
    for (const QString &name : dataDir.entryList({QStringLiteral("*.DAT"), QStringLiteral("*.dat")}, QDir::Files)) {
        try {
            TDataFile file(dataDir.filePath(name), TDataFile::OpenMode::ExistingOnly);
            file.Key = QByteArray();
            QList<IDataHdr> headers;
            if (file.Check() == TDataFile::State::Sound && (file.GetRecords(headers), !headers.isEmpty()))
                return true;
        } catch (const DayvaneError &) { }
    }
    return false;
}

} // namespace

QFont converterFont()
{
    QFont font;
    QStringList families;
    for (const char *family : ProductInfo::kUiFontFamilies)
        families << QString::fromUtf8(family);
    font.setFamilies(families);
    font.setPixelSize(12);
    return font;
}

DataConverter::DataConverter(const QString &appDir, const QFont &font) : m_appDir(appDir)
{
    dayText.setUndoRedoEnabled(false);
    // The font goes into every entry's RTF as the document's own font.
    dayText.setDefaultFont(font);
    dayText.setPlainText(QStringLiteral("備忘錄\n1"));
}

QByteArray DataConverter::readOldPassword()
{
    // Reading only: the old key is not created when it is missing.
    const RegistryKey key = RegistryKey::open(RegistryRoot::CurrentUser, QLatin1String(kOldPasswordKey));
    const QByteArray stored = key.isOpen() ? key.readValue(QLatin1String(kOldPasswordValue)) : QByteArray();
    return OldScramble::DescrambleText(OldScramble::kPasswordKeyText, stored);
}

bool DataConverter::passwordMatches(const QByteArray &oldPassword, const QString &typed)
{
    if (typed.toUtf8() == oldPassword)
        return true;
    QStringEncoder big5("Big5");
    if (!big5.isValid())
        return false;
    const QByteArray legacy = big5.encode(typed);
    return !big5.hasError() && legacy == oldPassword;
}

DataConverter::Outcome DataConverter::convert(const QString &typedPassword)
{
    if (m_running)
        throw EInvalidOperation(QCoreApplication::translate("DataConverter", "轉換正在進行中。"));
    // Running until the run ends, also by an error.
    const QScopedValueRollback running(m_running, true);
    m_stopRequested = false;
    m_report = ConversionReport();

    const QByteArray oldPassword = readOldPassword();
    if (!passwordMatches(oldPassword, typedPassword))
        return Outcome::WrongPassword;
    // The application's gate compares the UTF-8 form of what is typed, so
    // that is the form the new key is made of.
    const QByteArray newKey = PasswordTransform(typedPassword.toUtf8(), TransformDirection::Forward);

    if (!AppDirectory::ensureExists(m_appDir))
        throw EFileError(QStringLiteral("Cannot create the folder %1.").arg(QDir::toNativeSeparators(m_appDir)));
    bool sealed = false;
    {
        // A settings file that does not open with the default key stops the run
        // before any month is written, not after all of them.
        SettingsFile settings(m_appDir);
        settings.exists(SettingsKeys::Handle);
        sealed = DiaryPassword::readLock(settings).has_value();
    }
    // New months are written under the typed password; a diary already in
    // the folder under another one would stop opening, month by month. So
    // its password must be the old version's (nothing is written otherwise),
    // and a diary whose seal was lost is not written at all.
    DiaryPassword::refuseWritingWithoutLock(m_appDir);
    if (!sealed && diaryOfAnotherPassword(m_appDir, typedPassword.toUtf8())) {
        throw EInvalidOperation(
            QCoreApplication::translate(
                "DataConverter",
                "The diary already in %1 has another password than the data of the old version. Converting "
                "would make its months unreadable, so nothing was converted. Give the diary the old version's "
                "password first (setup page, or \"dayvane-records rekey\"), or convert into an empty folder.")
                .arg(QDir::toNativeSeparators(m_appDir)));
    }
    // A sealed diary in the folder is converted into as it is: the typed
    // password must unlock its data key, which seals the converted months,
    // and its lock stays ("Handle" would give the password away).
    DataKeys keys(newKey);
    if (sealed) {
        std::optional<DataKeys> opened = DiaryPassword::check(m_appDir, typedPassword.toUtf8());
        if (!opened) {
            throw EInvalidOperation(QCoreApplication::translate(
                "DataConverter", "這個資料夾的日記已加密保護，輸入的密碼無法開啟它；沒有轉換任何資料。"));
        }
        keys = *opened;
    }

    ConvertAllMonths(keys, oldPassword);

    if (!sealed) {
        SettingsFile settings(m_appDir);
        settings.write(SettingsKeys::Handle, newKey);
        settings.file().Flush();
    }
    return m_report.stopped ? Outcome::Stopped : Outcome::Converted;
}

void DataConverter::ConvertAllMonths(const DataKeys &newKey, const QByteArray &lineKey)
{
    const QString dataDir = MonthFiles::dataDir(m_appDir);
    AppDirectory::ensurePrivateDir(dataDir); // a failure shows as the first month file's own error

    const OldArchive archive(m_appDir);
    m_report.dataFolderFound = !archive.folder().isEmpty();

    QList<DiaryDay> months;
    for (int year = kFirstYear; year <= kLastYear; ++year)
        for (int month = 1; month <= 12; ++month)
            months.append(DiaryDay(year, month, 1));
    for (const DiaryDay &found : archive.months()) {
        if (found.year() < kFirstYear || found.year() > kLastYear) {
            months.append(found);
            m_report.outsideRange.append(found);
        }
    }
    std::stable_sort(months.begin(), months.end());

    FileSyncGroup syncs;
    m_monthSyncs = &syncs;
    struct Release {
        FileSyncGroup *&group;
        ~Release() { group = nullptr; }
    } release{m_monthSyncs};
    for (const DiaryDay &m : months) {
        convertMonth(dataDir, archive.monthFile(m.month(), m.year()), m.month(), m.year(), newKey, lineKey);
        if (m_stopRequested) {
            m_report.stopped = true;
            break;
        }
    }
    syncs.syncAll();
}

void DataConverter::convertMonth(const QString &dataDir, const QString &oldPath, int month, int year,
                                 const DataKeys &newKey, const QByteArray &lineKey)
{
    // The old file is read once for the month; it is only ever read.
    const IniFile old = oldPath.isEmpty() ? IniFile::fromBytes({}) : IniFile(oldPath);
    if (!oldPath.isEmpty())
        ++m_report.oldFilesRead;

    MonthFile target(dataDir, month, year, newKey);
    TDataFile &file = target.file();
    int carried = 0;
    {
        RecordBatch batch(file);
        for (int day = 1; day <= 31; ++day) {
            if (dayStarted)
                dayStarted(month, day, year);
            const OldDay found = ReadOldDay(old, month, day, year, lineKey);
            if (found.count > 0) {
                WriteNewDay(file, month, day, year, found.icon);
                ++carried;
            }
        }
        batch.commit();
    }
    // The month reaches the disk with all the others before the password
    // record is written (ConvertAllMonths): a power cut never leaves a
    // password record that stands for months the disk does not hold. One
    // wait for all months, not one per month.
    file.FlushLater(*m_monthSyncs);
    if (carried == 0) {
        // Nothing was written, so the record store never looked at the file's
        // key. A file of another key (entries made under another password)
        // would not open in the application: name it.
        try {
            file.SectionExists(QLatin1String(MonthFiles::kJournal));
        } catch (const EInvalidOperation &) {
            m_report.otherKey << QDir::toNativeSeparators(file.FileName);
        }
    }
    m_report.daysCarried += carried;
    ++m_report.monthsWritten;

    // A section that names no day of this month is not reached by the walk;
    // say so rather than lose it without a word.
    for (const QString &section : old.sections()) {
        bool ours = false;
        for (int day = 1; day <= 31 && !ours; ++day)
            ours = section.compare(DiaryDay(year, month, day).dateKey(), Qt::CaseInsensitive) == 0;
        if (!ours && old.readInteger(section, QLatin1String(kCnt), 0) > 0)
            m_report.notCarried << QStringLiteral("%1 [%2]").arg(QDir::toNativeSeparators(oldPath), section);
    }

    if (monthWritten)
        monthWritten(month, year, carried);
}

OldDay DataConverter::ReadOldDay(const IniFile &oldMonth, int month, int day, int year, const QByteArray &lineKey)
{
    dayText.clear();
    OldDay result;
    const QString section = DiaryDay(year, month, day).dateKey();
    const int count = oldMonth.readInteger(section, QLatin1String(kCnt), 0);
    if (count <= 0)
        return result;
    result.count = count;
    result.icon = oldMonth.readInteger(section, QLatin1String(kOldIcon), -1);

    int lines = count;
    if (count > kMaxLinesBeyondPresent) {
        // Only missing lines past the last present one are left out.
        lines = std::max(kMaxLinesBeyondPresent, lastPresentLine(oldMonth, section) + 1);
        if (lines < count)
            m_report.shortened << QStringLiteral("%1: Cnt %2, read as %3").arg(section).arg(count).arg(lines);
    }

    // The lines are bytes: descrambled as bytes, then read as text by the old
    // file's encoding (UTF-8 when the file is valid UTF-8 as a whole, else
    // Big5). Descrambled lines hold only ASCII, so this matters for the plain
    // lines of a build without a password.
    QStringList paragraphs;
    QByteArray buffer;
    for (int i = 0; i < lines; ++i) {
        const QByteArray line = oldMonth.readBytes(section, oldLineName(i));
        if (line.isEmpty() && i > 0) {
            paragraphs << oldMonth.decode(buffer) << QString();
            buffer.clear();
        } else {
            buffer += OldScramble::DescrambleText(lineKey, line, &m_report.droppedBytes);
            if (!buffer.endsWith(' '))
                buffer += ' ';
        }
    }
    paragraphs << oldMonth.decode(buffer);
    dayText.setPlainText(paragraphs.join(QLatin1Char('\n')));
    return result;
}

void DataConverter::WriteNewDay(TDataFile &newMonth, int month, int day, int year, qint32 icon)
{
    const QString key = DiaryDay(year, month, day).dateKey();
    const qint32 size = entryTextLength(dayText);
    RtfWriteOptions options;
    options.codePage = kEntryCodePage;
    MonthFiles::writeDay(newMonth, key, saveRtf(dayText, options), icon, size);
}
