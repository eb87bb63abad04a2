#pragma once

#include "video/VideoPlayer.h"

#include <QDialog>

class QPushButton;
class QTimer;

namespace vx {

class TImageTrackBar;

// The black area the preview's pictures are shown in, centred.
class TVideoPanel : public QWidget {
    Q_OBJECT
public:
    explicit TVideoPanel(QWidget* parent = nullptr);
    // The picture on show; a null picture clears the panel to black.
    void setPicture(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

// Plays the video an export has just written, in a black panel, with play,
// pause and stop buttons and a position bar. Showing it starts the video;
// hiding it stops it.
class TFVideoPreview : public QDialog {
    Q_OBJECT
public:
    explicit TFVideoPreview(QWidget* parent = nullptr);
    ~TFVideoPreview() override;

    // The file to play; set before the window is shown.
    QString VideoFile;
    // The length the player reported when the file opened (microseconds).
    qint64 MediaDuration = 0;

    TVideoPanel* Panel1 = nullptr;
    TImageTrackBar* TrackBar1 = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnPause = nullptr;
    QPushButton* CloseBtn = nullptr;
    QTimer* StartPlayTimer = nullptr;
    VideoPlayer* FFPlayer = nullptr;

    void btnOpenClick();
    void btnPauseClick();
    void btnStopClick();
    void CloseBtnClick();
    // Whether the window was last closed with its close button (the export
    // window then goes on to its result).
    bool ClosedByCloseButton() const { return m_closedByButton; }

    // The player's events.
    void FFPlayerFileOpen(qint64 duration);
    void FFPlayerPosition(qint64 position);
    void FFPlayerState(PlayerState state);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_closedByButton = false;
};

} // namespace vx
