#pragma once

#include "common/Colors.h"

#include <QString>

namespace vx {

// The settings of the web gallery, as the gallery settings file holds them
// in its section "SETTINGS". The defaults are the values used when a key is
// missing (or, for the numbers, holds no number).
struct GallerySettings {
    int SmallPicX = 80; // thumbnail size: height of landscape pictures, width of portrait ones
    int LargePicX = 250; // the same for the large pictures
    int Compression = 80; // kept and written back; the conversion does not use it
    int PicProRow = 4; // thumbnails per table row of the index page
    ColorRef BKGColor = 0xFFFFFF; // page background (white)
    ColorRef TextColor = 0x000000; // text and links (black)
    // Output folder, ending in '/' once set; empty when the file holds none
    // (ApplyDefaultOutputPath then gives the documents folder's "HTML-Gallery/").
    QString OutputPath;
    int Buttons = 0; // button picture set 0, 1 or 2
    bool TextVisible = false; // captions under the pictures
    bool FilenameVisible = false; // file names under the pictures
    bool ShapeVisible = true; // frame and shadow on the converted pictures

    bool operator==(const GallerySettings&) const = default;
};

// The section of the gallery settings file that holds the keys above.
inline const QString kGallerySettingsSection = QStringLiteral("SETTINGS");

// The file that is read when settingsFile does not exist yet: the program
// folder's "Gallery.ini".
QString GalleryDefaultsFile(const QString& programFolder);

// Reads the settings from settingsFile; when that file does not exist, from
// programFolder + "Gallery.ini"; when that does not exist either, the defaults.
// Flags are true only for the text "TRUE" (any case); a missing ShapeVisible
// is true. Buttons outside 0..2 give 0. Never fails.
GallerySettings LoadGallerySettings(const QString& settingsFile, const QString& programFolder);

// An empty output path becomes documentsFolder + "HTML-Gallery/"; a set one
// gets a trailing '/'.
void ApplyDefaultOutputPath(GallerySettings& settings, const QString& documentsFolder);

// Writes every key of the table into settingsFile (section "SETTINGS"), the
// output path with a trailing '/', the flags as "TRUE" / "FALSE"; other keys
// and sections of the file (the FTP access data) are kept. The folder must
// exist. False with the reason in *error when the file cannot be written.
bool SaveGallerySettings(
    const QString& settingsFile, const GallerySettings& settings, QString* error = nullptr);

} // namespace vx

// API ready
