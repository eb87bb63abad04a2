#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace vx {

// The credits: the libraries this program is built on, each with the licence
// it is used under, and links to the FFmpeg project and to the sources of the
// FFmpeg build in use.
class TFCredits : public QDialog {
    Q_OBJECT
public:
    explicit TFCredits(QWidget* parent = nullptr);

    // Captions in the current language; the addresses from the link settings.
    void FormShow();

    // "name - licence" for every library linked into the program.
    static QStringList LinkedLibraries();
    // The FFmpeg sentence with the licence of the FFmpeg build actually linked.
    static QString FFmpegLicenceText();

    QString FFmpegPage;
    QString SourcePage;
    // Opens an address with the desktop; ShellOpenDocument unless replaced.
    std::function<bool(const QString&)> openDocument;

    QLabel* Label1 = nullptr; // "This program uses technology from:"
    QLabel* Label2 = nullptr; // the FFmpeg sentence
    QLabel* LibrariesLabel = nullptr;
    QLabel* FFmpegLink = nullptr;
    QLabel* SourceLink = nullptr;
    QPushButton* CloseButton = nullptr;
};

} // namespace vx
