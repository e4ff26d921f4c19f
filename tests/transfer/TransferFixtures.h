#pragma once
// Small sources written by hand, in each format an import reads, and an
// empty application directory to import them into.

#include <archive.h>
#include <archive_entry.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <utility>

namespace Fixture {

inline void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// calstore.dat and DATA1, the least an application directory needs.
inline QString emptyDiary(const QString &dir)
{
    QDir().mkpath(dir + QStringLiteral("/DATA1"));
    write(dir + QStringLiteral("/calstore.dat"), {});
    return dir + u'/';
}

inline QByteArray png(int width = 8, int height = 6)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct ZipMember {
    QByteArray name;
    QByteArray bytes;
    bool link = false; // a symbolic link to bytes
};

inline void writeZip(const QString &path, const QList<ZipMember> &members)
{
    archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open_filename(a, QFile::encodeName(path).constData());
    for (const ZipMember &m : members) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, m.name.constData());
        if (m.link) {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, m.bytes.constData());
            archive_entry_set_size(e, 0);
        } else {
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_size(e, m.bytes.size());
        }
        archive_entry_set_perm(e, 0644);
        archive_write_header(a, e);
        if (!m.link)
            archive_write_data(a, m.bytes.constData(), size_t(m.bytes.size()));
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// RedNotebook: nested marks, CJK, a heading, lists, a link, a picture that is
// there and one that is missing, categories.
inline void redNotebook(const QString &folder)
{
    write(folder + QStringLiteral("/pics/sun.png"), png());
    write(folder + QStringLiteral("/2024-03.txt"), R"(5:
  text: |-
    = Holiday =
    We went **out and //far away// today** with __friends__ and --no-- umbrella.
    - first thing
    - second thing
      - nested thing
    See [the map http://example.com/map] and [""pics/sun"".png] and [""pics/gone"".png].
    今天很好。**粗體字**
  Tags: {work: null, 旅行: null}
6: {text: 'Short day

    with a second line'}
7:
  text: "Quoted \"text\"\nnext line"
)");
}

// Day One: entries near midnight in two time zones, a photo, Markdown
// escapes, a starred entry.
inline QByteArray dayOneJson()
{
    return R"json({
  "metadata": {"version": "1.0"},
  "entries": [
    {
      "uuid": "A1",
      "creationDate": "2024-03-05T23:30:00Z",
      "timeZone": "Asia/Tokyo",
      "text": "Tokyo morning \\*not italic\\* 1\\. not a list\n\n![](dayone-moment://PHOTO1)",
      "tags": ["travel", "japan"],
      "starred": true,
      "photos": [{"identifier": "PHOTO1", "md5": "0123abcd", "type": "png"}]
    },
    {
      "uuid": "A2",
      "creationDate": "2024-03-06T03:00:00Z",
      "timeZone": "America/Los_Angeles",
      "text": "LA **evening**\n\n- one\n- two",
      "starred": false
    },
    {
      "uuid": "A3",
      "creationDate": "not a date",
      "timeZone": "UTC",
      "text": "lost"
    }
  ]
})json";
}

inline void dayOneZip(const QString &path)
{
    writeZip(path, {{"Journal.json", dayOneJson()}, {"photos/0123abcd.png", png(12, 10)}});
}

// jrnl: two entries on one day, written out of time order, and one on
// another day.
inline QByteArray jrnlJson()
{
    return R"json({
  "tags": {"@work": 1},
  "entries": [
    {"title": "Evening walk", "body": "Cold but clear.", "date": "2024-03-05", "time": "18:15", "tags": [], "starred": false},
    {"title": "Morning", "body": "Coffee first.\nThen @work.", "date": "2024-03-05", "time": "07:45", "tags": ["@work"], "starred": true},
    {"title": "Next day", "body": "", "date": "2024-03-06", "time": "12:00", "tags": [], "starred": false}
  ]
})json";
}

} // namespace Fixture
