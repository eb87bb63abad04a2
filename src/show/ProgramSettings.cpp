#include "show/ProgramSettings.h"

#include "common/IniFile.h"
#include "common/SysTools.h"
#include "show/ShowModel.h"

#include <QDir>

#include <limits>

namespace vx {

namespace {

using namespace GeneratorIni;

const QString kTrue = QStringLiteral("TRUE");
const QString kFalse = QStringLiteral("FALSE");

bool isText(const QString& value, const QString& word)
{
    return value.compare(word, Qt::CaseInsensitive) == 0;
}

QString trueFalse(bool value)
{
    return value ? kTrue : kFalse;
}

// A colour is its decimal Windows colour number. The Windows program wrote it
// signed, so a system colour arrives negative; unsigned numbers are taken too.
ColorRef readColor(const TIniFile& ini, const QString& key, ColorRef defaultValue)
{
    return ColorFromDecimalText(ini.ReadString(kSection, key, QString()), defaultValue);
}

// Calls pair(show value, settings value) for each setting of the open show
// that Generator.ini keeps too, so that both directions copy the same list.
template <typename Show, typename Settings, typename Pair>
void forSharedShowValues(Show& show, Settings& s, Pair pair)
{
    pair(show.endlessPlay, s.endlessPlay);
    pair(show.fullscreen, s.fullscreen);
    pair(show.manual, s.manual);
    pair(show.captionsVisible, s.captionsVisible);
    pair(show.fileNamesVisible, s.fileNamesVisible);
    pair(show.backgroundColor, s.backgroundColor);
    pair(show.textColor, s.textColor);
    pair(show.textOffset, s.textOffset);
    pair(show.branding, s.branding);
    pair(show.burnMode, s.burnMode);
}

} // namespace

ProgramSettings ReadProgramSettingsFile(const QString& path, const QString& programFolder)
{
    const TIniFile ini(path);
    const ProgramSettings d;
    ProgramSettings s;
    const auto text = [&ini](const QString& key, const QString& defaultValue) {
        return ini.ReadString(kSection, key, defaultValue);
    };
    const auto number = [&ini](const QString& key, int defaultValue) {
        return ini.ReadInteger(kSection, key, defaultValue);
    };
    const auto flag
        = [&ini](const QString& key, bool defaultValue) { return ini.ReadBool(kSection, key, defaultValue); };

    s.defaultTime = text(kDefaultTime, d.defaultTime);
    s.endlessPlay = isText(text(kStopVilmoraAtEnd, QString()), kFalse);
    s.fullscreen = !isText(text(kFullscreen, QString()), kFalse);
    s.manual = !isText(text(kManuell, QString()), kFalse);
    s.captionsVisible = isText(text(kPictureTextVisible, QString()), kTrue);
    s.fileNamesVisible = isText(text(kFileNameVisible, QString()), kTrue);
    s.backgroundColor = readColor(ini, kBKGColor, d.backgroundColor);
    s.textColor = readColor(ini, kTextColor, d.textColor);
    s.effect = number(kEffect, d.effect);
    s.slideSpeed = qBound(1, number(kSlidespeed, d.slideSpeed), 7);
    s.picSource = text(kPicSource, d.picSource);
    // The installed content is no place for the user's pictures; a folder
    // browser started there would only show the program's own files.
    if (AddTrailingBackslash(s.picSource).toUpper() == programFolder.toUpper()) {
        s.picSource = QDir::homePath() + '/';
    }
    s.branding = flag(kBranding, d.branding);
    s.balloonHints = flag(kBallonHints, d.balloonHints);
    s.textOffset = number(kTextOffset, d.textOffset);
    s.burnMode = number(kBurnMode, d.burnMode);
    s.audioPath = text(kAudioPath, d.audioPath);
    s.drive = AddTrailingBackslash(text(kDrive, d.drive)).toUpper();
    // A burn must be asked for anew each time; the stored box is not restored.
    s.burnWizardChkBurn = false;
    s.dvdWizardFormChkBurn = flag(kDVDWizardFormChkBurn, d.dvdWizardFormChkBurn);
    s.cbCodecs = number(kCbCodecs, d.cbCodecs);
    s.cbCodecQual = number(kCbCodecQual, d.cbCodecQual);
    s.cbResolution = number(kCbResolution, d.cbResolution);
    // An empty address would leave the portal button without a page.
    const auto address = [&text](const QString& key, const QString& defaultValue) {
        const QString value = text(key, defaultValue);
        return value.isEmpty() ? defaultValue : value;
    };
    s.uploadYouTube = address(kUploadYouTube, d.uploadYouTube);
    s.uploadMyVideo = address(kUploadMyVideo, d.uploadMyVideo);
    s.uploadClipfish = address(kUploadClipfish, d.uploadClipfish);
    return s;
}

void WriteProgramSettingsFile(const QString& path, const ProgramSettings& s)
{
    TIniFile ini(path);
    const auto text
        = [&ini](const QString& key, const QString& value) { ini.WriteString(kSection, key, value); };
    const auto number = [&ini](const QString& key, int value) { ini.WriteInteger(kSection, key, value); };
    const auto flag = [&ini](const QString& key, bool value) { ini.WriteBool(kSection, key, value); };

    ini.BeginUpdate();
    text(kDefaultTime, s.defaultTime);
    text(kStopVilmoraAtEnd, trueFalse(!s.endlessPlay));
    text(kFullscreen, trueFalse(s.fullscreen));
    text(kManuell, trueFalse(s.fullscreen && s.manual));
    text(kPictureTextVisible, trueFalse(s.captionsVisible));
    text(kFileNameVisible, trueFalse(s.fileNamesVisible));
    text(kBKGColor, ColorToDecimalText(s.backgroundColor));
    text(kTextColor, ColorToDecimalText(s.textColor));
    number(kEffect, s.effect);
    number(kSlidespeed, 4);
    text(kPicSource, s.picSource);
    flag(kBranding, s.branding);
    flag(kEffectsVisible, s.effectsVisible);
    flag(kBallonHints, s.balloonHints);
    number(kTextOffset, s.textOffset);
    number(kBurnMode, s.burnMode);
    text(kAudioPath, s.audioPath);
    text(kDrive, s.drive);
    flag(kBurnWizardChkBurn, s.burnWizardChkBurn);
    flag(kDVDWizardFormChkBurn, s.dvdWizardFormChkBurn);
    number(kCbCodecs, s.cbCodecs);
    number(kCbCodecQual, s.cbCodecQual);
    number(kCbResolution, s.cbResolution);
    text(kUploadYouTube, s.uploadYouTube);
    text(kUploadMyVideo, s.uploadMyVideo);
    text(kUploadClipfish, s.uploadClipfish);
    ini.EndUpdate();
}

void ApplyProgramSettings(const ProgramSettings& s, ShowModel& model)
{
    // An empty default time would reach Vilmora.ini of every new show, where
    // neither the player nor the video export can read it.
    if (!s.defaultTime.isEmpty()) {
        model.FDefaultTime = s.defaultTime;
    }
    model.FEffect = s.effect;
    model.FPicSource = s.picSource;
    model.FAudioPath = s.audioPath;
    model.FBurnDrive = s.drive;

    ShowSettings show = model.settings();
    forSharedShowValues(show, s, [](auto& to, const auto& from) { to = from; });
    model.setSettings(show);
}

void TakeProgramSettings(const ShowModel& model, ProgramSettings& s)
{
    s.defaultTime = model.FDefaultTime;
    s.effect = model.FEffect;
    s.picSource = model.FPicSource;
    s.audioPath = model.FAudioPath;
    s.drive = model.FBurnDrive;

    forSharedShowValues(model.settings(), s, [](const auto& from, auto& to) { to = from; });
}

} // namespace vx
