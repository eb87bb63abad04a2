/*
 * Checks where a picture sits in a view and how the mouse works on it. The ViewMapping tests are
 * plain arithmetic: a mapping is built from picture size, viewport size, zoom in percent and
 * scroll position, then asked for points and rectangles in both directions. The PictureViewTest
 * tests show a real widget, send mouse events to its viewport and read back the zoom, the
 * selection, the scroll position or the reported mouse position.
 */
#include "editor/PictureView.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using vx::PictureView;
using vx::ViewMapping;

TEST(ViewMapping, MapsBetweenViewAndPicture)
{
    struct Case {
        const char* name;
        QSize picture, viewport;
        double zoom;
        QPoint scroll;
        QPointF origin;
        QPointF viewPoint, picturePoint;
    };
    const Case cases[] = {
        // Smaller than the view: centred, scroll ignored.
        { "centred", { 200, 100 }, { 400, 300 }, 100, { 30, 30 }, { 100, 100 }, { 150, 120 }, { 50, 20 } },
        { "centred at 200%", { 200, 100 }, { 400, 300 }, 200, { 0, 0 }, { 0, 50 }, { 100, 70 }, { 50, 10 } },
        { "centred at 50%", { 200, 100 }, { 400, 300 }, 50, { 0, 0 }, { 150, 125 }, { 160, 130 },
            { 20, 10 } },
        // Larger than the view: shifted by the scroll position.
        { "scrolled", { 200, 100 }, { 400, 300 }, 400, { 100, 50 }, { -100, -50 }, { 0, 0 }, { 25, 12.5 } },
        // Scroll beyond the end is held at the end: 800 - 400, 400 - 300.
        { "scroll held", { 200, 100 }, { 400, 300 }, 400, { 9999, 9999 }, { -400, -100 }, { 400, 300 },
            { 200, 100 } },
        // Larger along one side only.
        { "one side", { 1000, 100 }, { 400, 300 }, 100, { 50, 50 }, { -50, 100 }, { 0, 100 }, { 50, 0 } },
    };
    // Each row is checked both ways, so toPicture and toView must be inverses at that spot. In the
    // row "one side" the width 1000 exceeds 400, so x is shifted by the scroll to -50, while the
    // height 100 fits and is centred at (300 - 100) / 2 = 100, its scroll ignored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewMapping m { c.picture, c.viewport, c.zoom, c.scroll };
        EXPECT_EQ(m.origin(), c.origin);
        EXPECT_EQ(m.toPicture(c.viewPoint), c.picturePoint);
        EXPECT_EQ(m.toView(c.picturePoint), c.viewPoint);
    }
}

TEST(ViewMapping, ViewRectanglesBecomePictureRectanglesCutToThePicture)
{
    const ViewMapping m { { 200, 100 }, { 400, 300 }, 200, { 0, 0 } }; // origin (0, 50)
    // Taking the origin off gives (20, 20) to (60, 60), and halving gives (10, 10) to (30, 30).
    // The size is the plain difference, 20, with no extra pixel for the far edge.
    EXPECT_EQ(m.viewRectToPicture({ 20, 70 }, { 60, 110 }), QRect(10, 10, 20, 20));
    // Dragged up and left: the same rectangle.
    EXPECT_EQ(m.viewRectToPicture({ 60, 110 }, { 20, 70 }), QRect(10, 10, 20, 20));
    // Beyond the picture: cut at its edges.
    EXPECT_EQ(m.viewRectToPicture({ -50, 0 }, { 20, 70 }), QRect(0, 0, 10, 10));
    EXPECT_EQ(m.viewRectToPicture({ 390, 240 }, { 500, 400 }), QRect(195, 95, 5, 5));
    EXPECT_EQ(m.pictureRectToView(QRectF(10, 10, 20, 20)), QRectF(20, 70, 40, 40));
}

// The fixed-ratio rectangle of the paper prints: its width follows the mouse,
// its height is the width times the ratio, upwards or downwards with the
// mouse; a rectangle that would leave the view or the picture is dropped.
TEST(ViewMapping, FixedRatioRectangleKeepsItsRatioAtAnyZoom)
{
    struct Case {
        double zoom;
        QPointF start, at;
        double ratio;
        QRect expected;
    };
    // Picture 400 x 300 in a 1000 x 800 view: at 100 % its origin is (300, 250),
    // at 200 % it is (100, 100).
    const Case cases[] = {
        { 100, { 310, 260 }, { 410, 300 }, 1.5, QRect(10, 10, 100, 150) },
        { 100, { 310, 460 }, { 410, 455 }, 1.5, QRect(10, 60, 100, 150) }, // upwards
        { 100, { 410, 260 }, { 310, 300 }, 1.5, QRect(10, 10, 100, 150) }, // to the left
        { 100, { 310, 260 }, { 440, 270 }, 9.0 / 13.0, QRect(10, 10, 130, 90) },
        { 200, { 120, 120 }, { 220, 130 }, 1.5, QRect(10, 10, 50, 75) },
        { 100, { 310, 260 }, { 510, 300 }, 1.5, QRect() }, // would leave the picture at the bottom
        { 100, { 310, 260 }, { 310, 300 }, 1.5, QRect() }, // no width
        { 100, { 310, 260 }, { 1000, 300 }, 1.5, QRect() }, // mouse outside the view
        { 100, { 310, 260 }, { 410, 300 }, 0.0, QRect() },
    };
    // In the upwards row the mouse rises only 5 pixels, which settles the direction but not the
    // height: the width 100 gives the height 150, and 210 - 150 puts the top at 60. In the row
    // with x 510 the width 200 gives the height 300, and 10 + 300 passes the picture's 300.
    for (const Case& c : cases) {
        const ViewMapping m { { 400, 300 }, { 1000, 800 }, c.zoom, { 0, 0 } };
        EXPECT_EQ(m.fixedRatioRect(c.start, c.at, c.ratio), c.expected)
            << c.zoom << " " << c.at.x() << "," << c.at.y() << " " << c.ratio;
    }
}

// The tighter side decides: 3000 x 4000 in 800 x 600 allows 26.7 % across but 15 % down, so 15 is
// expected. The result is held between 2 and 1000, and an empty picture gives 100.
TEST(ViewMapping, FitZoomStaysWithinTheLimits)
{
    struct Case {
        QSize picture, viewport;
        double percent;
    };
    const Case cases[] = { { { 200, 100 }, { 400, 300 }, 200 }, { { 4000, 3000 }, { 800, 600 }, 20 },
        { { 3000, 4000 }, { 800, 600 }, 15 }, { { 100000, 100 }, { 100, 100 }, 2 },
        { { 1, 1 }, { 5000, 5000 }, 1000 }, { { 0, 0 }, { 400, 300 }, 100 } };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ViewMapping::fitPercent(c.picture, c.viewport), c.percent)
            << c.picture.width() << "x" << c.picture.height();
    }
}

class PictureViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        view.setPicture(picture);
        view.resize(400, 300);
        // Qt holds back the resize event of a hidden widget until it is shown, so this has to
        // happen before a test asks for the mapping.
        view.show();
        QCoreApplication::processEvents();
    }
    PictureView view;
};

TEST_F(PictureViewTest, ZoomIsHeldBetweenTwoAndThousandPercent)
{
    view.setZoomPercent(5000);
    EXPECT_EQ(view.zoomPercent(), 1000);
    view.setZoomPercent(1);
    EXPECT_EQ(view.zoomPercent(), 2);
    view.setZoomPercent(250);
    EXPECT_EQ(view.zoomPercent(), 250);
    EXPECT_EQ(view.mapping().shownSize(), QSize(500, 250));
}

TEST_F(PictureViewTest, DraggingMakesASelectionInPicturePixelsThatZoomKeeps)
{
    view.setZoomPercent(100);
    view.setSelectionShape(PictureView::SelectionShape::Rectangle);
    const ViewMapping m = view.mapping();
    const QPoint from = m.toView({ 20, 10 }).toPoint();
    const QPoint to = m.toView({ 60, 50 }).toPoint();
    QWidget* surface = view.viewport();
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    // A move has no button of its own; naming the left one as held is what marks it as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), surface->mapToGlobal(QPointF(to)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &move);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    EXPECT_EQ(view.selection(), QRect(20, 10, 40, 40));
    view.setZoomPercent(300);
    EXPECT_EQ(view.selection(), QRect(20, 10, 40, 40));
    EXPECT_TRUE(view.selectionPath().contains(QPointF(21, 11)));

    // An ellipse leaves the corners out.
    view.setSelectionShape(PictureView::SelectionShape::Ellipse);
    view.setSelection(QRect(20, 10, 40, 40));
    EXPECT_TRUE(view.selectionPath().contains(QPointF(40, 30)));
    // The ellipse has its centre at (40, 30) and the radius 20; (21, 11) is 19 off on both axes,
    // about 26.9 away, so it lies outside.
    EXPECT_FALSE(view.selectionPath().contains(QPointF(21, 11)));

    // The ants march.
    const int before = view.antsOffset();
    // Waiting runs the event loop, which the animation needs. It ends at the first change; the two
    // minutes only bound a failing run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.antsOffset() != before; }, 120000));
    view.clearSelection();
    EXPECT_FALSE(view.hasSelection());
}

TEST_F(PictureViewTest, DraggingWithoutSelectionMovesTheLargePicture)
{
    view.setZoomPercent(400); // 800 x 400 in a 400 x 300 view
    const QPoint start = view.mapping().scroll;
    QWidget* surface = view.viewport();
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(200, 150));
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 130), surface->mapToGlobal(QPointF(150, 130)),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &move);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(150, 130));
    // The picture follows the mouse: 50 to the left and 20 up raise the scroll position by the
    // same amounts.
    EXPECT_EQ(view.mapping().scroll, start + QPoint(50, 20));
    EXPECT_FALSE(view.hasSelection());
}

TEST_F(PictureViewTest, ReportsTheMouseOnlyOverAWholePicture)
{
    // Differs from (-1, -1), which is reported off the picture, so a signal that was not sent
    // cannot pass for one.
    QPoint reported(-2, -2);
    QObject::connect(&view, &PictureView::pictureMouseMoved, [&](const QPoint& p) { reported = p; });
    view.setZoomPercent(100);
    const QPoint over = view.mapping().toView({ 30, 40 }).toPoint();
    QTest::mouseMove(view.viewport(), over);
    QMouseEvent move(QEvent::MouseMove, QPointF(over), view.viewport()->mapToGlobal(QPointF(over)),
        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &move);
    EXPECT_EQ(reported, QPoint(30, 40));
    QMouseEvent outside(QEvent::MouseMove, QPointF(2, 2), view.viewport()->mapToGlobal(QPointF(2, 2)),
        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &outside);
    EXPECT_EQ(reported, QPoint(-1, -1));
    view.setZoomPercent(400);
    // The same event again, but at 400 % the picture no longer fits the view, so no picture
    // position may be reported.
    QCoreApplication::sendEvent(view.viewport(), &move);
    EXPECT_EQ(reported, QPoint(-1, -1));
}

} // namespace
