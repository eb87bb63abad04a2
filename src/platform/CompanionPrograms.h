#pragma once

#include "platform/ProcessRunner.h"

#include <QString>

namespace vx {

// The programs installed beside this one and how it calls them. Each is
// started with an argument vector; the Windows versions got one quoted
// parameter line, whose parts become the arguments here.

// The show player in the shows root: Vilmora-Player (German), Brindelux-Player
// (other languages), Kestrovian-Player / Pellucidor-Player in the photo-archive mode.
QString PlayerProgramName(const QString& language, bool photoArchiveMode);

// Runs the player in the shows root with the show's index (from 0) in the
// list of shows, or 0, and waits until it has ended.
ProcessResult RunShowPlayer(
    const QString& showsRoot, const QString& language, bool photoArchiveMode, int showIndex);

// The burner of the program folder. Windows Vista and later had a second one
// for video burns; this platform always takes TQVBurn.
QString BurnerProgramName(bool videoBurn);

// Burns a video file or a CD-ROM staging folder (given with its trailing '/'):
// arguments path, language and, for track-at-once, "USETAO". Waits for the
// burner; a burner that cannot start or exits with an error is reported to
// the user. True when it ran and reported success.
bool RunBurner(const QString& programFolder, const QString& pathToBurn, const QString& language,
    bool trackAtOnce, bool videoBurn);

// After a video burn the burner leaves its image files in the work folder.
void DeleteBurnerWorkFiles(const QString& encoderFolder);

// The CD ripper: writes Ripper.ini (section SETTINGS, key VilmoraDir = the
// show folder) into the data folder, runs Ripper from the program folder
// without arguments and waits for it.
ProcessResult RunRipper(const QString& programFolder, const QString& dataFolder, const QString& showFolder);

// Starts the updater with the downloaded file, without waiting. A program
// that cannot be started is reported to the user; false then.
bool StartUpdater(const QString& programFolder, const QString& downloadedFile);

// Runs the photo-ordering program with the list file and the product name
// and waits until it has ended (the windows keep working), so that the
// pictures it was handed can be removed afterwards. Not started: the caller
// tells the user.
ProcessResult RunPhotoOrdering(
    const QString& programFolder, const QString& listFile, const QString& productName);

} // namespace vx
