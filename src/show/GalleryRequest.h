#pragma once

#include <QString>
#include <QStringList>

namespace vx {

class ShowModel;

// What the web-gallery dialog is opened with for the open show.
struct GalleryRequest {
    QString programFolder;
    QString title; // the show's title
    QString settingsFile; // data folder + "Gallery_" + show folder name + ".ini"
    QString sidePicture;
    QString productName;
    QStringList pictureList; // one line per picture: full path + " | " + caption
    bool photoArchiveMode = false;
    bool gradient = true;
};

// The gallery's picture list: for each picture row its full path, " | " and
// its caption.
QStringList GalleryPictureList(const ShowModel& model);

} // namespace vx
