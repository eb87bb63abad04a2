/*
 * Moves a GallerySettings value in and out of one section of an ini file. Loading starts from the
 * struct's own defaults, picks one file and overlays the values found there; saving writes the
 * fields back under the same key constants. Filling in the default output folder is a separate
 * step, so a caller that wants it runs ApplyDefaultOutputPath after loading.
 */
#include "gallery/GallerySettings.h"

#include "common/FileError.h"
#include "common/IniFile.h"
#include "common/PathUtils.h"

#include <QFileInfo>

namespace vx {

namespace {

// Loading and saving share these names, so a changed spelling would leave the values in existing
// files unread.
const QString kSmallPicX = QStringLiteral("SmallPicX");
const QString kLargePicX = QStringLiteral("LargePicX");
const QString kCompression = QStringLiteral("Compression");
const QString kPicProRow = QStringLiteral("PicProRow");
const QString kBKGColor = QStringLiteral("BKGColor");
const QString kTextColor = QStringLiteral("TextColor");
const QString kOutputPath = QStringLiteral("OutputPath");
const QString kButtons = QStringLiteral("Buttons");
const QString kTextVisible = QStringLiteral("TextVisible");
const QString kFilenameVisible = QStringLiteral("FilenameVisible");
const QString kShapeVisible = QStringLiteral("ShapeVisible");

// The fallback counts just when the key is absent. A ShapeVisible of "1" therefore reads as false,
// although a missing one reads as true.
bool readFlag(const TIniFile& ini, const QString& key, bool missing)
{
    const QString text = ini.ReadString(
        kGallerySettingsSection, key, missing ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    return text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

QString flagText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

} // namespace

QString GalleryDefaultsFile(const QString& programFolder)
{
    return withTrailingSlash(programFolder) + QStringLiteral("Gallery.ini");
}

GallerySettings LoadGallerySettings(const QString& settingsFile, const QString& programFolder)
{
    GallerySettings settings;
    QString file = settingsFile;
    // The choice is made for the file as a whole: once settingsFile exists, a key it lacks gets
    // the built-in default and is not looked up in Gallery.ini.
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        file = GalleryDefaultsFile(programFolder);
        if (!QFileInfo::exists(file)) {
            return settings;
        }
    }
    const TIniFile ini(file);
    const QString& s = kGallerySettingsSection;
    // The current field doubles as the fallback, which keeps the defaults of these numbers and
    // colours in one place, the struct.
    settings.SmallPicX = ini.ReadInteger(s, kSmallPicX, settings.SmallPicX);
    settings.LargePicX = ini.ReadInteger(s, kLargePicX, settings.LargePicX);
    settings.Compression = ini.ReadInteger(s, kCompression, settings.Compression);
    settings.PicProRow = ini.ReadInteger(s, kPicProRow, settings.PicProRow);
    settings.BKGColor = ColorFromDecimalText(ini.ReadString(s, kBKGColor, QString()), settings.BKGColor);
    settings.TextColor = ColorFromDecimalText(ini.ReadString(s, kTextColor, QString()), settings.TextColor);
    settings.OutputPath = withTrailingSlash(ini.ReadString(s, kOutputPath, QString()));
    settings.Buttons = ini.ReadInteger(s, kButtons, 0);
    // A stored 3 or -1 becomes 0.
    if (settings.Buttons < 0 || settings.Buttons > 2) {
        settings.Buttons = 0;
    }
    settings.TextVisible = readFlag(ini, kTextVisible, false);
    settings.FilenameVisible = readFlag(ini, kFilenameVisible, false);
    // The fallback equals the struct's initial value, so a missing key and a missing file give the
    // same result.
    settings.ShapeVisible = readFlag(ini, kShapeVisible, true);
    return settings;
}

void ApplyDefaultOutputPath(GallerySettings& settings, const QString& documentsFolder)
{
    // A path of blanks counts as empty here, but a path that is kept is not trimmed.
    if (settings.OutputPath.trimmed().isEmpty()) {
        settings.OutputPath = withTrailingSlash(documentsFolder) + QStringLiteral("HTML-Gallery/");
    } else {
        settings.OutputPath = withTrailingSlash(settings.OutputPath);
    }
}

// The settings passed in stay unchanged; the slash is added to the written text. A FileError
// thrown anywhere in the update ends in the one handler, which tolerates a null error pointer.
bool SaveGallerySettings(const QString& settingsFile, const GallerySettings& settings, QString* error)
{
    try {
        TIniFile ini(settingsFile);
        const QString& s = kGallerySettingsSection;
        ini.BeginUpdate();
        ini.WriteString(s, kSmallPicX, QString::number(settings.SmallPicX));
        ini.WriteString(s, kLargePicX, QString::number(settings.LargePicX));
        ini.WriteInteger(s, kCompression, settings.Compression);
        ini.WriteInteger(s, kPicProRow, settings.PicProRow);
        ini.WriteString(s, kTextColor, ColorToDecimalText(settings.TextColor));
        ini.WriteString(s, kBKGColor, ColorToDecimalText(settings.BKGColor));
        ini.WriteString(s, kOutputPath, withTrailingSlash(settings.OutputPath));
        ini.WriteInteger(s, kButtons, settings.Buttons);
        ini.WriteString(s, kTextVisible, flagText(settings.TextVisible));
        ini.WriteString(s, kFilenameVisible, flagText(settings.FilenameVisible));
        ini.WriteString(s, kShapeVisible, flagText(settings.ShapeVisible));
        ini.EndUpdate();
    } catch (const FileError& e) {
        if (error) {
            *error = QString::fromStdString(e.what());
        }
        return false;
    }
    return true;
}

} // namespace vx
