// dayvane-records, run as a program: output, files and exit status.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "recordstore/DataFile.h"
#include "recordstore/PasswordTransform.h"
#include "tests/ToolRun.h"

namespace {

// Fixture giving each test a fresh temporary directory, which is removed with the fixture. The
// data file path inside it does not exist until a command or a TDataFile writes it.
class RecordsToolTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Relies on member order: dir is declared first, so it exists before this initializer calls
    // dir.filePath.
    QString file = dir.filePath("calstore.dat");

    // Reads a whole file for before/after comparisons. A file that cannot be opened reads as an
    // empty array, so a missing file and an empty one compare equal.
    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(RecordsToolTest, PutThenGetInEveryFormat)
{
    // The explicit length of 7 is needed because the literal holds NUL bytes, where the array
    // would otherwise stop. The NULs, 0xff and CR LF check that blob values pass through with no
    // text or newline handling.
    const QByteArray binary("\x00\x01\xff\r\n\x00z", 7);
    const QString binaryFile = dir.filePath("input.bin");
    {
        QFile f(binaryFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(binary);
    }
    // A non-ASCII string checks that text values are stored as UTF-8.
    EXPECT_EQ(runRecordsTool({"put", file, "System", "Handle", "--string", QString::fromUtf8("pässwörd")}).status, 0);
    EXPECT_EQ(runRecordsTool({"put", file, "Main", "Top", "--int", "-42"}).status, 0);
    EXPECT_EQ(runRecordsTool({"put", file, "Blob", "One", "--from-file", binaryFile}).status, 0);
    // "-" makes the tool read the value from standard input, which is fed the second argument
    // here. The later get and list checks expect exactly these 10 bytes with nothing added.
    EXPECT_EQ(runRecordsTool({"put", file, "Blob", "Two", "--from-file", "-"}, "from stdin").status, 0);
    // The "--int=7" spelling must be accepted as well as "--int" followed by a separate value.
    EXPECT_EQ(runRecordsTool({"put", file, "Main", "Left", "--int=7"}).status, 0);

    // What the tool wrote is what the store reads, under the default key.
    TDataFile store(file);
    EXPECT_EQ(store.ReadText("System", "Handle"), QString::fromUtf8("pässwörd"));
    EXPECT_EQ(store.ReadInteger("Main", "Top", 0), -42);
    EXPECT_EQ(store.ReadInteger("Main", "Left", 0), 7);
    QByteArray data;
    store.ReadStream("Blob", "One", data);
    EXPECT_EQ(data, binary);

    struct Case {
        QStringList args;
        QByteArray out;
    };
    // Expected stdout per get form. Section and key names match case-insensitively. "--as string"
    // prints the text plus a newline, while the default and "raw" print the stored bytes, which
    // for a string are its UTF-8 plus a trailing NUL. "--as int" prints decimal plus a newline,
    // and blobs come out byte for byte.
    const QList<Case> cases{
        {{"system", "HANDLE", "--as", "string"}, QString::fromUtf8("pässwörd\n").toUtf8()},
        {{"System", "Handle"}, QString::fromUtf8("pässwörd").toUtf8() + '\0'},
        {{"System", "Handle", "--as", "raw"}, QString::fromUtf8("pässwörd").toUtf8() + '\0'},
        {{"Main", "Top", "--as", "int"}, "-42\n"},
        {{"Blob", "One"}, binary},
        {{"Blob", "Two"}, "from stdin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun r = runRecordsTool(QStringList{"get", file} + c.args);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        // Compared as hex so a failure shows NULs and other control bytes readably.
        EXPECT_EQ(r.out.toHex(), c.out.toHex());
    }

    const ToolRun list = runRecordsTool({"list", file});
    EXPECT_EQ(list.status, 0);
    // One line per record as section, key and stored size in bytes, in the order the records were
    // first written, not grouped by section. "pässwörd" is 10 UTF-8 bytes plus NUL = 11, integers
    // are 4, and the blobs are 7 and 10.
    EXPECT_EQ(
        list.out,
        QString::fromUtf8("System\tHandle\t11\nMain\tTop\t4\nBlob\tOne\t7\nBlob\tTwo\t10\nMain\tLeft\t4\n").toUtf8());
}

TEST_F(RecordsToolTest, DeleteARecordOrASection)
{
    {
        // The scope ends the store's lifetime before the tool opens the same file.
        TDataFile store(file);
        store.WriteInteger("A", "1", 1);
        store.WriteInteger("B", "1", 2);
        store.WriteInteger("A", "2", 3);
        store.WriteInteger("B", "2", 4);
    }
    // Deletes one record, matching the section name "b" case-insensitively against "B".
    EXPECT_EQ(runRecordsTool({"delete", file, "b", "2"}).status, 0);
    // Giving only a section removes every record in it.
    EXPECT_EQ(runRecordsTool({"delete", file, "A"}).status, 0);
    // Deleting something absent still exits 0.
    EXPECT_EQ(runRecordsTool({"delete", file, "Nothing", "here"}).status, 0);
    EXPECT_EQ(runRecordsTool({"list", file}).out, QByteArray("B\t1\t4\n"));
}

// Each case writes with a given key through TDataFile::Key, then the tool must read and write that
// file given only the matching option. With no option the tool uses the default key. "--password"
// goes through PasswordTransform, while an empty "--password=" must mean the empty key.
TEST_F(RecordsToolTest, KeysFromOptions)
{
    const QByteArray passwordKey = PasswordTransform("open sesame", TransformDirection::Forward);
    struct Case {
        const char *name;
        QByteArray writeKey;
        QStringList options;
    };
    const QList<Case> cases{
        {"default key", QByteArray(RecordFormat::kDefaultKey), {}},
        {"literal key", "abc", {"--key", "abc"}},
        {"empty key", "", {"--key", ""}},
        {"password", passwordKey, {"--password", "open sesame"}},
        {"empty password", "", {"--password="}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a new file written under that case's key.
        QFile::remove(file);
        {
            TDataFile store(file);
            store.Key = c.writeKey;
            store.WriteInteger("Day", "Icon", 5);
        }
        const ToolRun get = runRecordsTool(QStringList{"get", file, "Day", "Icon", "--as", "int"} + c.options);
        EXPECT_EQ(get.status, 0) << get.err.toStdString();
        EXPECT_EQ(get.out, QByteArray("5\n"));

        // A put with the same options must write under the same key, checked by reading it back
        // directly with writeKey.
        EXPECT_EQ(runRecordsTool(QStringList{"put", file, "Day", "Size", "--int", "9"} + c.options).status, 0);
        TDataFile store(file);
        store.Key = c.writeKey;
        EXPECT_EQ(store.ReadInteger("Day", "Size", 0), 9);

        // Any other key is refused.
        const QByteArray before = bytesOf(file);
        // "zzz" differs from every case's key, including the empty one.
        const QStringList wrong{"--key", "zzz"};
        for (const QStringList &args :
             {QStringList{"get", file, "Day", "Icon"}, QStringList{"list", file},
              QStringList{"put", file, "Day", "Icon", "--int", "1"}, QStringList{"delete", file, "Day"}}) {
            const ToolRun r = runRecordsTool(args + wrong);
            // Every command, read or write, exits 2 on a key that does not open the file. The byte
            // comparison below shows that none of them wrote anything.
            EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
            EXPECT_TRUE(r.err.contains("Invalid password.")) << r.err.toStdString();
        }
        EXPECT_EQ(bytesOf(file), before);
    }
}

// delete counts with list and get here. On a missing file each exits 2, names the path in its
// message and leaves no file behind.
TEST_F(RecordsToolTest, ReadCommandsOnAMissingFileCreateNothing)
{
    for (const QStringList &args :
         {QStringList{"list", file}, QStringList{"get", file, "A", "b"}, QStringList{"delete", file, "A"}}) {
        const ToolRun r = runRecordsTool(args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(file.toUtf8())) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

TEST_F(RecordsToolTest, StatusOfMissingRecordsAndErrors)
{
    {
        TDataFile store(file);
        // A 2-byte record, shorter than the 4 bytes an integer takes.
        store.WriteData("Short", "two", "\x01\x02", 2);
    }
    const QByteArray before = bytesOf(file);
    struct Case {
        QStringList args;
        int status;
        const char *err;
    };
    // Exit status 1 is kept for a record that is not there, and 2 for every usage or data error.
    // 2147483648 is one past the largest 32-bit signed value, so it is refused. A 37-character
    // section name goes one past the 36-byte limit the message names.
    const QList<Case> cases{
        {{"get", file, "No", "record"}, 1, "No record"},
        {{"get", file, "Short", "two", "--as", "int"}, 2, "too few for an integer"},
        {{"get", file, "Short", "two", "--as", "bogus"}, 2, "Unknown value format"},
        {{"get", file, "Short"}, 2, "Usage"},
        {{"bogus", file}, 2, "Unknown command"},
        {{}, 2, "No command"},
        {{"list", file, "--verbose"}, 2, "Unknown option"},
        {{"list", file, "--key", "a", "--password", "b"}, 2, "only one of"},
        {{"list", file, "--password", "b", "--password-stdin"}, 2, "only one of"},
        {{"put", file, "A", "b"}, 2, "exactly one"},
        {{"put", file, "A", "b", "--int", "1", "--string", "x"}, 2, "exactly one"},
        {{"put", file, "A", "b", "--int", "12x"}, 2, "whole number"},
        {{"put", file, "A", "b", "--int", "2147483648"}, 2, "whole number"},
        {{"put", file, "A", "b", "--from-file", dir.filePath("absent")}, 2, "absent"},
        {{"put", file, QString(37, 'x'), "b", "--int", "1"}, 2, "36 bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun r = runRecordsTool(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        // No case may print anything on stdout, and the byte comparison after the loop shows that
        // no case changed the file.
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(bytesOf(file), before);
}

TEST_F(RecordsToolTest, HelpAndDamagedFiles)
{
    const ToolRun help = runRecordsTool({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char *word : {"list", "get", "put", "delete", "--key", "--password"})
        EXPECT_TRUE(help.out.contains(word)) << word;
    const ToolRun getHelp = runRecordsTool({"get", "--help"});
    EXPECT_EQ(getHelp.status, 0);
    // Help for one command shows that command's own options.
    EXPECT_TRUE(getHelp.out.contains("--as raw|string|int|text"));

    {
        TDataFile store(file);
        store.WriteInteger("A", "x", 1);
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // 30 junk bytes after a sound record make the file damaged.
    f.write(QByteArray(30, 'j'));
    f.close();
    const ToolRun list = runRecordsTool({"list", file});
    EXPECT_EQ(list.status, 2);
    // list still prints the records it could read before the damage, but exits 2 and points to
    // salvage.
    EXPECT_EQ(list.out, QByteArray("A\tx\t4\n"));
    EXPECT_TRUE(list.err.contains("damaged") && list.err.contains("salvage")) << list.err.toStdString();
    const QByteArray damaged = bytesOf(file);
    // Write and read commands both refuse a damaged file and leave its bytes untouched.
    EXPECT_EQ(runRecordsTool({"put", file, "B", "y", "--int", "2"}).status, 2);
    EXPECT_EQ(runRecordsTool({"get", file, "A", "x"}).status, 2);
    EXPECT_EQ(bytesOf(file), damaged);

    // A dry run reports but must not change the file.
    const ToolRun dry = runRecordsTool({"salvage", file, "--dry-run"});
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(bytesOf(file), damaged);
    const ToolRun salvage = runRecordsTool({"salvage", file});
    EXPECT_EQ(salvage.status, 0) << salvage.err.toStdString();
    EXPECT_TRUE(salvage.out.contains("kept\tA\tx\t4")) << salvage.out.toStdString();
    // The report names each record kept and the count of bytes dropped, here the 30 appended.
    EXPECT_TRUE(salvage.out.contains("30 bytes")) << salvage.out.toStdString();
    EXPECT_EQ(runRecordsTool({"list", file}).status, 0);
    // salvage leaves exactly one copy of the damaged file beside it, named "calstore.dat.damaged-"
    // plus a suffix, holding the original bytes.
    const QStringList copies = QDir(QFileInfo(file).path()).entryList({QFileInfo(file).fileName() + ".damaged-*"});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(bytesOf(QFileInfo(file).dir().filePath(copies.at(0))), damaged);
    EXPECT_EQ(runRecordsTool({"salvage", file}).status, 0); // sound now: nothing to do
}

TEST_F(RecordsToolTest, ANearMissPasswordNeverWrites)
{
    // Two passwords that share their first three letters pass the marker
    // test alike; the write must still be refused and the month left as it is.
    for (int day = 1; day <= 5; ++day) {
        // Keys are "0" + day + "012020", so day 1 gives "01012020" and day 5 gives "05012020".
        ASSERT_EQ(runRecordsTool({"put", file, "Journal",
                                  QStringLiteral("0") + QString::number(day) + QStringLiteral("012020"), "--string",
                                  "entry", "--password", "abcdef"})
                      .status,
                  0);
    }
    const QByteArray before = bytesOf(file);
    // "abcXYZ" shares only "abc" with the real password.
    const ToolRun put = runRecordsTool({"put", file, "Journal", "06012020", "--string", "x", "--password", "abcXYZ"});
    EXPECT_EQ(put.status, 2);
    EXPECT_TRUE(put.err.contains("Invalid password.")) << put.err.toStdString();
    // A read with the near-miss password is refused as well.
    EXPECT_EQ(runRecordsTool({"get", file, "Journal", "01012020", "--password", "abcXYZ"}).status, 2);
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(runRecordsTool({"get", file, "Journal", "05012020", "--as", "string", "--password", "abcdef"}).out,
              QByteArray("entry\n"));
}

// A record present twice (two copies of a file's records run together, a
// sync program's merge): the store reads the first copy, so put must replace
// every copy, and salvage finds the earlier copies and keeps the last.
TEST_F(RecordsToolTest, ARecordPresentTwice)
{
    // Writes a separate file holding one string record and returns its whole bytes, so two such
    // files can be joined end to end.
    const auto recordFile = [&](const QString &name, const QByteArray &value) {
        const QString path = dir.filePath(name);
        TDataFile f(path);
        f.WriteString("A", "b", value);
        return bytesOf(path);
    };
    const QByteArray twice = recordFile("one.dat", "stale") + recordFile("two.dat", "latest");
    // Resets the test file to the doubled bytes, so the put check and the salvage check start from
    // the same state.
    const auto writeTwice = [&] {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(twice);
    };

    writeTwice();
    EXPECT_EQ(runRecordsTool({"put", file, "A", "b", "--string", "new"}).status, 0);
    EXPECT_EQ(runRecordsTool({"get", file, "a", "B", "--as", "string"}).out, "new\n");
    // Only one record remains after the put, sized 4 for "new" plus NUL.
    EXPECT_EQ(runRecordsTool({"list", file}).out, "A\tb\t4\n");

    writeTwice();
    const ToolRun dry = runRecordsTool({"salvage", file, "--dry-run"});
    EXPECT_EQ(dry.status, 0);
    EXPECT_TRUE(dry.out.contains("earlier copy of A\tb")) << dry.out.toStdString();
    EXPECT_EQ(bytesOf(file), twice);
    const ToolRun salvage = runRecordsTool({"salvage", file});
    EXPECT_EQ(salvage.status, 0);
    // A doubled record counts as damage, so this salvage must not report the file as sound.
    EXPECT_FALSE(salvage.out.contains("not damaged")) << salvage.out.toStdString();
    EXPECT_EQ(runRecordsTool({"get", file, "A", "b", "--as", "string"}).out, "latest\n");
    // The last copy was kept, sized 7 for "latest" plus NUL.
    EXPECT_EQ(runRecordsTool({"list", file}).out, "A\tb\t7\n");
    EXPECT_TRUE(runRecordsTool({"salvage", file}).out.contains("not damaged"));
}

// The Qt application object exists for the whole test run. InitGoogleTest then takes its own flags
// out of argc and argv.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// dayvane-records loads neither the GUI nor the archive libraries: the names
// of the shared libraries a program needs are in its dynamic string table,
// so they are in its bytes exactly when it needs them.
TEST_F(RecordsToolTest, StartsWithoutTheGuiAndArchiveLibraries)
{
    // TEST_F registers at static initialization, so tests after main still run. DAYVANE_BIN_DIR is
    // pasted onto the literal to give the built program paths.
    const QByteArray lean = bytesOf(QStringLiteral(DAYVANE_BIN_DIR "/dayvane-records"));
    const QByteArray full = bytesOf(QStringLiteral(DAYVANE_BIN_DIR "/dayvane-records-full"));
    // These ASSERTs show the byte search finds library names at all, so the checks below mean
    // something for the lean program.
    ASSERT_TRUE(lean.contains("libQt6Core.so"));
    ASSERT_TRUE(full.contains("libQt6Gui.so") && full.contains("libarchive.so"));
    for (const char *library : {"libQt6Gui.so", "libQt6DBus.so", "libQt6Widgets.so", "libarchive.so"})
        EXPECT_FALSE(lean.contains(library)) << library;
}

// The commands that need those run in dayvane-records-full; without it,
// dayvane-records names the places it looked and runs the others as before.
TEST_F(RecordsToolTest, CommandsOfTheHelperFailClearlyWithoutIt)
{
    // A copy of the lean program alone in a directory has no dayvane-records-full beside it to
    // hand these commands to.
    const QString alone = dir.filePath(QStringLiteral("alone/bin/dayvane-records"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(alone).path()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DAYVANE_BIN_DIR "/dayvane-records"), alone));
    {
        TDataFile store(file);
        // An empty string is stored as its NUL alone, so list shows size 1.
        store.WriteString("System", "Handle", "");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DATA1")));
    const QString out = dir.filePath(QStringLiteral("report.txt"));
    const QList<QStringList> helperCommands{
        {"export", dir.path(), out, "--from", "01012001", "--to", "01312001", "--format", "txt"},
        {"backup", dir.path(), "--to", dir.filePath(QStringLiteral("backups"))},
        {"rtf-rewrite", file},
    };
    for (const QStringList &args : helperCommands) {
        const ToolRun r = runProgram(alone, args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        // The message names the helper and the libexec/dayvane place it looked. The checks after
        // the loop show no report file or backup directory was made.
        EXPECT_TRUE(r.err.contains("dayvane-records-full") && r.err.contains("libexec/dayvane")) << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("backups"))));
    // A wrong command line is still refused as such, and its own commands run.
    EXPECT_TRUE(runProgram(alone, {"export", dir.path()}).err.contains("Try dayvane-records --help"));
    const ToolRun list = runProgram(alone, {"list", file});
    EXPECT_EQ(list.status, 0) << list.err.toStdString();
    EXPECT_EQ(list.out, QByteArray("System\tHandle\t1\n"));
}
