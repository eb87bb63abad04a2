#pragma once

#include <QString>
#include <QStringList>

namespace vx {

// Picture information for the editor: the EXIF texts of a photo for the EXIF
// memo, and the format names of the status bar.

// The EXIF fields the editor shows. Read through Exiv2, so that both byte
// orders, text values stored inside their entry and the character-code prefix
// of the user comment are understood; every text is bounded in length.
class TExif {
public:
    TExif() { Clear(); }

    // Every field back at its start value.
    void Clear();

    // Clears the fields, then reads those of the file; a missing file, one
    // without EXIF data or one that cannot be parsed leaves them cleared, so
    // nothing of an earlier picture ever remains.
    void ReadFile(const QString& fileName);

    // The lines of the EXIF memo: description, make, model, orientation text,
    // copyright, date and time, taken, digitised, user comment. Empty when the
    // file had no EXIF data.
    QStringList MemoLines() const;

    bool HasExif = false;
    QString ImageDescription;
    QString Make;
    QString Model;
    int Orientation = 1; // 1..8 as in EXIF; other values as read
    QString OrientationText; // "Normal", ... see orientationText
    QString DateTime;
    QString ExifCopyright;
    QString DateTimeOriginal;
    QString DateTimeDigitized;
    QString UserComment;
};

// Texts longer than this (in characters) are cut.
inline constexpr int kMaxExifTextLength = 2000;

// "Normal", "Mirrored", "Rotated 180", "Rotated 180, mirrored", "Rotated 90
// left, mirrored", "Rotated 90 right", "Rotated 90 right, mirrored", "Rotated
// 90 left" for 1..8; "Unknown" for anything else.
QString orientationText(int orientation);

// The descriptive name of a file-format number of the imaging kit the
// program's status bar was designed around; "NOT SUPPORTED" for numbers it
// does not know.
QString GetLeadFileFormatName(int format);

} // namespace vx
