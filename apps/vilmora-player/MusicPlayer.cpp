/*
 * Plays a list of files round and round through one AudioPreview. Its finished and failed signals
 * both lead back to playFrom(), which tries the files in order until one starts. Once stop() has
 * emptied the list, that search has nothing to go through, so a late signal starts no music.
 */
#include "MusicPlayer.h"

namespace vx {

MusicPlayer::MusicPlayer(QObject* parent)
    : QObject(parent)
{
    connect(&m_audio, &AudioPreview::finished, this, [this] { playFrom(m_index + 1); });
    connect(&m_audio, &AudioPreview::failed, this, [this](const QString& reason) {
        emit skipped(m_files.value(m_index), reason);
        playFrom(m_index + 1);
    });
}

void MusicPlayer::play(const QStringList& files)
{
    stop();
    m_files = files;
    playFrom(0);
}

void MusicPlayer::stop()
{
    m_audio.stop();
    m_files.clear();
}

void MusicPlayer::setPaused(bool paused)
{
    m_paused = paused;
    m_audio.setPaused(paused);
}

void MusicPlayer::playFrom(int index)
{
    // One round over the list at most: a list of files that all fail ends here.
    for (int tried = 0; tried < m_files.size(); ++tried) {
        // With 3 files, index 3 gives 0: the first follows the last.
        m_index = (index + tried) % int(m_files.size());
        const QString file = m_files[m_index];
        QString reason;
        if (m_audio.play(file, &reason)) {
            // Carries a pause set earlier over to the file just started.
            m_audio.setPaused(m_paused);
            emit started(file);
            return;
        }
        emit skipped(file, reason);
    }
    m_files.clear();
}

} // namespace vx
