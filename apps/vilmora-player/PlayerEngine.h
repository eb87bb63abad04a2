#pragma once

#include "PictureCache.h"
#include "PlayerShow.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <vector>

namespace vx {

// The sequence of one show without a window: which picture comes when and
// with which transition. The window shows what showPicture() asks for and
// reports back with transitionFinished(); the picture then stays for its
// seconds before the next one comes. Pictures are made ahead by a
// PictureCache; one that cannot be made is skipped and reported once.
//
// The transition into a picture is the picture's own effect (a random one
// for "Random"/"Zufall", drawn each time it is shown); "deactivated" and
// unknown names cut without a transition (effect 0). The maker's closing
// picture, when the show has branding, fades in after the last picture.
class PlayerEngine : public QObject {
    Q_OBJECT
public:
    // The effect of the maker's closing picture.
    static constexpr int kFadeEffect = 119;

    // `secondMs` is the length of a second of display time (tests shorten it).
    PlayerEngine(std::vector<PlayerSlide> slides, PictureCache::Maker maker, bool loop,
        QObject* parent = nullptr, int secondMs = 1000);

    const std::vector<PlayerSlide>& slides() const { return m_slides; }
    int current() const { return m_current; }
    bool paused() const { return m_paused; }
    bool isFinished() const { return m_phase == Phase::Done; }

    void start();
    // Steps at once, also during a transition or while paused (the pause
    // stays). Past the last picture the show ends, or starts again when it
    // loops; before the first one nothing happens unless it loops.
    void next();
    void previous();
    void togglePause();
    // The window has shown the transition into the current picture.
    void transitionFinished();
    // Ends the show now; finished() follows.
    void stop();

signals:
    // Show `frame` (picture `index`) with transition `effect` (0: cut).
    void showPicture(int index, const QImage& frame, int effect);
    void pictureSkipped(int index, const QString& reason);
    void pausedChanged(bool paused);
    void finished();

private:
    enum class Phase { Idle, Waiting, Transition, Holding, Done };

    void go(int index, int direction);
    void present();
    void pictureReady(int index);
    void advance(int direction);
    void finish();
    int effectFor(int index) const;

    std::vector<PlayerSlide> m_slides;
    PictureCache m_cache;
    bool m_loop;
    int m_secondMs;
    Phase m_phase = Phase::Idle;
    int m_current = -1;
    int m_direction = 1;
    int m_failedInRow = 0;
    bool m_paused = false;
    int m_remainingMs = 0;
    QTimer m_hold;
    QSet<int> m_reported;
};

} // namespace vx
