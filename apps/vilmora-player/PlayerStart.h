#pragma once

#include <QString>
#include <QStringList>

namespace vx {

// What the player was asked to play, from its arguments and folders:
//  - a number N: show N of the shows root in the order of the show list
//    (the first show when there is no show N);
//  - a show folder: that show;
//  - nothing (the desktop shortcut, a CD-ROM): every show of the shows root;
//  - "/s" (how a screen saver is started), optionally followed by a folder:
//    every show of that folder, else of the screen-saver folder in the
//    documents folder, in a loop until any input; "/c" and "/p" (settings
//    and preview of a screen saver) have nothing to show.
// The shows root is the working folder the player is started in, or the
// player's own folder when only that one holds shows (a CD-ROM started from
// elsewhere). Its Language.ini (section PLAYER) gives the language and the
// player's texts.
struct PlayerStart {
    bool screenSaver = false;
    bool nothingToDo = false;
    QString showsRoot; // ends in '/'
    QStringList showFolders; // each ends in '/'
    QString language = QStringLiteral("ENGLISH");
    bool photoArchiveMode = false;
    // Texts 100001..100006: next picture, previous picture, pause, continue,
    // end the show, the hint how to end it.
    QStringList texts;

    static PlayerStart resolve(const QStringList& arguments, const QString& programPath,
        const QString& workingFolder, const QString& documentsFolder);
};

} // namespace vx
