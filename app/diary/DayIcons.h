#pragma once
// The six day icon pictures: Images/img1.BMP ... img6.BMP under the
// application directory, Windows bitmaps; picture n is drawn for icon number n.
//
// Picture names are matched without regard to case: "img1.BMP" and
// "img1.bmp" name one picture, as on the file system the pictures come from.
// When a directory holds both spellings, "imgN.BMP" is the one used.

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace DayIcons {

inline constexpr int kCount = 6;

// appDir + "Images/"; appDir ends with '/'.
QString imagesDir(const QString &appDir);

// The file of picture n (1..6): the existing file whose name is "imgN.BMP" in
// any letter case, or imagesDir + "imgN.BMP" when there is none.
QString picturePath(const QString &appDir, int n);

// Picture n, or a null image when its file is missing or not a readable
// picture (the icon then shows no picture; start-up goes on).
QImage loadPicture(const QString &appDir, int n);

// A picture made ready to draw: the colour of its top-left pixel is
// transparent. Null for a null image.
QPixmap transparentPixmap(const QImage &image);

// Copies sourcePath over picture n: over the existing file of either spelling,
// or to imagesDir + "imgN.bmp" when there is none. The picture it replaces is
// kept first in imagesDir + "replaced/" (as "imgN-YYYYMMDD-HHMMSS.bmp"), so
// no picture is ever lost; an identical one is not kept twice. The old picture
// is replaced atomically, so a failed copy leaves it whole. Returns false when
// the source cannot be read or the picture cannot be written.
bool replacePicture(const QString &appDir, int n, const QString &sourcePath);

// The folder where replaced pictures are kept.
QString replacedDir(const QString &appDir);

// Puts the six pictures that ship with the program back (each replaced one
// kept as replacePicture keeps it). Returns how many were put back.
int restoreShippedPictures(const QString &appDir);

// The names of the files in a directory, sorted by name without regard to
// case; empty when the directory is missing.
QStringList fileNames(const QString &dir);

} // namespace DayIcons
