/*
 * Drives the drawing tools by simulated mouse events and compares the picture, the tool state and
 * the values reported to the host with results worked out by hand. A test configures the host
 * first, drags or clicks through the fixture, and then reads back what changed. The tool state is
 * shared by all VekDrawTools objects, so tests reset the fixture between cases to start from known
 * values. Besides single figures the tests cover tools that need several drags, guides that must
 * vanish again, and input outside the picture.
 */
#include "VekDrawToolsFixture.h"

#include "common/RandomGen.h"

#include <QSet>

#include <algorithm>

namespace vx::test {
namespace {

// qRgb sets alpha to 255, as pixel() does for this image format, so whole values can be compared.
const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);

TEST(VekDrawToolNames, HundredSortedNamesTheMachineKnows)
{
    const QStringList& names = VekDrawTools::ShapeNames();
    ASSERT_EQ(names.size(), 100);
    EXPECT_EQ(names[0], "airbrush");
    EXPECT_EQ(names[41], "line");
    EXPECT_EQ(names[99], "zoomkeepbrush");
    const QStringList known = VekDrawTools::KnownShapes();
    for (int i = 0; i < names.size(); ++i) {
        if (i > 0) {
            // Strictly less, so the check also rules out duplicates, including names that differ
            // just in upper and lower case.
            EXPECT_LT(QString::compare(names[i - 1], names[i], Qt::CaseInsensitive), 0)
                << names[i].toStdString();
        }
        EXPECT_TRUE(known.contains(names[i])) << names[i].toStdString();
    }
    // The stages of the multi-step tools and the line tools the list leaves out.
    for (const char* extra :
        { "arc1", "arc2", "arc3", "chord1", "chord2", "chord3", "pie1", "pie2", "pie3", "bezier1", "bezier2",
            "cube1", "cube2", "skewrect1", "skewrect2", "triangle1", "triangle2", "spray", "waveline",
            "fastwaveline", "colorwaveline", "borderwaveline", "decoline", "rotatetext" }) {
        EXPECT_TRUE(known.contains(extra)) << extra;
    }
}

TEST_F(PaintTools, StartValuesOfTheToolState)
{
    // State() hands out a reference to shared data, so st stays valid while the tools object is
    // replaced and shows what the new one did to it.
    VekToolState& st = VekDrawTools::State();
    st.Points.assign(5, QPoint(1, 1));
    st.Drawing = true;
    // The new object is built before the old one is destroyed, so the start values have to survive
    // the old object's end as well.
    tools = std::make_unique<VekDrawTools>(*host);
    EXPECT_EQ(st.Start, QPoint(0, 0));
    EXPECT_EQ(st.RightClick, QPoint(0, 0));
    EXPECT_FALSE(st.Drawing);
    EXPECT_TRUE(st.Points.empty());
    EXPECT_EQ(st.LineThreshold, 5);
    EXPECT_EQ(st.TransparentColor, QColor(Qt::white));
    EXPECT_EQ(st.SpiroTurns, 40);
    EXPECT_EQ(st.CornerSize, 10);
    EXPECT_EQ(st.ZoomRect, QRect(QPoint(0, 0), QPoint(50, 50)));
}

// Every tool, every stage and the unlisted line tools, dragged inside the
// picture, out of it on every side and not at all: the picture keeps its size
// and format (a sanitizer build catches any write outside it).
TEST_F(PaintTools, EveryToolSurvivesDragsInAndOutOfThePicture)
{
    SetRandSeed(1234);
    // In order: inside in both directions, out at the top right, out at the bottom left, a press
    // without movement, and corner to corner.
    const std::vector<std::pair<QPoint, QPoint>> drags = {
        { QPoint(10, 12), QPoint(50, 40) },
        { QPoint(50, 40), QPoint(10, 12) },
        { QPoint(60, 3), QPoint(90, -30) },
        { QPoint(2, 62), QPoint(-40, 120) },
        { QPoint(32, 32), QPoint(32, 32) },
        { QPoint(0, 0), QPoint(63, 63) },
    };
    for (const QString& name : VekDrawTools::KnownShapes()) {
        for (const auto& [from, to] : drags) {
            // Each drag runs once with a clear brush and a 1-pixel pen and once filled with a
            // 7-pixel pen, because the wide pen reaches further over the edges.
            for (const bool filled : { false, true }) {
                SCOPED_TRACE(name.toStdString());
                Reset(64, 64);
                host->shape = name;
                host->canvas.BrushClear = !filled;
                host->canvas.BrushColor = QColor(200, 40, 40);
                host->canvas.PenWidth = filled ? 7 : 1;
                host->airBrush.SetSize(20);
                host->sel = QRect(QPoint(5, 5), QPoint(30, 20));
                const QPoint mid = (from + to) / 2;
                // Three rounds, so the multi-step tools reach their last stage.
                for (int round = 0; round < 3; ++round) {
                    // Moves the clock on so that tools with a waiting time get a chance to paint
                    // in each round.
                    host->now += 500;
                    Drag(from, { mid, to }, round == 1 ? Qt::AltModifier : Qt::NoModifier);
                }
                // Finishes the tools that collect points until a right click. The move after it
                // comes with no button down and with two modifier keys held.
                RightClick(to);
                tools->MouseMove(Qt::ShiftModifier | Qt::ControlModifier, to.x() + 1, to.y() + 1);
                EXPECT_EQ(host->picture.size(), QSize(64, 64));
                EXPECT_EQ(host->picture.format(), QImage::Format_RGB32);
            }
        }
    }
}

TEST_F(PaintTools, LineFromPressToRelease)
{
    Drag(QPoint(5, 10), { QPoint(12, 30), QPoint(20, 10) });
    std::vector<QPoint> expected;
    // The release pixel (20, 10) is not part of the line. The lists can be compared directly
    // because Marked also runs from left to right, and a trace of the guide to (12, 30) would make
    // them differ.
    for (int x = 5; x < 20; ++x) {
        expected.emplace_back(x, 10);
    }
    EXPECT_EQ(Marked(), expected);
}

TEST_F(PaintTools, InNotXorModeTheGuideIsTheFigure)
{
    const struct {
        const char* shape;
        QPoint end;
    } cases[] = {
        { "line", QPoint(20, 10) },
        { "rectangle", QPoint(20, 40) },
        { "ellipse", QPoint(40, 40) },
        { "maze", QPoint(20, 40) },
    };
    for (const auto& c : cases) {
        Reset(64, 64);
        host->shape = c.shape;
        // A fill other than white or black, so that an inverted pixel can be told from a painted
        // one.
        host->picture.fill(qRgb(10, 20, 30));
        host->canvas.PenMode = TPenMode::pmNotXor;
        Drag(QPoint(5, 10), { QPoint(12, 30), c.end });
        // Black in not-xor inverts: the last guide stays as the figure.
        const QPoint onFigure
            = QLatin1String(c.shape) == QLatin1String("ellipse") ? QPoint(5, 25) : QPoint(6, 10);
        // Not-xor with black gives 255 - c: 10, 20, 30 become 245, 235, 225. Drawing the same
        // guide again would turn 245 back into 10, so the figure must not be drawn over its last
        // guide at release.
        EXPECT_EQ(At(onFigure.x(), onFigure.y()), qRgb(245, 235, 225)) << c.shape;
        EXPECT_EQ(At(12, 20), qRgb(10, 20, 30)) << c.shape; // the earlier guide is gone
        EXPECT_EQ(host->canvas.PenMode, TPenMode::pmNotXor);
    }
}

// The outline of the rectangle (l, t) - (r, b), right column and bottom row
// excluded.
void Outline(QImage& image, int l, int t, int r, int b)
{
    for (int x = l; x < r; ++x) {
        image.setPixel(x, t, Black);
        image.setPixel(x, b - 1, Black);
    }
    for (int y = t; y < b; ++y) {
        image.setPixel(l, y, Black);
        image.setPixel(r - 1, y, Black);
    }
}

TEST_F(PaintTools, RectangleWithThreeStarsDrawsTwoInsetRectangles)
{
    host->shape = "rectangle";
    host->starCount = 3;
    // The insets grow by the box size divided by twice the star count: 60 / 6 = 10 columns and 30
    // / 6 = 5 rows, then 20 and 10.
    Drag(QPoint(0, 0), { QPoint(30, 10), QPoint(60, 30) });
    QImage expected(64, 64, QImage::Format_RGB32);
    expected.fill(Qt::white);
    Outline(expected, 0, 0, 60, 30);
    Outline(expected, 10, 5, 50, 25);
    Outline(expected, 20, 10, 40, 20);
    EXPECT_EQ(host->picture, expected);
}

TEST_F(PaintTools, FilledEllipseInsideItsBox)
{
    host->shape = "ellipse";
    host->canvas.BrushClear = false;
    host->canvas.BrushColor = QColor(0, 0, 255);
    // The release column and row are excluded, so the figure covers columns 10 to 40 and rows 10
    // to 30, with its leftmost point on row 20.
    Drag(QPoint(10, 10), { QPoint(20, 20), QPoint(41, 31) });
    const QRgb blue = qRgb(0, 0, 255);
    EXPECT_EQ(At(25, 20), blue);
    for (const QPoint corner : { QPoint(10, 10), QPoint(40, 10), QPoint(10, 30), QPoint(40, 30) }) {
        EXPECT_EQ(At(corner.x(), corner.y()), White);
    }
    // Start values outside the picture on the wrong side, so the first marked pixel replaces all
    // four.
    int left = 64, right = -1, top = 64, bottom = -1;
    for (const QPoint& p : Marked()) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
        // Edge and filling meet without blended colours in between.
        EXPECT_TRUE(At(p.x(), p.y()) == blue || At(p.x(), p.y()) == Black);
    }
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 40);
    EXPECT_EQ(top, 10);
    EXPECT_EQ(bottom, 30);
    EXPECT_EQ(At(10, 20), Black);
}

TEST_F(PaintTools, PolygonThroughTheFirstStartAndTheLaterReleases)
{
    host->shape = "polygon";
    host->canvas.BrushClear = false;
    host->canvas.BrushColor = QColor(0, 255, 0);
    // This drag adds its start to the list but not its release: (50, 10) is missing below. Each
    // later drag adds its release.
    Drag(QPoint(10, 10), QPoint(50, 10));
    Drag(QPoint(50, 10), QPoint(50, 50));
    Drag(QPoint(50, 50), QPoint(10, 50));
    Drag(QPoint(10, 50), QPoint(10, 30));
    VekToolState& st = VekDrawTools::State();
    EXPECT_EQ(
        st.Points, (std::vector<QPoint> { QPoint(10, 10), QPoint(50, 50), QPoint(10, 50), QPoint(10, 30) }));
    EXPECT_TRUE(st.Drawing);
    // QImage shares its pixels until one side is written to, so this copy keeps the state before
    // the right click.
    const QImage segments = host->picture;
    // Closes the outline from (10, 30) back to (10, 10) and fills it. The area lies below the
    // diagonal from (10, 10) to (50, 50), where the row is greater than the column.
    RightClick(QPoint(60, 60));
    EXPECT_TRUE(st.Points.empty());
    EXPECT_FALSE(st.Drawing);
    EXPECT_EQ(st.RightClick, QPoint(60, 60));
    const QRgb green = qRgb(0, 255, 0);
    EXPECT_EQ(At(15, 45), green); // inside the triangle part
    EXPECT_EQ(At(12, 25), green); // between the diagonal and the left side
    EXPECT_EQ(At(40, 20), White); // right of the diagonal: the segments drew no fill there
    EXPECT_EQ(segments.pixel(15, 45), White);
    EXPECT_EQ(At(30, 10), Black); // the first segment stays
}

TEST_F(PaintTools, PolygonOfTwoCornersDrawsNothingOnTheRightClick)
{
    host->shape = "polygon";
    host->canvas.BrushClear = false;
    host->canvas.BrushColor = QColor(0, 255, 0);
    // The list holds (10, 10) and (50, 50) after these two drags, one corner too few for an area.
    Drag(QPoint(10, 10), QPoint(50, 10));
    Drag(QPoint(50, 10), QPoint(50, 50));
    const QImage before = host->picture;
    RightClick(QPoint(1, 1));
    EXPECT_EQ(host->picture, before);
}

TEST_F(PaintTools, PointListHoldsAtMostAHundredCorners)
{
    for (const char* shape : { "polygon", "polyline" }) {
        Reset(64, 64);
        host->shape = shape;
        // The remainders keep all points inside the picture. After the hundredth corner further
        // drags must leave the list as it is, and the right click must still clear it.
        for (int i = 0; i < 150; ++i) {
            Drag(QPoint(i % 60, 5), QPoint((i + 7) % 60, 40));
        }
        EXPECT_EQ(VekDrawTools::State().Points.size(), 100u) << shape;
        RightClick(QPoint(3, 3));
        EXPECT_TRUE(VekDrawTools::State().Points.empty());
    }
}

// A stage name set directly, before its first stage ran, starts the figure
// afresh instead of using corners that were never set; a press in the last
// stage starts the next figure.
TEST_F(PaintTools, LaterStagesWithoutEarlierOnesAndLastStagesStartAfresh)
{
    // In each case the drag counts as the figure's first one, so the release leaves the name of
    // the stage that follows: a drag in "chord3" ends in "chord1", not in a fourth stage.
    const struct {
        const char* stage;
        const char* next;
    } cases[] = {
        { "arc2", "arc1" },
        { "pie1", "pie1" },
        { "bezier2", "bezier1" },
        { "cube1", "cube1" },
        { "skewrect1", "skewrect1" },
        { "triangle1", "triangle1" },
        { "chord3", "chord1" },
        { "cube2", "cube1" },
        { "skewrect2", "skewrect1" },
        { "triangle2", "triangle1" },
    };
    for (const auto& c : cases) {
        Reset(64, 64);
        host->shape = c.stage;
        Drag(QPoint(10, 10), QPoint(30, 30));
        EXPECT_EQ(host->shape, c.next) << c.stage;
    }
}

TEST_F(PaintTools, ArcStagesEndInAFigure)
{
    host->shape = "pie";
    host->canvas.BrushClear = false;
    host->canvas.BrushColor = QColor(255, 0, 0);
    // Sets the box of the ellipse, columns and rows 10 to 50, with its centre at (30, 30). The
    // next two drags give directions from that centre.
    Drag(QPoint(10, 10), { QPoint(30, 30), QPoint(51, 51) });
    EXPECT_EQ(host->shape, "pie1");
    Drag(QPoint(60, 30), QPoint(60, 30)); // first radial point: three o'clock
    EXPECT_EQ(host->shape, "pie2");
    Drag(QPoint(30, 2), QPoint(30, 2)); // second: twelve o'clock
    EXPECT_EQ(host->shape, "pie3");
    // The quarter from three to twelve o'clock, counter-clockwise, is filled.
    EXPECT_EQ(At(38, 22), qRgb(255, 0, 0));
    // The quarters at the bottom left and the top left must stay empty; filling them would mean
    // that the two radial points were taken in the wrong order.
    EXPECT_EQ(At(22, 38), White);
    EXPECT_EQ(At(22, 22), White);
    // The figure is finished, so this drag sets a new box instead of another radial point.
    Drag(QPoint(5, 5), QPoint(6, 6));
    EXPECT_EQ(host->shape, "pie1");
}

TEST_F(PaintTools, FloodFillFillsTheAreaOfTheColourOrUpToTheBorder)
{
    // Works on whatever host is current, so it has to run after each Reset. The outline occupies
    // rows and columns 20 and 40, which leaves 21 to 39 inside.
    const auto fixture = [this] {
        Outline(host->picture, 20, 20, 41, 41);
        host->picture.setPixel(30, 30, qRgb(9, 9, 9));
        host->canvas.BrushClear = false;
        host->canvas.BrushColor = QColor(255, 0, 0);
        host->shape = "floodfill";
    };
    const QRgb red = qRgb(255, 0, 0);
    fixture();
    Drag(QPoint(25, 25), QPoint(25, 25));
    QImage expected(64, 64, QImage::Format_RGB32);
    expected.fill(Qt::white);
    Outline(expected, 20, 20, 41, 41);
    for (int y = 21; y < 40; ++y) {
        for (int x = 21; x < 40; ++x) {
            expected.setPixel(x, y, red);
        }
    }
    expected.setPixel(30, 30, qRgb(9, 9, 9)); // another colour: not part of the area
    EXPECT_EQ(host->picture, expected);

    // With Alt, everything up to the pen colour's border.
    Reset(64, 64);
    fixture();
    Drag(QPoint(25, 25), QPoint(25, 25), Qt::AltModifier);
    // A border fill stops at the pen colour alone, so the odd pixel in the middle is painted over
    // this time.
    expected.setPixel(30, 30, red);
    EXPECT_EQ(host->picture, expected);

    // Outside the border, from a corner: everything but the border.
    Reset(64, 64);
    fixture();
    Drag(QPoint(0, 0), QPoint(0, 0), Qt::AltModifier);
    EXPECT_EQ(At(63, 63), red);
    EXPECT_EQ(At(25, 25), White);
    EXPECT_EQ(At(20, 20), Black);
}

TEST_F(PaintTools, FloodFillOfALargePictureAndOfItsOwnColourEnds)
{
    // Six million pixels, and a path of some 300,000 pixels through the walls, more than a fill
    // that calls itself for each pixel could hold on its stack.
    Reset(3000, 2000);
    host->shape = "floodfill";
    host->canvas.BrushClear = false;
    host->canvas.BrushColor = QColor(Qt::white); // the area's own colour
    // A comb of walls makes a long winding area.
    for (int x = 10; x < 3000; x += 20) {
        // The walls stand at columns 10, 30, 50 and so on. Those with an even number leave rows 0
        // to 4 open, those with an odd number rows 1995 to 1999, so the way runs down one lane and
        // up the next.
        for (int y = (x / 20) % 2 ? 0 : 5; y < ((x / 20) % 2 ? 1995 : 2000); ++y) {
            host->picture.setPixel(x, y, Black);
        }
    }
    // A fill that recognises finished pixels by their new colour would go round forever here, as
    // the whole area already has it.
    Drag(QPoint(1, 1), QPoint(1, 1));
    EXPECT_EQ(At(2999, 1999), White);
    host->canvas.BrushColor = QColor(0, 0, 255);
    Drag(QPoint(1, 1), QPoint(1, 1));
    EXPECT_EQ(At(2999, 1999), qRgb(0, 0, 255));
    // The top of the last lane is a dead end: wall 149 is open at the bottom, so the fill has to
    // climb back up to reach this pixel.
    EXPECT_EQ(At(2995, 0), qRgb(0, 0, 255));
}

// The brush fills of "bars", "border" and "blocks": the bands or the cell as
// rectangles (left, top, right, bottom exclusive); the dotted guide is gone.
TEST_F(PaintTools, BandsAndBlocksFillWithTheBrush)
{
    // The third bar is dragged upward and fills rows 30 to 39, without its start row 40. For
    // "border" the drag gives the band sizes: 16 - 10 = 6 columns at the sides and 14 - 10 = 4
    // rows at top and bottom, so the far bands begin at 64 - 6 = 58 and 64 - 4 = 60.
    const struct {
        const char* shape;
        QPoint from;
        QPoint to;
        std::vector<QRect> filled;
    } cases[] = {
        { "bars", QPoint(10, 5), QPoint(30, 20), { QRect(0, 0, 64, 20) } }, // a start row up to 9 becomes 0
        { "bars", QPoint(10, 20), QPoint(40, 54),
            { QRect(0, 20, 64, 44) } }, // 10 from the bottom: the bottom
        { "bars", QPoint(10, 40), QPoint(40, 30), { QRect(0, 30, 64, 10) } },
        { "border", QPoint(10, 10), QPoint(16, 14),
            { QRect(0, 0, 64, 4), QRect(0, 60, 64, 4), QRect(0, 0, 6, 64), QRect(58, 0, 6, 64) } },
        { "blocks", QPoint(10, 10), QPoint(20, 10), { QRect(16, 8, 8, 8) } }, // 8 x 8 cells of 8 pixels
    };
    for (const auto& c : cases) {
        Reset(64, 64);
        host->shape = c.shape;
        host->blockCount = 8;
        host->canvas.BrushClear = false;
        host->canvas.BrushColor = QColor(255, 0, 0);
        Drag(c.from, { (c.from + c.to) / 2 + QPoint(1, 1), c.to });
        QImage expected(64, 64, QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            // The inner block ends this painter before a second one opens on the same image, since
            // an image accepts one active painter at a time.
            QPainter p(&expected);
            for (const QRect& r : c.filled) {
                p.fillRect(r, QColor(255, 0, 0));
            }
        }
        if (QLatin1String(c.shape) == QLatin1String("blocks")) {
            // The move through the middle fills its cell too.
            const QPoint mid = (c.from + c.to) / 2 + QPoint(1, 1);
            QPainter p(&expected);
            // The middle is (16, 11), in the same cell as the end, so one cell is red in total.
            // The pressed cell at (8, 8) stays white: the press alone fills nothing.
            p.fillRect(QRect(mid.x() / 8 * 8, mid.y() / 8 * 8, 8, 8), QColor(255, 0, 0));
        }
        EXPECT_EQ(host->picture, expected) << c.shape << " " << c.to.y();
    }
}

TEST_F(PaintTools, SnapshotThenPasteCopiesTheSnappedRectangle)
{
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Each pixel gets a colour of its own, so a copy shifted by one row or column is
            // noticed.
            host->picture.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) % 256));
        }
    }
    const QImage original = host->picture;
    host->shape = "snapshot";
    host->canvas.PenWidth = 4;
    Drag(QPoint(14, 9), { QPoint(10, 7), QPoint(5, 5) }); // dragged up and to the left
    // The corners are put in order and both are included, which makes the piece 10 x 5 pixels.
    EXPECT_EQ(host->sel, QRect(QPoint(5, 5), QPoint(14, 9)));
    EXPECT_EQ(host->shape, "");
    EXPECT_EQ(host->canvas.PenWidth, 4);
    EXPECT_EQ(host->picture, original); // the dotted guide is gone

    host->shape = "paste";
    Drag(QPoint(30, 30), { QPoint(35, 35), QPoint(40, 44) });
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The top left corner goes to the release point, so columns 40 to 49 and rows 44 to 48
            // are covered. The source is found by subtracting 40 - 5 = 35 and 44 - 5 = 39.
            const bool pasted = x >= 40 && x <= 49 && y >= 44 && y <= 48;
            const QRgb want = pasted ? original.pixel(x - 35, y - 39) : original.pixel(x, y);
            // Stops at the first difference instead of reporting up to 4096 pixels.
            ASSERT_EQ(At(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(PaintTools, PasteNearTheEdgeIsClipped)
{
    host->picture.fill(qRgb(1, 2, 3));
    host->sel = QRect(QPoint(0, 0), QPoint(256, 256)); // the start value: larger than the picture
    host->shape = "paste";
    // Four rows and columns are left from (60, 60) on; the rest of the 257 x 257 selection falls
    // outside the picture.
    Drag(QPoint(60, 60), QPoint(60, 60));
    EXPECT_EQ(At(63, 63), qRgb(1, 2, 3));
}

TEST_F(PaintTools, PaintPickReportsTheColourAndEndsTheTool)
{
    host->picture.setPixel(20, 20, qRgb(10, 20, 30));
    // Five pixels either side of (20, 40). Their means are 150, 25.5 and 25, and the half is
    // dropped; the white pixel under the pointer does not count.
    host->picture.setPixel(15, 40, qRgb(100, 0, 50));
    host->picture.setPixel(25, 40, qRgb(200, 51, 0));
    const struct {
        QPoint at;
        Qt::KeyboardModifiers keys;
        QColor want;
    } cases[] = {
        { QPoint(20, 20), Qt::NoModifier, QColor(10, 20, 30) },
        { QPoint(20, 40), Qt::AltModifier, QColor(150, 25, 25) }, // the mean of 5 to the left and right
    };
    for (const auto& c : cases) {
        // The tool clears its own name when it is done, so it has to be chosen again for each
        // case.
        host->shape = "paintpick";
        host->picked.clear();
        Drag(c.at, c.at, c.keys);
        // Press, move and release together report the colour once.
        ASSERT_EQ(host->picked.size(), 1u);
        EXPECT_EQ(host->picked[0], c.want);
        EXPECT_EQ(host->canvas.BrushColor, c.want);
        EXPECT_EQ(host->shape, "");
    }
}

TEST_F(PaintTools, SpirographMessagesAndDrawing)
{
    const struct {
        QSize size;
        QPoint from;
        QPoint to;
        const char* message; // none: drawn
    } cases[] = {
        { QSize(300, 200), QPoint(160, 100), QPoint(180, 100), "image must be square for spirographs" },
        { QSize(64, 64), QPoint(60, 32), QPoint(60, 50), "sum of radi to large" },
        { QSize(64, 64), QPoint(34, 32), QPoint(44, 32), "both radi must be >5" },
        { QSize(64, 64), QPoint(44, 32), QPoint(46, 32), "both radi must be >5" },
        { QSize(65, 64), QPoint(44, 32), QPoint(52, 32), nullptr },
    };
    for (const auto& c : cases) {
        Reset(c.size.width(), c.size.height());
        prompter.clear();
        host->shape = "spiro";
        const QImage before = host->picture;
        Drag(c.from, { (c.from + c.to) / 2, c.to });
        if (c.message) {
            EXPECT_EQ(prompter.messages(), QStringList { c.message });
            // A refused drag must also take back whatever guide it showed on the way.
            EXPECT_EQ(host->picture, before) << c.message;
        } else {
            EXPECT_TRUE(prompter.messages().isEmpty());
            EXPECT_GT(Marked().size(), 100u);
        }
    }
}

// A stroke from (5, 10) to (15, 10) and its mirror images on a 64 x 64
// picture: about the vertical centre line x -> 64 - x, the horizontal one
// y -> 64 - y, or both.
TEST_F(PaintTools, MirrorToolsRepeatTheStroke)
{
    const auto run = [](int x0, int y) {
        std::vector<QPoint> points;
        // A mirrored stroke runs the other way and also leaves out its own last pixel: 5 to 14
        // becomes 59 down to 50, without 49.
        const int step = x0 < 32 ? 1 : -1;
        for (int i = 0; i < 10; ++i) {
            points.emplace_back(x0 + step * i, y);
        }
        return points;
    };
    const struct {
        const char* shape;
        bool vertical, horizontal, centre;
    } cases[] = {
        { "freehand", false, false, false },
        { "vmirror", true, false, false },
        { "hmirror", false, true, false },
        { "cmirror", false, false, true },
        { "borderwaveline", false, false, true },
        { "mirror4", true, true, true },
    };
    for (const auto& c : cases) {
        Reset(64, 64);
        host->shape = c.shape;
        Drag(QPoint(5, 10), QPoint(15, 10));
        // Sets, because the mirrored strokes are met in a different order when the picture is read
        // row by row.
        QSet<QPoint> want;
        const auto add = [&](const std::vector<QPoint>& points) {
            for (const QPoint& p : points) {
                want.insert(p);
            }
        };
        add(run(5, 10));
        if (c.vertical) {
            add(run(59, 10));
        }
        if (c.horizontal) {
            add(run(5, 54));
        }
        if (c.centre) {
            add(run(59, 54));
        }
        const auto marked = Marked();
        EXPECT_EQ(QSet<QPoint>(marked.begin(), marked.end()), want) << c.shape;
    }
}

TEST_F(PaintTools, StraightLineKeepsItsRowUntilThePointerLeavesIt)
{
    host->shape = "sline";
    // The last two points drift 1 and 3 columns from column 40, within the threshold of 5, so the
    // line stays on that column after the turn.
    Drag(QPoint(10, 10), { QPoint(20, 11), QPoint(30, 13), QPoint(40, 15), QPoint(41, 20), QPoint(43, 30) });
    std::vector<QPoint> want;
    for (int x = 10; x < 40; ++x) {
        want.emplace_back(x, 10); // drifting by up to 5 rows stays on row 10
    }
    for (int y = 10; y < 30; ++y) {
        want.emplace_back(40, y); // 10 rows off: the line turns down its column
    }
    auto marked = Marked();
    // The picture is read by rows and the expected line turns down a column, so both lists are
    // brought into the same order.
    std::sort(marked.begin(), marked.end(),
        [](QPoint a, QPoint b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
    std::sort(want.begin(), want.end(),
        [](QPoint a, QPoint b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
    EXPECT_EQ(marked, want);
}

TEST_F(PaintTools, ModifiersAndButtonsTheEventsIgnore)
{
    host->shape = "freehand";
    tools->MouseDown(Qt::LeftButton, {}, 5, 5);
    // Neither draws nor becomes the start of the next piece: the later move to (5, 15) still draws
    // from the press at (5, 5).
    tools->MouseMove(Qt::ControlModifier | Qt::AltModifier, 30, 30);
    EXPECT_TRUE(Marked().empty());
    // Drawing goes on until the left button is released without Ctrl and Alt; neither this release
    // nor the next one ends it.
    tools->MouseUp(Qt::RightButton, {}, 30, 30);
    EXPECT_TRUE(VekDrawTools::State().Drawing);
    tools->MouseUp(Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, 30, 30);
    EXPECT_TRUE(VekDrawTools::State().Drawing);
    tools->MouseMove({}, 5, 15);
    EXPECT_EQ(At(5, 10), Black);
    tools->MouseUp(Qt::LeftButton, {}, 5, 15);
    EXPECT_FALSE(VekDrawTools::State().Drawing);
    tools->MouseMove({}, 40, 40);
    EXPECT_EQ(At(20, 30), White);
}

TEST_F(PaintTools, CtrlShiftPressSetsTheCloneSource)
{
    for (int x = 0; x < 64; ++x) {
        for (int y = 0; y < 64; ++y) {
            // Red and green carry the column and row, so a copied pixel tells where it came from.
            host->picture.setPixel(x, y, qRgb(x, y, 7));
        }
    }
    host->shape = "cloneall";
    host->canvas.PenWidth = 3;
    tools->MouseDown(Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, 10, 12);
    tools->MouseUp(Qt::LeftButton, {}, 10, 12);
    EXPECT_EQ(host->cursorMoves, std::vector<QPoint> { QPoint(10, 12) });
    // The press ties (40, 40) to the source (10, 12), and the source then moves along with the
    // pointer. A pen width of 3 copies one pixel to each side of the centre.
    Drag(QPoint(40, 40), QPoint(41, 40));
    // The square at (41, 40) takes the square at (11, 12).
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            EXPECT_EQ(At(41 + dx, 40 + dy), qRgb(11 + dx, 12 + dy, 7));
        }
    }
    EXPECT_EQ(At(43, 40), qRgb(43, 40, 7));
}

TEST_F(PaintTools, ZoomBrushesShowAndKeepTheEnlargement)
{
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            host->picture.setPixel(x, y, qRgb(x * 4, y * 4, 0));
        }
    }
    const QImage original = host->picture;
    host->shape = "zoombrush";
    host->canvas.PenWidth = 8;
    tools->MouseDown(Qt::LeftButton, {}, 20, 20);
    tools->MouseMove({}, 20, 20);
    // The 16 x 16 square around (20, 20) covers the whole picture.
    EXPECT_EQ(At(0, 0), original.pixel(12, 12));
    EXPECT_EQ(At(63, 63), original.pixel(27, 27));
    tools->MouseUp(Qt::LeftButton, {}, 20, 20);
    EXPECT_EQ(host->picture, original);

    host->shape = "zoomkeepbrush";
    // Around 2 the square would begin at -6. It keeps its size of 16 and covers 0 to 15, so the
    // last pixel shows (15, 15).
    Drag(QPoint(2, 2), QPoint(2, 2)); // moved inside: the square starts at 0
    EXPECT_EQ(At(63, 63), original.pixel(15, 15));
    // This tool leaves the enlargement in the picture and then switches shape and pen width
    // itself.
    EXPECT_EQ(host->shape, "freehand");
    EXPECT_EQ(host->canvas.PenWidth, 2);
}

} // namespace
} // namespace vx::test
