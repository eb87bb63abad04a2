#pragma once

#include "show/ShowModel.h"

namespace vx {

// The shows root and the output folders below the user's documents folder.
// Their names follow the language: "Eigene Vilmoras/", "DVD-Vilmora/", ...
// under German, "Brindeluxs/", "DVD-Brindelux/", ... otherwise.
ShowFolders MakeShowFolders(const QString& documentsFolder, const QString& language,
    const QString& programFolder, const QString& workFolder, const QString& appDataFolder,
    const QString& tempFolder);

} // namespace vx
