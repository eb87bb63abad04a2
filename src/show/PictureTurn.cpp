/*
 * Turns a picture in memory and, separately, brings a table row up to date with its file. The turn
 * writes no file and the refresh works from the row's path, so a turned picture must be saved
 * there before its row is refreshed. The row is replaced in one step at the end.
 */
#include "show/PictureTurn.h"

#include "common/SysTools.h"
#include "common/TitleCase.h"
#include "platform/ExifData.h"
#include "show/ShowPictures.h"
#include "show/ShowTables.h"

#include <QFileInfo>
#include <QTransform>

namespace vx {

QImage TurnedPicture(const QImage& picture, PictureTurn turn)
{
    switch (turn) {
    case PictureTurn::RotateLeft:
        // Qt's y axis points down, so a negative angle turns anticlockwise on screen.
        return picture.transformed(QTransform().rotate(-90));
    case PictureTurn::RotateRight:
        return picture.transformed(QTransform().rotate(90));
    case PictureTurn::Rotate180:
        return picture.transformed(QTransform().rotate(180));
    case PictureTurn::MirrorLeftRight:
        return picture.mirrored(true, false);
    case PictureTurn::UpsideDown:
        return picture.mirrored(false, true);
    }
    return picture;
}

bool RefreshChangedPicture(PictureTable& pictures, int row, const QString& tempFolder, QString* error)
{
    if (row < 0 || row >= pictures.count()) {
        // A row outside the table leaves error untouched.
        return false;
    }
    const PictureRow before = pictures.row(row);
    const QString thumbnail = ShowThumbnailName(before.path);
    const PictureFacts facts = MakeThumbnailFile(before.path, thumbnail, tempFolder);
    if (!facts.ok) {
        if (error) {
            *error = facts.error;
        }
        return false;
    }
    PictureRow after = before; // caption, time and transition stay
    after.fileName = TitleCaseText(FileBaseName(QFileInfo(before.path).fileName()));
    after.thumb = JpegToBmp(thumbnail);
    after.fileDate = FileDateText(before.path);
    const QString exifDate = ExifDateText(before.path);
    after.date = exifDate.isEmpty() ? after.fileDate : exifDate;
    // The sum survives a quarter turn: 400 + 300 equals 300 + 400.
    after.quality = QualityBySum(facts.width + facts.height);
    pictures.replaceRow(row, after);
    return true;
}

} // namespace vx
