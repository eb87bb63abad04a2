/*
 * Runs a PlayerWindow inside the test process, sends it keys, mouse events and a menu request, and
 * reads back the frame on screen, the message label and the ended signal. The pictures are plain
 * red and green, so a colour tells which one is shown. They stay for 100 seconds, far longer than
 * the tests look at them, so a change of picture comes from the input. Files and root have to be
 * altered before open, which resolves the start and begins the show.
 */
#include "PlayerWindow.h"

#include "PlayerFixtures.h"

#include "effects/view/TransitionView.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vx {
namespace {

// A shows root with one show of a red and a green picture that stay long.
class PlayerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::FixtureShow show;
        show.pictures = { { "red.jpg", "Caption", "Fade", "100", Qt::red },
            { "green.jpg", "", "Fade", "100", Qt::green } };
        test::writeShow(root + "Brindelux_0001/", show);
    }

    std::unique_ptr<PlayerWindow> open(bool screenSaver)
    {
        // As a screen saver the window is given the root explicitly, otherwise the show with index
        // 0.
        const QStringList arguments = screenSaver ? QStringList { "/s", root } : QStringList { "0" };
        auto window
            = std::make_unique<PlayerWindow>(PlayerStart::resolve(arguments, root + "player", root, root));
        window->begin();
        return window;
    }

    // The colour in the middle of the frame on screen once no transition runs.
    static QColor settledColour(PlayerWindow& window, QColor wanted)
    {
        // The result of the wait is ignored: after a timeout the last colour seen is returned, and
        // the caller's comparison fails with it.
        QColor seen;
        (void)QTest::qWaitFor(
            [&] {
                const QImage frame = window.view()->currentFrame();
                if (window.view()->Busy() || frame.isNull()) {
                    return false;
                }
                // A third of the way down stays clear of the caption band at the bottom.
                seen = frame.pixelColor(frame.width() / 2, frame.height() / 3);
                // Red and green are enough to tell the two pictures apart: (255, 0) against (0,
                // 255). The tolerance of 40 is there because JPEG does not keep colours exactly.
                return qAbs(seen.red() - wanted.red()) < 40 && qAbs(seen.green() - wanted.green()) < 40;
            },
            kWatchdogMs);
        return seen;
    }

    static bool close(QColor a, QColor b)
    {
        return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40
            && qAbs(a.blue() - b.blue()) < 40;
    }

    // Empty both for a missing label and for a hidden one, so a test that expects a text fails in
    // either case.
    static QString message(PlayerWindow& window)
    {
        const QLabel* label = window.findChild<QLabel*>("PlayerMessage");
        return label && label->isVisible() ? label->text() : QString();
    }

    // Only guards against a hang: every wait is for a state.
    static constexpr int kWatchdogMs = 120000;
    // Not const, as one test puts an empty folder in its place.
    QString root = test::freshDir("root");
};

TEST_F(PlayerWindowTest, ShowsThePictureFullScreenWithItsCaptionAndHidesThePointer)
{
    auto window = open(false);
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_EQ(window->cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(message(*window), "Press Esc to end the show.");
    ASSERT_TRUE(close(settledColour(*window, Qt::red), Qt::red));
    // The frame is made at the window's size, with the caption on a black
    // band at the bottom.
    const QImage frame = window->view()->currentFrame();
    EXPECT_EQ(frame.size(), window->size());
    // Counts bright pixels in the lowest 30 rows. Black, grey and white have equal red and green,
    // while the picture's red would differ by about 255 and stop the test.
    int light = 0;
    for (int y = frame.height() - 30; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            // White text on the black band, never the red picture.
            ASSERT_LT(qAbs(c.red() - c.green()), 40) << x << "," << y;
            light += c.green() > 200 ? 1 : 0;
        }
    }
    // A black band without text would pass the colour check above; the bright pixels prove that
    // the caption is drawn.
    EXPECT_GT(light, 20);
}

TEST_F(PlayerWindowTest, KeysPauseStepAndEnd)
{
    auto window = open(false);
    // Waits until the first transition is over, so the keys meet a standing picture.
    ASSERT_TRUE(close(settledColour(*window, Qt::red), Qt::red));
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_EQ(message(*window), "Pause");
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_EQ(message(*window), "Continue");
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_TRUE(close(settledColour(*window, Qt::green), Qt::green));
    QTest::keyClick(window.get(), Qt::Key_Left);
    EXPECT_TRUE(close(settledColour(*window, Qt::red), Qt::red));
    // Has to exist before the key is sent, because a spy records only what is emitted after its
    // creation.
    QSignalSpy ended(window.get(), &PlayerWindow::ended);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(ended.count(), 1);
    // 0 for a show that was played; with nothing to play the code is 1.
    EXPECT_EQ(window->exitCode(), 0);
}

TEST_F(PlayerWindowTest, TheRightMouseButtonOffersTheKeysAsAMenu)
{
    auto window = open(false);
    ASSERT_TRUE(close(settledColour(*window, Qt::red), Qt::red));
    QStringList entries;
    // The menu runs its own event loop; it is answered once it is open.
    QTimer answer;
    answer.setInterval(10);
    // sendEvent below does not return while the menu is open, so the answer must come from a timer
    // that the menu's own loop keeps running. It looks every 10 ms until a popup is there.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            return;
        }
        // Stopped first, so that the menu is answered once.
        answer.stop();
        for (QAction* action : menu->actions()) {
            entries << action->text();
        }
        QAction* end = menu->actions().last();
        // Closing lets the menu's loop end, and the action is triggered afterwards. The pointer
        // stays good, since the menu still exists while this handler runs.
        menu->close();
        end->trigger();
    });
    answer.start();
    QSignalSpy ended(window.get(), &PlayerWindow::ended);
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(50, 50), window->mapToGlobal(QPoint(50, 50)));
    QApplication::sendEvent(window.get(), &click);
    // The empty text is the separator before the last entry.
    EXPECT_EQ(entries, QStringList({ "Next picture", "Previous picture", "Pause", "", "End the show" }));
    // The signal may have arrived while the event was handled; waiting for another one would then
    // run into the timeout.
    EXPECT_TRUE(ended.count() == 1 || ended.wait(kWatchdogMs));
}

// A show that asks for a window and no stepping with the arrow keys.
TEST_F(PlayerWindowTest, PlaysInAWindowAndIgnoresTheArrowKeysWhenTheShowSaysSo)
{
    // Replaces the settings written by SetUp, and must do so before open reads them.
    test::writeFile(root + "Brindelux_0001/Settings.ini", "[SETTINGS]\nFullscreen=FALSE\nManuell=FALSE\n");
    auto window = open(false);
    EXPECT_FALSE(window->isFullScreen());
    ASSERT_TRUE(close(settledColour(*window, Qt::red), Qt::red));
    QTest::keyClick(window.get(), Qt::Key_Right);
    // That nothing happens cannot be waited for as a state, so the window gets 300 ms in which a
    // transition would have begun.
    QTest::qWait(300);
    EXPECT_FALSE(window->view()->Busy());
    const QImage frame = window->view()->currentFrame();
    EXPECT_TRUE(close(frame.pixelColor(frame.width() / 2, frame.height() / 3), Qt::red));
}

TEST_F(PlayerWindowTest, NamesADamagedOptionsFileOnScreen)
{
    // Four zero bytes, with the length given because a C string would end before the first.
    test::writeFile(root + "Brindelux_0001/Options.ini", QByteArray("\0\0\0\0", 4));
    auto window = open(false);
    // The message about the file stands where an intact show has the hint about Esc.
    EXPECT_EQ(message(*window),
        root
            + "Brindelux_0001/Options.ini cannot be read (it holds binary data, not text); the defaults are "
              "used.");
    // The show plays all the same.
    EXPECT_TRUE(close(settledColour(*window, Qt::red), Qt::red));
}

// A screen saver with nothing to play says so instead of a black screen,
// and any input ends it then as before.
TEST_F(PlayerWindowTest, AScreenSaverWithNothingToPlaySaysSoUntilInput)
{
    // Set after SetUp has written its show, so that show stays behind in the old root.
    root = test::freshDir("empty");
    auto window = open(true);
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_EQ(message(*window), "There is nothing to play.");
    QSignalSpy ended(window.get(), &PlayerWindow::ended);
    QTest::keyClick(window.get(), Qt::Key_A);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(window->exitCode(), 1);
}

TEST_F(PlayerWindowTest, AScreenSaverEndsOnAnyInputButAJitterOfTheMouse)
{
    // `input` acts on an open window; `ends` tells whether it has to finish the screen saver.
    struct Case {
        const char* what;
        std::function<void(QWidget&)> input;
        bool ends;
    };
    // Sends the move straight to the widget with its local and global position, so the real
    // pointer plays no part.
    const auto move = [](QWidget& w, QPoint at) {
        QMouseEvent event(
            QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &event);
    };
    // Two moves are needed, as the first gives the position to measure from. From (100, 100) to
    // (102, 101) is a jitter of 2 and 1 pixels and must be ignored; to (160, 130) it is 60 and 30
    // and must end the show.
    const std::vector<Case> cases {
        { "key", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_A); }, true },
        { "click", [](QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(5, 5)); }, true },
        { "jitter",
            [&](QWidget& w) {
                move(w, { 100, 100 });
                move(w, { 102, 101 });
            },
            false },
        { "move",
            [&](QWidget& w) {
                move(w, { 100, 100 });
                move(w, { 160, 130 });
            },
            true },
    };
    for (const Case& c : cases) {
        // A new window per case, since one that has ended cannot be asked again.
        auto window = open(true);
        EXPECT_TRUE(window->isFullScreen());
        ASSERT_TRUE(close(settledColour(*window, Qt::red), Qt::red)) << c.what;
        QSignalSpy ended(window.get(), &PlayerWindow::ended);
        c.input(*window);
        // Compared right after the input, without waiting: the signal has to be emitted while the
        // event is handled.
        EXPECT_EQ(ended.count(), c.ends ? 1 : 0) << c.what;
    }
}

} // namespace
} // namespace vx
