/*
 * The tests check picture composing at two levels: first the layer functions and the composition
 * without widgets, then the composer window, driven by its buttons, keys and mouse. The window
 * reads its background from an exchange file and writes the merged picture back to the same file
 * when changed work is accepted. Its fixture puts that file and some installed content into fresh
 * folders for each test. File choices and questions are answered by a scripted prompter, and modal
 * dialogs by the form's ExecModal hook. Both must be set before the click that needs them, because
 * the click runs the whole exchange before it returns.
 */
#include "EditorFixtures.h"
#include "common/IniFile.h"
#include "editor/PicInPicFontForm.h"
#include "editor/PicInPicForm.h"
#include "editor/PicInPicLayers.h"
#include "editor/PicInPicRGBALoaderForm.h"
#include "editor/SelectSymbolForm.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureWriter.h"
#include "platform/ScriptedPrompter.h"
#include "support/DeadControls.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using vx::test::fileBytes;
using vx::test::freshDir;
using vx::test::near;

// The two colours differ widely in every channel, so a pixel from the wrong layer cannot pass as
// the right one, even within the tolerances used below.
const QColor kBackground(30, 60, 150);
const QColor kPicture(220, 40, 40);

// RGB32 carries no alpha, so a picture made here counts as fully opaque. Transparency found later
// in a layer was put there by the code under test.
QImage solid(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The number of pixels at least half opaque.
int opaquePixels(const QImage& image)
{
    // Converting once before the loop gives straight alpha for whatever format the layer has, and
    // avoids a conversion for each pixel.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            // Smoothed edge pixels count as one or nothing around the middle of the alpha range,
            // so for a turned picture the sum stays close to its area.
            count += qAlpha(argb.pixel(x, y)) >= 128 ? 1 : 0;
        }
    }
    return count;
}

// Reads one pixel with unmultiplied colour and alpha. It converts the whole image on each call, so
// it suits single points and not loops over large pictures.
QRgb at(const QImage& image, int x, int y)
{
    return image.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// ---------------------------------------------------------------------------
// Layers without widgets

TEST(PicInPicLayers, APictureIsCentredOnASquareOfItsDiagonal)
{
    // The diagonal of 300 x 400 is the root of 90000 + 160000, which is 500. The margins are (500
    // - 300) / 2 = 100 at the sides and (500 - 400) / 2 = 50 above and below.
    const QImage layer = vx::padToSquare(solid(300, 400, kPicture));
    ASSERT_EQ(layer.size(), QSize(500, 500));
    // The picture lies from (100, 50) to (399, 449); the margin is transparent.
    struct Case {
        int x, y;
        bool opaque;
    } cases[] = { { 0, 0, false }, { 99, 250, false }, { 100, 250, true }, { 399, 250, true },
        { 400, 250, false }, { 250, 49, false }, { 250, 50, true }, { 250, 449, true }, { 250, 450, false } };
    // Apart from the corner, the points come in pairs on both sides of an edge, such as 99 and
    // 100, so a shift by a single pixel fails the test.
    for (const Case& c : cases) {
        const QRgb pixel = at(layer, c.x, c.y);
        EXPECT_EQ(qAlpha(pixel), c.opaque ? 255 : 0) << c.x << "," << c.y;
        // The colour is compared where the layer is opaque; under alpha 0 it has no visible
        // effect.
        if (c.opaque) {
            EXPECT_TRUE(near(pixel, kPicture.rgb(), 0)) << c.x << "," << c.y;
        }
    }
    // The exact area of 120000 shows that padding neither scales the picture nor smooths its
    // edges.
    EXPECT_EQ(opaquePixels(layer), 300 * 400);
}

TEST(PicInPicLayers, TheMaskGivesTheAlphaByItsIntensity)
{
    // Pixel 0 keeps the black of the fill, and the other three are set one by one. The mask thus
    // runs through both ends of the range, a middle value and the value next to full white.
    QImage mask = solid(4, 1, Qt::black);
    mask.setPixel(1, 0, qRgb(255, 255, 255));
    mask.setPixel(2, 0, qRgb(128, 128, 128));
    mask.setPixel(3, 0, qRgb(254, 254, 254));
    const QImage layer = vx::alphaFromMask(solid(4, 1, kPicture), mask);
    const int expected[] = { 0, 255, 128, 254 };
    for (int x = 0; x < 4; ++x) {
        // One step of tolerance allows for rounding when the grey is turned into an intensity.
        EXPECT_NEAR(qAlpha(at(layer, x, 0)), expected[x], 1) << x;
    }
}

// The picture's corners lie 250 pixels from the centre, which is half the side of the padded
// square. They reach the edge of the canvas at some angles but do not cross it.
TEST(PicInPicLayers, TurningFreelyCutsNoCorner)
{
    vx::PicInPicComposition composition;
    composition.setBackground(solid(1600, 1200, kBackground));
    const int index = composition.addLayer(vx::padToSquare(solid(300, 400, kPicture)));
    for (int degrees : { 45, 90, 135, 200, 333 }) {
        // The angle is absolute and not added to the last one: after 45 the layer is turned to 90,
        // not by another 90.
        composition.rotate(index, degrees);
        const QImage& turned = composition.layer(index).image;
        // The canvas must keep its size at each angle, or the picture would change scale inside
        // the layer's unchanged frame.
        EXPECT_EQ(turned.size(), QSize(500, 500)) << degrees;
        // Every pixel of the picture is still there: nothing fell off the canvas.
        EXPECT_NEAR(opaquePixels(turned), 300 * 400, 300 * 400 / 50) << degrees;
    }
    // Exact equality after five turns holds because each turn starts from the stored original.
    // Turning the last result again would blur the picture a little more each time.
    composition.rotate(index, 0);
    EXPECT_EQ(composition.layer(index).image, composition.layer(index).original);
}

// A new layer's frame runs from (10, 10) to half the shorter side of the background. For 1600 x
// 1200 that is 1200 / 2 = 600, for 801 x 1500 it is 801 / 2 = 400, cut to a whole number.
TEST(PicInPicLayers, NewLayersLieInTheTopLeftSquare)
{
    struct Case {
        QSize background;
        // The rectangle is built from two corner points, so 600 is the right and bottom edge and
        // the side is 590 long.
        QRectF square;
    } cases[] = { { { 1600, 1200 }, QRectF(QPointF(10, 10), QPointF(600, 600)) },
        { { 801, 1500 }, QRectF(QPointF(10, 10), QPointF(400, 400)) } };
    for (const Case& c : cases) {
        vx::PicInPicComposition composition;
        composition.setBackground(solid(c.background.width(), c.background.height(), kBackground));
        const int index = composition.addLayer(vx::padToSquare(solid(300, 400, kPicture)));
        EXPECT_EQ(composition.layer(index).rect, c.square) << c.background.width();
    }
}

// The smaller of the two ratios decides. For 6000 x 4000 it is 1600 / 6000, and the height of
// 1066.67 is cut to 1066. For 3000 x 6000 it is 1200 / 6000 = 0.2, which gives 600 x 1200.
// Pictures that already fit are not enlarged.
TEST(PicInPicLayers, ACameraPictureIsReducedToTheBackgroundFirst)
{
    struct Case {
        QSize picture;
        QSize expected;
    } cases[] = { { { 6000, 4000 }, { 1600, 1066 } }, { { 3000, 6000 }, { 600, 1200 } },
        { { 300, 400 }, { 300, 400 } }, { { 1600, 1200 }, { 1600, 1200 } } };
    for (const Case& c : cases) {
        // The source image is left unfilled, because nothing but the size of the result is looked
        // at.
        EXPECT_EQ(vx::fitIntoBackground(QImage(c.picture, QImage::Format_RGB32), QSize(1600, 1200)).size(),
            c.expected)
            << c.picture.width() << "x" << c.picture.height();
    }
}

// From three characters on, the sizes fit 3000 divided by the length: 3 gives 1000, 8 gives 375.
// One and two characters get a fixed 500, and a quotient below 1, as with 3001, is raised to 1.
TEST(PicInPicLayers, TextSizeFollowsTheTextLengthAndNeverReachesZero)
{
    struct Case {
        int length;
        int size;
    } cases[] = { { 1, 500 }, { 2, 500 }, { 3, 1000 }, { 8, 375 }, { 3000, 1 }, { 3001, 1 }, { 10000, 1 } };
    for (const Case& c : cases) {
        EXPECT_EQ(vx::textLayerFontSize(c.length), c.size) << c.length;
    }
    // A text of 4000 characters still makes a layer with something on it.
    vx::TextSettings settings;
    // 4000 characters would come out as size 0 by the division alone, so this text depends on the
    // lower limit of 1.
    settings.text = QString(4000, QLatin1Char('x'));
    const vx::SymbolPictures drawn = vx::drawTextLayer(settings);
    EXPECT_FALSE(drawn.picture.isNull());
    // The mask is applied to the picture pixel by pixel, so the two sizes must agree.
    EXPECT_EQ(drawn.picture.size(), drawn.mask.size());
}

// Pure red, pure blue and the white ground can be told apart exactly, so counting pixels is enough
// to find text, shadow and unpainted ground.
TEST(PicInPicLayers, TextIsDrawnOverItsShadowAndMasked)
{
    vx::TextSettings settings;
    settings.text = QStringLiteral("I");
    settings.fontName = QStringLiteral("DejaVu Sans");
    settings.color = Qt::red;
    settings.shadowColor = Qt::blue;
    settings.shadow = 20;
    const vx::SymbolPictures drawn = vx::drawTextLayer(settings);
    // A one-letter text at 500 points is a tall picture.
    EXPECT_GT(drawn.picture.height(), 500);
    int red = 0;
    int blue = 0;
    int maskedOutside = 0;
    for (int y = 0; y < drawn.picture.height(); ++y) {
        for (int x = 0; x < drawn.picture.width(); ++x) {
            const QRgb p = drawn.picture.pixel(x, y);
            // A mask value above 200 stands for clearly covered pixels. The smoothed rim of a
            // letter has lower values and may mix with the ground.
            const bool inMask = qRed(drawn.mask.pixel(x, y)) > 200;
            red += p == qRgb(255, 0, 0) ? 1 : 0;
            blue += p == qRgb(0, 0, 255) ? 1 : 0;
            // A white pixel under the mask would show up in the finished layer as a light fringe
            // around the text.
            maskedOutside += inMask && p == qRgb(255, 255, 255) ? 1 : 0;
        }
    }
    // The limits are far below the area of a letter of this size, so they do not depend on the
    // exact outline the font gives.
    EXPECT_GT(red, 1000);
    EXPECT_GT(blue, 100); // the shadow shows beside the text
    EXPECT_EQ(maskedOutside, 0); // the mask covers only text and shadow
}

// Each shape is drawn on a 500 x 500 square and judged by its mask: closed at the corners, open at
// the centre when the shape is filled. The last two rows use extreme pen and spike sizes, where
// the inside of the outline nearly vanishes or turns over.
TEST(PicInPicLayers, SymbolsAreFilledAsTheirShapes)
{
    struct Case {
        vx::SymbolShape shape;
        bool filled;
        int lineWidth;
        int spikeLength;
        bool centreOpaque;
    } cases[] = {
        { vx::SymbolShape::Rectangle, true, 5, 120, true },
        { vx::SymbolShape::Ellipse, true, 5, 120, true },
        { vx::SymbolShape::Polygon, true, 5, 120, true },
        { vx::SymbolShape::Triangle, true, 5, 120, true },
        { vx::SymbolShape::Star, true, 5, 120, true },
        { vx::SymbolShape::Star, false, 5, 120, false },
        { vx::SymbolShape::Polygon, false, 5, 120, false },
        // A pen wider than the inside, and spikes longer than the radius.
        { vx::SymbolShape::Triangle, true, 250, 120, true },
        { vx::SymbolShape::Star, true, 5, 200, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.shape) * 1000 + c.lineWidth);
        vx::SymbolSettings settings;
        settings.shape = c.shape;
        settings.filled = c.filled;
        settings.lineWidth = c.lineWidth;
        settings.spikeLength = c.spikeLength;
        settings.fillColor = QColor(0, 200, 0);
        const vx::SymbolPictures drawn = vx::drawSymbol(settings);
        // Stopping here on a wrong size keeps the fixed pixel positions below within the images.
        ASSERT_EQ(drawn.picture.size(), QSize(500, 500));
        ASSERT_EQ(drawn.mask.size(), QSize(500, 500));
        // The corners of the square stay transparent: the fill never runs out.
        for (const QPoint corner : { QPoint(1, 1), QPoint(498, 1), QPoint(1, 498), QPoint(498, 498) }) {
            EXPECT_EQ(qRed(drawn.mask.pixel(corner)), 0) << corner.x() << "," << corner.y();
        }
        // Both directions are tested: a filled shape must cover its centre, and an unfilled one
        // must leave it open.
        EXPECT_EQ(qRed(drawn.mask.pixel(250, 250)) > 200, c.centreOpaque);
        // Clearly less than the whole square is opaque.
        EXPECT_LT(opaquePixels(vx::alphaFromMask(drawn.picture, drawn.mask)), 500 * 500 * 96 / 100);
    }
}

TEST(PicInPicLayers, AnUnfilledStarKeepsOnlyItsOutline)
{
    vx::SymbolSettings settings;
    settings.shape = vx::SymbolShape::Star;
    settings.filled = false;
    settings.lineWidth = 10;
    const vx::SymbolPictures drawn = vx::drawSymbol(settings);
    const QImage layer = vx::alphaFromMask(drawn.picture, drawn.mask);
    // A spike's tip (odd points lie on the outer radius 235) is on the
    // outline; the middle is not.
    EXPECT_GT(opaquePixels(layer), 2000);
    // The upper limit is 16 percent of the 250000 pixels, which a ten pixel outline stays below
    // and a filled star would not. The lower limit shows that an outline was drawn at all.
    EXPECT_LT(opaquePixels(layer), 40000);
    EXPECT_EQ(qAlpha(at(layer, 250, 250)), 0);
}

// The layer index is also the stacking order, with 0 at the bottom. Restacking therefore changes
// indexes, and a caller has to go on with the index that bringForward or sendBackward returns.
TEST(PicInPicLayers, ToolsTurnMirrorAndRestack)
{
    vx::PicInPicComposition composition;
    composition.setBackground(solid(1600, 1200, kBackground));
    // 2 x 1: red left, green right.
    QImage pair(2, 1, QImage::Format_RGB32);
    pair.setPixel(0, 0, qRgb(255, 0, 0));
    pair.setPixel(1, 0, qRgb(0, 255, 0));
    const int a = composition.addLayer(pair);
    const int b = composition.addLayer(solid(4, 4, Qt::blue));
    // The frame is twice as wide as high, with its centre at (200, 150), so a quarter turn that
    // keeps the centre but swaps the sides can be recognised.
    composition.layer(a).rect = QRectF(100, 100, 200, 100);

    composition.mirrorLeftRight(a);
    // Red was on the left, so green at x = 0 proves the mirroring.
    EXPECT_EQ(at(composition.layer(a).image, 0, 0), qRgb(0, 255, 0));
    composition.turn90(a);
    EXPECT_EQ(composition.layer(a).image.size(), QSize(1, 2));
    EXPECT_EQ(composition.layer(a).rect, QRectF(150, 50, 100, 200)); // same centre, sides exchanged
    // A half turn and a mirroring keep width and height, so the picture stays 1 x 2 after both.
    composition.turn180(a);
    composition.mirrorTopBottom(a);
    EXPECT_EQ(composition.layer(a).image.size(), QSize(1, 2));

    EXPECT_EQ(composition.bringForward(b), b); // already on top
    // The blue layer goes from index 1 to 0 and the pair moves up to 1. From here on the values in
    // a and b no longer name their layers.
    EXPECT_EQ(composition.sendBackward(b), 0);
    EXPECT_EQ(composition.layer(0).image.pixel(0, 0), QColor(Qt::blue).rgb());
    // The lowest layer stays where it is, and its unchanged index is returned.
    EXPECT_EQ(composition.sendBackward(0), 0);
    // Removing the blue layer closes the gap, so the pair comes down to index 0 again.
    composition.remove(0);
    EXPECT_EQ(composition.count(), 1);
    // The point is the centre of the pair's frame, which the quarter turn left in place. A point
    // outside every frame gives -1.
    EXPECT_EQ(composition.layerAt(QPointF(200, 150)), 0);
    EXPECT_EQ(composition.layerAt(QPointF(900, 900)), -1);
}

// A page of four objects: a picture, a half-transparent picture, a symbol
// and a text, merged over a 1600 x 1200 background.
TEST(PicInPicLayers, TheMergeBlendsEveryLayerOverTheBackground)
{
    vx::PicInPicComposition composition;
    composition.setBackground(solid(1600, 1200, kBackground));
    const int picture = composition.addLayer(vx::padToSquare(solid(300, 400, kPicture)));
    // The frame has the size of the padded layer, so the picture is drawn without scaling and its
    // colours can be compared with tolerance 0.
    composition.layer(picture).rect = QRectF(0, 0, 500, 500);
    const int faded = composition.addLayer(vx::padToSquare(solid(300, 400, Qt::white)));
    composition.layer(faded).rect = QRectF(1000, 0, 500, 500);
    composition.layer(faded).masterAlpha = 128;
    vx::SymbolSettings star;
    star.shape = vx::SymbolShape::Star;
    star.fillColor = QColor(250, 220, 0);
    const vx::SymbolPictures symbol = vx::drawSymbol(star);
    // The symbol is already square and needs only its alpha. The text below is usually wider than
    // high and so is padded together with its mask.
    const int s = composition.addLayer(vx::alphaFromMask(symbol.picture, symbol.mask));
    composition.layer(s).rect = QRectF(0, 600, 500, 500);
    vx::TextSettings text;
    text.text = QStringLiteral("Hi");
    const vx::SymbolPictures words = vx::drawTextLayer(text);
    // The text keeps the default colour of TextSettings, and the count of red pixels at the end
    // relies on that being red.
    const int t = composition.addLayer(vx::padToSquare(words.picture, words.mask));
    composition.layer(t).rect = QRectF(1000, 600, 500, 500);

    const QImage merged = composition.merged();
    ASSERT_EQ(merged.size(), QSize(1600, 1200));
    // The half-white point expects the mean of white and background, for red (255 + 30) / 2 = 142.
    // An alpha of 128 is slightly more than half of 255 and gives about 143, hence the tolerance
    // of 3.
    struct Case {
        QPoint point;
        QColor colour;
        int tolerance;
    } cases[] = {
        { { 250, 250 }, kPicture, 0 }, // inside the picture
        { { 50, 250 }, kBackground, 0 }, // its transparent margin
        { { 1250, 250 }, QColor((255 + 30) / 2, (255 + 60) / 2, (255 + 150) / 2), 3 }, // half white
        { { 250, 850 }, QColor(250, 220, 0), 2 }, // the star's fill
        { { 5, 605 }, kBackground, 0 }, // beside the star
        { { 800, 1150 }, kBackground, 0 }, // no layer
    };
    for (const Case& c : cases) {
        const QRgb pixel = merged.pixel(c.point);
        // The merged picture must be opaque even where a layer's margin is transparent, since the
        // background shows through there.
        EXPECT_EQ(qAlpha(pixel), 255) << c.point.x() << "," << c.point.y();
        EXPECT_TRUE(near(pixel, c.colour.rgb(), c.tolerance))
            << c.point.x() << "," << c.point.y() << ": " << QColor(pixel).name().toStdString();
    }
    // The text left red pixels in its square.
    int red = 0;
    // The loops cover exactly the text's frame, x from 1000 to 1499 and y from 600 to 1099.
    // Scaling to the frame blends the letter edges, so near-red pixels count as well.
    for (int y = 600; y < 1100; ++y) {
        for (int x = 1000; x < 1500; ++x) {
            red += near(merged.pixel(x, y), qRgb(255, 0, 0), 10) ? 1 : 0;
        }
    }
    EXPECT_GT(red, 500);
}

// ---------------------------------------------------------------------------
// The composer window

class PicInPicFormTest : public ::testing::Test {
protected:
    // Builds a small installation before each test. The folder names are joined directly to file
    // names, so the strings from freshDir must end in a separator.
    void SetUp() override
    {
        m_dir = freshDir("picinpic");
        m_program = freshDir("picinpic-program");
        m_data = freshDir("picinpic-data");
        m_work = freshDir("picinpic-work");
        m_exchange = m_work + "gr32.bmp";
        // The exchange file is a lossless BMP, so background pixels can later be compared exactly.
        vx::savePicture(solid(1600, 1200, kBackground), m_exchange, vx::SaveFormat::Bmp32);
        // The installed content the composer looks for.
        QDir().mkpath(m_program + "cliparts");
        vx::savePicture(
            solid(78, 78, Qt::yellow), m_program + "cliparts/sun-thumb.jpg", vx::SaveFormat::Jpeg422);
        QDir().mkpath(m_program + "masks");
        QImage circle = solid(200, 200, Qt::black);
        {
            // The inner block ends the painter before the image is saved and scaled. A painter
            // must have finished with an image before others use it.
            QPainter p(&circle);
            p.setBrush(Qt::white);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRect(0, 0, 200, 200));
        }
        vx::savePicture(circle, m_program + "masks/circle.jpg", vx::SaveFormat::Jpeg422);
        // A mask consists of a full picture and a thumbnail with the same name plus "-thumb". The
        // dialog lists the thumbnails and hands out the full pictures.
        vx::savePicture(circle.scaled(78, 78), m_program + "masks/circle-thumb.jpg", vx::SaveFormat::Jpeg422);
        // A white mask keeps the whole picture. Its name sorts after the circle's, so the circle
        // is the mask chosen at first.
        vx::savePicture(solid(200, 200, Qt::white), m_program + "masks/full.jpg", vx::SaveFormat::Jpeg422);
        vx::savePicture(
            solid(78, 78, Qt::white), m_program + "masks/full-thumb.jpg", vx::SaveFormat::Jpeg422);
    }

    // Opens a composer ready for use. File, folders and language are set before show(), because
    // the background must already be loaded when this returns.
    std::unique_ptr<vx::TPicInPicForm> makeForm(const QString& language = QStringLiteral("ENGLISH"))
    {
        auto form = std::make_unique<vx::TPicInPicForm>();
        form->FExchangeFile = m_exchange;
        form->FLanguageId = language;
        form->FProductName = QStringLiteral("Vilmorix");
        form->FProgramFolder = m_program;
        form->FWorkFolder = m_work;
        form->FDataFolder = m_data;
        form->FOpenFolder = m_dir;
        form->FGradientStartColor = QColor(222, 230, 247);
        form->FGradientEndColor = QColor(142, 172, 229);
        // The fixed size gives the view enough room for the mouse positions used in the tests.
        form->resize(1200, 800);
        form->show();
        // Runs the pending show and layout events, so that widget sizes and visibility are final
        // before a test reads them.
        QApplication::processEvents();
        return form;
    }

    // Adds the 300 x 400 picture through "Further picture".
    void addPicture(vx::TPicInPicForm& form, vx::ScriptedPrompter& prompter)
    {
        // The file is written on the first call and used again by later ones in the same test, so
        // two calls add two layers from one picture.
        const QString path = m_dir + "portrait.jpg";
        if (!QFileInfo::exists(path)) {
            vx::savePicture(solid(300, 400, kPicture), path, vx::SaveFormat::Jpeg422);
        }
        // The answer is queued first, because the click asks for the file at once and does not
        // return before the layer is added.
        prompter.answerFiles({ path });
        form.WeiteresBildSpeedButton->click();
    }

    // Adds a text through the text dialog, accepted as it opens.
    void addText(vx::TPicInPicForm& form, const QString& text)
    {
        // The text is captured by value, since the hook stays in the form after this function has
        // returned. It also stays active for later dialogs until a test sets another one.
        form.ExecModal = [text](QDialog* dialog) {
            if (auto* font = qobject_cast<vx::TPicInPicFontForm*>(dialog)) {
                font->TextEdit->setText(text);
            }
            return int(QDialog::Accepted);
        };
        form.SpeedButton1->click();
    }

    // m_dir holds the pictures to open, m_program the installed masks and cliparts, m_data the
    // saved text settings and m_work the temporary files. m_exchange is the full path of the
    // background file within m_work.
    QString m_dir;
    QString m_program;
    QString m_data;
    QString m_work;
    QString m_exchange;
};

TEST_F(PicInPicFormTest, OkWithoutChangesLeavesTheFileUntouched)
{
    vx::ScriptedPrompter prompter;
    const QByteArray before = fileBytes(m_exchange);
    // The time stamp is kept as well as the bytes, because writing the same picture again would
    // leave the content equal.
    const QDateTime stamp = QFileInfo(m_exchange).lastModified();
    auto form = makeForm();
    EXPECT_EQ(form->composition().background().size(), QSize(1600, 1200));
    EXPECT_TRUE(form->SaveBitBtn->isEnabled());
    form->SaveBitBtn->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // FMerged tells whether the layers were merged into the file. Accepting without a layer must
    // leave it false.
    EXPECT_FALSE(form->FMerged);
    EXPECT_EQ(fileBytes(m_exchange), before);
    EXPECT_EQ(QFileInfo(m_exchange).lastModified(), stamp);
    EXPECT_TRUE(prompter.shown().empty());
}

// Answering Yes turns the cancel into an accept: the result is Accepted and the file is rewritten.
// No rejects the dialog and keeps the old file.
TEST_F(PicInPicFormTest, CancelAfterAddingAsksWhetherToSave)
{
    struct Case {
        vx::PromptButton answer;
        int result;
        bool rewritten;
    } cases[] = { { vx::No, QDialog::Rejected, false }, { vx::Yes, QDialog::Accepted, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer == vx::No ? "No" : "Yes");
        // The Yes round changes the file, so each round starts from a newly written background.
        vx::savePicture(solid(1600, 1200, kBackground), m_exchange, vx::SaveFormat::Bmp32);
        const QByteArray before = fileBytes(m_exchange);
        // A new prompter for each round starts with an empty record, so the single question
        // counted below belongs to this round.
        vx::ScriptedPrompter prompter;
        auto form = makeForm(QStringLiteral("GERMAN"));
        addText(*form, QStringLiteral("Hallo"));
        ASSERT_EQ(form->composition().count(), 1);
        prompter.answerButton(c.answer);
        form->AbortBitBtn->click();
        ASSERT_EQ(prompter.shown().size(), 1u);
        const auto& question = prompter.shown().front();
        EXPECT_EQ(question.text, QStringLiteral("Änderungen speichern?"));
        EXPECT_EQ(question.caption, QString());
        EXPECT_EQ(question.buttons, unsigned(vx::Yes | vx::No));
        EXPECT_EQ(question.icon, vx::PromptIcon::Question);
        EXPECT_EQ(form->result(), c.result);
        EXPECT_EQ(fileBytes(m_exchange) != before, c.rewritten);
        if (c.rewritten) {
            // A 32-bit picture of the background's size with the text on it.
            EXPECT_EQ(vx::readPictureFileInfo(m_exchange).bitsPerPixel, 32);
            const QImage merged = vx::loadPicture(m_exchange);
            EXPECT_EQ(merged.size(), QSize(1600, 1200));
            // The point lies outside the new layer's frame, which ends at (600, 600), so the
            // background has to come through the merge unchanged.
            EXPECT_TRUE(near(merged.pixel(1500, 1100), kBackground.rgb(), 0));
        }
    }
}

// The keys are sent to child widgets, not to the form. They must work wherever the focus is, even
// on a slider that handles keys itself.
TEST_F(PicInPicFormTest, EscapeAndEnterAnswerLikeTheButtons)
{
    vx::ScriptedPrompter prompter;
    {
        auto form = makeForm();
        QTest::keyClick(form->ImgView, Qt::Key_Escape);
        EXPECT_EQ(form->result(), QDialog::Rejected);
        EXPECT_TRUE(prompter.shown().empty()); // nothing added: nothing asked
    }
    {
        auto form = makeForm();
        addText(*form, QStringLiteral("OK"));
        QTest::keyClick(form->ZoomTrackBar, Qt::Key_Return);
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_TRUE(form->FMerged);
    }
}

// Follows one selection through adding, restacking, deselecting and deleting. The tools must
// always match the selected index, including -1 for no selection.
TEST_F(PicInPicFormTest, APictureBecomesASelectedLayerAndTheToolsFollowTheSelection)
{
    vx::ScriptedPrompter prompter;
    auto form = makeForm();
    EXPECT_FALSE(form->DeleteToolButton->isEnabled());
    EXPECT_FALSE(form->TransparenzToolBar->isVisible());
    addPicture(*form, prompter);
    ASSERT_EQ(form->composition().count(), 1);
    EXPECT_EQ(prompter.shown().front().text, QStringLiteral("Open")); // the dialog's title
    const vx::PicLayer& layer = form->composition().layer(0);
    EXPECT_EQ(layer.image.size(), QSize(500, 500));
    EXPECT_EQ(layer.rect, QRectF(QPointF(10, 10), QPointF(600, 600)));
    EXPECT_TRUE(form->FModified);
    EXPECT_EQ(form->ImgView->selected(), 0);
    EXPECT_TRUE(form->TransparenzToolBar->isVisible());
    EXPECT_TRUE(form->RotationToolBar->isVisible());
    // A new layer starts fully opaque, and the slider is set from the layer on selection.
    EXPECT_EQ(form->TransparenzTrackBar->value(), 255);

    addPicture(*form, prompter);
    ASSERT_EQ(form->composition().count(), 2);
    struct Case {
        int selected;
        bool front, back;
    } cases[] = { { 1, false, true }, { 0, true, false } };
    // With two layers, the upper one cannot go further forward and the lower one cannot go further
    // back. The last row leaves layer 0 selected, which the slider steps after the loop rely on.
    for (const Case& c : cases) {
        form->ImgView->select(c.selected);
        EXPECT_EQ(form->FrontToolButton->isEnabled(), c.front) << c.selected;
        EXPECT_EQ(form->BackToolButton->isEnabled(), c.back) << c.selected;
        EXPECT_TRUE(form->DeleteToolButton->isEnabled());
        EXPECT_TRUE(form->Rot90ToolButton->isEnabled());
    }
    // Moving a slider changes the selected layer directly, without a further button.
    form->TransparenzTrackBar->setValue(100);
    EXPECT_EQ(form->composition().layer(0).masterAlpha, 100);
    form->RotationTrackBar->setValue(45);
    EXPECT_EQ(form->composition().layer(0).angle, 45);
    // The layer moves from index 0 to 1 and the selection goes with it. The alpha of 100 found at
    // index 1 shows that it is the same layer.
    form->FrontToolButton->click();
    EXPECT_EQ(form->ImgView->selected(), 1);
    EXPECT_EQ(form->composition().layer(1).masterAlpha, 100);

    // A click beside every layer deselects; Del removes the selected layer.
    const QRectF layerInView = form->ImgView->toView(form->composition().layer(1).rect);
    QTest::mouseClick(
        form->ImgView, Qt::LeftButton, {}, QPoint(form->ImgView->width() - 5, form->ImgView->height() - 5));
    EXPECT_EQ(form->ImgView->selected(), -1);
    EXPECT_FALSE(form->TransparenzToolBar->isVisible());
    // Both layers still have the same default frame, so this point hits both and the upper one
    // must win.
    QTest::mouseClick(form->ImgView, Qt::LeftButton, {}, layerInView.center().toPoint());
    EXPECT_EQ(form->ImgView->selected(), 1);
    QTest::keyClick(form->ImgView, Qt::Key_Delete);
    EXPECT_EQ(form->composition().count(), 1);
    EXPECT_EQ(form->ImgView->selected(), -1);
}

// The file type has to come from the content, because both names here would mislead a check of the
// suffix.
TEST_F(PicInPicFormTest, PicturesAreReadByTheirContent)
{
    vx::ScriptedPrompter prompter;
    auto form = makeForm();
    // A BMP whose name has ".jpg" in it, and a PNG under a ".jpg" name.
    const QString bmp = m_dir + "holiday.jpg.bmp";
    vx::savePicture(solid(300, 400, kPicture), bmp, vx::SaveFormat::Bmp24);
    const QString png = m_dir + "drawing.jpg";
    // The format is passed explicitly, so Qt writes a PNG although the name ends in .jpg.
    solid(200, 100, Qt::green).save(png, "PNG");
    for (const QString& path : { bmp, png }) {
        prompter.answerFiles({ path });
        form->WeiteresBildSpeedButton->click();
    }
    EXPECT_EQ(form->composition().count(), 2);
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join("\n").toStdString();

    // Something that is no picture: told, and no layer.
    const QString junk = m_dir + "junk.jpg";
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closing writes the buffered text to disk before the composer opens the file.
    file.close();
    prompter.answerFiles({ junk });
    form->WeiteresBildSpeedButton->click();
    EXPECT_EQ(form->composition().count(), 2);
    ASSERT_EQ(prompter.messages().size(), 1);
    // The message must name the file, so that the user knows which choice failed.
    EXPECT_TRUE(prompter.messages().front().contains(junk));
}

TEST_F(PicInPicFormTest, ACameraPictureBecomesALayerOfTheBackgroundsSize)
{
    vx::ScriptedPrompter prompter;
    auto form = makeForm();
    const QString photo = m_dir + "camera.jpg";
    // The picture is larger than the background in both directions and is reduced before padding.
    // The diagonal of 1600 x 1066 is about 1922.6 and is rounded to 1923.
    vx::savePicture(solid(6000, 4000, kPicture), photo, vx::SaveFormat::Jpeg422);
    prompter.answerFiles({ photo });
    form->WeiteresBildSpeedButton->click();
    ASSERT_EQ(form->composition().count(), 1);
    // 1600 x 1066 on a square of its diagonal, not 7211 x 7211.
    EXPECT_EQ(form->composition().layer(0).image.size(), QSize(1923, 1923));
}

TEST_F(PicInPicFormTest, CtrlSizesTheFrameAboutItsCentre)
{
    vx::ScriptedPrompter prompter;
    auto form = makeForm();
    addPicture(*form, prompter);
    // At 100 percent one view pixel is one picture pixel, so a drag of 45 pixels changes the frame
    // by 45 on each side moved.
    form->Prozent100BitBtn->click();
    EXPECT_DOUBLE_EQ(form->ImgView->scale(), 1.0);
    EXPECT_EQ(form->ZoomTrackBar->value(), 100);
    // A copy is needed here, because the layer's own rectangle changes during the drag.
    const QRectF before = form->composition().layer(0).rect; // (10,10)-(600,600), centre (305,305)
    const QList<QRectF> handles = form->ImgView->handles();
    ASSERT_EQ(handles.size(), 8);
    // Drag the right handle 45 pixels further out with Ctrl: both sides grow.
    const QPoint start = handles[3].center().toPoint();
    QTest::mousePress(form->ImgView, Qt::LeftButton, Qt::ControlModifier, start);
    // The move event is built by hand so that it carries both the held left button and Ctrl. As in
    // a real move, no button is named as its cause.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(45, 0)),
        form->ImgView->mapToGlobal(QPointF(start + QPoint(45, 0))), Qt::NoButton, Qt::LeftButton,
        Qt::ControlModifier);
    QApplication::sendEvent(form->ImgView, &move);
    QTest::mouseRelease(form->ImgView, Qt::LeftButton, Qt::ControlModifier, start + QPoint(45, 0));
    const QRectF after = form->composition().layer(0).rect;
    EXPECT_NEAR(after.center().x(), before.center().x(), 1);
    // The width grows from 590 to 590 + 2 * 45 = 680, while the height does not follow a side
    // handle.
    EXPECT_NEAR(after.width(), before.width() + 90, 2);
    EXPECT_DOUBLE_EQ(after.height(), before.height());

    // Without Ctrl only the dragged side moves.
    const QPoint left = form->ImgView->handles()[7].center().toPoint();
    // The handles are read again after the first drag, since the left side has moved from 10 to
    // about -35. This drag brings it to about -15 and leaves the right side in place.
    QTest::mousePress(form->ImgView, Qt::LeftButton, {}, left);
    QMouseEvent drag(QEvent::MouseMove, QPointF(left + QPoint(20, 0)),
        form->ImgView->mapToGlobal(QPointF(left + QPoint(20, 0))), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(form->ImgView, &drag);
    QTest::mouseRelease(form->ImgView, Qt::LeftButton, {}, left + QPoint(20, 0));
    EXPECT_NEAR(form->composition().layer(0).rect.left(), after.left() + 20, 1);
    EXPECT_NEAR(form->composition().layer(0).rect.right(), after.right(), 1);
}

// The fitting scale is the smaller ratio of view to background, less 0.02. A view of 1200 x 720
// would give min(0.75, 0.6) - 0.02 = 0.58, and the slider would stand at 58.
TEST_F(PicInPicFormTest, FitAndZoomSetTheScale)
{
    auto form = makeForm();
    form->EinpassenBitBtn->click();
    const double fit
        = std::min(double(form->ImgView->width()) / 1600, double(form->ImgView->height()) / 1200) - 0.02;
    EXPECT_NEAR(form->ImgView->scale(), fit, 1e-9);
    EXPECT_EQ(form->ZoomTrackBar->value(), int(std::nearbyint(fit * 100)));
    // The slider counts in percent, so 250 means a scale of 2.5.
    form->ZoomTrackBar->setValue(250);
    EXPECT_DOUBLE_EQ(form->ImgView->scale(), 2.5);
    EXPECT_EQ(form->ZoomLabel->text(), QStringLiteral("250%")); // the English zoom caption is empty
    auto german = makeForm(QStringLiteral("GERMAN"));
    german->ZoomTrackBar->setValue(80);
    EXPECT_EQ(german->ZoomLabel->text(), QStringLiteral("Zoom: 80%"));
}

// A symbol is drawn on a 500 x 500 square and padded to its diagonal of about 707, so it can be
// turned freely.
TEST_F(PicInPicFormTest, SymbolsAndLinesBecomeLayers)
{
    vx::ScriptedPrompter prompter;
    auto form = makeForm();
    struct Case {
        vx::SymbolShape shape;
        QSize layer;
    } cases[] = { { vx::SymbolShape::Star, { 707, 707 } }, { vx::SymbolShape::Line, { 500, 500 } } };
    for (const Case& c : cases) {
        form->ExecModal = [&c](QDialog* dialog) {
            if (auto* symbols = qobject_cast<vx::TSelectSymbolForm*>(dialog)) {
                // The shape's enum value is also the index of its button, so the order of
                // ShapeButtons must follow the enum.
                symbols->ShapeButtons[size_t(c.shape)]->click();
            }
            return int(QDialog::Accepted);
        };
        form->SymboleSpeedButton->click();
        // New layers go on top, so the last index is the one just added.
        const vx::PicLayer& layer = form->composition().layer(form->composition().count() - 1);
        EXPECT_EQ(layer.image.size(), c.layer) << int(c.shape); // a line is not padded
        // The flag must be true again after the line too, or the exception would carry over to the
        // next picture.
        EXPECT_TRUE(form->FPadPictures);
        // The work files hold the last symbol and its mask.
        EXPECT_EQ(vx::loadPicture(m_work + "actsymbol.bmp").size(), QSize(500, 500));
        EXPECT_EQ(vx::loadPicture(m_work + "actsymbol-mask.bmp").size(), QSize(500, 500));
    }
    // A cancelled dialog adds nothing.
    form->ExecModal = [](QDialog*) { return int(QDialog::Rejected); };
    form->SymboleSpeedButton->click();
    EXPECT_EQ(form->composition().count(), 2);
}

TEST_F(PicInPicFormTest, APictureWithAnEffectMaskIsCutOut)
{
    vx::ScriptedPrompter prompter;
    auto form = makeForm();
    const QString path = m_dir + "portrait.jpg";
    vx::savePicture(solid(300, 400, kPicture), path, vx::SaveFormat::Jpeg422);
    // The hook captures by reference, which works because it runs inside the click below while the
    // locals still exist.
    form->ExecModal = [&](QDialog* dialog) {
        auto* loader = qobject_cast<vx::TPicInPicRGBALoaderForm*>(dialog);
        if (!loader) {
            return int(QDialog::Rejected);
        }
        // The hook stands in for the modal loop and the dialog is not opened here, so its opening
        // step is called by hand. It fills the list of masks and selects the first one.
        loader->FormShow();
        // Without a picture there is nothing to cut out, so the dialog cannot be accepted before a
        // file is opened.
        EXPECT_FALSE(loader->OkBitBtn->isEnabled());
        prompter.answerFiles({ path });
        loader->OpenBitBtn->click();
        EXPECT_TRUE(loader->OkBitBtn->isEnabled());
        return int(QDialog::Accepted);
    };
    form->WeiteresBildMitEffektSpeedButton->click();
    ASSERT_EQ(form->composition().count(), 1);
    const QImage& layer = form->composition().layer(0).image;
    ASSERT_EQ(layer.size(), QSize(500, 500));
    // The circle mask stretched over the picture: its middle stays, its
    // corners are cut away.
    EXPECT_GT(qAlpha(at(layer, 250, 250)), 240);
    // The point lies three pixels inside the picture's corner at (100, 50), where the layer would
    // be opaque without a mask. The limits leave room for JPEG loss and for scaling the mask.
    EXPECT_LT(qAlpha(at(layer, 103, 53)), 15);
    EXPECT_LT(qAlpha(at(layer, 396, 446)), 15);
}

// Missing folders must be reported with their full path, once each and in this order, and must not
// stop the windows from opening.
TEST_F(PicInPicFormTest, MissingInstalledContentIsReported)
{
    QDir(m_program + "cliparts").removeRecursively();
    QDir(m_program + "masks").removeRecursively();
    vx::ScriptedPrompter prompter;
    auto form = makeForm();
    vx::TPicInPicRGBALoaderForm loader;
    loader.FProgramFolder = m_program;
    loader.FormShow();
    EXPECT_EQ(prompter.messages(),
        QStringList({ "ERROR: Es wurden bei der Installation nicht alles mitgeliefert! Path: " + m_program
                + "cliparts/",
            "ERROR: Es wurden bei der Installation nicht alles mitgeliefert! Path: " + m_program
                + "masks/" }));
    // With no masks found, the list and the selected path stay empty instead of naming a file that
    // does not exist.
    EXPECT_TRUE(loader.masks().isEmpty());
    EXPECT_TRUE(loader.maskPath().isEmpty());
}

// The folder holds two files for each mask, but only the thumbnails are listed. The selected path
// is the thumbnail's name without "-thumb".
TEST_F(PicInPicFormTest, TheMaskDialogListsEachMaskOnceAndPreselectsTheFirst)
{
    vx::ScriptedPrompter prompter;
    vx::TPicInPicRGBALoaderForm loader;
    loader.FProgramFolder = m_program;
    loader.FormShow();
    EXPECT_EQ(loader.masks(),
        QStringList({ m_program + "masks/circle-thumb.jpg", m_program + "masks/full-thumb.jpg" }));
    EXPECT_EQ(loader.maskPath(), m_program + "masks/circle.jpg");
    // The buttons are numbered from 1, so IMAGE_2 belongs to the second mask in the list.
    loader.findChild<QToolButton*>("IMAGE_2")->click();
    EXPECT_EQ(loader.maskPath(), m_program + "masks/full.jpg");
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// The settings pass through an ini file: FormShow reads it and FormClose writes it. Three dialogs
// in turn see no file, a saved file and a damaged one.
TEST_F(PicInPicFormTest, TheTextDialogKeepsItsSettings)
{
    vx::ScriptedPrompter prompter;
    const QString ini = m_data + "text_picinpic.ini";
    {
        vx::TPicInPicFontForm font;
        font.FDataFolder = m_data;
        font.FLanguageId = QStringLiteral("GERMAN");
        font.FormShow();
        EXPECT_EQ(font.TextEdit->text(), QStringLiteral("Ihr Text"));
        // The data folder is new and holds no ini file yet, so these are the built-in defaults.
        const vx::TextSettings defaults = font.settings();
        EXPECT_EQ(defaults.color, QColor(255, 0, 0));
        EXPECT_EQ(defaults.shadowColor, QColor(0, 0, 0));
        EXPECT_EQ(defaults.shadow, 8);
        font.TextEdit->clear();
        EXPECT_EQ(font.settings().text, QStringLiteral("Ihr Text")); // an empty text takes the start text
        font.setTextColor(QColor(0x12, 0x34, 0x56));
        font.Edit4->setText(QStringLiteral("12"));
        // Settings are saved on closing, and since the dialog was never shown, the step is called
        // directly.
        font.FormClose();
    }
    vx::TIniFile file(ini);
    // Colours are stored as six hex digits in the order red, green, blue and without a leading
    // sign: 0x12, 0x34, 0x56 becomes 123456.
    EXPECT_EQ(file.ReadString("Text", "FontColor", ""), QStringLiteral("123456"));
    EXPECT_EQ(file.ReadString("Text", "ShadowColor", ""), QStringLiteral("000000"));
    EXPECT_EQ(file.ReadInteger("Text", "Shadow", 0), 12);
    EXPECT_FALSE(file.ReadString("Text", "FontName", "").isEmpty());
    {
        vx::TPicInPicFontForm font;
        font.FDataFolder = m_data;
        font.FormShow();
        // The second dialog is a new object, so the colour and the distance can only have come
        // from the file.
        EXPECT_EQ(font.settings().color, QColor(0x12, 0x34, 0x56));
        EXPECT_EQ(font.TrackBar1->value(), 12);
        // A shadow distance that is no whole number becomes 4.
        font.Edit4->setText(QStringLiteral("abc"));
        // The distance is checked on closing, and the corrected value also goes back to the
        // slider.
        font.FormClose();
        EXPECT_EQ(font.TrackBar1->value(), 4);
    }
    // A damaged colour falls back to the default.
    vx::TIniFile(ini).WriteString("Text", "FontColor", "red");
    vx::TPicInPicFontForm font;
    font.FDataFolder = m_data;
    font.FormShow();
    EXPECT_EQ(font.settings().color, QColor(255, 0, 0));
}

// Choosing a shape shows the controls it uses and hides the others. TrackBar2 is shared by several
// shapes, so its start value changes too: 0 for the rectangle, 5 for star and polygon.
TEST_F(PicInPicFormTest, TheSymbolDialogOffersWhatEachShapeUses)
{
    vx::TSelectSymbolForm symbols;
    // The dialog has to be shown, because isVisible() is false for each child of a hidden window.
    symbols.show();
    struct Case {
        vx::SymbolShape shape;
        bool first, aspect, spikes, fill;
        // A value of -1 marks shapes that hide this slider, and its position is then not compared.
        int firstValue;
    } cases[] = {
        { vx::SymbolShape::Rectangle, true, true, false, true, 0 },
        { vx::SymbolShape::Ellipse, false, true, false, true, -1 },
        { vx::SymbolShape::Star, true, false, true, true, 5 },
        { vx::SymbolShape::Polygon, true, false, false, true, 5 },
        { vx::SymbolShape::Line, false, false, false, false, -1 },
        { vx::SymbolShape::Triangle, false, false, false, true, -1 },
    };
    for (const Case& c : cases) {
        symbols.ShapeButtons[size_t(c.shape)]->click();
        EXPECT_EQ(symbols.TrackBar2->isVisible(), c.first) << int(c.shape);
        EXPECT_EQ(symbols.TrackBar1->isVisible(), c.aspect) << int(c.shape);
        EXPECT_EQ(symbols.TrackBar4->isVisible(), c.spikes) << int(c.shape);
        EXPECT_EQ(symbols.FillCheckBox->isVisible(), c.fill) << int(c.shape);
        if (c.firstValue >= 0) {
            EXPECT_EQ(symbols.TrackBar2->value(), c.firstValue) << int(c.shape);
        }
        EXPECT_EQ(symbols.settings().shape, c.shape);
    }
    // The triangle is the last row, so its settings are the current ones. It has three corners
    // although the slider is hidden.
    EXPECT_EQ(symbols.settings().corners, 3); // the triangle
    EXPECT_EQ(symbols.settings().lineWidth, 5);
    EXPECT_TRUE(symbols.settings().filled);
}

// VILMORIX_SCREENSHOT_DIR=<folder>: the composer with four objects.
TEST_F(PicInPicFormTest, LooksRightWithFourLayers)
{
    vx::ScriptedPrompter prompter;
    // Both languages are run, because a caption may be missing in one and present in the other.
    for (const QString language : { QStringLiteral("GERMAN"), QStringLiteral("ENGLISH") }) {
        auto form = makeForm(language);
        addPicture(*form, prompter);
        form->composition().layer(0).rect = QRectF(60, 80, 500, 500);
        // A new layer is selected at once, so the sliders here act on the picture just added. Each
        // one must be moved before the next layer is added.
        form->RotationTrackBar->setValue(20);
        form->ExecModal = [](QDialog* dialog) {
            if (auto* symbols = qobject_cast<vx::TSelectSymbolForm*>(dialog)) {
                symbols->ShapeButtons[size_t(vx::SymbolShape::Star)]->click();
            }
            return int(QDialog::Accepted);
        };
        form->SymboleSpeedButton->click();
        form->composition().layer(1).rect = QRectF(1050, 80, 450, 450);
        addPicture(*form, prompter);
        form->composition().layer(2).rect = QRectF(620, 250, 420, 420);
        form->TransparenzTrackBar->setValue(140);
        // This call replaces the hook that chose the star, so the next dialog is filled in as a
        // text.
        addText(*form, QStringLiteral("Sommer 2026"));
        form->composition().layer(3).rect = QRectF(450, 480, 720, 720);
        form->ImgView->select(3);
        QApplication::processEvents();
        EXPECT_EQ(form->composition().count(), 4);
        EXPECT_EQ(vx::test::deadControls(form.get()), QStringList());
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
            auto* tool = qobject_cast<QToolButton*>(b);
            // Tool buttons that show only an icon need no text. Every other visible button must
            // have one.
            if (b->isVisible() && !(tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)) {
                EXPECT_FALSE(b->text().isEmpty()) << b->objectName().toStdString();
            }
        }
        const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
        // Pictures are saved only when the variable names a folder, so an ordinary run writes
        // none.
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            form->grab().save(shots + "/composer-" + language.toLower() + ".png");
        }
        // The form ends the round marked as unchanged, since no answer is queued for a question
        // about saving.
        form->FModified = false;
    }
    // The composer's dialogs.
    const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    vx::TSelectSymbolForm symbols;
    symbols.ShapeButtons[size_t(vx::SymbolShape::Star)]->click();
    vx::TPicInPicFontForm font;
    font.FDataFolder = m_data;
    font.FormShow();
    vx::TPicInPicRGBALoaderForm loader;
    loader.FProgramFolder = m_program;
    for (QDialog* dialog : std::initializer_list<QDialog*> { &symbols, &font, &loader }) {
        dialog->show();
        QApplication::processEvents();
        EXPECT_EQ(vx::test::deadControls(dialog), QStringList()) << dialog->objectName().toStdString();
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
            // The mask buttons show thumbnails instead of words, so they are left out by their
            // name prefix.
            if (b->isVisible() && !b->objectName().startsWith("IMAGE_")) {
                EXPECT_FALSE(b->text().isEmpty()) << b->objectName().toStdString();
            }
        }
        if (!shots.isEmpty()) {
            // The object name keeps the files of the three dialogs apart. The folder already
            // exists, as the loop above created it.
            dialog->grab().save(shots + "/composer-" + dialog->objectName() + ".png");
        }
    }
}

} // namespace
