/*
 * Steps through the slides as a small state machine. go() enters Waiting and asks the cache for
 * the picture, pictureReady() moves on to Transition and emits showPicture(), and
 * transitionFinished() starts the hold time, whose timer calls advance() to pick the next index
 * and return to go(). Done is final: no method leaves it, not even start().
 */
#include "PlayerEngine.h"

#include "effects/TransitionNames.h"

namespace vx {

PlayerEngine::PlayerEngine(
    std::vector<PlayerSlide> slides, PictureCache::Maker maker, bool loop, QObject* parent, int secondMs)
    : QObject(parent)
    , m_slides(std::move(slides))
    , m_cache(int(m_slides.size()), std::move(maker))
    , m_loop(loop)
    , m_secondMs(secondMs)
{
    m_hold.setSingleShot(true);
    m_hold.setTimerType(Qt::PreciseTimer);
    connect(&m_hold, &QTimer::timeout, this, [this] { advance(1); });
    connect(&m_cache, &PictureCache::ready, this, &PlayerEngine::pictureReady);
}

void PlayerEngine::start()
{
    if (m_phase != Phase::Idle) {
        return;
    }
    if (m_slides.empty()) {
        finish();
        return;
    }
    go(0, 1);
}

void PlayerEngine::go(int index, int direction)
{
    m_hold.stop();
    m_current = index;
    m_direction = direction;
    m_phase = Phase::Waiting;
    m_cache.prefetch(index, m_loop);
    // ready() comes only when a picture has just been made, so one already in the cache is taken
    // up here.
    if (m_cache.isReady(index)) {
        pictureReady(index);
    }
}

void PlayerEngine::pictureReady(int index)
{
    // The cache also announces pictures made ahead; only the one being waited for counts.
    if (m_phase != Phase::Waiting || index != m_current) {
        return;
    }
    if (m_cache.picture(index).isNull()) {
        if (!m_reported.contains(index)) {
            m_reported.insert(index);
            emit pictureSkipped(index, m_cache.error(index));
        }
        // A show none of whose pictures can be made ends instead of going
        // round for ever.
        if (++m_failedInRow >= int(m_slides.size())) {
            finish();
            return;
        }
        if (m_direction < 0 && m_current == 0 && !m_loop) {
            m_direction = 1; // nothing before it: on to the next one
        }
        // Keeping the direction lets a step back pass over a bad picture: from 5 past 4 to 3.
        advance(m_direction);
        return;
    }
    // Only failures with no shown picture between them add up to the end of the show.
    m_failedInRow = 0;
    present();
}

void PlayerEngine::present()
{
    m_phase = Phase::Transition;
    emit showPicture(m_current, m_cache.picture(m_current), effectFor(m_current));
}

int PlayerEngine::effectFor(int index) const
{
    const PlayerSlide& slide = m_slides[std::size_t(index)];
    if (slide.path.isEmpty()) {
        return kFadeEffect;
    }
    // A negative number for a name becomes 0, a cut.
    return std::max(0, TransitionNumberFromName(slide.effectName));
}

void PlayerEngine::transitionFinished()
{
    if (m_phase != Phase::Transition) {
        return;
    }
    m_phase = Phase::Holding;
    m_remainingMs = m_slides[std::size_t(m_current)].seconds * m_secondMs;
    // While paused the full time stays in m_remainingMs, and togglePause() starts the timer with
    // it later.
    if (!m_paused) {
        m_hold.start(m_remainingMs);
    }
}

void PlayerEngine::advance(int direction)
{
    if (m_phase == Phase::Idle || m_phase == Phase::Done) {
        return;
    }
    const int count = int(m_slides.size());
    int index = m_current + direction;
    if (index >= count) {
        if (!m_loop) {
            finish();
            return;
        }
        index = 0;
    } else if (index < 0) {
        if (!m_loop) {
            return;
        }
        index = count - 1;
    }
    go(index, direction);
}

void PlayerEngine::next()
{
    m_failedInRow = 0;
    advance(1);
}

void PlayerEngine::previous()
{
    m_failedInRow = 0;
    advance(-1);
}

void PlayerEngine::togglePause()
{
    if (m_phase == Phase::Done) {
        return;
    }
    m_paused = !m_paused;
    if (m_phase == Phase::Holding) {
        if (m_paused) {
            // A hold of 4000 ms paused after 1500 goes on later with 2500. In the other phases no
            // timer runs, so the flag alone changes.
            m_remainingMs = std::max(0, m_hold.remainingTime());
            m_hold.stop();
        } else {
            m_hold.start(m_remainingMs);
        }
    }
    emit pausedChanged(m_paused);
}

void PlayerEngine::stop()
{
    finish();
}

void PlayerEngine::finish()
{
    if (m_phase == Phase::Done) {
        return;
    }
    m_hold.stop();
    // Set before the signal, so a slot that calls stop() again returns at once.
    m_phase = Phase::Done;
    emit finished();
}

} // namespace vx
