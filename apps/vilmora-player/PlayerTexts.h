#pragma once

#include <QString>

namespace vx {

// What the player says about a show it cannot play in full, in the language
// of the player's Language.ini (English for an unknown one).
struct PlayerTexts {
    static QString missingPicture(const QString& language, const QString& name);
    static QString unreadablePicture(const QString& language, const QString& name);
    static QString missingMusic(const QString& language, const QString& name);
    static QString unplayableMusic(const QString& language, const QString& name);
    static QString unreadableFile(const QString& language, const QString& path, const QString& reason);
    static QString noPictureList(const QString& language, const QString& folder);
    static QString nothingToPlay(const QString& language);
};

} // namespace vx
