/*
 * Checks a push button that paints its own fill, frame, caption and glyph. The painting tests grab
 * the widget into an image and compare pixels, the glyph tests read the prepared image of one
 * state, and the placement test calls a static function with plain rectangles. Later tests send
 * mouse, key and click input and watch the result through signal spies and window visibility. The
 * tests share no objects, so they can run in any order, but the widgets need a running
 * QApplication.
 */
#include "platform/TBitBtnNew.h"

#include "common/Colors.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using vx::TBitBtnNew;
using Kind = TBitBtnNew::ButtonKind;
using Layout = TBitBtnNew::GlyphLayout;

// RGB32 holds no alpha, so a transparent pixel found later in a state image was made by the button
// and not brought in by the glyph.
QImage glyphOf(int width, int height, const QColor& fill = Qt::red)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// The colour in the middle of a button drawn without glyph and caption.
QColor fillOf(TBitBtnNew& button)
{
    // grab() renders the widget without showing it. For a 60x24 button this reads pixel (30, 12),
    // well away from the frame and the bottom line.
    return QColor(button.grab().toImage().pixel(button.width() / 2, button.height() / 2));
}

TEST(TBitBtnNew, StartsWithTheDocumentedDefaults)
{
    TBitBtnNew button;
    EXPECT_EQ(button.Kind(), Kind::Custom);
    EXPECT_EQ(button.Layout(), Layout::GlyphLeft);
    // -1 stands for a free margin, which centres glyph and caption; the placement cases below show
    // the arithmetic.
    EXPECT_EQ(button.Margin(), -1);
    EXPECT_EQ(button.NumGlyphs(), 1);
    EXPECT_EQ(button.Spacing(), 4);
    EXPECT_FALSE(button.Down());
    EXPECT_EQ(button.DownColor(), QColor(166, 202, 240));
    EXPECT_EQ(button.OnMouseColor(), QColor(192, 192, 192));
    EXPECT_EQ(button.PressColor(), QColor(166, 202, 240));
    // Without setColor the fill comes from the palette, which varies with the style, so no fixed
    // colour can be expected here.
    EXPECT_EQ(button.Color(), button.palette().color(QPalette::Button));
}

TEST(TBitBtnNew, GlyphWidthSetsTheNumberOfImages)
{
    struct Case {
        int width, height, expected;
    };
    // A width that is one to four times the height gives the quotient, as 48 / 16 = 3. The rest
    // fall back to 1: 80 / 16 = 5 is too many, 40 is no multiple of 16, and 8 is narrower than
    // high.
    const Case cases[] = { { 16, 16, 1 }, { 32, 16, 2 }, { 48, 16, 3 }, { 64, 16, 4 }, { 80, 16, 1 },
        { 40, 16, 1 }, { 8, 16, 1 } };
    for (const Case& c : cases) {
        TBitBtnNew button;
        // Starting from 3 shows that setGlyph itself writes the 1 of the fallback cases; with the
        // default of 1 an untouched count would pass too.
        button.setNumGlyphs(3);
        button.setGlyph(glyphOf(c.width, c.height));
        EXPECT_EQ(button.NumGlyphs(), c.expected) << c.width << "x" << c.height;
    }
    TBitBtnNew button;
    // Too large a count is cut to 4 and not ignored, since an ignored 7 would leave the default of
    // 1.
    button.setNumGlyphs(7);
    EXPECT_EQ(button.NumGlyphs(), 4);
}

TEST(TBitBtnNew, MarginBelowMinusOneIsIgnored)
{
    TBitBtnNew button;
    // Starting from 5 tells ignoring apart from clamping: a setter that clamped -2 to -1 would end
    // at -1 and fail here.
    button.setMargin(5);
    button.setMargin(-2);
    EXPECT_EQ(button.Margin(), 5);
    button.setMargin(-1);
    EXPECT_EQ(button.Margin(), -1);
}

TEST(TBitBtnNew, FillFollowsTheState)
{
    TBitBtnNew button;
    button.resize(60, 24);
    // Four different colours, so that the one pixel read names the state that was painted.
    button.setColor(QColor(10, 20, 30));
    button.setOnMouseColor(QColor(200, 0, 0));
    button.setDownColor(QColor(0, 200, 0));
    button.setPressColor(QColor(0, 0, 200));
    EXPECT_EQ(fillOf(button), QColor(10, 20, 30));

    // The event is sent straight to the widget, so the test does not depend on where the real
    // pointer is. The hover state then lasts until the leave event further down.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isMouseOver());
    EXPECT_EQ(fillOf(button), QColor(200, 0, 0));

    // Held down wins over the mouse.
    button.setDown(true);
    EXPECT_EQ(fillOf(button), QColor(0, 200, 0));
    button.setDown(false);

    // Being pressed.
    button.QPushButton::setDown(true);
    // The qualified call reaches the pressed state of the Qt base class, while a plain setDown is
    // the button's own held-down property. The mouse still counts as over the button, so this also
    // shows that pressing wins over hovering.
    EXPECT_EQ(fillOf(button), QColor(0, 0, 200));
    // The press ends before the leave event, so that the last check depends on the hover state
    // alone.
    button.QPushButton::setDown(false);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isMouseOver());
    EXPECT_EQ(fillOf(button), QColor(10, 20, 30));
}

TEST(TBitBtnNew, NormalStateDrawsFrameAndBottomLine)
{
    TBitBtnNew button;
    button.resize(60, 24);
    button.setColor(QColor(10, 20, 30));
    button.setFrameColor(QColor(250, 0, 0));
    button.setLineColor(QColor(0, 250, 0));
    // The positions below are those of a 60x24 image, which holds at a device pixel ratio of 1.
    const QImage image = button.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(0, 10)), QColor(250, 0, 0));
    EXPECT_EQ(QColor(image.pixel(30, 0)), QColor(250, 0, 0));
    // Row 23 is the last of 24 rows. There the line colour takes the place of the frame, and row
    // 22 already shows the fill, so the line is one pixel high.
    EXPECT_EQ(QColor(image.pixel(30, 23)), QColor(0, 250, 0));
    EXPECT_EQ(QColor(image.pixel(30, 22)), QColor(10, 20, 30));
}

TEST(TBitBtnNew, DisabledSingleGlyphIsEmbossed)
{
    TBitBtnNew button;
    // A 4x4 red square on a white background; the bottom-left pixel is the transparent colour.
    QImage glyph = glyphOf(8, 8, Qt::white);
    // The square covers 2 to 5 in both directions and leaves a white border, so the corner pixels
    // stay background.
    for (int y = 2; y < 6; ++y) {
        for (int x = 2; x < 6; ++x) {
            glyph.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    button.setGlyph(glyph);
    // The colour was never set by hand; it follows from the glyph, whose bottom-left pixel (0, 7)
    // is white.
    EXPECT_EQ(button.transparentColor(), QColor(Qt::white));
    const QImage up = button.glyphImage(TBitBtnNew::GlyphState::Up);
    EXPECT_EQ(qAlpha(up.pixel(0, 0)), 0);
    EXPECT_EQ(QColor(up.pixel(3, 3)), QColor(Qt::red));

    const QImage disabled = button.glyphImage(TBitBtnNew::GlyphState::Disabled);
    const QPalette pal = button.palette();
    // The shape covers 2 to 5 and its highlight, moved by one, 3 to 6. Pixel (3, 3) lies in both,
    // so the dark copy has to be drawn over the light one; (6, 6) lies in the highlight only.
    EXPECT_EQ(disabled.pixel(3, 3), pal.color(QPalette::Dark).rgb());
    // The highlight copy shows one pixel right and down of the shape.
    EXPECT_EQ(disabled.pixel(6, 6), pal.color(QPalette::Light).rgb());
    EXPECT_EQ(qAlpha(disabled.pixel(0, 0)), 0);
}

TEST(TBitBtnNew, DisabledImageOfATwoImageGlyphIsRecoloured)
{
    TBitBtnNew button;
    // 16x8 splits into two 8x8 images, the up image on the left and the disabled one on the right.
    // The teal fill reaches the bottom-left corner and so becomes the transparent colour of both.
    QImage glyph = glyphOf(16, 8, QColor(0, 128, 128));
    // The offset of 8 skips the up image. White, mid grey and an arbitrary colour stand for the
    // three cases: replaced by the palette's light colour, replaced by its dark colour, and kept.
    glyph.setPixel(8 + 1, 1, qRgb(255, 255, 255));
    glyph.setPixel(8 + 2, 1, qRgb(128, 128, 128));
    glyph.setPixel(8 + 3, 1, qRgb(1, 2, 3));
    button.setGlyph(glyph);
    ASSERT_EQ(button.NumGlyphs(), 2);
    const QImage disabled = button.glyphImage(TBitBtnNew::GlyphState::Disabled);
    // The returned image has its own origin, so the source pixel (9, 1) is found at (1, 1).
    EXPECT_EQ(disabled.pixel(1, 1), button.palette().color(QPalette::Light).rgb());
    EXPECT_EQ(disabled.pixel(2, 1), button.palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(QColor(disabled.pixel(3, 1)), QColor(1, 2, 3));
    EXPECT_EQ(qAlpha(disabled.pixel(0, 0)), 0);
    // Fewer than three images: the down state uses the up image.
    const QImage down = button.glyphImage(TBitBtnNew::GlyphState::Down);
    EXPECT_EQ(qAlpha(down.pixel(1, 1)), 0);
}

TEST(TBitBtnNew, DisabledCaptionIsEmbossed)
{
    TBitBtnNew button(QStringLiteral("WWWW"), nullptr);
    button.resize(120, 30);
    // A known fill keeps the background from being taken for the dark colour searched for below.
    button.setColor(Qt::white);
    button.setEnabled(false);
    const QImage image = button.grab().toImage();
    const QRgb light = button.palette().color(QPalette::Light).rgb();
    const QRgb dark = button.palette().color(QPalette::Dark).rgb();
    bool sawDark = false;
    // Where the letters land depends on the font, so the search accepts the exact colour at any
    // position instead of naming a pixel.
    for (int y = 0; y < image.height() - 1; ++y) {
        for (int x = 1; x < image.width() - 1; ++x) {
            sawDark = sawDark || image.pixel(x, y) == dark;
        }
    }
    EXPECT_TRUE(sawDark);
    // With a white highlight colour the fill itself would match and the search would prove
    // nothing, so it is left out then.
    if (light != qRgb(255, 255, 255)) {
        bool sawLight = false;
        for (int y = 1; y < image.height() - 1; ++y) {
            for (int x = 1; x < image.width() - 1; ++x) {
                sawLight = sawLight || image.pixel(x, y) == light;
            }
        }
        EXPECT_TRUE(sawLight);
    }
}

TEST(TBitBtnNew, PlacesGlyphAndCaption)
{
    struct Case {
        const char* name;
        Layout layout;
        int margin, spacing;
        QSize glyph, caption;
        bool rtl;
        QRect glyphAt, captionAt;
    };
    const QRect client(0, 0, 100, 30);
    // Across the other direction each part is centred by itself: (30 - 16) / 2 = 7 and (30 - 10) /
    // 2 = 10. With the glyph on the right the caption starts the block at 20 and the glyph follows
    // at 20 + 40 + 4 = 64. Stacked, 30 - (8 + 2 + 10) = 10 is free and half of 11 is 5, so the
    // lower part starts at 5 + 8 + 2 = 15 below a glyph, or at 5 + 10 + 2 = 17 below a caption.
    const Case cases[] = {
        // Centred as one block: 100 - (16 + 4 + 40) = 40, half of 41 is 20.
        { "centred left", Layout::GlyphLeft, -1, 4, { 16, 16 }, { 40, 10 }, false, { 20, 7, 16, 16 },
            { 40, 10, 40, 10 } },
        { "centred right", Layout::GlyphRight, -1, 4, { 16, 16 }, { 40, 10 }, false, { 64, 7, 16, 16 },
            { 20, 10, 40, 10 } },
        { "right to left swaps", Layout::GlyphLeft, -1, 4, { 16, 16 }, { 40, 10 }, true, { 64, 7, 16, 16 },
            { 20, 10, 40, 10 } },
        // Margin and spacing both free: (100 - 16 - 40) / 3 = 14.
        { "thirds", Layout::GlyphLeft, -1, -1, { 16, 16 }, { 40, 10 }, false, { 14, 7, 16, 16 },
            { 44, 10, 40, 10 } },
        // Spacing free: the caption centred in what is left beside the glyph: (100 - 24 - 40) / 2 = 18.
        { "spacing free", Layout::GlyphLeft, 8, -1, { 16, 16 }, { 40, 10 }, false, { 8, 7, 16, 16 },
            { 42, 10, 40, 10 } },
        { "fixed margin", Layout::GlyphLeft, 3, 4, { 16, 16 }, { 40, 10 }, false, { 3, 7, 16, 16 },
            { 23, 10, 40, 10 } },
        // No glyph: the spacing is dropped and the caption is centred.
        { "no glyph", Layout::GlyphLeft, -1, 4, { 0, 0 }, { 40, 10 }, false, { 30, 15, 0, 0 },
            { 30, 10, 40, 10 } },
        { "glyph on top", Layout::GlyphTop, -1, 2, { 16, 8 }, { 40, 10 }, false, { 42, 5, 16, 8 },
            { 30, 15, 40, 10 } },
        { "glyph below", Layout::GlyphBottom, -1, 2, { 16, 8 }, { 40, 10 }, false, { 42, 17, 16, 8 },
            { 30, 5, 40, 10 } },
    };
    for (const Case& c : cases) {
        // The caption comes in as a size, so no font or style can shift the expected numbers.
        const auto placed = TBitBtnNew::placeGlyphAndCaption(
            client, c.glyph, c.caption, c.layout, c.margin, c.spacing, c.rtl);
        EXPECT_EQ(placed.glyph, c.glyphAt) << c.name;
        EXPECT_EQ(placed.caption, c.captionAt) << c.name;
    }
}

TEST(TBitBtnNew, StandardKindsSetTheirValuesUntilOneDiffers)
{
    struct Case {
        Kind kind;
        bool isDefault, cancel;
        int result;
    };
    // OK and Yes are default buttons, Cancel and No answer Esc, and the others do neither. Close
    // and Help carry mrNone because they act in their own way, by closing the window and by asking
    // for help.
    const Case cases[] = { { Kind::OK, true, false, TBitBtnNew::mrOk },
        { Kind::Cancel, false, true, TBitBtnNew::mrCancel }, { Kind::Yes, true, false, TBitBtnNew::mrYes },
        { Kind::No, false, true, TBitBtnNew::mrNo }, { Kind::Abort, false, false, TBitBtnNew::mrAbort },
        { Kind::Retry, false, false, TBitBtnNew::mrRetry },
        { Kind::Ignore, false, false, TBitBtnNew::mrIgnore }, { Kind::All, false, false, TBitBtnNew::mrAll },
        { Kind::Close, false, false, TBitBtnNew::mrNone }, { Kind::Help, false, false, TBitBtnNew::mrNone } };
    for (const Case& c : cases) {
        TBitBtnNew button;
        button.setKind(c.kind);
        EXPECT_EQ(button.Kind(), c.kind);
        EXPECT_EQ(button.isDefault(), c.isDefault);
        EXPECT_EQ(button.Cancel(), c.cancel);
        EXPECT_EQ(button.modalResult(), c.result);
        // The standard glyphs hold an up and a disabled image side by side, so the count is 2 for
        // each kind.
        EXPECT_EQ(button.NumGlyphs(), 2);
        EXPECT_FALSE(button.text().isEmpty());
        EXPECT_FALSE(button.Glyph().isNull());
    }
    // Kind() falls back to Custom as soon as a value departs from those of the kind. A new button
    // for each change keeps one departure from hiding the next.
    TBitBtnNew changedResult;
    changedResult.setKind(Kind::OK);
    changedResult.setModalResult(TBitBtnNew::mrNo);
    EXPECT_EQ(changedResult.Kind(), Kind::Custom);
    TBitBtnNew changedGlyph;
    changedGlyph.setKind(Kind::Cancel);
    changedGlyph.setGlyph(glyphOf(16, 16));
    EXPECT_EQ(changedGlyph.Kind(), Kind::Custom);
    TBitBtnNew changedDefault;
    changedDefault.setKind(Kind::Yes);
    changedDefault.setDefault(false);
    EXPECT_EQ(changedDefault.Kind(), Kind::Custom);
}

TEST(TBitBtnNew, RightPressRaisesRightClickOnly)
{
    TBitBtnNew button(QStringLiteral("x"), nullptr);
    button.resize(60, 24);
    QSignalSpy right(&button, &TBitBtnNew::RightClick);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    // Press and release are sent apart and counted together, so a signal on both of them would
    // give 2 and fail.
    QTest::mousePress(&button, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&button, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(right.count(), 1);
    EXPECT_EQ(clicked.count(), 0);
    // The left click proves that the spy does receive clicks, which gives the zero above its
    // meaning.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
}

TEST(TBitBtnNew, CloseKindClosesItsWindowAndCancelAnswersEscape)
{
    QDialog dialog;
    auto* close = new TBitBtnNew(&dialog);
    close->setKind(Kind::Close);
    dialog.show();
    ASSERT_TRUE(dialog.isVisible());
    close->click();
    EXPECT_FALSE(dialog.isVisible());

    // A plain widget is used because QDialog already closes itself on Esc; here only the button
    // can answer the key.
    QWidget window;
    auto* cancel = new TBitBtnNew(&window);
    cancel->setKind(Kind::Cancel);
    QSignalSpy clicked(cancel, &QPushButton::clicked);
    window.show();
    window.activateWindow();
    // Window activation is asynchronous, so the test waits up to 120000 ms, two minutes, before it
    // sends the key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 120000));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(clicked.count(), 1);
}

// A dialog whose buttons are glyph buttons of the standard kinds ends as one
// with standard buttons: a click, Enter in its text field and Esc.
TEST(TBitBtnNew, StandardKindsEndTheirDialogWithTheirResult)
{
    enum class Input { ClickFirst, ClickSecond, Enter, Escape };
    struct Case {
        const char* what;
        Kind first, second;
        Input input;
        int result;
    };
    // OK and Cancel have to end with Qt's own Accepted and Rejected, so that code comparing the
    // dialog's result with these works with glyph buttons too. Yes and No hand over their mr
    // values unchanged.
    const Case cases[] = {
        { "click OK", Kind::OK, Kind::Cancel, Input::ClickFirst, QDialog::Accepted },
        { "click Cancel", Kind::OK, Kind::Cancel, Input::ClickSecond, QDialog::Rejected },
        { "Enter", Kind::OK, Kind::Cancel, Input::Enter, QDialog::Accepted },
        { "Esc", Kind::OK, Kind::Cancel, Input::Escape, QDialog::Rejected },
        { "Enter with Yes and No", Kind::Yes, Kind::No, Input::Enter, TBitBtnNew::mrYes },
        { "Esc with Yes and No", Kind::Yes, Kind::No, Input::Escape, TBitBtnNew::mrNo },
    };
    for (const Case& c : cases) {
        QDialog dialog;
        auto* field = new QLineEdit(&dialog);
        auto* first = new TBitBtnNew(&dialog);
        first->setKind(c.first);
        auto* second = new TBitBtnNew(&dialog);
        second->setKind(c.second);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(field);
        layout->addWidget(first);
        layout->addWidget(second);
        QSignalSpy finished(&dialog, &QDialog::finished);
        QSignalSpy secondClicked(second, &QPushButton::clicked);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog)) << c.what;
        // With the focus in the text field neither button gets the key directly: Enter has to find
        // the default button and Esc the cancelling one.
        field->setFocus();
        switch (c.input) {
        case Input::ClickFirst:
            QTest::mouseClick(first, Qt::LeftButton);
            break;
        case Input::ClickSecond:
            QTest::mouseClick(second, Qt::LeftButton);
            break;
        case Input::Enter:
            // QLineEdit lets Return pass on to its dialog after handling it, and QDialog then
            // clicks its default button.
            QTest::keyClick(field, Qt::Key_Return);
            break;
        case Input::Escape:
            // QDialog rejects on Esc by itself, so for Cancel the result alone would not show that
            // the button took part; the click count does.
            QTest::keyClick(field, Qt::Key_Escape);
            // Through the button, as a click of it would.
            EXPECT_EQ(secondClicked.count(), 1) << c.what;
            break;
        }
        // Exactly one signal means the dialog did not end twice, and the assertion protects the
        // at(0) that follows.
        ASSERT_EQ(finished.count(), 1) << c.what;
        EXPECT_EQ(finished.at(0).at(0).toInt(), c.result) << c.what;
        EXPECT_EQ(dialog.result(), c.result) << c.what;
        EXPECT_FALSE(dialog.isVisible()) << c.what;
    }

    // Outside a dialog a result ends nothing.
    QWidget window;
    auto* ok = new TBitBtnNew(&window);
    ok->setKind(Kind::OK);
    window.show();
    ok->click();
    EXPECT_TRUE(window.isVisible());
}

TEST(TBitBtnNew, HelpKindReportsTheNearestHelpContext)
{
    QWidget outer;
    // Only the outer widget has the property. The button and its direct parent have none, so the
    // value is found by going up through the parents.
    outer.setProperty("helpContext", 42);
    QWidget inner(&outer);
    auto* help = new TBitBtnNew(&inner);
    help->setKind(Kind::Help);
    QSignalSpy spy(help, &TBitBtnNew::helpRequested);
    help->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 42);
}

TEST(TBitBtnNew, FollowsAnAssignedAction)
{
    QAction action(QStringLiteral("Turn"));
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap goes into the icon; a pixmap must not
        // be copied while it is still being painted on.
        QPainter p(&icon);
        p.fillRect(4, 4, 8, 8, Qt::darkGreen);
    }
    action.setIcon(QIcon(icon));
    TBitBtnNew button;
    button.setAction(&action);
    EXPECT_EQ(button.text(), QStringLiteral("Turn"));
    ASSERT_FALSE(button.Glyph().isNull());
    // An icon has alpha, while a glyph marks its background by one colour. Magenta is not drawn by
    // this icon, so no visible pixel is lost.
    EXPECT_EQ(button.transparentColor(), QColor(255, 0, 255));
    EXPECT_EQ(QColor(button.Glyph().pixel(8, 8)), QColor(Qt::darkGreen));
    EXPECT_EQ(button.Kind(), TBitBtnNew::ButtonKind::Custom);

    QSignalSpy triggered(&action, &QAction::triggered);
    button.click();
    EXPECT_EQ(triggered.count(), 1);
    // The click comes before this, as a disabled action would not trigger. From here on the checks
    // show that later changes of the action still reach the button.
    action.setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    action.setText(QStringLiteral("Mirror"));
    EXPECT_EQ(button.text(), QStringLiteral("Mirror"));

    // A glyph of its own is kept.
    TBitBtnNew own;
    // The glyph is set before the action. Had the action's icon replaced it, pixel (8, 8) would be
    // dark green, as above.
    own.setGlyph(glyphOf(16, 16, Qt::yellow));
    own.setAction(&action);
    EXPECT_EQ(QColor(own.Glyph().pixel(8, 8)), QColor(Qt::yellow));
}

} // namespace
