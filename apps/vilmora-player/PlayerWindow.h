#pragma once

#include "MusicPlayer.h"
#include "PlayerEngine.h"
#include "PlayerShow.h"
#include "PlayerStart.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;

namespace vx {

class TTransitionView;

// The player's window: plays the shows it was started with one after the
// other, full screen unless a show asks for a window, with each show's
// music. Esc ends, space pauses, the arrow keys step (when the show allows
// it), the right mouse button offers the same as a menu; the mouse pointer
// is hidden while it rests. As a screen saver it plays in a loop and ends on
// any key, click or movement of the mouse.
class PlayerWindow : public QWidget {
    Q_OBJECT
public:
    explicit PlayerWindow(PlayerStart start, QWidget* parent = nullptr);
    ~PlayerWindow() override;

    // Shows the window and starts the first show.
    void begin();
    // 0 when something was played, 1 when nothing could be.
    int exitCode() const { return m_playedAnything ? 0 : 1; }
    TTransitionView* view() const { return m_view; }

signals:
    void ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize frameSize() const;
    void startShow(int index);
    void showEnded();
    void showPicture(int index, const QImage& frame, int effect);
    void pausedChanged(bool paused);
    void say(const QStringList& lines, int milliseconds);
    void revealPointer();
    void finish();
    bool handleKey(int key);

    PlayerStart m_start;
    TTransitionView* m_view;
    QLabel* m_message;
    QTimer m_messageTimer;
    QTimer m_pointerTimer;
    MusicPlayer m_music;
    PlayerShow m_show;
    std::unique_ptr<PlayerEngine> m_engine;
    int m_showIndex = -1;
    int m_shownIndex = -1;
    bool m_playedAnything = false;
    bool m_playedThisRound = false;
    bool m_ending = false;
    bool m_haveMousePosition = false;
    QPoint m_firstMousePosition;
};

} // namespace vx
