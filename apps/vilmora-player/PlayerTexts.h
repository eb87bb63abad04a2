#pragma once

#include <QString>
#include <QStringList>

namespace vx {

// What the player says about a show it cannot play in full, in the language
// of the player's Language.ini (English for an unknown one).
struct PlayerTexts {
    static QString missingPicture(const QString& language, const QString& name);
    static QString unreadablePicture(const QString& language, const QString& name);
    static QString missingMusic(const QString& language, const QString& name);
    static QString unplayableMusic(const QString& language, const QString& name);
    static QString unreadableFile(const QString& language, const QString& path, const QString& reason);
    // A file that was read in part: the first three reasons are named.
    static QString damagedFile(const QString& language, const QString& path, const QStringList& reasons);
    // Reasons why an INI file cannot be used in whole or in part.
    static QString binaryData(const QString& language);
    static QString notAnIniLine(const QString& language, int line);
    static QString invalidValue(const QString& language, const QString& key, const QString& value);
    static QString noPictureList(const QString& language, const QString& folder);
    static QString nothingToPlay(const QString& language);
};

} // namespace vx
