// The month as a search reads it: each picture's raw bytes stepped over on
// the disk, the text the same as the whole entry gives, and every file the
// quick read cannot take surely left to the record store; and the month
// files a folder holds, from which Find takes its range.

#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/diary/MonthFile.h"
#include "core/diary/SearchJournals.h"
#include "platform/rtf/RtfCodec.h"
#include "recordstore/DataFile.h"
#include "recordstore/Seal.h"

#include <sys/stat.h>

namespace {

QByteArray binary(int n, char seed)
{
    QByteArray bytes(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        bytes[i] = char((i * 31 + seed) & 0xff); // every byte, braces and backslashes among them
    return bytes;
}

QByteArray entry(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\ansicpg950\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 " + body + "\\par}";
}

QByteArray pict(const QByteArray &data, const char *delimiter = " ")
{
    return "{\\pict\\jpegblip\\picw4\\pich3\\picwgoal60\\pichgoal45\r\n\\bin" + QByteArray::number(data.size())
        + delimiter + data + "}";
}

} // namespace

// Each form of \bin the reader knows: the elided entry reads as the same
// text, and holds none of the picture's bytes.
TEST(SearchJournals, ElisionKeepsTheTextTheReaderSees)
{
    const QByteArray data = binary(5000, 7);
    struct Case {
        const char *name;
        QByteArray rtf;
        bool elided; // the picture's bytes are gone
    };
    const Case cases[] = {
        {"space after the count", entry("one " + pict(data) + " two"), true},
        {"no space after the count", entry("one " + pict(data, "") + " two"), true},
        {"two pictures", entry(pict(data) + " mid " + pict(binary(300, 9))), true},
        {"escaped backslash then bin", entry("a \\\\bin5 text"), false},
        {"escaped backslash, then a control word", entry("a \\\\\\bin3 xyz b"), true},
        {"negative count", entry("a \\bin-4 text"), false},
        {"no count", entry("a \\bin text"), false},
        {"another word", entry("a \\binary text"), false},
        {"hexadecimal picture", entry("{\\pict\\pngblip 89504e47}after"), false},
        {"count past the end", entry("x") + "\\bin99999 abc", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> elided = SearchJournals::withoutBinaryData(c.rtf);
        ASSERT_TRUE(elided.has_value());
        EXPECT_EQ(rtfSearchText(*elided), rtfSearchText(c.rtf));
        if (c.elided)
            EXPECT_LT(elided->size(), c.rtf.size());
        else
            EXPECT_EQ(*elided, c.rtf);
    }
    // Right after a \' escape the reader might take the bytes otherwise:
    // left to it.
    EXPECT_FALSE(SearchJournals::withoutBinaryData(entry("\\'a\\bin3 xyz")).has_value());
}

// A month file with photo entries larger than one read, under a key, with a
// stale second copy of a day: the quick read gives what the record store
// gives, less the pictures' bytes; what it cannot take surely it leaves.
class SearchJournalsKeyed : public testing::TestWithParam<const char *> { };

// Under a key (each piece unscrambled in a copy) and without one (the pieces
// taken from the read window as they are).
INSTANTIATE_TEST_SUITE_P(Keys, SearchJournalsKeyed, testing::Values("secret key", ""));

TEST_P(SearchJournalsKeyed, MonthReadsAsTheRecordStoreReadsIt)
{
    QTemporaryDir tmp;
    const QString dataDir = tmp.path() + QStringLiteral("/");
    const QByteArray key = GetParam();
    {
        MonthFile m(dataDir, 7, 2005, DataKeys(key));
        m.writeEntry(1, entry("plain day \\u20320?"), 0, 10);
        m.writeEntry(2, entry("photo " + pict(binary(200000, 1)) + " day"), 2, 9);
        m.writeEntry(3, entry(pict(binary(70000, 2), "") + pict(binary(65536, 3))), 0, 2);
    }
    const QString path = MonthFiles::fileName(dataDir, 7, 2005);
    // A second copy of day 1 after the others (another writer left it):
    // every read takes the first.
    {
        const QString other = dataDir + QStringLiteral("other.dat");
        {
            TDataFile stale(other);
            stale.Key = key;
            stale.WriteStream(QStringLiteral("Journal"), DiaryDay(2005, 7, 1).dateKey(), entry("stale copy"));
        }
        QFile from(other);
        ASSERT_TRUE(from.open(QIODevice::ReadOnly));
        QFile to(path);
        ASSERT_TRUE(to.open(QIODevice::Append));
        to.write(from.readAll());
    }
    MonthFile whole(dataDir, 7, 2005, DataKeys(key), TDataFile::OpenMode::ExistingOnly);
    const MonthFile::Journals expected = whole.journals();
    const std::optional<MonthFile::Journals> quick = SearchJournals::read(path, key, 7, 2005);
    ASSERT_TRUE(quick.has_value());
    EXPECT_EQ(quick->hasEntry, expected.hasEntry);
    for (int day = 0; day <= 31; ++day) {
        SCOPED_TRACE(day);
        EXPECT_EQ(rtfSearchText(quick->rtf[size_t(day)]), rtfSearchText(expected.rtf[size_t(day)]));
    }
    EXPECT_LT(quick->rtf[2].size(), 1000);
    EXPECT_TRUE(rtfSearchText(quick->rtf[1]).startsWith(QStringLiteral("plain day")));

    // Missing: a month without entries. Another key, a cut file, a sealed
    // file: left to the record store.
    EXPECT_TRUE(SearchJournals::read(dataDir + QStringLiteral("DIARY082005.DAT"), key, 8, 2005)->hasEntry.none());
    EXPECT_FALSE(SearchJournals::read(path, "another", 7, 2005).has_value());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const QString cut = dataDir + QStringLiteral("DIARY092005.DAT");
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() - 10));
    out.close();
    EXPECT_FALSE(SearchJournals::read(cut, key, 9, 2005).has_value());

    Seal::init();
    {
        MonthFile sealed(dataDir, 10, 2005, DataKeys(key, SealKey::random()));
        sealed.writeEntry(1, entry("sealed"), 0, 6);
    }
    EXPECT_FALSE(SearchJournals::read(MonthFiles::fileName(dataDir, 10, 2005), key, 10, 2005).has_value());
}

// A month of text read whole in one go: every day's first journal, byte for
// byte as the record store gives it (pictures included, under a key, a stale
// second copy of a day after it), and nothing at all from a file it cannot
// take surely.
TEST(SearchJournals, WholeMonthGivesTheRecordStoresEntries)
{
    QTemporaryDir tmp;
    const QString dataDir = tmp.path() + QStringLiteral("/");
    const QByteArray key = "secret key";
    {
        MonthFile m(dataDir, 3, 2011, DataKeys(key));
        m.writeEntry(0, entry("day zero"), 0, 8);
        m.writeEntry(1, entry("first \\u20320?"), 1, 6);
        m.writeEntry(17, entry("photo " + pict(binary(3000, 4)) + " day"), 2, 9);
        m.writeEntry(31, entry("{\\pict\\pngblip 89504e47}last"), 0, 4);
    }
    const QString path = MonthFiles::fileName(dataDir, 3, 2011);
    const auto append = [&](const QString &target, const QByteArray &recordKey, const QString &ident,
                            const QByteArray &rtf) {
        const QString other = dataDir + QStringLiteral("other.dat");
        QFile::remove(other);
        {
            TDataFile stale(other);
            stale.Key = recordKey;
            stale.WriteStream(QStringLiteral("Journal"), ident, rtf);
        }
        QFile from(other);
        ASSERT_TRUE(from.open(QIODevice::ReadOnly));
        QFile to(target);
        ASSERT_TRUE(to.open(QIODevice::Append));
        to.write(from.readAll());
    };
    // A second copy of day 1, and a journal of another month: neither is read.
    append(path, key, DiaryDay(2011, 3, 1).dateKey(), entry("stale copy"));
    append(path, key, DiaryDay(2011, 4, 2).dateKey(), entry("April's"));

    const auto readWhole = [&](const QString &file, const QByteArray &k, int month, int year,
                               MonthFile::Journals &got) {
        got = {};
        return SearchJournals::forEachJournal(file, k, month, year, 1024 * 1024,
                                              [&got](int day, QByteArrayView rtf) {
                                                  EXPECT_FALSE(got.hasEntry.test(size_t(day)))
                                                      << "day " << day << " given twice";
                                                  got.hasEntry.set(size_t(day));
                                                  got.rtf[size_t(day)] = rtf.toByteArray();
                                              })
            == SearchJournals::WholeRead::Read;
    };
    MonthFile whole(dataDir, 3, 2011, DataKeys(key), TDataFile::OpenMode::ExistingOnly);
    const MonthFile::Journals expected = whole.journals();
    MonthFile::Journals got;
    ASSERT_TRUE(readWhole(path, key, 3, 2011, got));
    EXPECT_EQ(got.hasEntry, expected.hasEntry);
    EXPECT_EQ(got.hasEntry.count(), 4u);
    for (int day = 0; day <= 31; ++day) {
        SCOPED_TRACE(day);
        EXPECT_EQ(got.rtf[size_t(day)], expected.rtf[size_t(day)]);
    }
    // Read again on the same thread (its buffer kept): the same.
    MonthFile::Journals again;
    ASSERT_TRUE(readWhole(path, key, 3, 2011, again));
    EXPECT_EQ(again.rtf, got.rtf);
    // A file of the size limit or more is left whole to the picture read.
    const QFileInfo info(path);
    bool visited = false;
    EXPECT_EQ(SearchJournals::forEachJournal(path, key, 3, 2011, info.size(),
                                             [&visited](int, QByteArrayView) { visited = true; }),
              SearchJournals::WholeRead::TooLarge);
    EXPECT_FALSE(visited);

    // A missing file: a month without entries.
    EXPECT_TRUE(readWhole(dataDir + QStringLiteral("DIARY052011.DAT"), key, 5, 2011, got));
    EXPECT_TRUE(got.hasEntry.none());

    // What is left to the record store gives nothing: another key, a file
    // cut inside a record, a name this program does not write, a sealed
    // file, a FIFO in the file's place.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const auto writeFile = [&](const QString &name, const QByteArray &content) {
        QFile out(dataDir + name);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return dataDir + name;
    };
    const QString cut = writeFile(QStringLiteral("DIARY062011.DAT"), bytes.left(bytes.size() - 10));
    const QString strangeName = writeFile(QStringLiteral("DIARY072011.DAT"), bytes);
    append(strangeName, key, QStringLiteral("07\u00e9"), entry("odd"));
    Seal::init();
    {
        MonthFile sealed(dataDir, 8, 2011, DataKeys(key, SealKey::random()));
        sealed.writeEntry(1, entry("sealed"), 0, 6);
    }
    const QString fifo = dataDir + QStringLiteral("DIARY092011.DAT");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Refused {
        const char *name;
        QString path;
        QByteArray key;
        int month;
    };
    const Refused refused[] = {
        {"another key", path, "another", 3},
        {"cut", cut, key, 6},
        {"a name not in ASCII", strangeName, key, 7},
        {"sealed", MonthFiles::fileName(dataDir, 8, 2011), key, 8},
        {"a FIFO", fifo, key, 9},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(readWhole(r.path, r.key, r.month, 2011, got));
        EXPECT_TRUE(got.hasEntry.none());
    }
}

// The months a folder holds, as Find takes its range from them: every name of
// a month file in any case, and only regular files (or links to one).
TEST(SearchJournals, PresentMonthsAreTheMonthFilesOfTheFolder)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/");
    const auto touch = [&dir](const char *name) {
        QFile f(dir + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    for (const char *name : {"DIARY012000.DAT", "diary122019.dat", "Diary01123456789.Dat", "DIARY132000.DAT",
                             "DIARY002000.DAT", "DIARY01.DAT", "DIARY011234567890.DAT", "DIARY0120a0.DAT",
                             "DIARY012001.DAT.bak", "DIARY062000.DAT ", "STORE.DAT", "target"})
        touch(name);
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("DIARY022000.DAT")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + QStringLiteral("DIARY032000.DAT")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("target"), dir + QStringLiteral("DIARY042000.DAT")));
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("missing"), dir + QStringLiteral("DIARY052000.DAT")));

    QList<DiaryDay> months = MonthFiles::presentMonths(dir);
    std::sort(months.begin(), months.end());
    EXPECT_EQ(months,
              QList<DiaryDay>(
                  {DiaryDay(2000, 1, 1), DiaryDay(2000, 4, 1), DiaryDay(2019, 12, 1), DiaryDay(123456789, 1, 1)}));
    EXPECT_TRUE(MonthFiles::presentMonths(dir + QStringLiteral("none/")).isEmpty());
}
