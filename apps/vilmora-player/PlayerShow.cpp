#include "PlayerShow.h"

#include "PlayerTexts.h"

#include "common/AtomicFile.h"
#include "common/FileError.h"
#include "common/IniFile.h"
#include "common/PathUtils.h"
#include "common/TextCodec.h"
#include "show/PictureSettings.h"
#include "show/ShowFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace vx {

namespace {

// The file of that name in the folder, whatever its letter case; empty when
// the name is no plain file name or no such file exists.
QString existingFile(const QString& folder, const QString& name)
{
    if (!isPlainFileName(name)) {
        return {};
    }
    const QString path = findFileCaseInsensitive(folder, name);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

// What is wrong with the text of an INI file of the show. Conservatively,
// a file is damaged when its bytes hold a control character other than tab,
// CR and LF (binary data: nothing in it can be trusted, so it is not used at
// all), or when a line that is not blank is neither a comment, a "[section]"
// line nor a "key=value" line (the keys that can be read are still used).
struct IniText {
    QString path; // empty when the folder has no such file
    bool binary = false;
    QStringList faults; // in the viewer's language
};

IniText checkIniText(const QString& folder, const QString& name, const QString& language)
{
    IniText text;
    const QString path = findFileCaseInsensitive(folder, name);
    if (path.isEmpty()) {
        return text;
    }
    const FileSnapshot snapshot = readFileSnapshot(path);
    if (!snapshot.stamp.exists) {
        return text; // a pipe or device counts as missing, as for the loads
    }
    text.path = path;
    text.binary = std::any_of(snapshot.bytes.begin(), snapshot.bytes.end(), [](char c) {
        const auto u = uchar(c);
        return (u < 0x20 && u != '\t' && u != '\r' && u != '\n') || u == 0x7f;
    });
    if (text.binary) {
        text.faults << PlayerTexts::binaryData(language);
        return text;
    }
    const QStringList lines = splitLines(decodeText(snapshot.bytes));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const bool iniLine = line.isEmpty() || line.startsWith(u';')
            || (line.startsWith(u'[') && line.contains(u']')) || line.indexOf(u'=') > 0;
        if (!iniLine) {
            text.faults << PlayerTexts::notAnIniLine(language, int(i) + 1);
            break;
        }
    }
    return text;
}

// Names a damaged file among the things left out.
void reportIniText(PlayerShow& show, const IniText& text, const QString& language)
{
    if (text.faults.isEmpty()) {
        return;
    }
    show.skipped << (text.binary ? PlayerTexts::unreadableFile(language, text.path, text.faults.first())
                                 : PlayerTexts::damagedFile(language, text.path, text.faults));
}

// A caption font size the player can use.
std::optional<int> fontSizeOf(const QString& stored)
{
    bool ok = false;
    const int size = stored.trimmed().toInt(&ok);
    return ok && size > 0 && size <= 400 ? std::optional<int>(size) : std::nullopt;
}

// Values of Options.ini the player reads but cannot use; each is replaced
// by its default. Effect names are not judged: a name the player does not
// know cuts to the picture, as the effect table's newer names would.
QStringList optionsValueFaults(const OptionsFile& options, const QString& path, const QString& language)
{
    QStringList faults;
    for (std::size_t i = 0; i < options.rows.size(); ++i) {
        if (!DisplaySeconds(options.rows[i].time)) {
            faults << PlayerTexts::invalidValue(
                language, OptionsFile::kTime + QString::number(i), options.rows[i].time);
        }
    }
    const TIniFile ini(path);
    if (ini.ValueExists(OptionsFile::kSection, OptionsFile::kFontSize) && !fontSizeOf(options.fontSize)) {
        faults << PlayerTexts::invalidValue(language, OptionsFile::kFontSize, options.fontSize);
    }
    const std::pair<QString, QString> flags[] = { { OptionsFile::kSection, OptionsFile::kBold },
        { OptionsFile::kBrandingSection, OptionsFile::kPlayer } };
    for (const auto& [section, key] : flags) {
        // A number reads the same whatever the default; anything else gives the default.
        if (ini.ValueExists(section, key)
            && ini.ReadInteger(section, key, 0) != ini.ReadInteger(section, key, 1)) {
            faults << PlayerTexts::invalidValue(language, key, ini.ReadString(section, key, QString()));
        }
    }
    return faults;
}

void applySettings(PlayerShow& show, const PlayerSettings& s)
{
    show.endlessPlay = s.endlessPlay;
    show.fullscreen = s.fullscreen;
    show.arrowKeys = s.manual;
    show.captionsVisible = s.captionsVisible;
    show.fileNamesVisible = s.fileNamesVisible;
    show.backgroundColor = s.backgroundColor;
    show.textColor = s.textColor;
    show.textOffset = s.textOffset;
}

} // namespace

PlayerShow PlayerShow::load(const QString& folder, const QString& showsRoot, const QString& language)
{
    PlayerShow show;
    show.folder = withTrailingSlash(folder);
    const QString& dir = show.folder;
    const auto unreadable = [&](const FileError& error) {
        show.skipped << PlayerTexts::unreadableFile(language, error.path(), error.reason());
    };

    try {
        const IniText text = checkIniText(dir, kVilmoraIniName, language);
        reportIniText(show, text, language);
        if (!text.binary) {
            if (const std::optional<VilmoraFile> vilmora = VilmoraFile::load(dir)) {
                show.title = vilmora->title;
            }
        }
    } catch (const FileError& error) {
        unreadable(error);
    }

    // The settings of the show itself; a show without them plays as the
    // show played last from this shows root.
    try {
        const QString own = findFileCaseInsensitive(dir, kSettingsIniName);
        const QString settingsFolder = own.isEmpty() && !showsRoot.isEmpty() ? showsRoot : dir;
        const IniText text = checkIniText(settingsFolder, kSettingsIniName, language);
        reportIniText(show, text, language);
        if (!text.binary) {
            applySettings(show, ShowSettingsFile::load(settingsFolder).settings);
        }
    } catch (const FileError& error) {
        unreadable(error);
    }

    PicturesFile pictures;
    try {
        pictures = PicturesFile::load(dir);
    } catch (const FileError&) {
        show.skipped << PlayerTexts::noPictureList(language, QDir::toNativeSeparators(dir));
    }

    std::optional<OptionsFile> options;
    try {
        IniText text = checkIniText(dir, kOptionsIniName, language);
        if (!text.binary) {
            options = OptionsFile::load(dir, int(pictures.lines.size()));
            if (options) {
                text.faults << optionsValueFaults(*options, text.path, language);
            }
        }
        reportIniText(show, text, language);
    } catch (const FileError& error) {
        unreadable(error);
    }
    if (options) {
        if (!options->fontText.trimmed().isEmpty()) {
            show.fontName = options->fontText.trimmed();
        }
        show.fontSize = fontSizeOf(options->fontSize).value_or(show.fontSize);
        show.fontBold = options->bold;
        show.branding = options->branding;
    }

    for (std::size_t i = 0; i < pictures.lines.size(); ++i) {
        const PictureLine& line = pictures.lines[i];
        if (line.fileName.isEmpty()) {
            continue;
        }
        const QString path = existingFile(dir, line.fileName);
        if (path.isEmpty()) {
            show.skipped << PlayerTexts::missingPicture(language, line.fileName);
            continue;
        }
        PlayerSlide slide;
        slide.path = path;
        slide.fileName = line.fileName;
        slide.caption = line.caption;
        slide.effectName = DefaultEffectName();
        slide.seconds = 4;
        if (options && i < options->rows.size()) {
            slide.effectName = options->rows[i].effect;
            slide.seconds = DisplaySeconds(options->rows[i].time).value_or(slide.seconds);
        }
        show.slides.push_back(slide);
    }

    const QString audioList = findFileCaseInsensitive(dir, kAudioIniName);
    if (!audioList.isEmpty()) {
        try {
            for (const QString& line : readLineFile(audioList)) {
                const QString name = line.trimmed();
                if (name.isEmpty()) {
                    continue;
                }
                const QString path = existingFile(dir, name);
                if (path.isEmpty()) {
                    show.skipped << PlayerTexts::missingMusic(language, name);
                } else {
                    show.music << path;
                }
            }
        } catch (const FileError& error) {
            unreadable(error);
        }
    }
    return show;
}

} // namespace vx
