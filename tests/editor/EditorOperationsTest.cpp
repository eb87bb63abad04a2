/*
 * Checks the editor's picture functions and its numbered undo files without opening a form. The
 * picture functions take an image and return a new one, so small synthetic pictures with known
 * colours are enough to predict single pixels. UndoFiles works as a stack on disk: push saves a
 * state under the next number, pop reads the newest one back, and the count changes only when the
 * file operation succeeded.
 */
#include "editor/EditorOperations.h"
#include "support/QuadrantPicture.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vx {
namespace {

constexpr QRgb kRed = vx::test::kQuadrantRed;
constexpr QRgb kGreen = vx::test::kQuadrantGreen;
constexpr QRgb kBlue = vx::test::kQuadrantBlue;
constexpr QRgb kYellow = vx::test::kQuadrantYellow;

// 6 x 4 pixels in four colours.
QImage quadrants()
{
    return vx::test::quadrantPicture(6, 4);
}

// Expected size and corner colours after a turn. The source has red and green above blue and
// yellow. A right turn moves the left column, read from the bottom up, into the top row, which
// gives blue and red above yellow and green, and 6 x 4 becomes 4 x 6.
struct TurnCase {
    TurnKind kind;
    QSize size;
    QRgb topLeft, topRight, bottomLeft, bottomRight;
};

class TurnTest : public ::testing::TestWithParam<TurnCase> { };

TEST_P(TurnTest, MovesTheQuadrantsExactly)
{
    const TurnCase c = GetParam();
    // No angle is passed, so the Free case relies on the default and expects the picture back
    // unchanged.
    const QImage turned = turnedPicture(quadrants(), c.kind);
    ASSERT_EQ(turned.size(), c.size);
    const int r = turned.width() - 1;
    const int b = turned.height() - 1;
    EXPECT_EQ(turned.pixel(0, 0), c.topLeft);
    EXPECT_EQ(turned.pixel(r, 0), c.topRight);
    EXPECT_EQ(turned.pixel(0, b), c.bottomLeft);
    EXPECT_EQ(turned.pixel(r, b), c.bottomRight);
    // Every pixel is one of the four colours: nothing blended, nothing white.
    for (int y = 0; y <= b; ++y) {
        for (int x = 0; x <= r; ++x) {
            const QRgb p = turned.pixel(x, y);
            EXPECT_TRUE(p == kRed || p == kGreen || p == kBlue || p == kYellow) << x << "," << y;
        }
    }
}

// "Vertical" mirror (the editor's caption) swaps left and right; "horizontal" swaps top and bottom.
INSTANTIATE_TEST_SUITE_P(AllTurns, TurnTest,
    ::testing::Values(TurnCase { TurnKind::Right, QSize(4, 6), kBlue, kRed, kYellow, kGreen },
        TurnCase { TurnKind::Left, QSize(4, 6), kGreen, kYellow, kRed, kBlue },
        TurnCase { TurnKind::Half, QSize(6, 4), kYellow, kBlue, kGreen, kRed },
        TurnCase { TurnKind::MirrorLeftRight, QSize(6, 4), kGreen, kRed, kYellow, kBlue },
        TurnCase { TurnKind::UpsideDown, QSize(6, 4), kBlue, kYellow, kRed, kGreen },
        TurnCase { TurnKind::Free, QSize(6, 4), kRed, kGreen, kBlue, kYellow }));

TEST(EditorOperationsTest, FourRightTurnsGiveBackThePicture)
{
    QImage picture = quadrants();
    for (int i = 0; i < 4; ++i) {
        picture = turnedPicture(picture, TurnKind::Right);
    }
    EXPECT_EQ(picture, quadrants());
}

TEST(EditorOperationsTest, FreeRotationEnlargesTheCanvasWithWhiteCorners)
{
    QImage square(40, 40, QImage::Format_RGB32);
    square.fill(Qt::black);
    const QImage turned = turnedPicture(square, TurnKind::Free, 45.0);
    // The diagonal of a 40 pixel square is 40 * 1.414, about 56.6, so the enlarged canvas measures
    // about 57 each way.
    EXPECT_NEAR(turned.width(), 57, 1);
    EXPECT_NEAR(turned.height(), 57, 1);
    EXPECT_EQ(turned.pixel(0, 0), 0xFFFFFFFF);
    EXPECT_EQ(turned.pixel(turned.width() - 1, turned.height() - 1), 0xFFFFFFFF);
    EXPECT_EQ(qRed(turned.pixel(turned.width() / 2, turned.height() / 2)), 0);
    // Whole quarter turns given as angles are exact.
    EXPECT_EQ(turnedPicture(quadrants(), TurnKind::Free, 90.0), turnedPicture(quadrants(), TurnKind::Right));
    // Positive angles turn clockwise: 90 equals Right and -90 equals Left.
    EXPECT_EQ(turnedPicture(quadrants(), TurnKind::Free, -90.0), turnedPicture(quadrants(), TurnKind::Left));
}

TEST(EditorOperationsTest, CropIsCutToThePicture)
{
    // Columns 3 to 12 are asked for but the picture ends at column 5, which leaves a width of 3.
    // Below, a rectangle from -5 to 0 keeps the single pixel (0, 0), and one with no overlap gives
    // a null image.
    EXPECT_EQ(croppedPicture(quadrants(), QRect(3, 0, 10, 2)).size(), QSize(3, 2));
    EXPECT_EQ(croppedPicture(quadrants(), QRect(3, 0, 10, 2)).pixel(0, 0), kGreen);
    EXPECT_EQ(croppedPicture(quadrants(), QRect(-5, -5, 6, 6)).size(), QSize(1, 1));
    EXPECT_TRUE(croppedPicture(quadrants(), QRect(20, 20, 5, 5)).isNull());
}

TEST(EditorOperationsTest, PaperPrintRatios)
{
    // With true the ratio is above 1 and with false below it. For example, 0.6923 is 9 / 13 and
    // 1.3846 is 18 / 13.
    EXPECT_NEAR(paperPrintRatio(0, false), 0.6923, 1e-4);
    EXPECT_NEAR(paperPrintRatio(1, true), 1.5, 1e-9);
    EXPECT_NEAR(paperPrintRatio(2, true), 1.3846, 1e-4);
    EXPECT_NEAR(paperPrintRatio(3, false), 0.6667, 1e-4);
    EXPECT_EQ(eyeLightness(0, 95), 75);
    EXPECT_EQ(eyeLightness(3, 95), 95);
}

// 20 x 20 pixels, red everywhere: the ellipse in the middle decides what changes.
TEST(EditorOperationsTest, RedEyeChangesOnlyRedPixelsInsideTheEllipse)
{
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(QColor(210, 40, 40));
    const QRect bounds(4, 4, 12, 8);
    const QImage fixed = withoutRedEyes(red, bounds, eyeColours()[1], 143, 95);
    int changed = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Measures from the pixel's centre, hence the 0.5. The bounds give the centre (10, 8)
            // and the radii 6 and 4. Pixel (4, 4) has dx -0.917 and dy -0.875, whose squares add
            // up to about 1.61, so it is outside.
            const double dx = (x + 0.5 - 10.0) / 6.0;
            const double dy = (y + 0.5 - 8.0) / 4.0;
            const bool inside = dx * dx + dy * dy <= 1.0;
            if (!inside) {
                EXPECT_EQ(fixed.pixel(x, y), red.pixel(x, y)) << x << "," << y;
            } else {
                EXPECT_NE(fixed.pixel(x, y), red.pixel(x, y)) << x << "," << y;
                EXPECT_LT(qRed(fixed.pixel(x, y)), qBlue(fixed.pixel(x, y)));
                ++changed;
            }
        }
    }
    // The ellipse covers about 3.14 * 6 * 4 = 75 pixels. The count shows that the inner branch was
    // really reached.
    EXPECT_GT(changed, 50);
    // The corners of the bounding rectangle are outside the ellipse.
    EXPECT_EQ(fixed.pixel(4, 4), red.pixel(4, 4));
}

TEST(EditorOperationsTest, RedEyeLeavesPicturesWithoutRedAlone)
{
    QImage neutral = quadrants();
    neutral.fill(QColor(120, 110, 100)); // skin-like grey, not red
    // Red 120 is above the threshold of 80 passed here, so it is the small distance to green and
    // blue that must protect these pixels, not the threshold.
    EXPECT_EQ(withoutRedEyes(neutral, neutral.rect(), eyeColours()[0], 80, 95), neutral);
    // A dark red below the threshold stays.
    QImage dark(6, 6, QImage::Format_RGB32);
    dark.fill(QColor(130, 20, 20));
    // Red 130 is below 143 and stays, but above the 80 used on the next line, where the same
    // picture must change.
    EXPECT_EQ(withoutRedEyes(dark, dark.rect(), eyeColours()[0], 143, 95), dark);
    EXPECT_NE(withoutRedEyes(dark, dark.rect(), eyeColours()[0], 80, 95), dark);
}

TEST(UndoFilesTest, WalksBackThroughThreeStates)
{
    QTemporaryDir dir;
    UndoFiles undo(dir.path());
    std::vector<QImage> states;
    QImage picture = quadrants();
    for (int i = 0; i < 3; ++i) {
        states.push_back(picture);
        ASSERT_TRUE(undo.push(picture));
        picture = turnedPicture(picture, TurnKind::Right);
    }
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("UNDO_3.bmp"))));
    for (int i = 2; i >= 0; --i) {
        QImage back;
        ASSERT_TRUE(undo.pop(&back));
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), states[size_t(i)]) << i;
        EXPECT_EQ(undo.count(), i);
    }
    QImage none;
    // Pop on an empty stack fails and must not push the count below 0.
    EXPECT_FALSE(undo.pop(&none));
    EXPECT_EQ(undo.count(), 0);
}

TEST(UndoFilesTest, AFailedUndoKeepsTheCount)
{
    QTemporaryDir dir;
    UndoFiles undo(dir.path());
    ASSERT_TRUE(undo.push(quadrants()));
    ASSERT_TRUE(undo.push(quadrants()));
    QFile::remove(undo.fileName(2));
    QImage back;
    QString error;
    EXPECT_FALSE(undo.pop(&back, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(undo.count(), 2);
    // Saving into a folder that is gone fails and counts nothing.
    UndoFiles lost(dir.filePath(QStringLiteral("gone/deeper")));
    EXPECT_FALSE(lost.push(quadrants()));
    EXPECT_EQ(lost.count(), 0);
}

TEST(UndoFilesTest, RemovesOnlyItsOwnFiles)
{
    QTemporaryDir dir;
    UndoFiles undo(dir.path());
    ASSERT_TRUE(undo.push(quadrants()));
    ASSERT_TRUE(undo.push(quadrants()));
    // Near misses of the UNDO_<number>.bmp pattern: a prefix, a suffix, a letter for the number,
    // lower case and another extension. The lower case name uses 3 because two states were pushed,
    // so it cannot coincide with one of them where file names ignore case.
    const QStringList userFiles { QStringLiteral("MY_UNDO_1.bmp"), QStringLiteral("UNDO_1.bmp.keep"),
        QStringLiteral("UNDO_x.bmp"), QStringLiteral("undo_3.bmp"), QStringLiteral("UNDO_2.jpg") };
    for (const QString& name : userFiles) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    undo.removeFiles();
    EXPECT_EQ(undo.count(), 0);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    QStringList expected = userFiles;
    expected.sort();
    EXPECT_EQ(left, expected);
}

} // namespace
} // namespace vx
