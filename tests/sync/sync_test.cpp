// Conflict copies of a synced diary folder: their names, the merge rules per
// day, note and cell, the settings, a sealed pair, a copy that does not open,
// and the tool's merge killed at every step and run again.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <sodium.h>

#include "password/DataRekey.h"
#include "password/DiaryPassword.h"
#include "core/Settings.h"
#include "core/SpecialDays.h"
#include "core/diary/MonthFile.h"
#include "core/organizer/OrganizerStore.h"
#include "platform/rtf/RtfCodec.h"
#include "recordstore/PasswordTransform.h"
#include "recordstore/RecordBatch.h"
#include "recordstore/Seal.h"
#include "sync/ConflictCopies.h"
#include "sync/DiaryMerge.h"
#include "tests/ToolRun.h"

// Texts in failures as text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using ConflictCopies::Engine;
using ConflictCopies::Kind;
using DiaryMerge::Choice;
using DiaryMerge::Outcome;

QByteArray rtfOf(const QString &text)
{
    QByteArray body;
    for (const QChar c : text)
        body += c.unicode() < 128 ? QByteArray(1, char(c.unicode())) : "\\u" + QByteArray::number(c.unicode()) + "?";
    return "{\\rtf1\\ansi\\ansicpg950\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 " + body + "\\par}";
}

// The text of an entry, its paragraphs ended by newlines but the last.
QString plain(const QByteArray &rtf)
{
    // Drops one trailing newline only, e.g. "a\nb\n" becomes "a\nb".
    QString text = rtfPlainText(rtf, RtfBreaks::Newlines);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QFile::copy does not overwrite an existing file, hence the remove first. Owner read and write
// are then set, so later writes to the copy succeed whatever permissions it got.
void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// A diary folder with calstore.dat and DATA1.
class SyncTest : public ::testing::Test {
protected:
    // Declared first: members are initialised in declaration order, and appDir needs tmp.path().
    QTemporaryDir tmp;
    // Both folder paths end in '/', the form the diary code and the expected paths below use.
    QString appDir = tmp.path() + QStringLiteral("/diary/");
    QString dataDir = appDir + QStringLiteral("DATA1/");
    // Default DataKeys. The sealed and password tests replace it, and writeDay, removeDay and
    // dayText all use the current value.
    DataKeys keys;

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(dataDir));
        SettingsFile settings(appDir);
        // Build is written so calstore.dat exists before each test; later tests copy it as a
        // settings conflict copy.
        settings.write(SettingsKeys::Build, 1);
    }

    void writeDay(const QString &file, int day, const QString &text, qint32 icon = 0)
    {
        // Through MonthFile's writer on the given path: the copy is written as
        // the other device's app wrote it, before the engine renamed it.
        const QString target = MonthFiles::fileName(dataDir, 3, 2021);
        // MonthFile opens by folder, month and year only, so a copy is written by swapping names.
        // The month goes aside as .saved, the copy takes the month's name, is written, and then
        // both names are restored.
        if (file != target) {
            const QString saved = target + QStringLiteral(".saved");
            QFile::rename(target, saved);
            QFile::rename(file, target);
            {
                MonthFile m(dataDir, 3, 2021, keys);
                m.writeEntry(day, rtfOf(text), icon, text.size());
            }
            QFile::rename(target, file);
            QFile::rename(saved, target);
        } else {
            MonthFile m(dataDir, 3, 2021, keys);
            m.writeEntry(day, rtfOf(text), icon, text.size());
        }
    }
    void removeDay(const QString &file, int day)
    {
        // The same name swap as writeDay. Removing a day the file does not hold is allowed.
        const QString target = MonthFiles::fileName(dataDir, 3, 2021);
        const QString saved = target + QStringLiteral(".saved");
        if (file != target) {
            QFile::rename(target, saved);
            QFile::rename(file, target);
        }
        {
            MonthFile m(dataDir, 3, 2021, keys);
            m.removeEntry(day);
        }
        if (file != target) {
            QFile::rename(target, file);
            QFile::rename(saved, target);
        }
    }
    QString dayText(const QString &file, int day)
    {
        TDataFile f(file, TDataFile::OpenMode::ExistingOnly);
        keys.applyTo(f, MonthFiles::fileName(dataDir, 3, 2021));
        QByteArray rtf;
        if (f.ReadStream(QLatin1String(MonthFiles::kJournal), DiaryDay(2021, 3, day).dateKey(), rtf) < 0)
            return QStringLiteral("<none>");
        return plain(rtf);
    }
    QString month() const { return MonthFiles::fileName(dataDir, 3, 2021); }
    QString syncthingCopy() const
    {
        // A month copy in the .sync-conflict form. ConflictCopies reads its date and device from
        // the name.
        return dataDir + QStringLiteral("DIARY032021.sync-conflict-20261213-101500-ABCDEF1.DAT");
    }
};

// ---- names ----------------------------------------------------------------

TEST(ConflictNames, EachEngineAndEachDataFile)
{
    // One name and what parse must report. Engine, kind, original name, date and device are
    // checked only when copy is true.
    struct Case {
        const char *name;
        bool copy;
        Engine engine;
        Kind kind;
        const char *original;
        const char *date;
        const char *device;
    };
    // Three naming forms, each for a month, STORE and calstore: the .sync-conflict suffix with
    // timestamp and device, "(conflicted copy <date> <time>)", and "(<device>'s conflicted copy
    // <date>)", which may carry "(1)" and keeps the apostrophe. The date field is the name's
    // timestamp rewritten with dashes and colons. The rejected names are a text file, TAGS, month
    // 13, a plain month, a short timestamp, a missing date, and a hidden temporary-style name.
    const Case cases[] = {
        {"DIARY032021.sync-conflict-20261213-101500-ABCDEF1.DAT", true, Engine::Syncthing, Kind::Month,
         "DIARY032021.DAT", "2026-12-13 10:15:00", "ABCDEF1"},
        {"DIARY032021 (conflicted copy 2026-12-13 101500).DAT", true, Engine::Nextcloud, Kind::Month, "DIARY032021.DAT",
         "2026-12-13 10:15:00", ""},
        {"DIARY032021 (Laptop's conflicted copy 2026-12-13).DAT", true, Engine::Dropbox, Kind::Month, "DIARY032021.DAT",
         "2026-12-13", "Laptop"},
        {"DIARY032021 (Anna's Laptop's conflicted copy 2026-12-13 (1)).DAT", true, Engine::Dropbox, Kind::Month,
         "DIARY032021.DAT", "2026-12-13", "Anna's Laptop"},
        {"STORE.sync-conflict-20261213-101500-ABCDEF1.DAT", true, Engine::Syncthing, Kind::Store, "STORE.DAT",
         "2026-12-13 10:15:00", "ABCDEF1"},
        {"STORE (conflicted copy 2026-12-13 101500).DAT", true, Engine::Nextcloud, Kind::Store, "STORE.DAT",
         "2026-12-13 10:15:00", ""},
        {"STORE (Desk's conflicted copy 2026-12-13).DAT", true, Engine::Dropbox, Kind::Store, "STORE.DAT", "2026-12-13",
         "Desk"},
        {"calstore.sync-conflict-20261213-101500-ABCDEF1.dat", true, Engine::Syncthing, Kind::Settings, "calstore.dat",
         "2026-12-13 10:15:00", "ABCDEF1"},
        {"calstore (conflicted copy 2026-12-13 101500).dat", true, Engine::Nextcloud, Kind::Settings, "calstore.dat",
         "2026-12-13 10:15:00", ""},
        {"calstore (Laptop's conflicted copy 2026-12-13).dat", true, Engine::Dropbox, Kind::Settings, "calstore.dat",
         "2026-12-13", "Laptop"},
        {"diary031999.sync-conflict-19991231-235959-ZZZZZZZ.dat", true, Engine::Syncthing, Kind::Month,
         "diary031999.dat", "1999-12-31 23:59:59", "ZZZZZZZ"},
        // Not data, or not a copy:
        {"DEBUG.sync-conflict-20261213-101500-ABCDEF1.TXT", false, {}, {}, "", "", ""},
        {"DEBUG (conflicted copy 2026-12-13 101500).TXT", false, {}, {}, "", "", ""},
        {"TAGS (Laptop's conflicted copy 2026-12-13).DAT", false, {}, {}, "", "", ""},
        {"DIARY132021.sync-conflict-20261213-101500-ABCDEF1.DAT", false, {}, {}, "", "", ""},
        {"DIARY032021.DAT", false, {}, {}, "", "", ""},
        {"DIARY032021.sync-conflict-2026-ABCDEF1.DAT", false, {}, {}, "", "", ""},
        {"DIARY032021 (conflicted copy).DAT", false, {}, {}, "", "", ""},
        {".DIARY032021.DAT.a1B2c3", false, {}, {}, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConflictCopies::Copy copy;
        // ASSERT stops the whole test at the first name whose copy result is wrong.
        ASSERT_EQ(ConflictCopies::parse(QString::fromUtf8(c.name), copy), c.copy);
        if (!c.copy)
            continue;
        EXPECT_EQ(copy.engine, c.engine);
        EXPECT_EQ(copy.kind, c.kind);
        EXPECT_EQ(copy.originalName, QString::fromUtf8(c.original));
        EXPECT_EQ(copy.date, QString::fromUtf8(c.date));
        EXPECT_EQ(copy.device, QString::fromUtf8(c.device));
        // Every month name in the table is month 03.
        if (c.kind == Kind::Month) {
            EXPECT_EQ(copy.month, 3);
        }
    }
}

// The lookup takes data files in their folders only: calstore.dat's copies
// beside it, the rest in DATA1; not links, not the log's copies.
TEST_F(SyncTest, LookupFindsDataFilesInTheirFolders)
{
    // Of the DATA1 files, only the month and STORE copies belong there. The calstore copy belongs
    // beside calstore.dat, and the .TXT copy is not data.
    const QStringList inData{
        QStringLiteral("DIARY032021.sync-conflict-20261213-101500-ABCDEF1.DAT"),
        QStringLiteral("STORE (conflicted copy 2026-12-13 101500).DAT"),
        QStringLiteral("calstore (Laptop's conflicted copy 2026-12-13).dat"), // wrong folder
        QStringLiteral("DEBUG.sync-conflict-20261213-101500-ABCDEF1.TXT"),
    };
    for (const QString &name : inData)
        QFile(dataDir + name).open(QIODevice::WriteOnly);
    // The calstore copy is in its right folder. The month copy here is in the wrong one.
    QFile(appDir + QStringLiteral("calstore (Laptop's conflicted copy 2026-12-13).dat")).open(QIODevice::WriteOnly);
    QFile(appDir + QStringLiteral("DIARY042021 (conflicted copy 2026-12-13 101500).DAT")).open(QIODevice::WriteOnly);
    // A symbolic link under a month copy's name, pointing at a real copy, must not be reported.
    QFile::link(dataDir + inData[0], dataDir + QStringLiteral("DIARY052021.sync-conflict-20261213-101500-ABCDEF1.DAT"));

    const QList<ConflictCopies::Copy> found = ConflictCopies::find(appDir);
    QStringList paths;
    for (const ConflictCopies::Copy &c : found)
        paths << QDir(appDir).relativeFilePath(c.path) + QLatin1Char('>')
                + QDir(appDir).relativeFilePath(c.originalPath);
    // The list is compared in order: the DATA1 copies come first, then the calstore copy from the
    // app folder.
    EXPECT_EQ(paths,
              (QStringList{
                  QStringLiteral("DATA1/DIARY032021.sync-conflict-20261213-101500-ABCDEF1.DAT>DATA1/DIARY032021.DAT"),
                  QStringLiteral("DATA1/STORE (conflicted copy 2026-12-13 101500).DAT>DATA1/STORE.DAT"),
                  QStringLiteral("calstore (Laptop's conflicted copy 2026-12-13).dat>calstore.dat"),
              }));
}

// ---- merge rules ----------------------------------------------------------

// Each rule on its own day of one month: the diary as both devices had it
// (days 1 to 8), then each side's changes, then the merge.
TEST_F(SyncTest, DayByDayRules)
{
    // Eight base days, then the copy is taken, which is the point where the two sides split.
    for (int day = 1; day <= 8; ++day)
        writeDay(month(), day, QStringLiteral("base %1").arg(day));
    copyFile(month(), syncthingCopy()); // the two devices part here

    writeDay(month(), 1, QStringLiteral("ours only"));           // 1: changed here only
    writeDay(syncthingCopy(), 2, QStringLiteral("theirs only")); // 2: changed there only
    writeDay(month(), 3, QStringLiteral("same edit"));           // 3: the same edit on both
    writeDay(syncthingCopy(), 3, QStringLiteral("same edit"));
    writeDay(month(), 4, QStringLiteral("ours 4")); // 4: both changed
    writeDay(syncthingCopy(), 4, QStringLiteral("theirs 4"));
    removeDay(syncthingCopy(), 5);                              // 5: removed there only
    writeDay(syncthingCopy(), 10, QStringLiteral("new there")); // 10: only the copy has it
    writeDay(month(), 11, QStringLiteral("new here"));          // 11: only this side has it
    writeDay(month(), 12, QStringLiteral("added here"));        // 12: added on both
    writeDay(syncthingCopy(), 12, QStringLiteral("added there"));
    {
        // 6: changed there by a program that keeps no stamp (a raw put)
        TDataFile raw(syncthingCopy());
        keys.applyTo(raw);
        // Written with TDataFile directly, not MonthFile, so the day gets new text but no stamp.
        raw.WriteStream(QLatin1String(MonthFiles::kJournal), DiaryDay(2021, 3, 6).dateKey(),
                        rtfOf(QStringLiteral("raw put")));
    }
    writeDay(month(), 7, QStringLiteral("ours 7")); // 7: both changed, first edit then back
    writeDay(month(), 7, QStringLiteral("base 7"));
    writeDay(syncthingCopy(), 7, QStringLiteral("theirs 7"));

    // Without an answer the both-sided days stay as they are, and the copy stays.
    DiaryMerge::Options options;
    options.keys = keys;
    const QByteArray before = bytesOf(month());
    // The lambda copies options with dryRun set and is called at once, so options itself stays a
    // real run.
    DiaryMerge::Result dry = DiaryMerge::mergeAll(appDir, [&] {
        auto o = options;
        o.dryRun = true;
        return o;
    }());
    // The dry run left the month's bytes as they were.
    EXPECT_EQ(bytesOf(month()), before);
    ASSERT_EQ(dry.files.size(), 1);

    // No decide is given, so every day changed on both sides is left Unmerged and the file's
    // status is Unmerged. One-sided changes are still written.
    DiaryMerge::Result first = DiaryMerge::mergeAll(appDir, options);
    ASSERT_EQ(first.files.size(), 1);
    EXPECT_EQ(first.files[0].status, DiaryMerge::FileResult::Status::Unmerged);
    // One item per day label. Days 3 (the same edit) and 8 (untouched) have no entry. Day 7 counts
    // as changed here although its text went back to "base 7", and day 6 is taken although it has
    // no stamp.
    QMap<QString, Outcome> outcomes;
    for (const DiaryMerge::ItemResult &i : first.files[0].items)
        outcomes.insert(i.label, i.outcome);
    EXPECT_EQ(outcomes,
              (QMap<QString, Outcome>{
                  {QStringLiteral("2021-03-01"), Outcome::KeptOurs},
                  {QStringLiteral("2021-03-02"), Outcome::TookTheirs},
                  {QStringLiteral("2021-03-04"), Outcome::Unmerged},
                  {QStringLiteral("2021-03-05"), Outcome::TookTheirs},
                  {QStringLiteral("2021-03-06"), Outcome::TookTheirs},
                  {QStringLiteral("2021-03-07"), Outcome::Unmerged},
                  {QStringLiteral("2021-03-10"), Outcome::TookTheirs},
                  {QStringLiteral("2021-03-11"), Outcome::KeptOurs},
                  {QStringLiteral("2021-03-12"), Outcome::Unmerged},
              }));
    // Dry run told the same.
    ASSERT_EQ(dry.files[0].items.size(), first.files[0].items.size());
    // The copy stays while days remain unmerged. Still, day 2 was taken, day 5 was removed, and
    // days 6 and 10 arrived.
    EXPECT_TRUE(QFileInfo::exists(syncthingCopy()));
    EXPECT_EQ(dayText(month(), 1), QStringLiteral("ours only"));
    EXPECT_EQ(dayText(month(), 2), QStringLiteral("theirs only"));
    EXPECT_EQ(dayText(month(), 3), QStringLiteral("same edit"));
    EXPECT_EQ(dayText(month(), 4), QStringLiteral("ours 4"));
    EXPECT_EQ(dayText(month(), 5), QStringLiteral("<none>"));
    EXPECT_EQ(dayText(month(), 6), QStringLiteral("raw put"));
    EXPECT_EQ(dayText(month(), 8), QStringLiteral("base 8"));
    EXPECT_EQ(dayText(month(), 10), QStringLiteral("new there"));

    // Then the user decides: day 4 both, day 7 this side, day 12 the other.
    options.decide = [](const DiaryMerge::Conflict &c) {
        // Called once per conflict: Both for day 4, Ours for day 7, and Theirs for everything
        // else, which here is day 12.
        if (c.label == QLatin1String("2021-03-04"))
            return Choice::Both;
        return c.label == QLatin1String("2021-03-07") ? Choice::Ours : Choice::Theirs;
    };
    DiaryMerge::Result second = DiaryMerge::mergeAll(appDir, options);
    ASSERT_EQ(second.files.size(), 1);
    // With every conflict answered, the file is Merged and the copy moves, under its own name,
    // into the Merged folder of the app folder.
    EXPECT_EQ(second.files[0].status, DiaryMerge::FileResult::Status::Merged);
    EXPECT_FALSE(QFileInfo::exists(syncthingCopy()));
    EXPECT_EQ(second.files[0].movedTo, appDir + QStringLiteral("Merged/") + QFileInfo(syncthingCopy()).fileName());
    EXPECT_TRUE(QFileInfo::exists(second.files[0].movedTo));
    // Both means our text, a newline, a separator built from the copy's date, a newline, and their
    // text.
    EXPECT_EQ(dayText(month(), 4),
              QStringLiteral("ours 4\n") + DiaryMerge::separatorText(QStringLiteral("2026-12-13 10:15:00"))
                  + QStringLiteral("\ntheirs 4"));
    EXPECT_EQ(dayText(month(), 7), QStringLiteral("base 7"));
    EXPECT_EQ(dayText(month(), 12), QStringLiteral("added there"));
    {
        TDataFile f(month());
        keys.applyTo(f);
        // The size stream for day 4 follows the joined text's length.
        EXPECT_EQ(f.ReadInteger(QLatin1String(MonthFiles::kSize), DiaryDay(2021, 3, 4).dateKey(), 0),
                  dayText(month(), 4).size());
    }

    // The same copy once more (the engine brought it again): nothing to do,
    // the joined and chosen days descend from both sides.
    copyFile(second.files[0].movedTo, syncthingCopy());
    // Bringing the same copy back again changes no byte. Every item is KeptOurs, and since its
    // name is already taken in Merged the copy is stored there with ".2" appended.
    const QByteArray merged = bytesOf(month());
    DiaryMerge::Result third = DiaryMerge::mergeAll(appDir, options);
    ASSERT_EQ(third.files.size(), 1);
    EXPECT_EQ(third.files[0].status, DiaryMerge::FileResult::Status::Merged);
    for (const DiaryMerge::ItemResult &i : third.files[0].items)
        EXPECT_EQ(i.outcome, Outcome::KeptOurs) << i.label.toStdString();
    EXPECT_EQ(bytesOf(month()), merged);
    EXPECT_TRUE(QFileInfo::exists(appDir + QStringLiteral("Merged/") + QFileInfo(syncthingCopy()).fileName()
                                  + QStringLiteral(".2")));
}

// Saving a day with the text it holds writes nothing: the file keeps its
// bytes and its time, and the engine has nothing to carry.
TEST_F(SyncTest, UnchangedDayIsNotWritten)
{
    writeDay(month(), 1, QStringLiteral("text"));
    const QFileInfo before(month());
    const QByteArray bytes = bytesOf(month());
    // The 20 ms gap means any rewrite would show a later modification time.
    QThread::msleep(20);
    writeDay(month(), 1, QStringLiteral("text"));
    // Removing day 2, which the month does not hold, writes nothing either.
    removeDay(month(), 2);
    EXPECT_EQ(bytesOf(month()), bytes);
    EXPECT_EQ(QFileInfo(month()).lastModified(), before.lastModified());
    // The metadata change time is compared too, so no write, rename or attribute change reached
    // the file.
    EXPECT_EQ(QFileInfo(month()).fileTime(QFileDevice::FileMetadataChangeTime),
              before.fileTime(QFileDevice::FileMetadataChangeTime));
}

// The organizer store: each cell and text by the same rules; settings keep
// this side's values and every special day of both.
TEST_F(SyncTest, OrganizerAndSettings)
{
    {
        OrganizerStore store(dataDir, keys);
        // The shared base is cells (0,1) and (1,1) and the Notes text.
        store.writeCell(0, 1, QStringLiteral("bank"));
        store.writeCell(1, 1, QStringLiteral("anna"));
        store.writeText(QStringLiteral("Notes"), rtfOf(QStringLiteral("notes base")), 10);
    }
    const QString store = OrganizerStoreFile::fileName(dataDir);
    const QString copy = dataDir + QStringLiteral("STORE (Laptop's conflicted copy 2026-12-13).DAT");
    copyFile(store, copy);
    {
        OrganizerStore here(dataDir, keys);
        here.writeCell(1, 1, QStringLiteral("anna2"));                                 // both changed
        here.writeText(QStringLiteral("ToDo"), rtfOf(QStringLiteral("todo here")), 9); // here only
    }
    {
        // The other side is written by swapping the store's names, in the same way as writeDay.
        QFile::rename(store, store + QStringLiteral(".here"));
        QFile::rename(copy, store);
        {
            OrganizerStore there(dataDir, keys);
            there.writeCell(1, 1, QStringLiteral("anna3"));
            there.writeCell(2, 1, QStringLiteral("secret")); // there only
            there.writeText(QStringLiteral("Notes"), rtfOf(QStringLiteral("notes there")), 11);
        }
        QFile::rename(store, copy);
        QFile::rename(store + QStringLiteral(".here"), store);
    }
    {
        SettingsFile here(appDir);
        // This side saves PosX 10 and one special day. The copy below saves PosX 99 and that
        // special day plus a second one.
        here.write(SettingsKeys::PosX, 10);
        SpecialDays::save(here, {{1, 1, QStringLiteral("New year")}});
    }
    const QString settingsCopy = appDir + QStringLiteral("calstore.sync-conflict-20261213-101500-ABCDEF1.dat");
    copyFile(SettingsFile::path(appDir), settingsCopy);
    {
        SettingsFile there(SettingsFile::AtPath{settingsCopy});
        there.write(SettingsKeys::PosX, 99);
        SpecialDays::save(there, {{1, 1, QStringLiteral("New year")}, {5, 4, QStringLiteral("Birthday")}});
    }

    DiaryMerge::Options options;
    options.keys = keys;
    // Only cell (1,1) is changed on both sides. decide checks that it is offered as plain text
    // with both values, and asks for both.
    options.decide = [](const DiaryMerge::Conflict &c) {
        EXPECT_FALSE(c.rich);
        EXPECT_EQ(c.ours, QByteArray("anna2"));
        EXPECT_EQ(c.theirs, QByteArray("anna3"));
        return Choice::Both;
    };
    const DiaryMerge::Result result = DiaryMerge::mergeAll(appDir, options);
    // Two results: the STORE copy and the calstore copy.
    ASSERT_EQ(result.files.size(), 2);
    EXPECT_FALSE(result.failed());
    EXPECT_FALSE(result.unmerged());
    OrganizerStore merged(dataDir, keys);
    EXPECT_EQ(merged.cell(0, 1), QStringLiteral("bank"));
    // Both, for a cell, joins the two values with " / ".
    EXPECT_EQ(merged.cell(1, 1), QStringLiteral("anna2 / anna3"));
    EXPECT_EQ(merged.cell(2, 1), QStringLiteral("secret"));
    EXPECT_EQ(plain(merged.text(QStringLiteral("Notes"))), QStringLiteral("notes there"));
    EXPECT_EQ(plain(merged.text(QStringLiteral("ToDo"))), QStringLiteral("todo here"));
    SettingsFile settings(appDir);
    // PosX keeps this side's value, while the special days are the union of both sides, in the
    // order shown.
    EXPECT_EQ(settings.read(SettingsKeys::PosX), 10);
    EXPECT_EQ(SpecialDays::load(settings),
              (QList<SpecialDay>{{1, 1, QStringLiteral("New year")}, {5, 4, QStringLiteral("Birthday")}}));
    EXPECT_TRUE(QDir(appDir + QStringLiteral("Merged")).exists(QFileInfo(settingsCopy).fileName()));

    // The engine set this device's settings aside (the copy names this
    // device as the last to save them): they are taken all the same.
    copyFile(SettingsFile::path(appDir), settingsCopy);
    {
        // The copy names this device as SyncDevice while this side names another one. The copy's
        // settings are then taken whole, which gives PosX 55 and this device's SyncDevice.
        SettingsFile there(SettingsFile::AtPath{settingsCopy});
        there.write(SettingsKeys::PosX, 55);
        there.write(SettingsKeys::SyncDevice, DeviceIdentity::local());
        SettingsFile here(appDir);
        here.write(SettingsKeys::SyncDevice, "another device");
    }
    // An empty local identity would make the copy's SyncDevice name no device at all.
    ASSERT_FALSE(DeviceIdentity::local().isEmpty());
    // decide is cleared because no cell differs now. The special days still come out as the two
    // from before.
    options.decide = {};
    EXPECT_FALSE(DiaryMerge::mergeAll(appDir, options).failed());
    SettingsFile after(appDir);
    EXPECT_EQ(after.read(SettingsKeys::PosX), 55);
    EXPECT_EQ(after.read(SettingsKeys::SyncDevice), DeviceIdentity::local());
    EXPECT_EQ(SpecialDays::load(after).size(), 2);
}

// A sealed diary: the copy opens with the one data key although the engine
// renamed it (the seal is bound to the original's name).
TEST_F(SyncTest, SealedPairMerges)
{
    // The seal is initialised before any key is made or used.
    Seal::init();
    // Keys from a password transform plus a random seal key, which makes every month written below
    // sealed.
    keys = DataKeys(PasswordTransform("pw", TransformDirection::Forward), SealKey::random());
    writeDay(month(), 1, QStringLiteral("sealed base"));
    copyFile(month(), syncthingCopy());
    writeDay(syncthingCopy(), 2, QStringLiteral("sealed there"));
    writeDay(month(), 3, QStringLiteral("sealed here"));
    // Neither day's text appears in the copy's bytes.
    EXPECT_FALSE(bytesOf(syncthingCopy()).contains("sealed"));

    DiaryMerge::Options options;
    options.keys = keys;
    const DiaryMerge::Result result = DiaryMerge::mergeAll(appDir, options);
    ASSERT_EQ(result.files.size(), 1);
    EXPECT_EQ(result.files[0].status, DiaryMerge::FileResult::Status::Merged) << result.files[0].error.toStdString();
    EXPECT_EQ(dayText(month(), 2), QStringLiteral("sealed there"));
    EXPECT_EQ(dayText(month(), 3), QStringLiteral("sealed here"));
    // The merged month stays sealed.
    EXPECT_TRUE(Seal::isSealed(bytesOf(month())));

    // A copy under another data key (another diary's) does not open: left.
    const DataKeys mine = keys;
    QFile::rename(month(), month() + QStringLiteral(".mine"));
    keys = DataKeys(PasswordTransform("pw", TransformDirection::Forward), SealKey::random());
    writeDay(month(), 1, QStringLiteral("x")); // a month under the foreign key...
    QFile::rename(month(), syncthingCopy());   // ...becomes the copy
    QFile::rename(month() + QStringLiteral(".mine"), month());
    keys = mine;
    const DiaryMerge::Result foreign = DiaryMerge::mergeAll(appDir, options);
    ASSERT_EQ(foreign.files.size(), 1);
    // The foreign copy fails to open; it is reported as Failed and left in place.
    EXPECT_EQ(foreign.files[0].status, DiaryMerge::FileResult::Status::Failed);
    EXPECT_TRUE(QFileInfo::exists(syncthingCopy()));
}

// A copy whose settings hold another password stops everything; a damaged
// copy is reported and left where it is, and the rest still merges.
TEST_F(SyncTest, OtherPasswordAndDamagedCopy)
{
    writeDay(month(), 1, QStringLiteral("base"));
    copyFile(month(), syncthingCopy());
    writeDay(syncthingCopy(), 2, QStringLiteral("there"));
    const QString settingsCopy = appDir + QStringLiteral("calstore (conflicted copy 2026-12-13 101500).dat");
    copyFile(SettingsFile::path(appDir), settingsCopy);
    {
        SettingsFile there(SettingsFile::AtPath{settingsCopy});
        // The settings copy holds the Handle for another password.
        there.write(SettingsKeys::Handle, PasswordTransform("new", TransformDirection::Forward));
    }
    DiaryMerge::Options options;
    options.keys = keys;
    const QByteArray before = bytesOf(month());
    // The refusal names the settings copy. Nothing is merged: the month's bytes and the month copy
    // both stay.
    const DiaryMerge::Result refused = DiaryMerge::mergeAll(appDir, options);
    EXPECT_FALSE(refused.refusal.isEmpty());
    EXPECT_TRUE(refused.refusal.contains(settingsCopy));
    EXPECT_TRUE(refused.failed());
    EXPECT_EQ(bytesOf(month()), before);
    EXPECT_TRUE(QFileInfo::exists(syncthingCopy()));
    // With the settings copy gone, the next run goes ahead; the March copy is still pending.
    QFile::remove(settingsCopy);

    // A second month's copy cut in the middle of a record.
    const QString april = MonthFiles::fileName(dataDir, 4, 2021);
    {
        MonthFile m(dataDir, 4, 2021, keys);
        m.writeEntry(1, rtfOf(QStringLiteral("april")), 0, 5);
    }
    const QString damaged = dataDir + QStringLiteral("DIARY042021 (conflicted copy 2026-12-13 101500).DAT");
    const QByteArray aprilBytes = bytesOf(april);
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The April copy is the April file minus its last 3 bytes.
        f.write(aprilBytes.left(aprilBytes.size() - 3));
    }
    const DiaryMerge::Result result = DiaryMerge::mergeAll(appDir, options);
    // Two results: the March copy is Merged, while the April copy is Failed with "damaged" in its
    // error.
    ASSERT_EQ(result.files.size(), 2);
    EXPECT_TRUE(result.failed());
    for (const DiaryMerge::FileResult &f : result.files) {
        if (f.copy.path == damaged) {
            EXPECT_EQ(f.status, DiaryMerge::FileResult::Status::Failed);
            EXPECT_TRUE(f.error.contains(QStringLiteral("damaged"))) << f.error.toStdString();
        } else {
            EXPECT_EQ(f.status, DiaryMerge::FileResult::Status::Merged);
        }
    }
    EXPECT_TRUE(QFileInfo::exists(damaged));
    // The damaged copy stays, and the April month is untouched.
    EXPECT_EQ(bytesOf(april), aprilBytes);
    EXPECT_EQ(dayText(month(), 2), QStringLiteral("there"));
}

// The other device changed the password, in either form, while this device
// changed the same month: nothing is merged until that password is given,
// a wrong one changes nothing either, and with it every text of both sides
// is there, every month reads under this device's password (the April the
// engine brought under the other one included), and the settings keep it.
TEST_F(SyncTest, OtherDevicesPasswordGiven)
{
    Seal::init();
    const QString settingsCopy = appDir + QStringLiteral("calstore (conflicted copy 2026-12-13 101500).dat");
    const QString copyName = QFileInfo(syncthingCopy()).fileName();
    // The same story runs twice, plain and sealed, each time starting from an empty app folder.
    for (const bool sealed : {false, true}) {
        SCOPED_TRACE(sealed ? "sealed" : "plain");
        QDir(appDir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dataDir));
        const QByteArray oldKey = PasswordTransform("old", TransformDirection::Forward);
        const QByteArray newKey = PasswordTransform("new", TransformDirection::Forward);
        const DataKeys here = sealed ? DataKeys(oldKey, SealKey::random()) : DataKeys(oldKey);
        // A sealed diary's new password came with a new data key there.
        const DataKeys there = sealed ? DataKeys(newKey, SealKey::random()) : DataKeys(newKey);
        // Stores the password form in one RecordBatch. A sealed diary stores its seal key locked
        // with the password at libsodium's minimum pwhash limits; a plain one stores the key.
        // password is used only in the sealed branch.
        auto storeForm = [&](SettingsFile &settings, const QByteArray &password, const DataKeys &k) {
            RecordBatch batch(settings.file());
            if (k.sealed())
                DiaryPassword::storeSealed(
                    settings, Seal::lock(password, *k.seal, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN));
            else
                DiaryPassword::storePlain(settings, k.key);
            batch.commit();
        };
        {
            SettingsFile settings(appDir);
            storeForm(settings, "old", here);
        }
        copyFile(SettingsFile::path(appDir), settingsCopy);
        {
            SettingsFile copy(SettingsFile::AtPath{settingsCopy});
            storeForm(copy, "new", there);
        }
        keys = here;
        // March starts under this side's keys. The other side then rekeys it, as a password change
        // there did, and writes day 2.
        writeDay(month(), 1, QStringLiteral("base"));
        // There: the month re-keyed with the password, then a day written.
        const QString saved = month() + QStringLiteral(".here");
        copyFile(month(), saved);
        DataRekey::rekeyFile(dataDir, QFileInfo(month()).fileName(), here, there);
        keys = there;
        writeDay(month(), 2, QStringLiteral("there"));
        // The rekeyed month becomes the copy, and the saved month takes the month's name again.
        ASSERT_TRUE(QFile::rename(month(), syncthingCopy()));
        ASSERT_TRUE(QFile::rename(saved, month()));
        {
            // April exists only under the other side's keys, as if the engine had brought it
            // without a conflict.
            MonthFile april(dataDir, 4, 2021, there);
            april.writeEntry(1, rtfOf(QStringLiteral("april there")), 0, 11);
        }
        keys = here;
        writeDay(month(), 3, QStringLiteral("here"));
        const QByteArray marchBefore = bytesOf(month());
        const QString april = MonthFiles::fileName(dataDir, 4, 2021);
        const QByteArray aprilBefore = bytesOf(april);

        DiaryMerge::Options options;
        options.keys = here;
        // Without otherPassword the merge asks for one and names the settings copy. A wrong
        // password changes nothing and is refused as well.
        const DiaryMerge::Result refused = DiaryMerge::mergeAll(appDir, options);
        EXPECT_TRUE(refused.needsOtherPassword());
        EXPECT_TRUE(refused.refusal.contains(settingsCopy));
        options.otherPassword = QByteArray("wrong");
        const DiaryMerge::Result wrong = DiaryMerge::mergeAll(appDir, options);
        EXPECT_TRUE(wrong.needsOtherPassword());
        EXPECT_FALSE(wrong.refusal.isEmpty());
        options.otherPassword = QByteArray("new");
        // A dry run with the right password lists April as the one file to rekey and writes
        // nothing.
        options.dryRun = true;
        const DiaryMerge::Result dry = DiaryMerge::mergeAll(appDir, options);
        EXPECT_TRUE(dry.refusal.isEmpty()) << dry.refusal.toStdString();
        EXPECT_EQ(dry.rekeyed, QStringList{QStringLiteral("DIARY042021.DAT")});
        EXPECT_EQ(bytesOf(month()), marchBefore);
        EXPECT_EQ(bytesOf(april), aprilBefore);
        EXPECT_TRUE(QFileInfo::exists(syncthingCopy()));

        options.dryRun = false;
        const DiaryMerge::Result merged = DiaryMerge::mergeAll(appDir, options);
        EXPECT_TRUE(merged.refusal.isEmpty()) << merged.refusal.toStdString();
        EXPECT_FALSE(merged.failed());
        EXPECT_FALSE(merged.needsOtherPassword());
        EXPECT_EQ(dayText(month(), 1), QStringLiteral("base"));
        EXPECT_EQ(dayText(month(), 2), QStringLiteral("there"));
        EXPECT_EQ(dayText(month(), 3), QStringLiteral("here"));
        {
            // April now reads under this side's keys.
            MonthFile m(dataDir, 4, 2021, here, TDataFile::OpenMode::ExistingOnly);
            EXPECT_EQ(plain(m.journal(1)), QStringLiteral("april there"));
        }
        EXPECT_FALSE(QFileInfo::exists(syncthingCopy()));
        EXPECT_FALSE(QFileInfo::exists(settingsCopy));
        EXPECT_TRUE(QFileInfo::exists(appDir + QStringLiteral("Merged/") + copyName));
        // No rekey twin of April is left behind.
        EXPECT_FALSE(QFileInfo::exists(DataRekey::twinFileName(dataDir, QStringLiteral("DIARY042021.DAT"))));
        // The settings keep this side's password.
        EXPECT_TRUE(DiaryPassword::check(appDir, "old").has_value());
        EXPECT_FALSE(DiaryPassword::check(appDir, "new").has_value());
    }
}

// dayvane-records merge asks for the other device's password: the second
// line of --password-stdin. Killed after it rewrote the first month under
// this device's password, it goes on when run again with the password.
TEST_F(SyncTest, ToolTakesTheOtherPassword)
{
    const QByteArray newKey = PasswordTransform("new", TransformDirection::Forward);
    const QString settingsCopy = appDir + QStringLiteral("calstore.sync-conflict-20261213-101500-ABCDEF1.dat");
    writeDay(month(), 1, QStringLiteral("base"));
    copyFile(month(), syncthingCopy());
    // The copy is rekeyed to a plain key from "new", and the settings copy takes that key as its
    // Handle.
    DataRekey::rekeyFile(dataDir, QFileInfo(syncthingCopy()).fileName(), keys, DataKeys(newKey));
    copyFile(SettingsFile::path(appDir), settingsCopy);
    {
        SettingsFile copy(SettingsFile::AtPath{settingsCopy});
        copy.write(SettingsKeys::Handle, newKey);
    }
    // With only one line on stdin there is no other password: exit 2 with the message, and the
    // copy stays.
    const ToolRun oneLine =
        runRecordsTool({QStringLiteral("merge"), appDir, QStringLiteral("--password-stdin")}, QByteArray("\n"));
    EXPECT_EQ(oneLine.status, 2);
    EXPECT_TRUE(oneLine.err.contains("holds another password")) << oneLine.err.constData();
    EXPECT_TRUE(QFileInfo::exists(syncthingCopy()));

    {
        // April exists only under the other key.
        MonthFile april(dataDir, 4, 2021, DataKeys(newKey));
        april.writeEntry(1, rtfOf(QStringLiteral("april there")), 0, 11);
    }
    // The tool stops itself after its first step. ToolRun reports that as status -1, and both
    // copies are still there.
    qputenv("DAYVANE_MERGE_STOP_AFTER", "1");
    const ToolRun killed =
        runRecordsTool({QStringLiteral("merge"), appDir, QStringLiteral("--password-stdin")}, QByteArray("\nnew\n"));
    // Unset at once, so the run below goes to the end.
    qunsetenv("DAYVANE_MERGE_STOP_AFTER");
    EXPECT_EQ(killed.status, -1) << killed.err.constData();
    EXPECT_TRUE(QFileInfo::exists(syncthingCopy()));
    EXPECT_TRUE(QFileInfo::exists(settingsCopy));

    // The same input run again finishes what the killed run started.
    const ToolRun merged =
        runRecordsTool({QStringLiteral("merge"), appDir, QStringLiteral("--password-stdin")}, QByteArray("\nnew\n"));
    EXPECT_EQ(merged.status, 0) << merged.err.constData();
    EXPECT_FALSE(QFileInfo::exists(syncthingCopy()));
    EXPECT_EQ(dayText(month(), 1), QStringLiteral("base"));
    MonthFile april(dataDir, 4, 2021, keys, TDataFile::OpenMode::ExistingOnly);
    // April reads under this diary's keys.
    EXPECT_EQ(plain(april.journal(1)), QStringLiteral("april there"));
}

// A day changed with dayvane-records put is a new version as much as one the
// app saved: the merge sees which side changed it.
TEST_F(SyncTest, ToolPutKeepsTheStamp)
{
    // Writes day 1 with the tool's put, reading the RTF from stdin ("-").
    auto put = [&](const QString &text) {
        const ToolRun run =
            runRecordsTool({QStringLiteral("put"), month(), QStringLiteral("Journal"), DiaryDay(2021, 3, 1).dateKey(),
                            QStringLiteral("--key="), QStringLiteral("--from-file"), QStringLiteral("-")},
                           rtfOf(text));
        // ASSERT here returns only from the lambda: a failed put is recorded, but the test goes
        // on.
        ASSERT_EQ(run.status, 0) << run.err.constData();
    };
    put(QStringLiteral("base"));
    copyFile(month(), syncthingCopy());
    put(QStringLiteral("here"));
    const QString original = month();
    // The copy takes the month's name so the tool's delete applies to it.
    QFile::rename(original, original + QStringLiteral(".here"));
    QFile::rename(syncthingCopy(), original);
    // The copy lacks day 2, so its day 1 stays as it was at the split; the tool still exits 0.
    const ToolRun del = runRecordsTool({QStringLiteral("delete"), original, QStringLiteral("Journal"),
                                        DiaryDay(2021, 3, 2).dateKey(), QStringLiteral("--key=")});
    EXPECT_EQ(del.status, 0) << del.err.constData();
    QFile::rename(original, syncthingCopy());
    QFile::rename(original + QStringLiteral(".here"), original);

    DiaryMerge::Options options;
    options.keys = keys;
    const DiaryMerge::Result result = DiaryMerge::mergeAll(appDir, options);
    ASSERT_EQ(result.files.size(), 1);
    EXPECT_EQ(result.files[0].status, DiaryMerge::FileResult::Status::Merged);
    // Day 1 was changed only on this side, through the tool, and that text is kept.
    EXPECT_EQ(dayText(month(), 1), QStringLiteral("here"));
}

// dayvane-records merge killed at each of its steps, then run again: every
// text of both sides is there in the end, and each copy is in Merged/.
TEST_F(SyncTest, ToolMergeKilledAtEachStepAndRunAgain)
{
    const QString copyApril = dataDir + QStringLiteral("DIARY042021.sync-conflict-20261213-101500-ABCDEF1.DAT");
    // Each round clears Merged and every DATA1 file, hidden ones included. Then it builds a March
    // conflict on day 1, a March day 2 from the other side, and an April copy whose only change is
    // this side's day 2.
    auto prepare = [&] {
        QDir(appDir + QStringLiteral("Merged")).removeRecursively();
        for (const QString &name : QDir(dataDir).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(dataDir + name);
        writeDay(month(), 1, QStringLiteral("base"));
        copyFile(month(), syncthingCopy());
        writeDay(month(), 1, QStringLiteral("here 1"));
        writeDay(syncthingCopy(), 1, QStringLiteral("there 1"));
        writeDay(syncthingCopy(), 2, QStringLiteral("there 2"));
        {
            MonthFile m(dataDir, 4, 2021, keys);
            m.writeEntry(1, rtfOf(QStringLiteral("april base")), 0, 10);
        }
        copyFile(MonthFiles::fileName(dataDir, 4, 2021), copyApril);
        {
            MonthFile m(dataDir, 4, 2021, keys);
            m.writeEntry(2, rtfOf(QStringLiteral("april here")), 0, 10);
        }
    };
    // 2 written + synced + 2 moved = 5 steps; 6 is a run that is not killed.
    for (int stop = 1; stop <= 6; ++stop) {
        SCOPED_TRACE(stop);
        prepare();
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DAYVANE_MERGE_STOP_AFTER"), QString::number(stop));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(DAYVANE_BIN_DIR "/dayvane-records"),
                   {QStringLiteral("merge"), appDir, QStringLiteral("--keep-both")});
        ASSERT_TRUE(tool.waitForFinished(60000));
        if (stop < 6) {
            // Runs with stop 1 to 5 must end as a crash exit. The last run must exit 0.
            EXPECT_EQ(tool.exitStatus(), QProcess::CrashExit) << tool.readAllStandardError().constData();
        } else {
            EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
        }
        // The second run starts wherever the first stopped, and every round must reach the same
        // end state.
        const ToolRun again = runRecordsTool({QStringLiteral("merge"), appDir, QStringLiteral("--keep-both")});
        EXPECT_EQ(again.status, 0) << again.err.constData();
        EXPECT_EQ(dayText(month(), 1),
                  QStringLiteral("here 1\n") + DiaryMerge::separatorText(QStringLiteral("2026-12-13 10:15:00"))
                      + QStringLiteral("\nthere 1"));
        EXPECT_EQ(dayText(month(), 2), QStringLiteral("there 2"));
        EXPECT_FALSE(QFileInfo::exists(syncthingCopy()));
        EXPECT_FALSE(QFileInfo::exists(copyApril));
        // Both copies end in Merged, no matter where the first run stopped.
        EXPECT_EQ(QDir(appDir + QStringLiteral("Merged")).entryList(QDir::Files).size(), 2);
    }
}

// The tool's report and exit status: 1 with the both-sided days listed and
// nothing of them changed, 0 with --keep-both; a dry run writes nothing.
TEST_F(SyncTest, ToolReportsAndExitStatus)
{
    writeDay(month(), 1, QStringLiteral("base"));
    copyFile(month(), syncthingCopy());
    writeDay(month(), 1, QStringLiteral("here"));
    writeDay(syncthingCopy(), 1, QStringLiteral("there"));
    writeDay(syncthingCopy(), 2, QStringLiteral("there 2"));
    const QByteArray before = bytesOf(month());

    // The dry run exits 1 because day 1 is changed on both sides. It reports day 2 as taken and
    // writes nothing.
    const ToolRun dry = runRecordsTool({QStringLiteral("merge"), appDir, QStringLiteral("--dry-run")});
    EXPECT_EQ(dry.status, 1) << dry.err.constData();
    EXPECT_EQ(bytesOf(month()), before);
    EXPECT_TRUE(dry.out.contains("2021-03-02: changed in the copy only: taken")) << dry.out.constData();

    // Without --keep-both the run still exits 1. Day 1 is listed on stdout, and on stderr together
    // with its file; day 2 is applied anyway, and the copy stays.
    const ToolRun left = runRecordsTool({QStringLiteral("merge"), appDir});
    EXPECT_EQ(left.status, 1);
    EXPECT_TRUE(left.out.contains("2021-03-01: changed on both sides: left unmerged")) << left.out.constData();
    EXPECT_TRUE(left.err.contains("2021-03-01 (DATA1/DIARY032021.DAT)")) << left.err.constData();
    EXPECT_EQ(dayText(month(), 1), QStringLiteral("here"));
    EXPECT_EQ(dayText(month(), 2), QStringLiteral("there 2"));
    EXPECT_TRUE(QFileInfo::exists(syncthingCopy()));

    // --keep-both resolves day 1, so the run exits 0 and the copy moves.
    const ToolRun both = runRecordsTool({QStringLiteral("merge"), appDir, QStringLiteral("--keep-both")});
    EXPECT_EQ(both.status, 0) << both.err.constData();
    EXPECT_TRUE(both.out.contains("merged, copy moved to Merged/")) << both.out.constData();
    EXPECT_TRUE(dayText(month(), 1).contains(QStringLiteral("there")));

    // With no copies left the exit is 0; a folder that does not exist exits 2.
    const ToolRun none = runRecordsTool({QStringLiteral("merge"), appDir});
    EXPECT_EQ(none.status, 0);
    const ToolRun bad = runRecordsTool({QStringLiteral("merge"), tmp.path() + QStringLiteral("/nothing")});
    EXPECT_EQ(bad.status, 2);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
