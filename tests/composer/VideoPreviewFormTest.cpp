#include "composer/VideoPreviewForm.h"
#include "composer/ImageTrackBar.h"

#include "common/Language.h"
#include "platform/ScriptedPrompter.h"
#include "show/AudioFixtures.h"
#include "support/TestEnv.h"
#include "support/WaitForState.h"
#include "video/EncodingBackends.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace vx {
namespace {

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    return image;
}

// A bar of a given size with pictures of our own (no auto-size, so that the
// size is the test's).
std::unique_ptr<TImageTrackBar> bar(QSize size, QSize slider, Qt::Orientation orientation = Qt::Horizontal)
{
    auto b = std::make_unique<TImageTrackBar>();
    b->setAutoSize(false);
    b->setBackPicture(picture(size.width(), size.height()));
    b->setSliderPicture(picture(slider.width(), slider.height()));
    b->resize(size);
    b->setOrientation(orientation);
    return b;
}

// Where the slider stands, by orientation, range, position and border.
TEST(ImageTrackBar, SliderStandsAtThePosition)
{
    struct Case {
        const char* name;
        Qt::Orientation orientation;
        QSize size;
        QSize slider;
        int min, max, position, border;
        QPoint expected;
    } cases[] = {
        { "middle of a 350 bar", Qt::Horizontal, { 350, 20 }, { 10, 20 }, 0, 350, 175, 0, { 170, 0 } },
        { "start", Qt::Horizontal, { 350, 20 }, { 10, 20 }, 0, 350, 0, 0, { 0, 0 } },
        { "end", Qt::Horizontal, { 350, 20 }, { 10, 20 }, 0, 350, 350, 0, { 340, 0 } },
        { "border and truncation", Qt::Horizontal, { 100, 25 }, { 10, 11 }, 0, 3, 1, 5, { 5 + 80 / 3, 7 } },
        { "offset range", Qt::Horizontal, { 110, 20 }, { 10, 20 }, 10, 20, 15, 0, { 50, 0 } },
        { "vertical bottom", Qt::Vertical, { 20, 210 }, { 20, 10 }, 0, 100, 0, 0, { 0, 200 } },
        { "vertical top", Qt::Vertical, { 20, 210 }, { 20, 10 }, 0, 100, 100, 0, { 0, 0 } },
        { "vertical border", Qt::Vertical, { 21, 210 }, { 10, 10 }, 0, 100, 50, 2, { 5, 212 - 10 - 98 } },
        { "empty range", Qt::Horizontal, { 350, 20 }, { 10, 20 }, 5, 5, 5, 0, { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = bar(c.size, c.slider, c.orientation);
        b->setMax(c.max);
        b->setMin(c.min);
        b->setBorderWidth(c.border);
        b->setPosition(c.position);
        EXPECT_EQ(b->sliderPos(), c.expected);
    }
}

// The setters keep the position inside the range and tell before and after.
TEST(ImageTrackBar, SettersKeepThePositionInRange)
{
    auto b = bar({ 350, 20 }, { 10, 20 });
    EXPECT_EQ(b->Min(), 0);
    b->setMax(350);
    QStringList events;
    QObject::connect(
        b.get(), &TImageTrackBar::changing, [&] { events << "changing " + QString::number(b->Position()); });
    QObject::connect(
        b.get(), &TImageTrackBar::changed, [&] { events << "changed " + QString::number(b->Position()); });
    b->setPosition(400);
    EXPECT_EQ(events, (QStringList { "changing 0", "changed 350" }));
    b->setPosition(-5);
    EXPECT_EQ(b->Position(), 0);
    b->setPosition(300);
    b->setMax(200); // the position comes down with it
    EXPECT_EQ(b->Position(), 200);
    b->setMin(250); // and up with the minimum
    EXPECT_EQ(b->Position(), 250);
    // The border takes only 0 up to below half the width.
    b->setBorderWidth(175);
    EXPECT_EQ(b->BorderWidth(), 0);
    b->setBorderWidth(-1);
    EXPECT_EQ(b->BorderWidth(), 0);
    b->setBorderWidth(174);
    EXPECT_EQ(b->BorderWidth(), 174);
}

// The left button moves the slider where it is pressed or dragged, only
// while the slider is visible; the installed pictures set the bar's size.
TEST(ImageTrackBar, MouseMovesTheSlider)
{
    TImageTrackBar installed;
    EXPECT_FALSE(installed.BackPicture().isNull());
    EXPECT_FALSE(installed.SliderPicture().isNull());
    EXPECT_EQ(installed.size(), installed.BackPicture().size());

    auto b = bar({ 350, 20 }, { 10, 20 });
    b->setMax(340);
    const auto press = [&](QPoint at, Qt::MouseButton button) {
        QMouseEvent event(QEvent::MouseButtonPress, at, b->mapToGlobal(at), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(b.get(), &event);
    };
    const auto drag = [&](QPoint at) {
        QMouseEvent event(
            QEvent::MouseMove, at, b->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(b.get(), &event);
    };
    press({ 100, 10 }, Qt::LeftButton);
    EXPECT_EQ(b->Position(), 100);
    drag({ 250, 3 });
    EXPECT_EQ(b->Position(), 250);
    press({ 20, 10 }, Qt::RightButton);
    EXPECT_EQ(b->Position(), 250);
    b->setSliderVisible(false);
    press({ 20, 10 }, Qt::LeftButton);
    EXPECT_EQ(b->Position(), 250);

    auto v = bar({ 20, 110 }, { 20, 10 }, Qt::Vertical);
    v->setMax(100);
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 25), QPointF(5, 25), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.get(), &event);
    EXPECT_EQ(v->Position(), 75);
}

// The bar follows the player's position; a file of unknown or zero length
// hides the slider and never divides by its length.
TEST(VideoPreview, PositionBarFollowsTheKnownLengthOnly)
{
    TFVideoPreview preview;
    EXPECT_EQ(preview.TrackBar1->width(), 350);
    struct Case {
        const char* name;
        qint64 duration;
        qint64 position;
        bool sliderVisible;
        int bar;
    } cases[] = {
        { "half way", 10'000'000, 5'000'000, true, 175 },
        { "start", 10'000'000, 0, true, 0 },
        { "end", 10'000'000, 10'000'000, true, 350 },
        { "negative position ignored", 10'000'000, -40'000, true, 0 },
        { "unknown length", 0, 5'000'000, false, 0 },
        { "length below zero", -1, 5'000'000, false, 0 },
        { "long video in 64 bits", 4'000'000'000'000, 2'000'000'000'000, true, 175 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preview.FFPlayerFileOpen(c.duration);
        EXPECT_EQ(preview.TrackBar1->Max(), 350);
        EXPECT_EQ(preview.TrackBar1->SliderVisible(), c.sliderVisible);
        EXPECT_EQ(preview.TrackBar1->Position(), 0);
        preview.FFPlayerPosition(c.position);
        EXPECT_EQ(preview.TrackBar1->Position(), c.bar);
    }
}

// A DVD made by the program's own encoder, two seconds with a tone.
QString dvdVideo()
{
    const QString root = test::freshDir(QStringLiteral("preview-window"));
    EncodeJob job;
    job.targetName = QStringLiteral("DVD");
    job.frameWidth = 720;
    job.frameHeight = 576;
    job.outputFolder = root;
    job.workFolder = root + QStringLiteral("/encoder");
    QDir().mkpath(job.workFolder);
    job.showTitle = QStringLiteral("Preview");
    job.pictureTimeCells = { QStringLiteral("1 sec"), QStringLiteral("1 sec") };
    const QString music = test::tone(QStringLiteral("preview-window.mp3"), 3.0, test::mp3Options(2, 44100));
    if (music.isEmpty()) {
        return {};
    }
    job.audioFiles = { music };
    for (int k = 0; k < 3; ++k) {
        QImage image(720, 576, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(k * 120 + 20, 160, 200));
        QPainter p(&image);
        p.setBrush(Qt::white);
        p.drawEllipse(QPoint(360, 288), 200, 200);
        p.end();
        image.save(
            job.workFolder + QStringLiteral("/inp%1000Key.jpg").arg(k, 4, 10, QLatin1Char('0')), "JPEG");
    }
    const EncodeResult result = BuildFrameListAndEncodeSync(job, {});
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    return result.ok ? result.outputPath : QString();
}

using test::kWatchdogMs;

// Showing the window plays the video; at its end the video goes back to
// its first picture and pauses; the buttons pause, resume and stop; the
// close button hides the window and stops the player.
TEST(VideoPreview, PlaysTheExportedVideo)
{
    VX_REQUIRE_FFMPEG();
    const QString file = dvdVideo();
    ASSERT_FALSE(file.isEmpty());
    const QString language = CurrentLanguage();
    ASSERT_TRUE(LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
    SetCurrentLanguage(QStringLiteral("ENGLISH"));
    ScriptedPrompter prompter;
    TFVideoPreview preview;
    preview.VideoFile = file;
    preview.show();
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("VideoPreview"));
    EXPECT_TRUE(preview.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(preview.btnOpen->text(), QStringLiteral("Play"));
    EXPECT_EQ(preview.btnPause->text(), QStringLiteral("Pause"));
    EXPECT_EQ(preview.btnStop->text(), QStringLiteral("Stop"));
    EXPECT_EQ(preview.CloseBtn->text(), QStringLiteral("Close"));
    EXPECT_FALSE(preview.FFPlayer->isOpen()) << "the video starts a moment after the window";
    ASSERT_TRUE(test::processEventsUntil([&] { return preview.FFPlayer->isOpen(); }, kWatchdogMs));
    EXPECT_GT(preview.MediaDuration, 900'000);
    EXPECT_TRUE(preview.TrackBar1->SliderVisible());

    // Half way: a picture in the panel, the slider in the middle. The player
    // is paused the moment it passes the middle, however late this thread
    // gets to look, and then plays on to the end.
    bool halfWay = false;
    const QMetaObject::Connection holdAtHalf
        = QObject::connect(preview.FFPlayer, &VideoPlayer::positionChanged, &preview, [&](qint64 position) {
              if (!halfWay && position > preview.MediaDuration / 2) {
                  halfWay = true;
                  preview.btnPause->click();
              }
          });
    ASSERT_TRUE(test::processEventsUntil([&] { return halfWay; }, kWatchdogMs));
    QObject::disconnect(holdAtHalf);
    EXPECT_EQ(preview.FFPlayer->state(), PlayerState::Paused);
    QCoreApplication::processEvents();
    EXPECT_GT(preview.TrackBar1->Position(), 100);
    EXPECT_LT(preview.TrackBar1->Position(), 300);
    const QImage shot = preview.grab().toImage();
    const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        shot.save(shots + QStringLiteral("/video-preview-playing.png"));
    }
    // The panel shows the video at 4:3 in its middle: not black there.
    const QPoint middle = preview.Panel1->mapTo(&preview, preview.Panel1->rect().center());
    EXPECT_NE(shot.pixelColor(middle), QColor(Qt::black));
    preview.btnPause->click();
    EXPECT_EQ(preview.FFPlayer->state(), PlayerState::Playing);

    // The end: the first picture again, paused, the bar at the start.
    ASSERT_TRUE(test::processEventsUntil([&] { return preview.FFPlayer->state() == PlayerState::Paused; }, kWatchdogMs));
    ASSERT_TRUE(test::processEventsUntil([&] { return preview.FFPlayer->picturePtsUs() >= 0; }, kWatchdogMs));
    EXPECT_LT(preview.FFPlayer->picturePtsUs(), preview.FFPlayer->frameDurationUs());
    EXPECT_LE(
        preview.TrackBar1->Position(), 350 * preview.FFPlayer->frameDurationUs() / preview.MediaDuration);
    // Pause goes on playing, and pauses again.
    preview.btnPause->click();
    EXPECT_EQ(preview.FFPlayer->state(), PlayerState::Playing);
    preview.btnPause->click();
    EXPECT_EQ(preview.FFPlayer->state(), PlayerState::Paused);
    // Stop clears the panel; Play opens the file again.
    preview.btnStop->click();
    EXPECT_FALSE(preview.FFPlayer->isOpen());
    preview.btnOpen->click();
    EXPECT_EQ(preview.FFPlayer->state(), PlayerState::Playing);

    preview.CloseBtn->click();
    EXPECT_FALSE(preview.isVisible());
    EXPECT_TRUE(preview.ClosedByCloseButton());
    EXPECT_FALSE(preview.FFPlayer->isOpen());
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join("|").toStdString();

    // A file that cannot be played is named.
    preview.VideoFile = QDir::tempPath() + QStringLiteral("/no-such-video.mpg");
    preview.show();
    ASSERT_TRUE(test::processEventsUntil([&] { return !prompter.messages().isEmpty(); }, kWatchdogMs));
    EXPECT_TRUE(prompter.messages().first().contains(QStringLiteral("no-such-video.mpg")));
    preview.close();
    EXPECT_FALSE(preview.isVisible());
    EXPECT_FALSE(preview.ClosedByCloseButton());
    SetCurrentLanguage(language);
}

} // namespace
} // namespace vx
