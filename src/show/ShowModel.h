#pragma once

#include "show/ShowRows.h"
#include "show/ShowTables.h"

#include <QObject>

namespace vx {

// The folders the open show and its outputs live in (all end in '/').
struct ShowFolders {
    QString programFolder; // FProgramFolder: installed content
    QString workFolder; // where the program keeps its own work files
    QString appDataFolder; // FAppDataFolder: the data folder
    QString tempFolder; // FTempFolder
    QString showsRoot; // FShowsRoot
    QString dvdFolder; // FDvdFolder
    QString encoderFolder; // FEncoderFolder
    QString cdRomFolder; // FCdRomFolder
    QString screensaverFolder; // FScreensaverFolder
};

// Everything that is the open show, without any widget: the picture, music and
// source rows, the settings of the show, and the working state the main window
// keeps beside them. The main window's grids and controls are views on it; the
// show store, the export and the other subsystems read and change it here.
class ShowModel : public QObject {
    Q_OBJECT
public:
    explicit ShowModel(QObject* parent = nullptr);

    PictureTable& pictures() { return m_pictures; } // InputGrid
    const PictureTable& pictures() const { return m_pictures; }
    AudioTable& audio() { return m_audio; } // AudioGrid
    const AudioTable& audio() const { return m_audio; }
    SourceTable& source() { return m_source; } // OpenGrid
    const SourceTable& source() const { return m_source; }

    const ShowSettings& settings() const { return m_settings; }
    // Replaces the settings; emits settingsChanged when anything differs.
    void setSettings(const ShowSettings& settings);

    ShowFolders folders;

    QString FShowFolder; // folder of the open show, no trailing '/'
    QString FShowTitle; // title of the open show
    QString FDefaultTime = QStringLiteral("5"); // default display time in seconds, as text
    bool FDiscardShow = false; // delete the show when it is left
    int FShowNumber = 0; // number of the show folder named last
    int FEffect = 0; // the stored effect setting
    int FCurrentRow = 0; // current row of the picture grid
    int FFramesPerSecond = 25;
    int FTransitionFrames = 12;
    bool FKestrovianMode = false; // photo-archive mode
    QString FCommandLineFolder; // a folder of pictures given on the command line
    QString FPicSource; // program settings
    QString FAudioPath;
    QString FBurnDrive;
    bool FHibernateAllowed = false;
    bool FInitializing = true; // until the program settings have been read
    QString FPreviewPicture1;
    QString FPreviewPicture2;

    // Unsaved changes. Every edit of the rows through the grid marks it.
    bool showModified() const { return m_modified; }
    void setShowModified(bool modified);
    void markModified() { setShowModified(true); }

    // True while a show is open (a show folder is set).
    bool hasShow() const { return !FShowFolder.isEmpty(); }

    // A copy of what an export or another reader needs, taken at one moment.
    struct Snapshot {
        std::vector<PictureRow> pictures;
        std::vector<AudioRow> audio;
        ShowSettings settings;
        ShowFolders folders;
        QString showFolder;
        QString showTitle;
        QString defaultTime;
        int framesPerSecond = 25;
        int transitionFrames = 12;
        bool photoArchiveMode = false;
    };
    Snapshot snapshot() const;

    // Empties the three tables and forgets the open show (folder, title,
    // changed and discard flags, current row), keeping settings and folders.
    void clearShow();

signals:
    void settingsChanged();
    void modifiedChanged(bool modified);

private:
    PictureTable m_pictures;
    AudioTable m_audio;
    SourceTable m_source;
    ShowSettings m_settings;
    bool m_modified = false;
};

} // namespace vx
