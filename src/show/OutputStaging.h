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
// Missing sources and failed copies are skipped and listed in failedFiles.
// The shows root must be an existing absolute folder.
CdRomStaging StageCdRom(const QString& showsRoot, const QString& language, bool photoArchiveMode,
    const QStringList& showFolderNames);

// What StageScreensaver made.
struct ScreensaverStaging {
    bool made = false; // staging folder filled and the list files written
    QString folder; // the staging folder, ending in '/'
    QString listFolder; // the folder holding the list files, ending in '/'
    QString error; // when not made: the path and why
    QStringList failedFiles; // files that could not be copied or written (for the log)
    QStringList sources; // the line pairs of SCRList.txt ...
    QStringList targets; // ... and SCRList2.txt
};

// Fills the screen-saver staging folder ScreensaverFolderName(language) of the
// documents folder and writes the installer's lists into listFolder (the
// private temporary folder). Nothing is written into the system folders here:
// every copy into systemFolder + "system/" and + "system32/" is a line pair of
// the lists, and every source is a file inside the staging folder.
//  - the staging folder is deleted with its content and made anew (as for the
//    CD-ROM); ltrdp13n.dll of the shows root, the shows root's own files and
//    each chosen show's files (in a folder of its name) are copied into it;
//  - listed: each "*.dll" of the shows root into both system folders unless a
//    file of that name is there already; the player as the screen-saver file
//    (ScreensaverFileName) into both, replacing an older one;
//  - Settings.ini of the staging folder gets [SETTINGS] Fullscreen=TRUE,
//    after the shows root's Settings.ini was copied, keeping its other keys;
//  - SCRSettings.txt (the staging folder, the shows root, the language),
//    SCRList.txt (sources) and SCRList2.txt (targets) in listFolder.
// The player is the shows root's slide-show player (Vilmora-Player under
// German, Brindelux-Player otherwise), or the photo-archive player when the
// shows root holds only that one. When made, the caller runs
// RunScreenSaverInstaller(programFolder, listFolder).
ScreensaverStaging StageScreensaver(const QString& showsRoot, const QString& documentsFolder,
    const QString& systemFolder, const QString& listFolder, const QString& language, bool photoArchiveMode,
    const QStringList& showFolderNames);

} // namespace vx
