#pragma once

#include <QString>

namespace vx {

// Web addresses the windows open: settings in EditionAddresses.ini of the
// program folder, section LINKS, each with a default.
struct WebLinks {
    QString ffmpegPage; // FFmpegPage
    QString ffmpegSource; // FFmpegSource: the sources of the FFmpeg build in use
    QString socialPage; // SocialPage: the maker's page on a social network
    QString tamborixPage; // TamborixPage_<language>: the photo editor's page in that language
};

WebLinks ReadWebLinks(const QString& programFolder, const QString& language);

// The default address of the update server: a reserved example host, so that
// nothing is contacted until Update.ini names a real one.
QString DefaultUpdateServer();

} // namespace vx
