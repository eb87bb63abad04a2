#pragma once

#include "common/Colors.h"

#include <QImage>
#include <QString>

namespace vx {

// One picture of the open show: a row of the picture grid InputGrid.
struct PictureRow {
    QString fileName; // GFilename: the file name without extension, in title case
    QString path; // GPath: full path of the picture copy in the show folder
    int quality = -1; // GQuality: 5, 25, 50, 75, 90 or 100; -1 unknown
    QString effect; // GEffect: the transition's name in the current language
    QString time; // GTime: the display time, a number followed by " sec"
    QImage thumb; // GThumb: the thumbnail, 70 pixels high
    QString date; // GDate: EXIF date of the picture, else its file date
    QString fileDate; // GFileDate: the file's date
    QString text; // GText: the caption, at most kMaxCaptionLength characters
};

// One music file of the open show: a row of AudioGrid.
struct AudioRow {
    QString title; // PLTitle
    QString artist; // PLArtist
    QString album; // PlAlbum
    QString genre; // PLGenre
    QString path; // PLPath: full path of the copy in the show folder
    QString duration; // PLDuration
};

// One picture of the folder being browsed: a row of the source grid OpenGrid.
struct SourceRow {
    QString file; // InpFile: file name
    QString path; // InpPath: full path
    QImage pic; // InpPic: thumbnail
    QString date; // InpDate: file date
    QString exif; // InpEXIF: EXIF date
};

inline constexpr int kMaxCaptionLength = 90;

// The settings of the open show and of the step-3 page.
struct ShowSettings {
    QString title; // TitleEdit
    bool endlessPlay = false; // EndlessPlayCheckBox
    bool fullscreen = true; // FullscreenCheckBox
    bool manual = true; // ManuellCheckBox (only with full screen)
    bool captionsVisible = false; // TextCheckBox
    bool fileNamesVisible = false; // PictureNameCheckBox
    ColorRef backgroundColor = 0; // BKGColorPanel / FBackgroundColor
    ColorRef textColor = 16777215; // TextColorPanel / FTextColor
    int textOffset = 0; // SpinEdit2 / FTextOffset
    QString fontName = QStringLiteral("Arial"); // NxFontComboBox1
    int fontSize = 0; // FontSizeCombo
    bool fontBold = false; // ChkFontBold
    bool branding = true; // BrandingChk / FBranding
    int burnMode = 0; // RGBurnMode: 0 disc at once, 1 track at once
    bool shutPC = false; // ChkShutPC
    int shutdownAction = 0; // ShutdownGroupBox item
};

bool operator==(const ShowSettings& a, const ShowSettings& b);

} // namespace vx
