#pragma once

#include "show/ShowFiles.h"
#include "show/ShowModel.h"

#include <QStringList>

#include <functional>

namespace vx {

class AtomicFileSet;
class FolderNames;

// Loads, saves and leaves the open show and adds or removes its pictures: the
// show folder on disk and the ShowModel are kept in step here. What the main
// window shows along the way (caption, progress, preview, buttons, labels,
// music list) it does in the hooks; an unset hook is skipped, so tests need
// no window. Messages go through Prompter::current().
class ShowStore {
public:
    struct Hooks {
        // The window caption: the product name, and " : " + title when withTitle.
        std::function<void(bool withTitle, const QString& title)> showCaption;
        // The load's progress bar: shown at done of total, and hidden again.
        // The status line follows the making of thumbnails.
        std::function<void(int done, int total)> progress;
        std::function<void()> progressFinished;
        std::function<void(const QString& text)> statusText;
        // A show was loaded into the model: hide the preview and delete the
        // undo files, then show the preview of the first row, fill the caption
        // box, enable the picture buttons and the print studio, start the
        // preview timer.
        std::function<void()> showLoaded;
        // A picture is about to be removed: empty the caption box and disable
        // the picture tools.
        std::function<void()> pictureRemoving;
        // The number of pictures changed: the target label and the picture count.
        std::function<void()> pictureCountChanged;
        // Music list of FShowFolder into the model (from its Audio.ini).
        std::function<void()> reloadAudioList;
        std::function<void()> updateShowInfo;
        std::function<void()> writeProgramSettings;
        // The caption font list; QFontDatabase::families() when unset.
        std::function<QStringList()> fontFamilies;
    };

    explicit ShowStore(ShowModel& model);

    Hooks hooks;

    // Set by the commands that add pictures while they call AddPictureToShow:
    // only then does an added picture get its row.
    bool FAddingRows = false;

    // Opens the show in folder (with or without a trailing '/'). A folder
    // without Vilmora.ini only empties the title and sets the default time
    // to "4". When a file of the show is missing (Pictures.ini) or cannot be
    // read, the user is told which and why, the show open before stays as it
    // was and the result is false. An untitled show gets a new show folder
    // name (FShowFolder) and is written there when it is saved.
    bool LoadShow(const QString& folder);

    // Writes the open show into its folder; with startPlayer the player then
    // shows it. The title is the title box's (settings().title), or the one
    // the show had when the box was emptied; a show without any title is not
    // written (message 10001). A show
    // without pictures and without music has its folder deleted instead. A
    // failed write is reported with the file and the reason and leaves the
    // show modified. True when the show was saved (or deleted).
    bool SaveShow(bool startPlayer);

    // Writes Options.ini, then Pictures.ini, of the open show from its rows;
    // the second also when the first failed. Failures are reported. An
    // untitled show's pictures and music, still in the folder it was loaded
    // from, are first copied into its own folder.
    bool SavePictureList();

    // Saves the open show when it has changes and is not discarded; deletes
    // its folder when it is discarded.
    void LeaveCurrentShow();

    // Copies a picture into the show folder (made when missing, under a
    // unique name on a clash) with its thumbnail. With FAddingRows set it gets
    // a row, inserted at position when 0 <= position < count - 1, else
    // appended; the row's index is returned. A picture that cannot be read
    // or copied is reported, and neither a file nor a row is left: -1.
    int AddPictureToShow(const QString& path, int position);

    // Removes a row; its picture copy is deleted unless another row shows it.
    void RemovePictureFromShow(int row);

private:
    struct WriteError {
        QString path;
        QString reason;
    };

    std::vector<PictureRow> readPictureRows(
        const QString& folder, const PicturesFile& list, const OptionsFile* options) const;
    // Safe on any thread: calls no hook. madeThumbnail is set when the
    // picture had no thumbnail yet.
    PictureRow readPictureRow(const QString& path, const FolderNames& names, bool* madeThumbnail) const;
    void applyLoadedSettings(
        const VilmoraFile& vilmora, const ShowSettingsFile& settingsFile, const OptionsFile* options);
    void finishLoad();
    bool adoptOutsideFiles(AtomicFileSet& set, std::vector<WriteError>& errors);
    void stagePictureList(AtomicFileSet& set, std::vector<WriteError>& errors);
    void reportSaveFailure(const std::vector<WriteError>& errors);
    bool hasMusic() const;
    bool deleteFolderOfShow();
    QString fontNameFor(int index, const QString& text) const;
    int fontIndexOf(const QString& name) const;
    void setStatus(const QString& text) const;
    void countChanged() const;

    ShowModel& m_model;
};

} // namespace vx
