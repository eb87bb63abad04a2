#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

class QTimer;
struct AVFrame;

namespace vx {

// What the player reports when its play state changes.
enum class PlayerState {
    Stopped, // stop() closed the file
    Playing,
    Paused,
    Ended, // the end of the file was played
};

// Plays one video file with its sound: a worker thread reads and decodes the
// file, the sound goes to the SDL audio device (resampled to what the device
// takes), and the pictures follow the sound's clock (a wall clock when the
// file has no sound or no sound output can be opened). The picture on show is
// kept as an image of the display size, letter-boxed at the video's display
// aspect; a window paints it.
//
// Everything the caller touches, and every signal, belongs to the thread that
// owns the object (the GUI thread); its event loop must run while it plays.
class VideoPlayer : public QObject {
    Q_OBJECT

public:
    explicit VideoPlayer(QObject* parent = nullptr);
    ~VideoPlayer() override; // closes the file and waits for the worker

    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Closes what is open, opens the file and plays it from its start.
    // fileOpened() is emitted before it returns. False, with the reason in
    // *error, when the file is missing or holds no picture that can be decoded.
    bool open(const QString& path, QString* error = nullptr);
    // Closes the file; emits stateChanged(Stopped) when one was open.
    void stop();
    void pause();
    void resume();
    // True while paused, ended, or when nothing is open.
    bool isPaused() const;
    bool isOpen() const;
    PlayerState state() const;
    // Back to the start of the file; the first picture is shown again, and
    // playing goes on when the player plays.
    void seekToStart();

    // The size of the area the pictures are shown in (at least 1 x 1).
    void setDisplaySize(const QSize& size);
    QSize displaySize() const { return m_displaySize; }

    // The length of the file in microseconds; 0 when it does not tell.
    qint64 durationUs() const;
    // The time of the file played so far, in microseconds from its start.
    qint64 positionUs() const;
    // The time of one picture, in microseconds (the stream's frame rate).
    qint64 frameDurationUs() const;
    // Whether the file's sound goes to a sound device, and the time of the
    // sound heard now (-1 without sound).
    bool hasAudio() const;
    qint64 audioClockUs() const;

    // The picture on show at the display size (null before the first one),
    // and its time in the file.
    QImage picture() const { return m_picture; }
    qint64 picturePtsUs() const { return m_picturePts; }
    // The stored frame size and the size it is shown at (display aspect).
    QSize videoSize() const;
    QSize displayAspectSize() const;

signals:
    // The file was opened; its length in microseconds (0: unknown).
    void fileOpened(qint64 durationUs);
    // The time played, in microseconds (several times a second while playing).
    void positionChanged(qint64 positionUs);
    void stateChanged(vx::PlayerState state);
    // A new picture is on show.
    void pictureChanged();

private:
    struct Session;

    void tick();
    void showFrame(const AVFrame* frame, qint64 pts);
    void setState(PlayerState state);

    std::unique_ptr<Session> m_session;
    QTimer* m_timer = nullptr;
    QSize m_displaySize { 320, 240 };
    QImage m_picture;
    qint64 m_picturePts = -1;
    qint64 m_lastPositionSent = -1;
    PlayerState m_state = PlayerState::Stopped;
    bool m_sdlReady = false;
};

} // namespace vx

Q_DECLARE_METATYPE(vx::PlayerState)
