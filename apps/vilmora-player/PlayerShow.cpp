#include "PlayerShow.h"

#include "PlayerTexts.h"

#include "common/AtomicFile.h"
#include "common/FileError.h"
#include "common/PathUtils.h"
#include "show/ShowFiles.h"
#include "video/EncodingBackends.h"

#include <QDir>
#include <QFileInfo>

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
        if (const std::optional<VilmoraFile> vilmora = VilmoraFile::load(dir)) {
            show.title = vilmora->title;
        }
    } catch (const FileError& error) {
        unreadable(error);
    }

    // The settings of the show itself; a show without them plays as the
    // show played last from this shows root.
    try {
        const QString own = findFileCaseInsensitive(dir, kSettingsIniName);
        const QString settingsFolder = own.isEmpty() && !showsRoot.isEmpty() ? showsRoot : dir;
        applySettings(show, ShowSettingsFile::load(settingsFolder).settings);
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
        options = OptionsFile::load(dir, int(pictures.lines.size()));
    } catch (const FileError& error) {
        unreadable(error);
    }
    if (options) {
        if (!options->fontText.trimmed().isEmpty()) {
            show.fontName = options->fontText.trimmed();
        }
        bool ok = false;
        const int size = options->fontSize.trimmed().toInt(&ok);
        if (ok && size > 0 && size <= 400) {
            show.fontSize = size;
        }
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
            slide.seconds = std::max(0, DisplaySecondsFromCell(options->rows[i].time));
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
