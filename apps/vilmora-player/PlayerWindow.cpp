/*
 * Plays a list of show folders in one window, tying together an engine, the view that runs the
 * transitions and the music. begin() sets up the window and calls startShow(), which loads a show
 * and gives a new engine a function that composes its pictures. The engine's signals lead to
 * showPicture(), and the view's completion callback answers with transitionFinished(). After a
 * show, showEnded() moves on to the next index, until finish() emits ended(). m_engine is null
 * between shows and after the end, so code that can run then tests it first.
 */
#include "PlayerWindow.h"

#include "PlayerRecord.h"
#include "PlayerTexts.h"
#include "SlideComposer.h"

#include "effects/view/TransitionView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QWindow>

namespace vx {

namespace {

// How long the mouse pointer stays after the mouse moved, and how far a
// screen saver lets the mouse wander before it ends (a jitter is no input).
constexpr int kPointerMs = 2000;
// Counted as horizontal plus vertical distance from the first position seen: 5 right and 3 down
// make 8 and are ignored, one pixel more ends the screen saver.
constexpr int kMouseSlack = 8;

} // namespace

PlayerWindow::PlayerWindow(PlayerStart start, QWidget* parent)
    : QWidget(parent)
    , m_start(std::move(start))
    , m_view(new TTransitionView(this))
    , m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("PlayerWindow"));
    setWindowTitle(QStringLiteral("Vilmora-Player"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    m_view->setBgMode(bmNone);
    m_view->setColor(Qt::black);
    m_view->setProportional(true);
    m_view->setStretch(true);
    m_view->setCenter(true);
    // 20 steps of 40 ms: the transition takes as long as in the exported video.
    m_view->setStep(5);
    m_view->setDelay(40);
    m_view->setExactTiming(true);
    m_view->setOnStart([this](TTransitionView&, const Frame32&, Frame32&) {
        PlayerRecord::write(QStringLiteral("transition %1").arg(m_view->Style()));
    });
    // The engine may be gone by now, as startShow() and finish() delete it while the view lives
    // on. m_shownIndex is the picture showPicture() set last.
    m_view->setOnComplete([this](TTransitionView&) {
        PlayerRecord::write(QStringLiteral("shown %1").arg(m_shownIndex));
        if (m_engine) {
            m_engine->transitionFinished();
        }
    });

    m_message->setObjectName(QStringLiteral("PlayerMessage"));
    m_message->setStyleSheet(QStringLiteral(
        "QLabel { color: white; background: rgba(0, 0, 0, 170); padding: 10px; border-radius: 4px; }"));
    m_message->setWordWrap(false);
    m_message->hide();
    m_messageTimer.setSingleShot(true);
    connect(&m_messageTimer, &QTimer::timeout, m_message, &QWidget::hide);

    m_pointerTimer.setSingleShot(true);
    connect(&m_pointerTimer, &QTimer::timeout, this, [this] {
        setCursor(Qt::BlankCursor);
        m_view->setCursor(Qt::BlankCursor);
    });
    setCursor(Qt::BlankCursor);
    m_view->setCursor(Qt::BlankCursor);

    connect(&m_music, &MusicPlayer::started, this,
        [](const QString& file) { PlayerRecord::write(QStringLiteral("music ") + QDir(file).dirName()); });
    connect(&m_music, &MusicPlayer::skipped, this, [this](const QString& file, const QString& reason) {
        const QString text = PlayerTexts::unplayableMusic(m_start.language, QDir(file).dirName());
        PlayerRecord::write(QStringLiteral("skipped ") + text + QStringLiteral(" (") + reason + u')');
        qWarning("%s (%s)", qPrintable(text), qPrintable(reason));
        say({ text }, 6000);
    });

    qApp->installEventFilter(this);
}

// The engine is deleted before the view is stopped, so the completion callback finds none should
// Stop() run it. The view is a child widget and is deleted later, by the QWidget destructor.
PlayerWindow::~PlayerWindow()
{
    qApp->removeEventFilter(this);
    m_engine.reset();
    m_view->Stop();
}

// The size in device pixels: 1280 x 720 at a ratio of 1.5 gives 1920 x 1080. A tiny window still
// gives at least 16 x 16.
QSize PlayerWindow::frameSize() const
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    return (size() * ratio).expandedTo(QSize(16, 16));
}

// The geometry must be set before startShow(), because each show's composer takes its frame size
// from the window just once.
void PlayerWindow::begin()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // The first show decides between full screen and a window; a screen
    // saver always covers the screen.
    bool fullscreen = true;
    if (!m_start.screenSaver && !m_start.showFolders.isEmpty()) {
        fullscreen
            = PlayerShow::load(m_start.showFolders.first(), m_start.showsRoot, m_start.language).fullscreen;
    }
    if (fullscreen) {
        setGeometry(area);
        showFullScreen();
    } else {
        // Three quarters of the screen, centred: 1920 x 1080 gives 1440 x 810.
        const QSize windowed = area.size() * 3 / 4;
        setGeometry(QRect(area.center() - QPoint(windowed.width() / 2, windowed.height() / 2), windowed));
        show();
    }
    if (!m_start.screenSaver) {
        say({ m_start.texts.value(5) }, 3000);
    }
    startShow(0);
}

void PlayerWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
    m_message->setMaximumWidth(std::max(200, width() - 40));
}

// An index past the last show means that the round is over; an empty list gets there at once. The
// old engine goes first, so that none of its signals can meet the new m_show.
void PlayerWindow::startShow(int index)
{
    m_engine.reset();
    if (index >= m_start.showFolders.size()) {
        // A screen saver goes round its shows as long as one of them plays.
        if (m_start.screenSaver && m_playedThisRound) {
            // Cleared for the next round: if no show brings up a picture in it, the flag is still
            // false at its end and the screen saver finishes instead of circling for ever.
            m_playedThisRound = false;
            index = 0;
        } else {
            finish();
            return;
        }
    }
    m_showIndex = index;
    const QString folder = m_start.showFolders[index];
    m_show = PlayerShow::load(folder, m_start.showsRoot, m_start.language);
    PlayerRecord::write(QStringLiteral("show %1 %2").arg(index).arg(QDir(folder).dirName()));
    for (const QString& line : m_show.skipped) {
        PlayerRecord::write(QStringLiteral("skipped ") + line);
        qWarning("%s", qPrintable(line));
    }
    if (!m_show.skipped.isEmpty()) {
        say(m_show.skipped, 8000);
    }
    if (m_show.slides.empty()) {
        // Goes through the event loop, as direct calls would nest startShow() and showEnded()
        // deeper with each empty show in a row.
        QTimer::singleShot(0, this, [this] { showEnded(); });
        return;
    }
    std::vector<PlayerSlide> slides = m_show.slides;
    if (m_show.branding) {
        PlayerSlide end;
        end.seconds = 4;
        slides.push_back(end);
    }
    setWindowTitle(m_show.title.isEmpty() ? QStringLiteral("Vilmora-Player") : m_show.title);
    m_view->setColor(colorRefToQColor(m_show.backgroundColor));
    QPalette background = palette();
    background.setColor(QPalette::Window, colorRefToQColor(m_show.backgroundColor));
    setPalette(background);

    const auto composer = std::make_shared<SlideComposer>(
        m_show, frameSize(), m_start.photoArchiveMode, m_start.language == QLatin1String("GERMAN"));
    const bool loop = m_show.endlessPlay || (m_start.screenSaver && m_start.showFolders.size() == 1);
    // The function holds the composer and its own copy of the slides, closing picture included. It
    // reads nothing from m_show, which the next startShow() overwrites.
    m_engine = std::make_unique<PlayerEngine>(
        slides,
        [composer, slides](
            int i, QString* error) { return composer->compose(slides[std::size_t(i)], error); },
        loop);
    connect(m_engine.get(), &PlayerEngine::showPicture, this, &PlayerWindow::showPicture);
    connect(m_engine.get(), &PlayerEngine::pausedChanged, this, &PlayerWindow::pausedChanged);
    connect(m_engine.get(), &PlayerEngine::pictureSkipped, this, [this](int i, const QString& reason) {
        const QString text
            = PlayerTexts::unreadablePicture(m_start.language, m_engine->slides()[std::size_t(i)].fileName);
        PlayerRecord::write(QStringLiteral("skipped ") + text + QStringLiteral(" (") + reason + u')');
        qWarning("%s (%s)", qPrintable(text), qPrintable(reason));
        say({ text }, 6000);
    });
    connect(m_engine.get(), &PlayerEngine::finished, this, [this] {
        // Leaves the engine's own signal before it is deleted.
        QTimer::singleShot(0, this, [this] { showEnded(); });
    });
    m_music.play(m_show.music);
    m_engine->start();
}

// Called from a timer, so finish() may have run in the meantime; without the test a new show would
// start in a window that is ending.
void PlayerWindow::showEnded()
{
    if (m_ending) {
        return;
    }
    m_music.stop();
    startShow(m_showIndex + 1);
}

// The index is stored before the view runs, because the completion callback reads it. Reaching
// this point is what counts as played for exitCode(), finish() and the screen saver's round.
void PlayerWindow::showPicture(int index, const QImage& frame, int effect)
{
    m_playedAnything = true;
    m_playedThisRound = true;
    m_shownIndex = index;
    const PlayerSlide& slide = m_engine->slides()[std::size_t(index)];
    PlayerRecord::write(QStringLiteral("picture %1 %2 effect %3")
                            .arg(index)
                            .arg(slide.path.isEmpty() ? QStringLiteral("<end>") : slide.fileName)
                            .arg(effect));
    m_view->Stop();
    m_view->setPicture(frame);
    if (effect > 0) {
        m_view->setManual(false);
        m_view->setStyle(effect);
        m_view->Execute();
    } else {
        // A cut: the last step of a transition driven by hand shows the
        // picture whole and ends it.
        m_view->setManual(true);
        m_view->Execute();
        m_view->setProgress(100);
        m_view->setManual(false);
    }
}

void PlayerWindow::pausedChanged(bool paused)
{
    m_music.setPaused(paused);
    PlayerRecord::write(paused ? QStringLiteral("paused") : QStringLiteral("continued"));
    if (paused) {
        say({ m_start.texts.value(2) }, 0);
    } else {
        say({ m_start.texts.value(3) }, 1500);
    }
}

// A new message replaces the last one. Twelve lines come out as eight and an ellipsis, and 0
// milliseconds keeps the text up until another message follows.
void PlayerWindow::say(const QStringList& lines, int milliseconds)
{
    constexpr int kMostLines = 8;
    QStringList shown = lines.mid(0, kMostLines);
    if (lines.size() > kMostLines) {
        shown << QStringLiteral("…");
    }
    m_message->setText(shown.join(u'\n'));
    // As wide as its longest line, but a line longer than the window is
    // wrapped, so that the end of a long path or cause can be read.
    m_message->setWordWrap(false);
    // The 40 leave 20 pixels on each side: in a window 1024 wide, a line of 1500 gets 984 and
    // wraps. Wrapping must be on again before heightForWidth(), or the height would be that of
    // unwrapped lines.
    const int wanted = std::min(m_message->sizeHint().width(), std::max(200, width() - 40));
    m_message->setWordWrap(true);
    m_message->resize(wanted, m_message->heightForWidth(wanted));
    m_message->move(20, 20);
    m_message->show();
    m_message->raise();
    if (milliseconds > 0) {
        m_messageTimer.start(milliseconds);
    } else {
        // The timer of an earlier message would otherwise hide this one.
        m_messageTimer.stop();
    }
}

// Each movement restarts the timer, so the 2000 ms count from the last one. The constructor
// blanked the pointer on both widgets, so both are reset.
void PlayerWindow::revealPointer()
{
    unsetCursor();
    m_view->unsetCursor();
    m_pointerTimer.start(kPointerMs);
}

// Runs once, as m_ending is never set back. If nothing was played, the reasons stay up for 6000 ms
// before ended(). A key in that time emits ended() without stopping the timer, so receivers must
// accept the signal twice.
void PlayerWindow::finish()
{
    if (m_ending) {
        return;
    }
    if (!m_playedAnything) {
        // Say why nothing played, long enough to be read; any input ends it
        // sooner. A screen saver too: a black screen would hide it.
        m_engine.reset();
        QStringList lines = m_show.skipped;
        lines.prepend(PlayerTexts::nothingToPlay(m_start.language));
        PlayerRecord::write(QStringLiteral("nothing to play"));
        qWarning("%s", qPrintable(lines.first()));
        say(lines, 0);
        m_ending = true;
        QTimer::singleShot(6000, this, [this] { emit ended(); });
        return;
    }
    m_ending = true;
    m_engine.reset();
    m_music.stop();
    m_view->Stop();
    PlayerRecord::write(QStringLiteral("end"));
    emit ended();
}

// True means that the key is used up. Arrow keys are used up even when the show does not allow
// them; without an engine, only Escape is, until the player is ending, when every key is.
bool PlayerWindow::handleKey(int key)
{
    if (m_ending) {
        emit ended();
        return true;
    }
    if (key == Qt::Key_Escape) {
        finish();
        return true;
    }
    if (!m_engine) {
        return false;
    }
    switch (key) {
    case Qt::Key_Space:
        m_engine->togglePause();
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        if (m_show.arrowKeys) {
            m_engine->next();
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        if (m_show.arrowKeys) {
            m_engine->previous();
        }
        return true;
    default:
        return false;
    }
}

bool PlayerWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (m_start.screenSaver) {
        // Input ends the screen saver, also while it says why nothing played.
        const auto end = [this] {
            if (m_ending) {
                emit ended();
            } else {
                finish();
            }
        };
        if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::Wheel) {
            end();
            return true;
        }
        if (type == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // The first move only gives the reference point. That point stays put afterwards, so a
            // slow drift adds up until it exceeds the slack.
            if (!m_haveMousePosition) {
                m_haveMousePosition = true;
                m_firstMousePosition = at;
            } else if ((at - m_firstMousePosition).manhattanLength() > kMouseSlack) {
                end();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    // Qt delivers a key press to the native window first and then to a widget. Returning true at
    // the window stops it there, so that one press of space does not pause and continue again.
    // Keys sent to other objects, such as the open menu, pass through.
    if (type == QEvent::KeyPress
        && (watched == this || watched == m_view || watched == static_cast<QObject*>(windowHandle()))) {
        if (handleKey(static_cast<QKeyEvent*>(event)->key())) {
            return true;
        }
    } else if (type == QEvent::MouseMove) {
        revealPointer();
    }
    return QWidget::eventFilter(watched, event);
}

void PlayerWindow::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_start.screenSaver || !m_engine) {
        return;
    }
    revealPointer();
    QMenu menu(this);
    // The show may end while the menu is open; the actions then do nothing.
    const auto onEngine = [this](void (PlayerEngine::*action)()) {
        // The engine is looked up at the click and not when the menu is built, so the action
        // reaches the engine of whichever show is playing by then.
        return [this, action] {
            if (m_engine) {
                (m_engine.get()->*action)();
            }
        };
    };
    // The texts go by position: 0 next, 1 previous, 2 pause, 3 continue, 4 end, 5 the hint from
    // begin(). value() gives an empty text for a missing one.
    QAction* next = menu.addAction(m_start.texts.value(0), onEngine(&PlayerEngine::next));
    QAction* previous = menu.addAction(m_start.texts.value(1), onEngine(&PlayerEngine::previous));
    next->setEnabled(m_show.arrowKeys);
    previous->setEnabled(m_show.arrowKeys);
    menu.addAction(m_start.texts.value(m_engine->paused() ? 3 : 2), onEngine(&PlayerEngine::togglePause));
    menu.addSeparator();
    menu.addAction(m_start.texts.value(4), [this] { finish(); });
    menu.exec(event->globalPos());
}

} // namespace vx
