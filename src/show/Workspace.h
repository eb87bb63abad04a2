#pragma once

#include "show/ShowModel.h"

#include <QString>

namespace vx {

// Sets up the shows root from the installed content of the program folder
// (vilmora/...) and makes the work folders. Runs when the main window is
// created and before each start of the player. Every step is tried on its
// own and a failing one is skipped, so a half-deployed root is completed by
// the next call:
//  - a new shows root gets the pseudo show del/ (from vilmora/del/) and the
//    video work folder;
//  - every call copies the player template vilmora/Vilmora-Player under the
//    player's name for language and mode, and vilmora/Autorun.inf (German) or
//    vilmora/Brindelux-Autorun.inf as Autorun.inf, replacing both;
//  - the example show Vilmora_0001/ (German) or Brindelux_0001/ is copied from
//    vilmora/Vilmora_0001/ once, retitled outside German, and the player's
//    desktop shortcut is made with it;
//  - thumbs/ and gallery/ of the work folder and the video output and work
//    folders are made when missing;
//  - the shows root's Settings.ini is copied from vilmora/Settings.ini when
//    it has none.
void DeployWorkspace(
    const ShowFolders& folders, const QString& language, bool photoArchiveMode, const QString& desktopFolder);

// Puts a launcher of the shows root's player on the desktop, named like the
// player ("Vilmora-Player.desktop"), unless a launcher of any of the four
// players is there already. False when none was made.
bool CreatePlayerShortcut(
    const QString& showsRoot, const QString& language, bool photoArchiveMode, const QString& desktopFolder);

} // namespace vx
