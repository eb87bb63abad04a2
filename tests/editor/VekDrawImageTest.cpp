/*
 * Runs the numbered picture operations and the paint tools of TvekDrawImage and compares the
 * outcome with direct vx::fx calls, with pixels worked out by hand or with the untouched picture.
 * A Control hands its image the fake bars and then a picture; run sets the strength, starts the
 * operation and returns the working bitmap, while previews and busy changes go back to the bars.
 * Tests that wait for the worker keep the event loop turning until IsBusy is false. SelRect and
 * SelCopyMode are static, so a value set in one test outlasts its control.
 */
#include "editor/VekDrawImage.h"

#include "imaging/BitmapEffects.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using vx::TvekDrawImage;

// The bars as plain numbers; counts what the control shows.
struct FakeBars : vx::EffectParameters {
    int S = 0;
    int X = 1;
    int CX = 0;
    int CY = 0;
    int previews = 0;
    int busyCalls = 0;
    bool busy = false;
    QImage lastPreview;
    int strength() const override { return S; }
    int extra() const override { return X; }
    // Operations may write to this bar as well as read it: operation 42 leaves it at 10, and later
    // runs on the same bars then see 10.
    void setExtra(int position) override { X = position; }
    int centreX() const override { return CX; }
    int centreY() const override { return CY; }
    void showPreview(const QImage& picture) override
    {
        ++previews;
        lastPreview = picture;
    }
    void setBusy(bool value) override
    {
        ++busyCalls;
        busy = value;
    }
};

// Every pixel different: red by column, green by row, blue by both.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
        }
    }
    return image;
}

QImage grey(int width, int height, int value)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(value, value, value));
    return image;
}

struct Control {
    Control(const QImage& picture)
    {
        image.SetParameters(&bars);
        image.SetPicture(picture);
    }
    // For a picture given to the worker the returned bitmap is not the result yet; such tests
    // ignore it and read WorkBitmap after waitIdle.
    QImage run(int number, int strength)
    {
        bars.S = strength;
        image.RunEffect(number);
        return image.WorkBitmap();
    }
    // Declared before image, which is given its address: members are destroyed in reverse order,
    // so the bars are still there while the image goes away.
    FakeBars bars;
    TvekDrawImage image;
};

TEST(VekDrawImage, StartsWithThePublishedDefaultsAndTheSineCurve)
{
    TvekDrawImage image;
    EXPECT_EQ(image.Shape(), "line");
    EXPECT_FALSE(image.polygonchecked());
    EXPECT_EQ(image.stars(), 1);
    EXPECT_EQ(image.starpoints(), 5);
    EXPECT_EQ(image.blocks(), 32);
    EXPECT_EQ(image.spirals(), 3);
    EXPECT_FALSE(image.isVisible());
    EXPECT_EQ(image.geometry(), QRect(104, 247, 256, 256));
    EXPECT_EQ(image.Picture().size(), QSize(256, 256));
    EXPECT_EQ(image.Picture().pixel(10, 10), qRgb(255, 255, 255));
    // 255 * sin(pi / 6) is exactly 127.5, which rounds to the even 128.
    const struct {
        int index;
        int value;
    } curve[] = { { 0, 0 }, { 85, 128 }, { 64, 98 }, { 128, 181 }, { 255, 255 } };
    // Index i stands for the angle i / 255 of a quarter turn: 64 gives 255 * sin(0.394) = 97.9, so
    // 98.
    for (const auto& c : curve) {
        EXPECT_EQ(image.SineCurve()[size_t(c.index)], c.value) << c.index;
    }
    QRgb picked = 0;
    TvekDrawImage* sender = nullptr;
    image.DoColorPicked(qRgb(1, 2, 3)); // no handler: nothing happens
    image.onColorPicked = [&](TvekDrawImage* s, QRgb c) {
        sender = s;
        picked = c;
    };
    image.DoColorPicked(qRgb(1, 2, 3));
    EXPECT_EQ(sender, &image);
    EXPECT_EQ(picked, qRgb(1, 2, 3));
}

TEST(VekDrawImage, WorkingBitmapIsAnExactCopyOfTheSelection)
{
    Control c(gradient(9, 7));
    c.image.PrepareWorkBitmap();
    // The edges are inclusive: a picture 9 wide ends at column 8, and the rectangle set below,
    // from 2 to 5, is 4 wide.
    EXPECT_EQ(TvekDrawImage::SelRect.right, 8);
    EXPECT_EQ(TvekDrawImage::SelRect.bottom, 6);
    EXPECT_EQ(c.image.WorkBitmap(), gradient(9, 7));

    // The tools cut other parts with other raster operations.
    TvekDrawImage::SelRect = { 2, 1, 5, 3 };
    c.image.FillWorkBitmap(qRgb(255, 255, 255));
    EXPECT_EQ(c.image.WorkBitmap().size(), QSize(4, 3));
    // XOR combines the source with what is already there, so the white fill has to come first: 255
    // xor p is the inverse of p in each channel.
    TvekDrawImage::SelCopyMode = QPainter::RasterOp_SourceXorDestination;
    c.image.CopySelectionToWorkBitmap();
    const QImage part = gradient(9, 7).copy(2, 1, 4, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(c.image.WorkBitmap().pixel(x, y) & 0xFFFFFF, ~part.pixel(x, y) & 0xFFFFFF)
                << x << "," << y;
        }
    }
    // The mode is static; left at XOR, it would also apply to the controls of later tests.
    TvekDrawImage::SelCopyMode = QPainter::CompositionMode_Source;
}

TEST(VekDrawImage, OperationsThatChangeNothingGiveThePictureBack)
{
    const QImage picture = gradient(640, 480);
    Control c(picture);
    // With 640 x 480 = 307200 pixels the operations run at once, so the results can be compared
    // right away. Operation 41 is the skew, which at strength 0 moves nothing.
    for (const auto& [number, strength] : { std::pair { 7, 50 }, { 41, 0 } }) {
        const QImage result = c.run(number, strength);
        EXPECT_EQ(result.size(), QSize(640, 480)) << number;
        EXPECT_EQ(result.format(), QImage::Format_RGB32) << number;
        EXPECT_EQ(result, picture) << number;
        EXPECT_EQ(c.bars.lastPreview, picture) << number;
    }
}

TEST(VekDrawImage, EveryOperationKeepsThePictureSizeAndNeverStacks)
{
    // An odd size; each operation starts again from the picture, so running
    // one twice gives the same as running it once (noise aside).
    const QImage picture = gradient(33, 21);
    Control c(picture);
    // Starts at -1 and includes kEffectCount itself, so the numbers at the rim of the range are
    // run too; where HasEffect says no, the call only has to return.
    for (int number = -1; number <= TvekDrawImage::kEffectCount; ++number) {
        c.bars.X = 1;
        const QImage first = c.run(number, 5);
        if (!TvekDrawImage::HasEffect(number)) {
            continue;
        }
        EXPECT_EQ(first.size(), picture.size()) << number;
        EXPECT_EQ(c.image.Picture(), picture) << number;
        if (number != 5 && number != 6 && number != 48) {
            // The first run may have moved the extra bar, so it is put back; otherwise the two
            // runs would start from different values.
            c.bars.X = 1;
            EXPECT_EQ(c.run(number, 5), first) << number;
        }
    }
}

TEST(VekDrawImage, OperationsPassTheBarsToTheirRoutines)
{
    const QImage picture = gradient(40, 30);
    Control c(picture);
    struct Case {
        int number;
        int strength;
        std::function<void(QImage&)> direct;
    };
    const Case cases[] = {
        { 0, 40, [](QImage& w) { vx::fx::Contrast(w, 40); } },
        { 3, 2, [](QImage& w) { vx::fx::MultiPassBlur(w, 2); } },
        { 9, 16, [](QImage& w) { vx::fx::Mosaic(w, 16); } },
        // Strength 1 of the fish-eye is 0.01.
        { 11, 1,
            [](QImage& w) {
                // The routine reads s while it writes w. The copy shares its pixels until w is
                // first written, when Qt gives w its own, so s keeps the old picture.
                const QImage s = w;
                vx::fx::FishEye(s, w, 0.01L);
            } },
        { 10, 10,
            [](QImage& w) {
                const QImage s = w;
                vx::fx::Twist(s, w, 10);
            } },
        { 53, 100, [](QImage& w) { vx::fx::Solarize(w, w, 100); } },
        { 54, 40, [](QImage& w) { vx::fx::Posterize(w, w, 40); } },
        { 49, 7, [](QImage& w) { vx::fx::TileSplit(w, 7); } },
        // The extra bar is the ripples' scale and the fractal's second corner,
        // the centre bars the rotation's centre.
        { 17, 6,
            [](QImage& w) {
                const QImage s = w;
                vx::fx::Ripple1(s, w, 3, 6);
            } },
        { 24, 6,
            [](QImage& w) {
                const QImage s = w;
                vx::fx::Ripple8(s, w, 3, 6);
            } },
        { 14, 6, [](QImage& w) { vx::fx::Wave(w, 3, 6, 2); } },
        { 15, 30,
            [](QImage& w) {
                const QImage s = w;
                vx::fx::SmoothRotate(s, w, 11, 7, 30);
            } },
        { 32, 5,
            [](QImage& w) {
                // In these rows the last argument goes with the operation number, which is 25
                // higher: 32 gives 7, 38 gives 13 and, with SplitRows, 40 gives 15.
                const QImage s = w;
                vx::fx::SqueezeRows(s, w, 5, 7);
            } },
        { 38, 5,
            [](QImage& w) {
                const QImage s = w;
                vx::fx::SqueezeRows(s, w, 5, 13);
            } },
        { 40, 5,
            [](QImage& w) {
                const QImage s = w;
                vx::fx::SplitRows(s, w, 5, 15);
            } },
        { 43, 50,
            [](QImage& w) {
                // The strength 50 gives 1.4 - 2.25 = -0.85 and the extra bar 3 gives 0.027 - 1.5 =
                // -1.473. Operations 43 and 44 differ only in the last flag.
                vx::fx::DrawFractal(w, 16, 0.028L * 50 - 2.25L, 0.009L * 3 - 1.5L, 0.75L, 1.5L, true);
            } },
        { 44, 50,
            [](QImage& w) {
                vx::fx::DrawFractal(w, 16, 0.028L * 50 - 2.25L, 0.009L * 3 - 1.5L, 0.75L, 1.5L, false);
            } },
        { 45, 7, [](QImage& w) { vx::fx::Smear(w, 7); } },
    };
    // Three different values, so that bars mixed up with each other can show. They are set once
    // for the whole loop, so an added row that moves the extra bar, as 42 does, would disturb the
    // rows after it.
    c.bars.X = 3;
    c.bars.CX = 11;
    c.bars.CY = 7;
    for (const Case& k : cases) {
        QImage expected = picture;
        k.direct(expected);
        EXPECT_EQ(c.run(k.number, k.strength), expected) << k.number;
    }
}

TEST(VekDrawImage, DiamondSqueezeIgnoresTheStrength)
{
    Control c(gradient(30, 20));
    const QImage first = c.run(35, 1);
    EXPECT_NE(first, gradient(30, 20));
    for (int strength : { 10, 55, 100 }) {
        EXPECT_EQ(c.run(35, strength), first) << strength;
    }
    QImage expected = gradient(30, 20);
    const QImage source = expected;
    vx::fx::SqueezeRows(source, expected, 10, 10);
    EXPECT_EQ(first, expected);
}

TEST(VekDrawImage, MosaicMovedFrom15To16EqualsChoosing16)
{
    Control moved(gradient(50, 40));
    moved.run(9, 15);
    // Must start from the picture and not from the blocks of 15 that the first run left in the
    // working bitmap.
    const QImage viaMove = moved.run(9, 16);
    Control direct(gradient(50, 40));
    EXPECT_EQ(direct.run(9, 16), viaMove);
    EXPECT_NE(direct.run(9, 15), viaMove);
}

TEST(VekDrawImage, LightSplitLightensMiddleTonesEachTime)
{
    const struct {
        int channel;
        int strength;
        int expected;
    } cases[]
        = { { 64, 1, 98 }, { 128, 1, 181 }, { 64, 2, 145 }, { 0, 10, 0 }, { 255, 10, 255 }, { 64, 0, 64 } };
    // Strength counts the passes through the sine curve: 64 becomes 98 after one, and 98 becomes
    // 145 after the second. 0 and 255 map to themselves, so ten passes leave them alone, and
    // strength 0 makes no pass.
    for (const auto& k : cases) {
        Control c(grey(3, 2, k.channel));
        const QImage result = c.run(16, k.strength);
        EXPECT_EQ(result.pixel(2, 1), qRgb(k.expected, k.expected, k.expected))
            << k.channel << " x" << k.strength;
    }
}

TEST(VekDrawImage, SkewShearsRowsAndKeepsTheWidth)
{
    Control c(gradient(100, 100));
    const QImage skewed = c.run(41, 100);
    const QImage source = gradient(100, 100);
    const QRgb white = qRgb(255, 255, 255);
    for (int x = 0; x < 50; ++x) {
        EXPECT_EQ(skewed.pixel(x, 99), white) << x;
    }
    // Row 99 moves by 99 and is halved: source x lands on (99 + x) / 2,
    // halves to even, a later x over an earlier one.
    EXPECT_EQ(skewed.pixel(50, 99), source.pixel(2, 99));
    // At column 50 the sources 0, 1 and 2 give 49.5, 50 and 50.5, which all round to 50, and 2 is
    // written last. Here nothing is rounded: (99 + 99) / 2 = 99 and (99 + 51) / 2 = 75.
    EXPECT_EQ(skewed.pixel(99, 99), source.pixel(99, 99));
    EXPECT_EQ(skewed.pixel(75, 99), source.pixel(51, 99));
    // Row 0 is compressed into columns 0..50; the rest stays white.
    EXPECT_EQ(skewed.pixel(0, 0), source.pixel(1, 0));
    // 99 / 2 = 49.5 rounds to the even 50, so 51 is the first column that nothing reaches.
    EXPECT_EQ(skewed.pixel(50, 0), source.pixel(99, 0));
    EXPECT_EQ(skewed.pixel(51, 0), white);

    // A picture at most half as wide as high reaches one column past the
    // last: it stays inside.
    QImage narrow = gradient(10, 40);
    TvekDrawImage::Skew(narrow, 100);
    EXPECT_EQ(narrow.size(), QSize(10, 40));
    EXPECT_EQ(narrow.pixel(9, 39), gradient(10, 40).pixel(9, 39));
}

TEST(VekDrawImage, ColourFiltersUseTheExtraBarAsLowerBound)
{
    QImage picture(6, 1, QImage::Format_RGB32);
    // Chosen around the bounds 1 and 128: both are exclusive, so 1 and 128 themselves fall out
    // while 2 and 127 stay.
    const int reds[] = { 1, 2, 5, 127, 128, 200 };
    for (int x = 0; x < 6; ++x) {
        picture.setPixel(x, 0, qRgb(reds[x], 90, 90));
    }
    Control c(picture);
    auto redRow = [&] {
        QList<int> row;
        for (int x = 0; x < 6; ++x) {
            row << qRed(c.image.WorkBitmap().pixel(x, 0));
        }
        return row;
    };
    c.run(26, 128);
    EXPECT_EQ(redRow(), (QList<int> { 0, 255, 255, 255, 0, 0 }));
    EXPECT_EQ(qGreen(c.image.WorkBitmap().pixel(1, 0)), 0);
    // Plasma raises the extra bar to 10 for the rest of the run.
    c.run(42, 1);
    EXPECT_EQ(c.bars.X, 10);
    c.run(26, 128);
    // The strength is the same as before, but with the lower bound at 10 the reds 2 and 5 drop out
    // and only 127 is left.
    EXPECT_EQ(redRow(), (QList<int> { 0, 0, 0, 255, 0, 0 }));
    // The X variants leave the other channels.
    c.run(29, 128);
    EXPECT_EQ(qGreen(c.image.WorkBitmap().pixel(3, 0)), 90);
}

TEST(VekDrawImage, ClipboardPictureIsBlendedOnlyAtThePictureSize)
{
    const QImage picture = grey(8, 6, 100);
    Control c(picture);
    c.run(7, 0);
    // The count after one ordinary operation; the two refused blends below must leave it as it is.
    const int shown = c.bars.previews;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    c.run(52, 50);
    EXPECT_EQ(c.bars.previews, shown) << "an empty clipboard leaves the preview";
    EXPECT_FALSE(c.image.IsBusy());

    clipboard->setImage(grey(9, 6, 200));
    c.run(52, 50);
    EXPECT_EQ(c.bars.previews, shown) << "another size leaves the preview";

    // Another program's picture in another format is converted first.
    QImage other(8, 6, QImage::Format_RGB888);
    other.fill(QColor(200, 200, 200));
    clipboard->setImage(other);
    const QImage blended = c.run(52, 50);
    EXPECT_EQ(c.bars.previews, shown + 1);
    // Strength 50 mixes both pictures in equal parts: (100 + 200) / 2 = 150.
    EXPECT_EQ(blended.pixel(3, 3), qRgb(150, 150, 150));
    // The clipboard belongs to the whole program, so the picture would otherwise still be there
    // for later tests.
    clipboard->clear();
}

TEST(VekDrawImage, NeutralColourPositionLeavesThePicture)
{
    const QImage picture = gradient(20, 10);
    Control c(picture);
    c.image.EffectBrightnessColorContrast(0, 250, 0);
    EXPECT_EQ(c.image.WorkBitmap(), picture);
    // The automatic enhancement's 350 strengthens colours by 357 / 255;
    // lightness, saturation and contrast run in that order.
    QImage expected = picture;
    vx::fx::Lightness(expected, 30);
    vx::fx::Saturation(expected, 357);
    vx::fx::Contrast(expected, -20);
    // The colour position counts 250 as neutral where Saturation counts 255: 350 * 255 / 250 =
    // 357. The arguments are lightness, colour and contrast.
    c.image.EffectBrightnessColorContrast(30, 350, -20);
    EXPECT_EQ(c.image.WorkBitmap(), expected);
    c.image.EffectBrightnessColorContrast(0, 0, 0);
    const QRgb p = c.image.WorkBitmap().pixel(5, 5);
    EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << "position 0 is grey";
}

// Waits for the worker while the event loop runs, as the dialog does.
bool waitIdle(TvekDrawImage& image)
{
    QElapsedTimer timer;
    timer.start();
    // processEvents handles what is pending and comes back, so this loop polls. The function
    // returns false only when the time limit passes with the control still busy, which is why
    // callers assert the result.
    while (image.IsBusy() && timer.elapsed() < 120000) { // only against a hang
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return !image.IsBusy();
}

TEST(VekDrawImage, NewerRequestOnTheWorkerSupersedesOlderOnes)
{
    const QImage picture = gradient(300, 200);
    Control c(picture);
    c.image.workerPixels = 0;
    int ready = 0;
    c.run(10, 300); // a slow twist first
    EXPECT_TRUE(c.image.IsBusy());
    EXPECT_TRUE(c.bars.busy);
    c.run(9, 5);
    // Belongs to the request just made. The next run supersedes that request, so this callback
    // must not fire, and ready ends at 1 instead of 2.
    c.image.WhenResultReady([&] { ++ready; });
    c.run(9, 7);
    c.image.WhenResultReady([&] { ++ready; });
    ASSERT_TRUE(waitIdle(c.image));
    // One more round, so that a late delivery would still be counted below.
    QCoreApplication::processEvents();
    QImage expected = picture;
    vx::fx::Mosaic(expected, 7);
    EXPECT_EQ(c.image.WorkBitmap(), expected);
    EXPECT_EQ(c.bars.previews, 1) << "only the newest result is shown";
    EXPECT_EQ(c.bars.lastPreview, expected);
    EXPECT_EQ(ready, 1);
    EXPECT_FALSE(c.bars.busy);

    // Discarded requests never reach the working bitmap.
    c.run(9, 20);
    c.image.WhenResultReady([&] { ++ready; });
    c.image.DiscardPending();
    EXPECT_FALSE(c.image.IsBusy());
    QElapsedTimer timer;
    timer.start();
    // Keeps handling events for 0.3 seconds, time for a discarded result or its callback to turn
    // up if it were still on its way.
    while (timer.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(c.bars.previews, 1);
}

TEST(VekDrawImage, LargePicturesRunAsideSmallOnesAtOnce)
{
    // 999 x 1000 stays just under the limit and 1000 x 1000 lies exactly on it, so a full million
    // already counts as large.
    Control small(gradient(999, 1000));
    small.run(9, 5);
    EXPECT_FALSE(small.image.IsBusy());
    EXPECT_EQ(small.bars.previews, 1);

    Control large(gradient(1000, 1000));
    large.run(9, 5);
    EXPECT_TRUE(large.image.IsBusy()) << "a megapixel goes to the worker";
    // Nothing has been shown yet: the event loop has not run since the request.
    EXPECT_EQ(large.bars.previews, 0);
    ASSERT_TRUE(waitIdle(large.image));
    QImage expected = gradient(1000, 1000);
    vx::fx::Mosaic(expected, 5);
    EXPECT_EQ(large.image.WorkBitmap(), expected);
    EXPECT_EQ(large.bars.previews, 1);
}

TEST(VekDrawImage, ControlGoingAwayWaitsForItsWorker)
{
    auto c = std::make_unique<Control>(gradient(400, 300));
    c->image.workerPixels = 0;
    c->run(10, 500);
    c.reset(); // must neither crash nor deliver into a dead control
    // Gives a delivery queued before the control went away its chance to show up within this test.
    QCoreApplication::processEvents();
    SUCCEED();
}

} // namespace

// The paint side through the control itself: mouse events on the (hidden)
// control draw with its tool, pen and brush; the snapshot and paste tools use
// the selection the effect operations share.
namespace {

void sendMouse(TvekDrawImage& control, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    // A release reports no button as held, since the button has just gone up. A move passed with
    // NoButton reports none either, so the control cannot tell from that event that a drag is
    // going on.
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(control.mapToGlobal(at)), button, held, Qt::NoModifier);
    // sendEvent calls the control directly and returns when it is done, so the event may live on
    // the stack and the control need not be shown.
    QCoreApplication::sendEvent(&control, &event);
}

void drag(TvekDrawImage& control, QPoint from, QPoint to)
{
    sendMouse(control, QEvent::MouseButtonPress, Qt::LeftButton, from);
    sendMouse(control, QEvent::MouseMove, Qt::NoButton, to);
    sendMouse(control, QEvent::MouseButtonRelease, Qt::LeftButton, to);
}

} // namespace

TEST(VekDrawImagePaint, MouseEventsDrawWithTheChosenToolPenAndBrush)
{
    TvekDrawImage control;
    QImage white(64, 64, QImage::Format_RGB32);
    white.fill(Qt::white);
    control.SetPicture(white);
    ASSERT_EQ(control.ShapeNames().size(), 100);
    EXPECT_EQ(control.Shape(), QStringLiteral("line"));

    control.SetShape(QStringLiteral("rectangle"));
    control.Canvas().PenColor = Qt::red;
    control.Canvas().BrushClear = false;
    control.Canvas().BrushColor = Qt::blue;
    drag(control, QPoint(10, 10), QPoint(30, 20));
    const QImage& p = control.Picture();
    EXPECT_EQ(p.pixel(10, 10), qRgb(255, 0, 0)) << "outline in the pen colour";
    EXPECT_EQ(p.pixel(20, 15), qRgb(0, 0, 255)) << "filled with the brush";
    EXPECT_EQ(p.pixel(40, 40), qRgb(255, 255, 255)) << "nothing outside the figure";

    // Snapshot a corner of the rectangle, paste it elsewhere.
    control.SetShape(QStringLiteral("snapshot"));
    // Both corners belong to the selection, so 5 x 5 pixels are taken, with the corner of the
    // outline at offset (2, 2).
    drag(control, QPoint(8, 8), QPoint(12, 12));
    EXPECT_EQ(control.Shape(), QString()) << "the snapshot tool ends itself";
    EXPECT_EQ(TvekDrawImage::SelRect.left, 8);
    EXPECT_EQ(TvekDrawImage::SelRect.bottom, 12);
    control.SetShape(QStringLiteral("paste"));
    drag(control, QPoint(50, 50), QPoint(50, 50));
    // The selection's top left goes to (50, 50), so the outline corner from (10, 10) arrives at 50
    // + 10 - 8 = 52.
    EXPECT_EQ(control.Picture().pixel(52, 52), qRgb(255, 0, 0)) << "the corner of the outline, pasted";

    // An effect operation afterwards still starts from the whole picture.
    control.PrepareWorkBitmap();
    // The snapshot left a 5 x 5 selection behind; PrepareWorkBitmap has to widen it to the whole
    // picture.
    EXPECT_EQ(control.WorkBitmap().size(), QSize(64, 64));
    EXPECT_EQ(control.WorkBitmap().pixel(52, 52), qRgb(255, 0, 0));
}

TEST(VekDrawImagePaint, PaintPickReportsTheColourThroughTheControlsHandler)
{
    TvekDrawImage control;
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    control.SetPicture(picture);
    QRgb picked = 0;
    TvekDrawImage* sender = nullptr;
    // Set before the click, because the colour is reported while the mouse events are being
    // handled.
    control.onColorPicked = [&](TvekDrawImage* from, QRgb colour) {
        sender = from;
        picked = colour;
    };
    control.SetShape(QStringLiteral("paintpick"));
    drag(control, QPoint(5, 5), QPoint(5, 5));
    EXPECT_EQ(sender, &control);
    EXPECT_EQ(picked & 0xFFFFFFu, qRgb(10, 200, 30) & 0xFFFFFFu);
    EXPECT_EQ(control.Shape(), QString());
}
