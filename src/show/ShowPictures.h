#pragma once

#include <QDate>
#include <QImage>
#include <QString>

namespace vx {

// Pictures of a show on disk: thumbnails, ratings, dates and names.

// Quality rating of a picture, 5, 25, 50, 75, 90 or 100: by its pixel width
// when a picture is added, by width plus height when a show is loaded.
int QualityByWidth(int width);
int QualityBySum(int widthPlusHeight);

// What was learned about a picture while its thumbnail was made or checked.
struct PictureFacts {
    bool ok = false; // the picture could be read
    QString error; // why not, for the message to the user; names the file when it is not the picture
    int width = 0; // upright, as the picture is shown
    int height = 0;
    QString dateText; // EXIF date "DD.MM.YYYY", else the file date as text
    QString usedPath; // the picture actually read (a repaired copy when the original could not be)
};

// The file name of the thumbnail of a picture of a show: "_THUMB_" + the
// picture's file name. Where that would be longer than a file name may be,
// it is "_THUMB~" + the picture's name shortened with a digest of it (its
// extension kept), so that every picture the disk holds has a thumbnail and
// finds it again, and no other picture's plain thumbnail name is the same.
QString ShowThumbnailFileName(const QString& pictureName);
// The thumbnail of a picture of a show: its folder + ShowThumbnailFileName.
QString ShowThumbnailName(const QString& picturePath);

// Makes a thumbnail `height` pixels high (width rounded to keep the aspect) of
// the picture turned upright by its EXIF orientation, with the two white 2x2
// marks (bottom left, top right), as a 4:2:2 JPEG with the picture's EXIF
// block (its orientation set to 1). JPEGs are decoded at the strongest DCT
// reduction that still covers the thumbnail. A picture that Qt cannot read is
// decoded with the JPEG codec and a repaired copy is written to tempFolder
// (usedPath).
// A picture that cannot be read at all, whose data is damaged or incomplete,
// or whose header promises more than 100 megapixels, gives ok = false and the
// reason; no thumbnail is left behind.
PictureFacts MakeThumbnailFile(
    const QString& picturePath, const QString& thumbnailPath, const QString& tempFolder, int height = 70);

// Width, height (upright) and date of a picture without decoding its pixels.
PictureFacts ReadPictureFacts(const QString& picturePath);

// The picture's EXIF date as "DD.MM.YYYY" (taken, else the file date tag,
// else digitised); empty when it has none.
QString ExifDateText(const QString& picturePath);

// The file's date (creation, else last change) in local time; an invalid
// date when the file does not exist.
QDate FileDateOf(const QString& path);
// The same as the program shows it, "DD.MM.YYYY"; empty when missing.
QString FileDateText(const QString& path);

// A thumbnail or preview loaded for the grid: decoded at half size from 1000 KB
// on and at quarter size above 3000 KB. A picture that cannot be decoded is
// logged as "LoadFileException(MainForm.JpegToBmp): <path>" and gives a null image.
QImage JpegToBmp(const QString& path);

// folder + base + "_" + n + "." + extension for the first n from 1 that does
// not exist ("my.photo.jpg" -> "my.photo_1.jpg"; runs of dots count as one, so
// "a..b.jpg" -> "a.b_1.jpg"). A name without extension gets "name_1". Where
// the number would make the name longer than a file name may be, the base is
// cut (between characters) to make room.
QString UniqueTargetName(const QString& path);

// The next free show folder below the shows root: "Vilmora_" (German) or
// "Brindelux_" + a number of at least four digits, one more than the highest
// number after the first "_" of any sub-folder name. Returns showsRoot + that
// name, without a trailing '/' (like FShowFolder); *number receives the number.
QString NextShowFolderName(const QString& showsRoot, const QString& language, int* number = nullptr);

// Deletes the "_THUMB_" files of a show folder whose picture is gone. The
// picture's name is everything after the first "_THUMB_", looked up without
// regard to case; a shortened thumbnail name ("_THUMB~") stays while a
// picture of the folder has it.
void DeleteOrphanThumbnails(const QString& showFolder);

} // namespace vx
