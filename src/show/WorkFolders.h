#pragma once

#include "common/PrivateFolders.h"

#include <QByteArray>

namespace vx {

// The program's private work folders beside the user's folders: beside a
// chosen backup file (a backup's parts), beside the shows root and the data
// folder (a restore's unpacked parts and what it sets aside), beside the
// shows root (an import's new show). Each is a private folder
// (PrivateFolders.h) of one of these prefixes.
inline const QByteArray kBackupWorkPrefix = ".vilmorix-backup";
inline const QByteArray kRestoreWorkPrefix = ".vilmorix-restore";
inline const QByteArray kImportWorkPrefix = ".vilmorix-import";

// True for the name of such a folder, by the one name shape of private folders.
inline bool isWorkFolderName(const QByteArray& name)
{
    for (const QByteArray& prefix : { kBackupWorkPrefix, kRestoreWorkPrefix, kImportWorkPrefix }) {
        if (isPrivateFolderName(name, prefix)) {
            return true;
        }
    }
    return false;
}

} // namespace vx
