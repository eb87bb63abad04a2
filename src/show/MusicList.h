#pragma once

#include "show/DiskspaceEstimate.h"
#include "show/ShowModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vx {

class AudioInfo;

// The texts of the show information labels.
struct ShowInfoTexts {
    QString picNr; // PicNrLabel: the number of pictures
    QString showTime; // ShowTimeLabel: "ca. 42 sec", or "0 sec" without pictures
    QString zielfenster; // ZielfensterLabel: "In the show: 12 pictures"
    QString cdSize; // ShowCDSizeLabel: "ca. 7 Mb"
};

// The music of the open show: the files in its folder, their order in
// Audio.ini and the music rows of the model, kept in step. Only plain file
// names from Audio.ini are used, and only files inside the show folder are
// ever deleted. What the window shows along the way (labels, the selected row,
// the media player) it does in the hooks; an unset hook is skipped, so tests
// need no window. Messages go through Prompter::current().
class MusicList {
public:
    struct Hooks {
        // The media player lets go of its file; errors are its own business.
        std::function<void()> closePlayer;
        // AudioTrackLBL: the number of music rows.
        std::function<void(const QString& text)> audioTrackText;
        // AudioTimeLabel: the music's total time.
        std::function<void(const QString& text)> audioTimeText;
        // PicNrLabel, ShowTimeLabel, ZielfensterLabel and ShowCDSizeLabel.
        std::function<void(const ShowInfoTexts& texts)> showInfo;
        // The first row of AudioGrid becomes the selected one.
        std::function<void()> selectFirstRow;
    };

    // More music rows than this are refused.
    static constexpr int kMaxAudioFiles = 300;
    // An empty picture time cell counts this many seconds, transition included.
    static constexpr int kEmptyTimeSeconds = 5;

    explicit MusicList(ShowModel& model);

    Hooks hooks;
    // The format page's estimate, refreshed after the show information; may be null.
    DiskspaceEstimate* diskspace = nullptr;
    // Set by adding and removing music, cleared by every reload.
    bool FMusicChanged = false;

    // Adds music files from disk: the limit, the file dialog, then every
    // chosen file is checked (44100 Hz stereo MP3 or WAV, an intact first MP3
    // frame, a WMA without DRM). The first file that fails is reported and
    // ends the adding before anything is copied. The others are copied into
    // the show folder under their copy name and listed in Audio.ini; a copy
    // that fails is reported and ends the copying. Then the list is reloaded.
    void OpenAudioBitBtnClick();

    // Removes the music rows at the given indexes and, after asking, their
    // files (a file another row still plays stays, as does one outside the
    // show folder). Without rows it says that some must be selected.
    void DeleteAudioBitBtnClick(const QList<int>& selectedRows);

    // Moves a music row and writes the new order to Audio.ini.
    void MoveAudioRow(int from, int to);

    // Rebuilds the music rows from the show folder's Audio.ini, or from the
    // folder's MP3 and WAV files when there is none; unlisted MP3 and WAV
    // files are deleted. A listed file that fails the format check is
    // reported and left out of the rows, but stays listed and on disk.
    void ReloadAudioList();

    // Entering the output step: the player lets go of its file, and the list
    // is reloaded when the music changed.
    void RefreshMusicList();

    // Durations and tags into the rows, then the track and time labels.
    void FillAudioDurations();

    // Recomputes the show information labels (a picture time cell that is no
    // whole number becomes "3 sec"), then the format page's estimate.
    void UpdateShowInfo();

    // The CD ripper fills the show folder and Audio.ini; then the list is reloaded.
    void StartRipper();

    // The file of the last of the selected rows for information and
    // playing; empty, after saying that a row must be selected, when none is.
    QString SelectedAudioFile(const QList<int>& selectedRows) const;

    // The show information texts of the pictures and the files in the show
    // folder. Time cells that hold no whole number are set to "3 sec".
    static ShowInfoTexts ShowInfo(PictureTable& pictures, const QString& showFolder);
    // Seconds the pictures are shown, one second of transition each.
    static qint64 CountShowTime(PictureTable& pictures);

    // The name a music file gets in the show folder: " .mp3" becomes ".mp3"
    // and every blank "_" ("My Song .MP3" -> "My_Song.mp3").
    static QString AudioCopyName(const QString& fileName);
    // "ca. 143 sec", or "0 sec" for nothing.
    static QString AudioTimeText(qint64 seconds);
    static QString LimitMessage(bool photoArchiveMode);
    static QString FormatMessage(const QString& fileName);
    static QString BrokenMp3Message(const QString& path);
    static QString DrmMessage(const QString& path);

private:
    // Why a file cannot be added, as the message to show; empty when it can.
    static QString AddProblem(const QString& path);
    // The message for a listed file that fails the format check.
    static QString FormatProblem(const AudioInfo& info, const QString& path);
    QString showFolder() const;
    bool insideShowFolder(const QString& path) const;
    AudioRow rowFor(const QString& path) const;
    // Writes Audio.ini: the names given, then the names held back by the last
    // reload. Nothing is written while the show folder does not exist yet.
    void writeAudioList(QStringList names);
    void writeAudioListFromGrid();
    void reloadFromList(const QString& listFile);
    void reloadFromFolder();
    void tellTrackCount();

    ShowModel& m_model;
    // Listed files the last reload left out of the rows, and their folder.
    QStringList m_heldBack;
    QString m_heldBackFolder;
};

} // namespace vx
