/*
 * Paints and runs a flat push button whose picture, caption, colours and click effect are held in
 * members and read afresh on each paint or click. A preset chosen through setKind fills those
 * members in one go, so individual changes belong after it. The paint path takes the colours from
 * the button's state, lets placeGlyphAndCaption compute two rectangles and draws what glyphImage
 * cuts from the picture strip. The click path ends in onClicked, which is connected the first time
 * a preset, a result or an action needs it and then stays connected, deciding from the current
 * members what to do.
 */
#include "platform/TBitBtnNew.h"

#include "common/Colors.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"

#include <QAction>
#include <QDialog>
#include <QEnterEvent>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QStyleOptionFocusRect>

namespace vx {

namespace {

// The part of a preset that setKind writes and Kind() later compares; caption and glyph are not in
// it.
struct KindValues {
    bool isDefault;
    bool cancel;
    int result;
};

// Custom, Help and Close fall through to the neutral values, so setting one of the latter two also
// clears a default, cancel or result left by an earlier kind.
KindValues kindValues(TBitBtnNew::ButtonKind kind)
{
    using K = TBitBtnNew::ButtonKind;
    switch (kind) {
    case K::OK:
        return { true, false, TBitBtnNew::mrOk };
    case K::Cancel:
        return { false, true, TBitBtnNew::mrCancel };
    case K::Yes:
        return { true, false, TBitBtnNew::mrYes };
    case K::No:
        return { false, true, TBitBtnNew::mrNo };
    case K::Abort:
        return { false, false, TBitBtnNew::mrAbort };
    case K::Retry:
        return { false, false, TBitBtnNew::mrRetry };
    case K::Ignore:
        return { false, false, TBitBtnNew::mrIgnore };
    case K::All:
        return { false, false, TBitBtnNew::mrAll };
    case K::Custom:
    case K::Help:
    case K::Close:
        break;
    }
    return { false, false, TBitBtnNew::mrNone };
}

// The standard glyphs: two images of 18 x 18 side by side (up, disabled),
// drawn once per kind and kept for the run. The transparent colour is the
// olive of the bottom-left pixel.
const QColor kGlyphBackground(128, 128, 0);

// Draws in the coordinates of one 18 x 18 image with its origin at the top left; the caller
// translates the painter to reach another image or to shift the symbol.
void drawKindSymbol(QPainter& p, TBitBtnNew::ButtonKind kind, const QColor& ink)
{
    using K = TBitBtnNew::ButtonKind;
    QPen pen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case K::OK:
    case K::Yes:
    case K::All:
        p.drawPolyline(QPolygonF({ QPointF(3, 9), QPointF(7, 13), QPointF(15, 4) }));
        if (kind == K::All) {
            p.drawLine(QPointF(9, 13), QPointF(15, 7));
        }
        break;
    case K::Cancel:
    case K::No:
    case K::Abort:
        p.drawLine(QPointF(4, 4), QPointF(14, 14));
        p.drawLine(QPointF(14, 4), QPointF(4, 14));
        if (kind == K::No) {
            p.drawEllipse(QRectF(2, 2, 14, 14));
        }
        break;
    case K::Help: {
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(15);
        p.setFont(f);
        p.drawText(QRect(0, 0, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case K::Close:
        p.drawRect(QRectF(3, 3, 9, 12));
        p.drawLine(QPointF(9, 9), QPointF(16, 9));
        p.drawLine(QPointF(13, 6), QPointF(16, 9));
        p.drawLine(QPointF(13, 12), QPointF(16, 9));
        break;
    case K::Retry:
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc starts at the top, point (9, 3), where the two lines below put the arrow head,
        // and runs 270 degrees through left and bottom to the right side.
        p.drawArc(QRectF(3, 3, 12, 12), 90 * 16, 270 * 16);
        p.drawLine(QPointF(9, 3), QPointF(12, 1));
        p.drawLine(QPointF(9, 3), QPointF(12, 6));
        break;
    case K::Ignore:
        p.drawLine(QPointF(3, 9), QPointF(15, 9));
        p.drawLine(QPointF(11, 5), QPointF(15, 9));
        p.drawLine(QPointF(11, 13), QPointF(15, 9));
        break;
    case K::Custom:
        break;
    }
}

QColor kindInk(TBitBtnNew::ButtonKind kind)
{
    using K = TBitBtnNew::ButtonKind;
    switch (kind) {
    case K::OK:
    case K::Yes:
    case K::All:
        return QColor(0, 128, 0);
    case K::Cancel:
    case K::No:
    case K::Abort:
        return QColor(192, 0, 0);
    default:
        return QColor(0, 0, 160);
    }
}

QImage standardGlyph(TBitBtnNew::ButtonKind kind)
{
    // The cache has no lock, so this belongs on the GUI thread, like the widgets that use it.
    static QHash<int, QImage> cache;
    const auto it = cache.constFind(int(kind));
    if (it != cache.constEnd()) {
        return *it;
    }
    // The format has no alpha channel; the fill colour stands for transparency until glyphImage
    // clears it.
    QImage glyph(36, 18, QImage::Format_RGB32);
    glyph.fill(kGlyphBackground);
    {
        QPainter p(&glyph);
        // Smoothed strokes would leave blended pixels that equal neither the background nor the
        // two disabled tones, and glyphImage finds those by exact comparison.
        p.setRenderHint(QPainter::Antialiasing, false);
        drawKindSymbol(p, kind, kindInk(kind));
        p.translate(18, 0);
        // The disabled image in the two greys the disabled drawing recolours.
        p.translate(1, 1);
        // White goes one pixel right and down first and grey on top in place, which gives the
        // engraved look. These exact values, 0xFFFFFF and 0x808080, are the ones glyphImage swaps
        // for palette colours, so both places must change together.
        drawKindSymbol(p, kind, Qt::white);
        p.translate(-1, -1);
        drawKindSymbol(p, kind, QColor(128, 128, 128));
    }
    cache.insert(int(kind), glyph);
    return glyph;
}

// The pixels of `image` that are not `key`, as a mask (true = shape).
QImage shapeOf(const QImage& image, const QColor& key)
{
    // The mask is opaque black on full transparency, because shapeIn works from the alpha alone.
    QImage shape(image.size(), QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    // The alpha byte is masked off on both sides so that the comparison is on colour alone.
    const QRgb keyRgb = key.rgb() & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != keyRgb) {
                shape.setPixel(x, y, 0xFF000000);
            }
        }
    }
    return shape;
}

// SourceIn keeps the alpha of what is already there and takes the colour from the fill, so the
// shape is recoloured and its surroundings stay clear. Painting detaches the copy, which leaves
// the caller's mask unchanged for a second use.
QImage shapeIn(const QImage& shape, const QColor& color)
{
    QImage out = shape;
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    return out;
}

} // namespace

TBitBtnNew::TBitBtnNew(QWidget* parent)
    : TBitBtnNew(QString(), parent)
{
}

TBitBtnNew::TBitBtnNew(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
    , m_downColor(colorRefToQColor(15780518))
    , m_onMouseColor(colorRefToQColor(12632256))
    , m_pressColor(colorRefToQColor(15780518))
{
    // Only Default makes a button the one Enter activates, not the focus.
    setAutoDefault(false);
    setAttribute(Qt::WA_Hover, true);
    setMouseTracking(true);
    // Only buttons that act by themselves (Help, Close, a dialog result, an
    // action) listen to their own click, so a button nothing listens to can
    // be found.
}

// Marks the glyph as the user's, after which Kind() reports Custom until setKind installs a
// standard one. The image count is worked out anew each time, so a setNumGlyphs call has to follow
// this one. A 72 x 18 picture counts as 4 images, while 90 x 18 (five) and 40 x 18 (no whole
// multiple) count as 1. A null image is accepted and leaves the button without a glyph.
void TBitBtnNew::setGlyph(const QImage& glyph)
{
    // Alpha is dropped here; from now on transparency depends on the bottom-left pixel.
    m_glyph = glyph.convertToFormat(QImage::Format_RGB32);
    m_glyphByUser = true;
    int count = 1;
    if (!m_glyph.isNull() && m_glyph.height() > 0 && m_glyph.width() % m_glyph.height() == 0) {
        const int multiple = m_glyph.width() / m_glyph.height();
        if (multiple >= 1 && multiple < 5) {
            count = multiple;
        }
    }
    m_numGlyphs = count;
    updateGeometry();
    update();
}

void TBitBtnNew::setNumGlyphs(int count)
{
    // The lower bound also keeps the divisor in glyphSize from becoming zero.
    m_numGlyphs = std::clamp(count, 1, 4);
    update();
}

// Reports the preset while its values still hold, otherwise Custom. After setKind(OK),
// setModalResult(mrIgnore) makes this return Custom, and setting mrOk again brings OK back, since
// m_kind itself is kept. A changed caption is not noticed.
TBitBtnNew::ButtonKind TBitBtnNew::Kind() const
{
    if (m_kind == ButtonKind::Custom || m_glyphByUser) {
        return ButtonKind::Custom;
    }
    const KindValues v = kindValues(m_kind);
    if (v.isDefault != isDefault() || v.cancel != m_cancel || v.result != m_modalResult) {
        return ButtonKind::Custom;
    }
    return m_kind;
}

void TBitBtnNew::setKind(ButtonKind kind)
{
    m_kind = kind;
    // Switching to Custom keeps the caption, glyph and result the button has at the moment.
    if (kind == ButtonKind::Custom) {
        return;
    }
    // These two kinds have no result, so setModalResult would not make the connection for them.
    // UniqueConnection keeps repeated calls from running onClicked several times per click.
    if (kind == ButtonKind::Help || kind == ButtonKind::Close) {
        connect(this, &QPushButton::clicked, this, &TBitBtnNew::onClicked, Qt::UniqueConnection);
    }
    const KindValues v = kindValues(kind);
    setDefault(v.isDefault);
    setCancel(v.cancel);
    setModalResult(v.result);
    setText(standardCaption(kind));
    // Assigned directly, because setGlyph would flag the picture as the user's and Kind() could
    // then not return this kind.
    m_glyph = standardGlyph(kind);
    m_glyphByUser = false;
    m_numGlyphs = 2;
    updateGeometry();
    update();
}

// Going back to mrNone leaves the connection in place; onClicked then finds no result to deliver.
void TBitBtnNew::setModalResult(int result)
{
    m_modalResult = result;
    if (result != mrNone) {
        connect(this, &QPushButton::clicked, this, &TBitBtnNew::onClicked, Qt::UniqueConnection);
    }
}

// The button does not own the action. Passing null detaches it but leaves the text, state and
// picture last taken from it.
void TBitBtnNew::setAction(QAction* action)
{
    if (m_action) {
        // Removes both the changed and the destroyed connection of the previous action. Otherwise
        // the old action would still refresh the button, and its destruction would clear the
        // pointer to the new one.
        disconnect(m_action, nullptr, this, nullptr);
    }
    m_action = action;
    if (!action) {
        return;
    }
    connect(this, &QPushButton::clicked, this, &TBitBtnNew::onClicked, Qt::UniqueConnection);
    connect(action, &QAction::changed, this, &TBitBtnNew::followAction);
    // Prevents a dangling pointer in onClicked and followAction when the action dies before the
    // button.
    connect(action, &QObject::destroyed, this, [this] { m_action = nullptr; });
    followAction();
}

// Runs once from setAction and again on each change of the action, so text, enabled state and
// visibility set directly on the button are overwritten at the next change.
void TBitBtnNew::followAction()
{
    if (!m_action) {
        return;
    }
    setText(m_action->text());
    setEnabled(m_action->isEnabled());
    setVisible(m_action->isVisible());
    // A glyph already present is kept, whether it came from setGlyph or setKind.
    if (m_glyph.isNull() && !m_action->icon().isNull()) {
        // The action's picture on fuchsia, the colour the drawing leaves out.
        const QSize size(16, 16);
        QImage glyph(size, QImage::Format_RGB32);
        glyph.fill(QColor(255, 0, 255));
        QPainter p(&glyph);
        m_action->icon().paint(&p, QRect(QPoint(0, 0), size));
        p.end();
        m_glyph = glyph;
        // With a single image, the disabled look comes from the embossing branch of glyphImage.
        m_numGlyphs = 1;
        updateGeometry();
        update();
    }
}

// Hides QWidget::setLayout, so on this type the name means the arrangement of glyph and caption,
// not a layout manager for children.
void TBitBtnNew::setLayout(GlyphLayout layout)
{
    m_layout = layout;
    update();
}

void TBitBtnNew::setMargin(int margin)
{
    if (margin < -1) {
        return;
    }
    m_margin = margin;
    update();
}

void TBitBtnNew::setSpacing(int spacing)
{
    m_spacing = spacing;
    update();
}

void TBitBtnNew::setStyle(ButtonStyle style)
{
    m_style = style;
    update();
}

// Hides QAbstractButton::setDown and keeps a flag of its own. The base class's isDown(), which
// paintEvent reads for a press in progress, is not affected by it.
void TBitBtnNew::setDown(bool down)
{
    m_down = down;
    update();
}

// The shortcut is created on the first true and afterwards switched on and off, not recreated. As
// a child of the button it is destroyed with it. Qt does not emit activated for a key that several
// active shortcuts share, so one window should show one enabled Cancel button at a time.
void TBitBtnNew::setCancel(bool cancel)
{
    m_cancel = cancel;
    if (cancel && !m_escape) {
        m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        m_escape->setContext(Qt::WindowShortcut);
        connect(m_escape, &QShortcut::activated, this, [this] {
            if (isEnabled() && isVisible()) {
                // Goes through the ordinary click, so Escape has the same effect as the mouse.
                click();
            }
        });
    }
    if (m_escape) {
        m_escape->setEnabled(cancel);
    }
}

void TBitBtnNew::setDownColor(const QColor& c)
{
    m_downColor = c;
    update();
}
void TBitBtnNew::setOnMouseColor(const QColor& c)
{
    m_onMouseColor = c;
    update();
}
void TBitBtnNew::setPressColor(const QColor& c)
{
    m_pressColor = c;
    update();
}
// The palette is asked on each call while no colour is set, so the button follows palette changes.
// Setting an invalid QColor returns to that state; FrameColor and LineColor work the same way.
QColor TBitBtnNew::Color() const
{
    return m_color.isValid() ? m_color : palette().color(QPalette::Button);
}
void TBitBtnNew::setColor(const QColor& c)
{
    m_color = c;
    update();
}
QColor TBitBtnNew::FrameColor() const
{
    return m_frameColor.isValid() ? m_frameColor : palette().color(QPalette::Button);
}
void TBitBtnNew::setFrameColor(const QColor& c)
{
    m_frameColor = c;
    update();
}
QColor TBitBtnNew::LineColor() const
{
    return m_lineColor.isValid() ? m_lineColor : palette().color(QPalette::Button);
}
void TBitBtnNew::setLineColor(const QColor& c)
{
    m_lineColor = c;
    update();
}

// Read from the whole strip, so the corner of the first image decides the transparent colour for
// the others too. Without a glyph the result is an invalid colour.
QColor TBitBtnNew::transparentColor() const
{
    if (m_glyph.isNull()) {
        return QColor();
    }
    return QColor(m_glyph.pixel(0, m_glyph.height() - 1));
}

// A 36 x 18 strip with 2 images gives 18 x 18. The invalid size returned without a glyph is what
// placeGlyphAndCaption takes as a missing part.
QSize TBitBtnNew::glyphSize() const
{
    if (m_glyph.isNull()) {
        return QSize();
    }
    return QSize(m_glyph.width() / m_numGlyphs, m_glyph.height());
}

QImage TBitBtnNew::glyphImage(GlyphState state) const
{
    if (m_glyph.isNull()) {
        return QImage();
    }
    const QSize size = glyphSize();
    int index = int(state);
    if (state == GlyphState::Down && m_numGlyphs < 3) {
        index = 0;
    }
    // A state the strip has no image for uses the first one: Exclusive needs four images, Down
    // three.
    if (index >= m_numGlyphs) {
        index = 0;
    }
    const QColor key = transparentColor();
    const QPalette pal = palette();
    if (state == GlyphState::Disabled && m_numGlyphs == 1) {
        // Embossed: the shape in highlight one pixel right and down, then in shadow in place.
        const QImage shape = shapeOf(m_glyph.copy(QRect(QPoint(0, 0), size)), key);
        QImage out(size, QImage::Format_ARGB32);
        out.fill(Qt::transparent);
        QPainter p(&out);
        // The highlight is drawn first so that the shadow covers it where they overlap. What the
        // one-pixel shift pushes past the right and bottom edge is cut off, since the result keeps
        // the glyph's size.
        p.drawImage(1, 1, shapeIn(shape, pal.color(QPalette::Light)));
        p.drawImage(0, 0, shapeIn(shape, pal.color(QPalette::Dark)));
        return out;
    }
    QImage cut = m_glyph.copy(QRect(QPoint(index * size.width(), 0), size));
    QImage out(size, QImage::Format_ARGB32);
    const QRgb keyRgb = key.rgb() & 0xFFFFFF;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb px = cut.pixel(x, y) & 0xFFFFFF;
            QRgb result = 0xFF000000 | px;
            if (px == keyRgb) {
                result = 0;
            } else if (state == GlyphState::Disabled) {
                // Turns the two fixed tones of a disabled image into the current palette's light
                // and dark. This applies to a user's own disabled image as well; other colours
                // stay as drawn.
                if (px == 0xFFFFFF) {
                    result = pal.color(QPalette::Light).rgb();
                } else if (px == 0x808080) {
                    result = pal.color(QPalette::Dark).rgb();
                }
            }
            out.setPixel(x, y, result);
        }
    }
    return out;
}

// Computes along one axis, across for left and right layouts and down for top and bottom, and maps
// back to x and y at the end. If the parts need more room than there is, a centring margin turns
// negative and they stick out at both ends instead of being clipped or shrunk.
TBitBtnNew::Placement TBitBtnNew::placeGlyphAndCaption(const QRect& client, const QSize& glyphIn,
    const QSize& captionIn, GlyphLayout layout, int margin, int spacing, bool rightToLeft)
{
    // A default QSize is -1 x -1, which would falsify the sums below, so a missing part counts as
    // 0 x 0.
    const QSize glyph = glyphIn.isValid() ? glyphIn : QSize(0, 0);
    const QSize caption = captionIn.isValid() ? captionIn : QSize(0, 0);
    // Only left and right are mirrored; a fixed margin then counts from the opposite edge.
    if (rightToLeft) {
        if (layout == GlyphLayout::GlyphLeft) {
            layout = GlyphLayout::GlyphRight;
        } else if (layout == GlyphLayout::GlyphRight) {
            layout = GlyphLayout::GlyphLeft;
        }
    }
    const bool horizontal = layout == GlyphLayout::GlyphLeft || layout == GlyphLayout::GlyphRight;
    const int available = horizontal ? client.width() : client.height();
    const int across = horizontal ? client.height() : client.width();
    const int glyphAlong = horizontal ? glyph.width() : glyph.height();
    const int glyphAcross = horizontal ? glyph.height() : glyph.width();
    const int captionAlong = horizontal ? caption.width() : caption.height();
    const int captionAcross = horizontal ? caption.height() : caption.width();

    // With one part missing there is no gap to keep, and the remaining part is centred by itself.
    // This also replaces a spacing of -1.
    if (glyphAlong == 0 || captionAlong == 0) {
        spacing = 0;
    }
    if (margin == -1) {
        if (spacing == -1) {
            // Both free: the space is split evenly before, between and after. With 100 available,
            // a glyph of 18 and a caption of 40, margin and spacing are 42 / 3 = 14.
            margin = (available - glyphAlong - captionAlong) / 3;
            spacing = margin;
        } else {
            // Spacing fixed: the block is centred as a whole. For the same sizes and a spacing of
            // 4, the margin is (100 - 62 + 1) / 2 = 19, which puts the glyph at 19 and the caption
            // at 41.
            margin = (available - (glyphAlong + spacing + captionAlong) + 1) / 2;
        }
    } else if (spacing == -1) {
        // Margin fixed: the caption is centred in what remains after the glyph. A margin of 10
        // gives (100 - 28 - 40) / 2 = 16, so the caption runs from 44 to 84 with 16 left behind
        // it.
        spacing = (available - (margin + glyphAlong) - captionAlong) / 2;
    }

    int glyphPos = 0;
    int captionPos = 0;
    const bool glyphFirst = layout == GlyphLayout::GlyphLeft || layout == GlyphLayout::GlyphTop;
    if (glyphFirst) {
        glyphPos = margin;
        captionPos = glyphPos + glyphAlong + spacing;
    } else {
        // Measured from the far end: with margin 19 and spacing 4 the glyph starts at 100 - 19 -
        // 18 = 63 and the caption at 63 - 4 - 40 = 19.
        glyphPos = available - margin - glyphAlong;
        captionPos = glyphPos - spacing - captionAlong;
    }
    // Adding 1 rounds an odd remainder up: 18 in 25 starts at 4, not 3.
    const int glyphCross = (across - glyphAcross + 1) / 2;
    const int captionCross = (across - captionAcross + 1) / 2;

    Placement placement;
    if (horizontal) {
        placement.glyph
            = QRect(client.left() + glyphPos, client.top() + glyphCross, glyph.width(), glyph.height());
        placement.caption = QRect(
            client.left() + captionPos, client.top() + captionCross, caption.width(), caption.height());
    } else {
        placement.glyph
            = QRect(client.left() + glyphCross, client.top() + glyphPos, glyph.width(), glyph.height());
        placement.caption = QRect(
            client.left() + captionCross, client.top() + captionPos, caption.width(), caption.height());
    }
    return placement;
}

// An ampersand marks the mnemonic letter, which Qt also turns into the button's Alt shortcut.
// setKind copies the text into the button at the time of the call.
QString TBitBtnNew::standardCaption(ButtonKind kind)
{
    const QString& lang = CurrentLanguage();
    // A language without a text of its own falls back to English. The named fields in the calls
    // below must stand in the order in which LanguageLiterals declares them, as C++ requires for
    // designated initializers.
    auto pick = [&](LanguageLiterals l) {
        const QString text = pickByLanguage(lang, l);
        return text.isEmpty() ? l.english : text;
    };
    switch (kind) {
    case ButtonKind::OK:
        return QStringLiteral("OK");
    case ButtonKind::Cancel:
        return pick({ .german = QStringLiteral("Abbrechen"),
            .english = QStringLiteral("Cancel"),
            .italian = QStringLiteral("Annulla"),
            .spanish = QStringLiteral("Cancelar"),
            .french = QStringLiteral("Annuler") });
    case ButtonKind::Help:
        return pick({ .german = QStringLiteral("&Hilfe"),
            .english = QStringLiteral("&Help"),
            .italian = QStringLiteral("&Aiuto"),
            .spanish = QStringLiteral("A&yuda"),
            .french = QStringLiteral("&Aide") });
    case ButtonKind::Yes:
        return pick({ .german = QStringLiteral("&Ja"),
            .english = QStringLiteral("&Yes"),
            .italian = QStringLiteral("&Sì"),
            .spanish = QStringLiteral("&Sí"),
            .french = QStringLiteral("&Oui") });
    case ButtonKind::No:
        return pick({ .german = QStringLiteral("&Nein"),
            .english = QStringLiteral("&No"),
            .italian = QStringLiteral("&No"),
            .spanish = QStringLiteral("&No"),
            .french = QStringLiteral("&Non") });
    case ButtonKind::Close:
        return pick({ .german = QStringLiteral("&Schließen"),
            .english = QStringLiteral("&Close"),
            .italian = QStringLiteral("&Chiudi"),
            .spanish = QStringLiteral("&Cerrar"),
            .french = QStringLiteral("&Fermer") });
    case ButtonKind::Abort:
        return pick({ .german = QStringLiteral("Abbrechen"),
            .english = QStringLiteral("Abort"),
            .italian = QStringLiteral("Interrompi"),
            .spanish = QStringLiteral("Anular"),
            .french = QStringLiteral("Abandonner") });
    case ButtonKind::Retry:
        return pick({ .german = QStringLiteral("&Wiederholen"),
            .english = QStringLiteral("&Retry"),
            .italian = QStringLiteral("&Riprova"),
            .spanish = QStringLiteral("&Reintentar"),
            .french = QStringLiteral("&Réessayer") });
    case ButtonKind::Ignore:
        return pick({ .german = QStringLiteral("&Ignorieren"),
            .english = QStringLiteral("&Ignore"),
            .italian = QStringLiteral("&Ignora"),
            .spanish = QStringLiteral("&Ignorar"),
            .french = QStringLiteral("&Ignorer") });
    case ButtonKind::All:
        return pick({ .german = QStringLiteral("&Alle"),
            .english = QStringLiteral("&All"),
            .italian = QStringLiteral("&Tutti"),
            .spanish = QStringLiteral("&Todos"),
            .french = QStringLiteral("&Tous") });
    case ButtonKind::Custom:
        break;
    }
    return QString();
}

// Draws the whole button without calling the base class, so style sheets and the native button
// look have no part in it apart from the focus frame.
void TBitBtnNew::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette pal = palette();
    const bool enabled = isEnabled();
    const bool pressed = enabled && isDown();
    QRect r = rect();
    // Outline and fill; a QRect outline covers right() and bottom().
    auto frame = [&](const QColor& outline, const QColor& fill) {
        p.fillRect(r, fill);
        p.setPen(outline);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    };
    // A held-down button keeps its colour even while disabled or being pressed; the press colour
    // shows for a button that is not held down.
    if (pressed || m_down) {
        frame(pal.color(QPalette::Dark), m_down ? m_downColor : m_pressColor);
        r.adjust(1, 1, -1, -1);
    } else if (m_mouseOver && enabled) {
        frame(pal.color(QPalette::Dark), m_onMouseColor);
        r.adjust(1, 1, -1, -1);
    } else {
        frame(FrameColor(), Color());
        p.setPen(LineColor());
        // Drawn after the frame because it replaces the frame's bottom edge.
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    const bool activeDefault = isDefault() && enabled;
    if (activeDefault) {
        // Starts again from the full rectangle, so the content area of an enabled default button
        // is inset by one pixel in each state, not twice.
        r = rect().adjusted(1, 1, -1, -1);
    }
    p.setFont(font());
    // Comes after the default adjustment, which would otherwise undo the shift. Being held down
    // without a press does not move the content.
    if (pressed) {
        r.translate(1, 1);
    }

    const GlyphState state = !enabled ? GlyphState::Disabled : (pressed ? GlyphState::Down : GlyphState::Up);
    const QString caption = text();
    const QFontMetrics fm(font());
    // Measured with the mnemonic flag, as it is drawn below, so the ampersand takes up no width.
    const QSize captionSize = caption.isEmpty() ? QSize() : fm.size(Qt::TextShowMnemonic, caption);
    const Placement placement = placeGlyphAndCaption(
        r, glyphSize(), captionSize, m_layout, m_margin, m_spacing, layoutDirection() == Qt::RightToLeft);
    if (!m_glyph.isNull()) {
        p.drawImage(placement.glyph.topLeft(), glyphImage(state));
    }
    if (!caption.isEmpty()) {
        const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        // Light text one pixel right and down under dark text matches the engraved look of a
        // disabled glyph.
        if (!enabled) {
            p.setPen(pal.color(QPalette::Light));
            p.drawText(placement.caption.translated(1, 1), flags, caption);
            p.setPen(pal.color(QPalette::Dark));
        } else {
            p.setPen(pal.color(QPalette::ButtonText));
        }
        p.drawText(placement.caption, flags, caption);
    }
    // The focus frame is limited to the default button; another button with the focus looks no
    // different.
    if (activeDefault && hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(2, 2, -2, -2);
        option.backgroundColor = Color();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

// Uses repaint rather than update, so the colour changes at once instead of with the next queued
// paint.
void TBitBtnNew::enterEvent(QEnterEvent* event)
{
    m_mouseOver = true;
    repaint();
    QPushButton::enterEvent(event);
}

void TBitBtnNew::leaveEvent(QEvent* event)
{
    m_mouseOver = false;
    repaint();
    QPushButton::leaveEvent(event);
}

// A right press stops here: the base class does not see it, so it causes no click, and accepting
// it keeps it from travelling on to the parent.
void TBitBtnNew::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        Q_EMIT RightClick();
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

// With the right button this means RightClick is emitted twice for a double click.
void TBitBtnNew::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click counts as a second press.
    mousePressEvent(event);
}

void TBitBtnNew::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) {
        update();
    }
    QPushButton::changeEvent(event);
}

// The action runs first and does not replace the rest: a button with both an action and a result
// triggers the one and then ends the dialog with the other. Of the three branches after it, at
// most one runs.
void TBitBtnNew::onClicked()
{
    if (m_action) {
        m_action->trigger();
    }
    // Kind() drops to Custom once a preset value has been changed. A Help button given mrOk
    // therefore skips this branch and ends its dialog through the last one.
    if (m_kind == ButtonKind::Help && Kind() == ButtonKind::Help) {
        // The search starts at the button itself and goes outwards, and the first non-zero context
        // wins. If there is none up to the top, no signal is sent.
        for (QWidget* w = this; w; w = w->parentWidget()) {
            const QVariant context = w->property("helpContext");
            if (context.isValid() && context.toInt() != 0) {
                Q_EMIT helpRequested(context.toInt());
                return;
            }
        }
    } else if (m_kind == ButtonKind::Close && Kind() == ButtonKind::Close) {
        // window() returns the button itself when it has no parent window, and it should not close
        // itself. close() can still be refused by the window's close event.
        if (QWidget* form = window(); form && form != this) {
            form->close();
        }
    } else if (m_modalResult != mrNone) {
        // Outside a dialog the result is only read by whoever asks for it.
        auto* dialog = qobject_cast<QDialog*>(window());
        if (!dialog) {
            return;
        }
        // exec() thus returns 1 for mrOk and 0, not 2, for mrCancel, because reject() ends with
        // QDialog::Rejected. The others pass through unchanged, for example 6 for mrYes.
        if (m_modalResult == mrOk) {
            dialog->accept();
        } else if (m_modalResult == mrCancel) {
            dialog->reject();
        } else {
            dialog->done(m_modalResult);
        }
    }
}

} // namespace vx
