#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace vx {

// Plays one music file to the sound card, for listening to a track of the
// music list. The file is decoded with FFmpeg on a worker thread into a small
// buffer that the SDL audio device drains; everything the caller touches runs
// on the thread that owns the object (the GUI thread).
//
// One file plays at a time: play() stops what is playing first. Playback ends
// by stop(), by destroying the object, or at the end of the file, which emits
// finished(). Only MP3, WAV and WMA files are opened, and only from the local
// file system.
class AudioPreview : public QObject {
    Q_OBJECT

public:
    explicit AudioPreview(QObject* parent = nullptr);
    ~AudioPreview() override; // stops playback and waits for the worker

    AudioPreview(const AudioPreview&) = delete;
    AudioPreview& operator=(const AudioPreview&) = delete;

    // Stops what plays, opens the file, decodes its first sound and starts
    // playing. False, with the reason in *error when given, when the file is
    // missing, cannot be read, holds no sound that can be decoded, or no audio
    // output can be opened; nothing plays then and no signal is emitted.
    bool play(const QString& path, QString* error = nullptr);

    // Stops playback and closes the file and the audio device. Returns once
    // the worker has ended; does nothing when nothing plays. Emits nothing.
    void stop();

    // From a successful play() until stop(), or until finished()/failed() is
    // emitted.
    bool isPlaying() const;

    // Holds the sound where it is, or lets it go on; does nothing when
    // nothing plays.
    void setPaused(bool paused);

    // Milliseconds of the file handed to the audio device so far, and the
    // length of the file (0 when the file does not tell). Both are 0 when
    // nothing plays.
    qint64 positionMs() const;
    qint64 durationMs() const;

signals:
    // The end of the file was played. isPlaying() is already false.
    void finished();
    // Playback broke off after play() had succeeded (the file could no longer
    // be read or decoded). isPlaying() is already false.
    void failed(const QString& message);

private:
    struct Session;

    // Runs on the owner's thread when a session's sound has run out.
    void sessionEnded(quint64 id, const QString& error);

    std::unique_ptr<Session> m_session;
    quint64 m_nextId = 1;
    bool m_sdlReady = false;
};

} // namespace vx
