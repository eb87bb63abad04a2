#pragma once

#include <QString>
#include <QStringList>

namespace vx {

// Folder of the CD-ROM output inside the shows root: "CDROM-Vilmora/" under
// German, "CDROM-Brindelux/" otherwise.
QString CdRomFolderName(const QString& language);

// Folder of the screen-saver output inside the documents folder:
// "Vilmora_Screensaver/" under German, "Brindelux_Screensaver/" otherwise.
QString ScreensaverFolderName(const QString& language);

// Name of the screen-saver file in the system folders:
// German "Vilmorix Bildschirmschoner.scr" / "Kestrovian Bildschirmschoner.scr",
// otherwise "Brindelix Screensaver.scr" / "Pellucidor Screensaver.scr"
// (slide-show / photo-archive mode).
QString ScreensaverFileName(const QString& language, bool photoArchiveMode);

// The question whether a running video export is to be aborted. An unknown
// language gets the English text.
QString ConfirmAbortVideoText(const QString& language, bool photoArchiveMode);

// What StageCdRom made.
struct CdRomStaging {
    bool made = false; // the staging folder was emptied and made again
    QString folder; // the staging folder, ending in '/'
    QString error; // when not made: the path and why (for the message to the user)
    QStringList failedFiles; // sources that could not be copied (for the log)
    // Copies that failed although their source is there (a full disk, a
    // folder that cannot be made): each the target and why. Any of them
    // makes the output incomplete, and it must not be reported as made.
    QStringList copyErrors;
};

// Fills the CD-ROM staging folder CdRomFolderName(language) of the shows root:
//  - the folder is deleted with its content (symbolic links in it are removed,
//    never followed; nothing but exactly this folder is deleted) and made anew;
//  - every file of the shows root itself (not its folders), hidden ones too,
//    is copied into it and made a plain file the user can read and write
//    (programs stay executable, so the player still starts from the disc);
//  - each chosen show folder, in order, with everything in it; a name that is
//    not a plain folder name of the shows root is skipped;
//  - Autorun.inf of the shows root;
//  - in the photo-archive mode the slide-show player of the shows root under
//    the photo-archive player's name.
// Missing sources (and pipes or devices) are skipped and listed in
// failedFiles; copies that fail although their source is there are listed in
// copyErrors as well.
// The shows root must be an existing absolute folder.
CdRomStaging StageCdRom(const QString& showsRoot, const QString& language, bool photoArchiveMode,
    const QStringList& showFolderNames);

// What StageScreensaver made.
struct ScreensaverStaging {
    bool made = false; // the staging folder was emptied and made again
    QString folder; // the staging folder, ending in '/'
    QString error; // when not made: the path and why
    QStringList failedFiles; // files that could not be copied or written (for the log)
    QStringList copyErrors; // as for the CD-ROM: any of them makes the output incomplete
    QStringList installed; // the files written into the system folders, in order
};

// Makes the screen saver: fills the staging folder
// ScreensaverFolderName(language) of the documents folder and copies the
// screen saver straight into systemFolder + "system/" and + "system32/"
// (each made when missing); no installer program is involved.
//  - the staging folder is deleted with its content and made anew (as for the
//    CD-ROM); ltrdp13n.dll of the shows root and the shows root's own files
//    are copied into it;
//  - each "*.dll" of the shows root goes into both system folders unless a
//    file of that name (in any case) is there already, which stays as it is;
//  - the player goes into both as the screen-saver file
//    (ScreensaverFileName), replacing an older one (a link there is replaced,
//    never written through);
//  - each chosen show's files go into a folder of its name in the staging folder;
//  - Settings.ini of the staging folder gets [SETTINGS] Fullscreen=TRUE,
//    after the shows root's Settings.ini was copied, keeping its other keys.
// The player is the shows root's slide-show player (Vilmora-Player under
// German, Brindelux-Player otherwise), or the photo-archive player when the
// shows root holds only that one. Failed copies are skipped and listed in
// failedFiles. Nothing at all is touched when the shows root is missing or
// lies inside the staging folder.
ScreensaverStaging StageScreensaver(const QString& showsRoot, const QString& documentsFolder,
    const QString& systemFolder, const QString& language, bool photoArchiveMode,
    const QStringList& showFolderNames);

} // namespace vx
