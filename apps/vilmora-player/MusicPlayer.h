#pragma once

#include "platform/AudioPreview.h"

#include <QObject>
#include <QStringList>

namespace vx {

// The music of a show: its files one after the other, from the first again
// after the last, for as long as the show plays. A file that cannot be played
// is skipped (and reported); when none can, the show goes on silently.
class MusicPlayer : public QObject {
    Q_OBJECT
public:
    explicit MusicPlayer(QObject* parent = nullptr);

    void play(const QStringList& files);
    void stop();
    void setPaused(bool paused);

signals:
    void started(const QString& file);
    void skipped(const QString& file, const QString& reason);

private:
    void playFrom(int index);

    AudioPreview m_audio;
    QStringList m_files;
    int m_index = 0;
    bool m_paused = false;
};

} // namespace vx
