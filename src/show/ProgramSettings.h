#pragma once

#include "common/Colors.h"

#include <QString>

namespace vx {

class ShowModel;

// Section and key names of Generator.ini, the user's last choices.
namespace GeneratorIni {
inline const QString kSection = QStringLiteral("SETTINGS");
inline const QString kDefaultTime = QStringLiteral("DefaultTime");
inline const QString kStopVilmoraAtEnd = QStringLiteral("StopVilmoraAtEnd");
inline const QString kFullscreen = QStringLiteral("Fullscreen");
inline const QString kManuell = QStringLiteral("Manuell");
inline const QString kPictureTextVisible = QStringLiteral("PictureTextVisible");
inline const QString kFileNameVisible = QStringLiteral("FileNameVisible");
inline const QString kBKGColor = QStringLiteral("BKGColor");
inline const QString kTextColor = QStringLiteral("TextColor");
inline const QString kEffect = QStringLiteral("Effect");
inline const QString kSlidespeed = QStringLiteral("Slidespeed");
inline const QString kPicSource = QStringLiteral("PicSource");
inline const QString kBranding = QStringLiteral("Branding");
inline const QString kEffectsVisible = QStringLiteral("EffectsVisible");
inline const QString kBallonHints = QStringLiteral("BallonHints");
inline const QString kTextOffset = QStringLiteral("TextOffset");
inline const QString kBurnMode = QStringLiteral("BurnMode");
inline const QString kAudioPath = QStringLiteral("AudioPath");
inline const QString kDrive = QStringLiteral("Drive");
inline const QString kBurnWizardChkBurn = QStringLiteral("BurnWizardChkBurn");
inline const QString kDVDWizardFormChkBurn = QStringLiteral("DVDWizardFormChkBurn");
inline const QString kCbCodecs = QStringLiteral("CbCodecs");
inline const QString kCbCodecQual = QStringLiteral("CbCodecQual");
inline const QString kCbResolution = QStringLiteral("CbResolution");
inline const QString kUploadYouTube = QStringLiteral("UploadYouTube");
inline const QString kUploadMyVideo = QStringLiteral("UploadMyVideo");
inline const QString kUploadClipfish = QStringLiteral("UploadClipfish");
// Written only by the language change; the settings never read or write it.
inline const QString kLanguage = QStringLiteral("Language");
} // namespace GeneratorIni

// Everything Generator.ini keeps, with the values a missing key stands for.
struct ProgramSettings {
    QString defaultTime; // FDefaultTime
    bool endlessPlay = false; // EndlessPlayCheckBox
    bool fullscreen = true; // FullscreenCheckBox
    bool manual = true; // ManuellCheckBox
    bool captionsVisible = false; // TextCheckBox
    bool fileNamesVisible = false; // PictureNameCheckBox
    ColorRef backgroundColor = 0; // FBackgroundColor
    ColorRef textColor = 16777215; // FTextColor
    int effect = 1; // FEffect
    int slideSpeed = 4; // AdvTrackBar1 (1..7); it changes nothing and is always written as 4
    QString picSource; // FPicSource
    bool branding = true; // BrandingChk
    bool effectsVisible = true; // the effect strip is shown; written, never read
    bool balloonHints = true; // the help-balloon menu entry's check mark
    int textOffset = 0; // FTextOffset / SpinEdit2
    int burnMode = 0; // RGBurnMode
    QString audioPath; // FAudioPath
    QString drive; // FBurnDrive
    bool burnWizardChkBurn = false; // the CD-ROM burn question's burn-at-once box
    bool dvdWizardFormChkBurn = false; // the format page's burn box
    int cbCodecs = 0; // the format page's codec list
    int cbCodecQual = 2; // the format page's quality list
    int cbResolution = 0; // the format page's resolution list
    // The upload pages of the three video portals the result dialog offers.
    QString uploadYouTube = QStringLiteral("https://www.youtube.com/upload");
    QString uploadMyVideo = QStringLiteral("https://www.myvideo.de/upload");
    QString uploadClipfish = QStringLiteral("https://www.clipfish.de/upload");

    bool operator==(const ProgramSettings&) const = default;
};

// Reads Generator.ini; a missing file, a missing key and a value that cannot
// be read each give that key's default, and the other keys are read all the
// same. A picture folder equal to programFolder (the installed content, where
// no pictures of the user live) becomes the user's home folder; the burn
// drive gets a trailing '/' (after "X:" or a text of three or more
// characters) and upper case; the CD-ROM burn question always starts with
// its burn-at-once box unticked.
ProgramSettings ReadProgramSettingsFile(const QString& path, const QString& programFolder);

// Writes every key except Language, in the file's order, as one replacement
// of the file; other keys in it (Language among them) are kept. Throws
// FileError when the file cannot be written.
void WriteProgramSettingsFile(const QString& path, const ProgramSettings& settings);

// Gives the open show the program's values: default time (an empty one leaves
// the show's own), effect, folders, burn drive, colours, caption offset, the
// check boxes, branding and burn mode.
void ApplyProgramSettings(const ProgramSettings& settings, ShowModel& model);
// The reverse: takes those values from the show into settings; the values
// the show does not hold (format page, effect strip, help balloons, speed)
// stay as they are.
void TakeProgramSettings(const ShowModel& model, ProgramSettings& settings);

} // namespace vx
