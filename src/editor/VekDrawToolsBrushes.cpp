// The pixel brushes: air brush, channel and adjust brushes, the morph brushes
// over the working bitmap, the zoom brushes, gradients, spheres and textures.

#include "common/NumberUtils.h"
#include "common/RandomGen.h"
#include "editor/VekDrawToolsInternal.h"
#include "effects/Raster.h"
#include "imaging/BitmapEffects.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vx::paint {

namespace {

constexpr double kPi = std::numbers::pi;

// The comparison is exact and case-sensitive, so the names tested here must match the ones in
// kBrushRows letter for letter.
bool Is(const ToolEvent& e, const char* name)
{
    return e.shape() == QLatin1String(name);
}

int Nearest(double v)
{
    return int(roundHalfEven(v));
}

// The working bitmap the brushes start from at the press; nothing to do when
// it does not match the picture.
bool WorkMatches(ToolEvent& e)
{
    // MorphBrush and AdjustBrush take their square from the working bitmap and LayDisc replaces
    // the picture with a copy of it, so bitmaps of different sizes would change the picture's
    // size.
    const QImage& work = e.host.WorkBitmap();
    return !work.isNull() && work.size() == e.picture().size();
}

// Runs once at the press. The adjust and morph brushes read this bitmap on each move without
// changing it, so a drag shows one effect of varying strength instead of effects piled on each
// other.
void PreparePress(ToolEvent& e)
{
    e.host.PrepareWorkBitmap();
}

// Moves that arrive while the brush is not ready are dropped and leave the picture as it is.
void AirBrushMove(ToolEvent& e)
{
    TzyAirBrush& brush = e.host.AirBrush();
    if (brush.ReadyToPaint()) {
        brush.PaintAt(e.picture(), e.X, e.Y);
    }
}

// Pen widths under 5 are raised to 5, so a width of 2 still gives a radius of 5, while 12 stays
// 12.
int ColourBrushRadius(const ToolEvent& e)
{
    return std::max(e.canvas().PenWidth, 5);
}

// The position in the list is the kind number handed to ChannelBrush, so the order is fixed:
// "bluebrush" is 0, "halfredbrush" 8, "darkerbrush" 9 and "smoothbrush" 13. ChannelMove splits the
// list at 9. A name not listed gives -1.
int ChannelKind(const QString& shape)
{
    static const QStringList kinds = { "bluebrush", "greenbrush", "redbrush", "notbluebrush", "notgreenbrush",
        "notredbrush", "halfbluebrush", "halfgreenbrush", "halfredbrush", "darkerbrush", "lighterbrush",
        "graybrush", "rollmixbrush", "smoothbrush" };
    return int(kinds.indexOf(shape));
}

// Kinds 0 .. 8 start every move from the picture; 9 .. 13 keep working on the
// working bitmap of the press, so their strokes add up.
void ChannelMove(ToolEvent& e)
{
    const int kind = ChannelKind(e.shape());
    if (kind < 9) {
        e.host.PrepareWorkBitmap();
    }
    if (!WorkMatches(e)) {
        return;
    }
    ChannelBrush(e.host.WorkBitmap(), kind, e.X, e.Y, ColourBrushRadius(e));
    // A deep copy keeps the picture's pixels apart from the working bitmap, which the next move
    // may write to again.
    e.picture() = e.host.WorkBitmap().copy();
}

// The disc stays at the start point while the drag's angle sets the amount: an angle of kPi / 4
// gives 25, a negative one a negative amount.
void AdjustMove(ToolEvent& e)
{
    Centre(e);
    // The last value, 2, stands for "saturationbrush", the one other row that leads here.
    const int kind = Is(e, "brightnessbrush") ? 0 : Is(e, "contrastbrush") ? 1 : 2;
    AdjustBrush(e, e.st.Start.x(), e.st.Start.y(), kind, Nearest(DragAngle(e) * 100 / kPi), BrushRadius(e));
}

// Unlike the other morph brushes, this one follows the pointer with a fixed strength of 0.9. Pen
// widths up to 4 give a radius of 50, and from 5 on the width itself is the radius.
void FishEyeMove(ToolEvent& e)
{
    const int w = e.canvas().PenWidth;
    MorphBrush(e, e.X, e.Y, 3, 0.9, w <= 4 ? 50 : w);
}

void FishEyeFixMove(ToolEvent& e)
{
    Centre(e);
    // Angle 0 gives 0.5, which is raised to 0.55; kPi / 2 gives 0.75; kPi gives 1.0, which is cut
    // to 0.99. Negative angles end at the lower limit.
    const double strength = std::clamp(DragAngle(e) / kPi * 0.5 + 0.5, 0.55, 0.99);
    MorphBrush(e, e.st.Start.x(), e.st.Start.y(), 3, strength, BrushRadius(e));
}

// The value starts at 1 for angle 0 and grows by 10 per half turn, so kPi / 2 gives 6. It goes on
// unrounded to RippleDisc.
void RimpleMove(ToolEvent& e)
{
    Centre(e);
    MorphBrush(e, e.st.Start.x(), e.st.Start.y(), 6, DragAngle(e) * 10 / kPi + 1, BrushRadius(e));
}

// The absolute value makes both drag directions twist alike. The amount is at least 1 and reaches
// 26 at an angle of kPi.
void TwistMove(ToolEvent& e)
{
    Centre(e);
    MorphBrush(
        e, e.st.Start.x(), e.st.Start.y(), 5, Nearest(std::abs(DragAngle(e) * 25 / kPi) + 1), BrushRadius(e));
}

// The drag angle is turned from radians into degrees, kPi / 2 into 90, and stays a double so that
// slow drags turn smoothly.
void RotateMove(ToolEvent& e)
{
    Centre(e);
    MorphBrush(e, e.st.Start.x(), e.st.Start.y(), 4, DragAngle(e) * 180 / kPi, BrushRadius(e));
}

void RowMorphMove(ToolEvent& e)
{
    // The index plus 7 is MorphBrush's kind, so the order must agree with its switch: "mbHor"
    // becomes 7 and "mbRound2" 13, which go to SqueezeRows; "mbSplitRound" and "mbSplitWaste"
    // become 14 and 15 for SplitRows.
    static const QStringList kinds = { "mbHor", "mbTop", "mbBottom", "mbDiamond", "mbWaste", "mbRound",
        "mbRound2", "mbSplitRound", "mbSplitWaste" };
    Centre(e);
    MorphBrush(e, e.st.Start.x(), e.st.Start.y(), 7 + int(kinds.indexOf(e.shape())),
        Nearest(DragAngle(e) * 180 / kPi), BrushRadius(e));
}

// "mbHorBox", "mbVerBox": a white square of twice the radius at the start
// point; "mbHorOval", "mbVerOval": the picture of the press comes back.
void BoxOvalMove(ToolEvent& e)
{
    Centre(e);
    if (!WorkMatches(e)) {
        return;
    }
    const int r = BrushRadius(e);
    // The suffix alone decides, so the Hor and Ver names of a pair act alike. The square is cut to
    // the picture's bounds before it is filled.
    if (e.shape().endsWith(QLatin1String("Box"))) {
        QPainter p(&e.picture());
        p.fillRect(
            QRect(e.st.Start.x() - r, e.st.Start.y() - r, 2 * r, 2 * r) & e.picture().rect(), Qt::white);
    } else {
        e.picture() = e.host.WorkBitmap().copy();
    }
}

// Pen widths below 5 count as not chosen for zooming and give a radius of 50.
int ZoomRadius(const ToolEvent& e)
{
    const int w = e.canvas().PenWidth;
    return w < 5 ? 50 : w;
}

// The moves overwrite the whole picture with the magnified view, so the unmagnified pixels have to
// be saved before the first of them.
void ZoomPress(ToolEvent& e)
{
    TakeSnapshot(e);
}

void ZoomMove(ToolEvent& e)
{
    ZoomBrush(e, e.X, e.Y, ZoomRadius(e));
}

void ZoomRelease(ToolEvent& e)
{
    // "zoombrush" is a temporary look: the snapshot comes back, provided its size still fits.
    // "zoomkeepbrush" leaves the magnified view as the new picture and hands over to "freehand"
    // with a 2 pixel pen.
    if (Is(e, "zoombrush")) {
        if (e.host.Snapshot().size() == e.picture().size()) {
            e.picture() = e.host.Snapshot().copy();
        }
    } else {
        e.host.SetShape(QStringLiteral("freehand"));
        e.canvas().PenWidth = 2;
    }
}

// Three parallel gradient lines through the pointer, each a pen width to both
// sides, between the colours at their two ends.
void GradientMove(ToolEvent& e)
{
    QImage& pic = e.picture();
    const int w = std::max(1, e.canvas().PenWidth);
    for (int k = -1; k <= 1; ++k) {
        // With alt the lines run vertically, otherwise horizontally. For a width of 10 at X = 50 a
        // row runs from 40 to 60.
        if (e.alt()) {
            const int x = e.X + k;
            // Both end pixels supply colours, so a line with an end outside the picture is left
            // out as a whole; its neighbours may still be drawn.
            if (Inside(pic, x, e.Y - w) && Inside(pic, x, e.Y + w)) {
                GradientColumn(pic, x, e.Y - w, e.Y + w, pic.pixel(x, e.Y - w), pic.pixel(x, e.Y + w));
            }
        } else {
            const int y = e.Y + k;
            if (Inside(pic, e.X - w, y) && Inside(pic, e.X + w, y)) {
                GradientRow(pic, y, e.X - w, e.X + w, pic.pixel(e.X - w, y), pic.pixel(e.X + w, y));
            }
        }
    }
}

void EllipseGuideMove(ToolEvent& e)
{
    MoveGuide(e, GuideKind::Ellipse);
}

// --- Gradient spheres ----------------------------------------------------------------------------

void SphereRelease(ToolEvent& e)
{
    const bool inter = Is(e, "intersphere");
    if (!inter) {
        RemoveGuide(e, GuideKind::Ellipse);
    }
    const QPoint s = e.st.Start;
    // A drag without width or height encloses nothing. Returning here also keeps the side, used as
    // a divisor below, above zero.
    if (e.X == s.x() || e.Y == s.y()) {
        return;
    }
    QImage& pic = e.picture();
    QColor a = e.st.SavedPenColor;
    QColor b = e.st.SavedBrushColor;
    // With alt the two colours come from the picture at the ends of the drag instead of from the
    // saved pen and brush.
    if (e.alt()) {
        a = PixelAt(pic, s.x(), s.y());
        b = PixelAt(pic, e.X, e.Y);
    }
    QImage& work = e.host.WorkBitmap();
    // The spheres are drawn on a fresh copy of the picture, which replaces whatever the working
    // bitmap held.
    work = pic.copy();

    const int l = std::min(s.x(), e.X);
    const int t = std::min(s.y(), e.Y);
    const int w = std::abs(e.X - s.x());
    const int h = std::abs(e.Y - s.y());
    if (inter) {
        GradientEllipse(work, l + w / 2, t + h / 2, w / 2, h / 2, a, b);
    } else {
        // The cells lie in a row along the longer side. A box of 100 x 40 gives longHalf 50,
        // shortHalf 20, n = 50 / 21 = 2, cell 50 and half 25.
        const bool wide = w >= h;
        const int side = wide ? w : h;
        const int longHalf = side / 2;
        const int shortHalf = (wide ? h : w) / 2;
        // A square gives 0 cells by the formula; it holds one.
        const int n = std::max(1, longHalf / (shortHalf + 1));
        const int cell = side / n;
        const int half = cell / 2;
        const int middle = wide ? t + h / 2 : l + w / 2;
        // The first argument is the distance from the left or top edge along the longer side; the
        // centre stays on the middle line of the shorter one.
        const auto circle = [&](int along, int r) {
            if (wide) {
                GradientEllipse(work, l + along, middle, r, r, a, b);
            } else {
                GradientEllipse(work, middle, t + along, r, r, a, b);
            }
        };
        for (int k = 0; k < n; ++k) {
            if (Is(e, "multisphere")) {
                circle(k * cell + half, half);
            } else if (Is(e, "dropletsphere")) {
                // Four fifths of the half cell leaves gaps between the circles: in the 100 x 40
                // box the radius is 20 and the centres lie at 20 and 70.
                const int r = half * 4 / 5;
                circle(k * cell + r, r);
            } else {
                const int o = half * 4 / 5;
                const int along = o + k * cell;
                // The radius follows a sine over the whole side. In the 100 x 40 box the circles
                // at 20 and 70 get radii 12 and 16.
                double angle = along * kPi / side;
                // The quarter-turn shift swaps the profile: circles are large at the ends and
                // small in the middle. The sine is then negative in the first half, hence the
                // absolute value below.
                if (Is(e, "wavesphere") || !wide) {
                    angle -= kPi / 2;
                }
                circle(along, std::abs(Nearest(o * std::sin(angle))));
            }
        }
    }
    pic = work.copy();
}

// --- Textures ----------------------------------------------------------------------------------

void TextureRelease(ToolEvent& e)
{
    const QString shape = e.shape();
    const bool blur = shape.startsWith(QLatin1String("blur"));
    // Cuts off "blur" or "tex", so "blurlines" and "texlines" both become "lines" and share the
    // drawing code.
    const QString kind = shape.mid(blur ? 4 : 3);
    const int dx = std::abs(e.X - e.st.Start.x());
    const int dy = std::abs(e.Y - e.st.Start.y());
    // The cell size is the step of the loops below. A click without a drag would give a step of 0
    // and a loop that never ends.
    const int least = kind == QLatin1String("lines") ? 1 : 3;
    const int cw = std::max(dx, least);
    const int ch = std::max(dy, least);
    // The figures spread over the drag's diagonal, not just the cell: a drag of 30 x 40 gives m =
    // 50 and my = 40 / 30 * 50, rounded to 67.
    const int m = Nearest(std::sqrt(double(dx) * dx + double(dy) * dy));
    const int my = Nearest(double(ch) / cw * m);
    QImage& pic = e.picture();
    const QColor pen = e.canvas().PenColor;
    const QColor light = HighlightColor(pen);
    const QColor dark = ShadowColor(pen);
    {
        // The enclosing block ends the painter before the blur below takes its copy of the
        // picture.
        CanvasPainter p(e, e.st.SavedPenMode);
        // Changes the colour on the painter's current pen, so its width and style are kept.
        const auto setColour = [&](const QColor& c, bool filled) {
            QPen pe = p.pen();
            pe.setColor(c);
            p.setPen(pe);
            p.setBrush(filled ? QBrush(c) : QBrush(Qt::NoBrush));
        };
        for (int y = 0; y < pic.height(); y += ch) {
            for (int x = 0; x < pic.width(); x += cw) {
                // Each call draws new random numbers, so two calls in the same cell give two
                // different corners in general.
                const auto corner = [&] { return QPoint(x + Random(m), y + Random(my)); };
                if (kind == QLatin1String("lines")) {
                    for (int i = 0; i < 10; ++i) {
                        const QPoint a = corner();
                        const QPoint b = corner();
                        // The light line lies one pixel up and left, the dark one down and right.
                        // The pen-coloured line has to come last to stay on top of both.
                        setColour(light, false);
                        DrawLine(p, a - QPoint(1, 1), b - QPoint(1, 1));
                        setColour(dark, false);
                        DrawLine(p, a + QPoint(1, 1), b + QPoint(1, 1));
                        setColour(pen, false);
                        DrawLine(p, a, b);
                    }
                } else if (kind == QLatin1String("rects") || kind == QLatin1String("ovals")) {
                    const bool oval = kind == QLatin1String("ovals");
                    for (int i = 0; i < 3; ++i) {
                        const QPoint a = corner();
                        const QPoint b = corner();
                        const QPoint nearC(std::min(a.x(), b.x()), std::min(a.y(), b.y()));
                        const QPoint farC(std::max(a.x(), b.x()), std::max(a.y(), b.y()));
                        const auto figure
                            = [&](QPoint n, QPoint f) { oval ? DrawEllipse(p, n, f) : DrawRect(p, n, f); };
                        // The dark figure reaches 2 pixels past the far corner and the light one 2
                        // pixels before the near corner. The pen-coloured figure then covers the
                        // middle and leaves two rims, so the order matters.
                        setColour(dark, true);
                        figure(nearC, farC + QPoint(2, 2));
                        setColour(light, true);
                        figure(nearC - QPoint(2, 2), farC);
                        setColour(pen, true);
                        figure(nearC, farC);
                    }
                } else {
                    setColour(pen, false);
                    for (int i = 0; i < 10; ++i) {
                        // The braces fix the evaluation order, so the random numbers are used
                        // point by point.
                        const QPoint c[4] = { corner(), corner(), corner(), corner() };
                        if (kind == QLatin1String("poly")) {
                            p.drawPolyline(c, 4);
                        } else {
                            QPainterPath path(c[0]);
                            path.cubicTo(c[1], c[2], c[3]);
                            p.drawPath(path);
                        }
                    }
                }
            }
        }
    }
    if (!blur) {
        return;
    }
    // Must come after the drawing, so that the blur works on the finished texture.
    e.host.PrepareWorkBitmap();
    QImage& work = e.host.WorkBitmap();
    // Filled figures get this extra blur before RingBlur, which the line kinds get alone.
    if (kind == QLatin1String("rects") || kind == QLatin1String("ovals")) {
        fx::MultiPassBlur(work, 4);
    }
    RingBlur(work);
    pic = work.copy();
}

// A row holds the shape name and its press, move and release handlers, with null where a step does
// nothing. The first nine channel brushes need no press handler because ChannelMove prepares the
// bitmap itself. A new channel or row morph brush also needs its place in the name list of
// ChannelKind or RowMorphMove.
const ToolRow kBrushRows[] = {
    { "airbrush", nullptr, AirBrushMove, nullptr },
    { "bluebrush", nullptr, ChannelMove, nullptr },
    { "greenbrush", nullptr, ChannelMove, nullptr },
    { "redbrush", nullptr, ChannelMove, nullptr },
    { "notbluebrush", nullptr, ChannelMove, nullptr },
    { "notgreenbrush", nullptr, ChannelMove, nullptr },
    { "notredbrush", nullptr, ChannelMove, nullptr },
    { "halfbluebrush", nullptr, ChannelMove, nullptr },
    { "halfgreenbrush", nullptr, ChannelMove, nullptr },
    { "halfredbrush", nullptr, ChannelMove, nullptr },
    { "darkerbrush", PreparePress, ChannelMove, nullptr },
    { "lighterbrush", PreparePress, ChannelMove, nullptr },
    { "graybrush", PreparePress, ChannelMove, nullptr },
    { "rollmixbrush", PreparePress, ChannelMove, nullptr },
    { "smoothbrush", PreparePress, ChannelMove, nullptr },
    { "brightnessbrush", PreparePress, AdjustMove, nullptr },
    { "contrastbrush", PreparePress, AdjustMove, nullptr },
    { "saturationbrush", PreparePress, AdjustMove, nullptr },
    { "fisheyebrush", PreparePress, FishEyeMove, nullptr },
    { "fisheyefixbrush", PreparePress, FishEyeFixMove, nullptr },
    { "rimplebrush", PreparePress, RimpleMove, nullptr },
    { "twistbrush", PreparePress, TwistMove, nullptr },
    { "rotatebrush", PreparePress, RotateMove, nullptr },
    { "mbHor", PreparePress, RowMorphMove, nullptr },
    { "mbTop", PreparePress, RowMorphMove, nullptr },
    { "mbBottom", PreparePress, RowMorphMove, nullptr },
    { "mbDiamond", PreparePress, RowMorphMove, nullptr },
    { "mbWaste", PreparePress, RowMorphMove, nullptr },
    { "mbRound", PreparePress, RowMorphMove, nullptr },
    { "mbRound2", PreparePress, RowMorphMove, nullptr },
    { "mbSplitRound", PreparePress, RowMorphMove, nullptr },
    { "mbSplitWaste", PreparePress, RowMorphMove, nullptr },
    { "mbHorBox", PreparePress, BoxOvalMove, nullptr },
    { "mbVerBox", PreparePress, BoxOvalMove, nullptr },
    { "mbHorOval", PreparePress, BoxOvalMove, nullptr },
    { "mbVerOval", PreparePress, BoxOvalMove, nullptr },
    { "zoombrush", ZoomPress, ZoomMove, ZoomRelease },
    { "zoomkeepbrush", ZoomPress, ZoomMove, ZoomRelease },
    { "gradientbrush", nullptr, GradientMove, nullptr },
    { "dropletsphere", nullptr, EllipseGuideMove, SphereRelease },
    { "intersphere", nullptr, EllipseGuideMove, SphereRelease },
    { "multisphere", nullptr, EllipseGuideMove, SphereRelease },
    { "risingwavesphere", nullptr, EllipseGuideMove, SphereRelease },
    { "wavesphere", nullptr, EllipseGuideMove, SphereRelease },
    { "blurcurves", nullptr, nullptr, TextureRelease },
    { "blurlines", nullptr, nullptr, TextureRelease },
    { "blurovals", nullptr, nullptr, TextureRelease },
    { "blurpoly", nullptr, nullptr, TextureRelease },
    { "blurrects", nullptr, nullptr, TextureRelease },
    { "texcurves", nullptr, nullptr, TextureRelease },
    { "texlines", nullptr, nullptr, TextureRelease },
    { "texovals", nullptr, nullptr, TextureRelease },
    { "texpoly", nullptr, nullptr, TextureRelease },
    { "texrects", nullptr, nullptr, TextureRelease },
};

} // namespace

// --- Primitives over the working bitmap --------------------------------------------------------

namespace {

// The square of side 2r around (cx, cy), moved inside a w x h picture; r is
// first limited so that it fits.
QRect InsideSquare(int w, int h, int cx, int cy, int& r)
{
    // With a picture of 100 x 60, r = 50 and the centre (10, 50), r becomes 30 and the centre (30,
    // 30), so the square covers 0 to 59 both ways. Since 2r never exceeds the smaller side, the
    // clamps below get valid limits.
    r = std::min(r, std::min(w, h) / 2);
    if (r < 1) {
        return {};
    }
    cx = std::clamp(cx, r, w - r);
    cy = std::clamp(cy, r, h - r);
    return QRect(cx - r, cy - r, 2 * r, 2 * r);
}

// B keeps its disc; around it, and where B is pure white, the working bitmap
// shows. The working bitmap is drawn over the picture, B over it.
void LayDisc(ToolEvent& e, const QRect& square, const QImage& disc)
{
    const Region mask = Region::ellipse(disc.width(), disc.height(), 0, 0, disc.width(), disc.height());
    QImage& pic = e.picture();
    // Starting over from the working bitmap wipes out the disc of the previous move.
    pic = e.host.WorkBitmap().copy();
    for (int y = 0; y < disc.height(); ++y) {
        // Rows are read as 32-bit pixels, so disc and working bitmap must have such a format. The
        // square lies inside the picture, so writing needs no bounds check.
        const auto* in = reinterpret_cast<const QRgb*>(disc.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(pic.scanLine(square.y() + y)) + square.x();
        for (int x = 0; x < disc.width(); ++x) {
            // The top byte is set first, as its content in an RGB32 image is not part of the
            // colour and would upset the comparison with white.
            const QRgb v = in[x] | 0xFF000000u;
            if (mask.contains(x, y) && v != 0xFFFFFFFFu) {
                out[x] = v;
            }
        }
    }
}

// The brush's square of the working bitmap; empty when there is none.
QRect WorkSquare(ToolEvent& e, int cx, int cy, int r)
{
    if (!WorkMatches(e)) {
        return {};
    }
    const QImage& work = e.host.WorkBitmap();
    return InsideSquare(work.width(), work.height(), cx, cy, r);
}

} // namespace

void MorphBrush(ToolEvent& e, int cx, int cy, int kind, double value, int r)
{
    const QRect square = WorkSquare(e, cx, cy, r);
    if (square.isEmpty()) {
        return;
    }
    // The effect reads from this untouched piece and writes to a second one, so it never reads
    // pixels it has already changed.
    const QImage a = e.host.WorkBitmap().copy(square).convertToFormat(QImage::Format_RGB32);
    QImage b(a.size(), QImage::Format_RGB32);
    // White is the colour LayDisc skips, so places the effect does not fill show the working
    // bitmap.
    b.fill(Qt::white);
    switch (kind) {
    case 3:
        fx::FishEye(a, b, value);
        break;
    case 4:
        fx::SmoothRotate(a, b, a.width() / 2, a.height() / 2, value);
        break;
    case 5:
        fx::Twist(a, b, Nearest(value));
        break;
    case 6:
        RippleDisc(a, b, value);
        break;
    case 14:
    case 15:
        fx::SplitRows(a, b, Nearest(value), kind);
        break;
    default:
        // An unknown kind leaves before LayDisc, and the picture stays unchanged.
        if (kind < 7 || kind > 13) {
            return;
        }
        fx::SqueezeRows(a, b, Nearest(value), kind);
        break;
    }
    LayDisc(e, square, b);
}

// Works in place on a copy of the square, so the working bitmap keeps its values for the next
// move. Any kind other than 0 and 1 means saturation.
void AdjustBrush(ToolEvent& e, int cx, int cy, int kind, int amount, int r)
{
    const QRect square = WorkSquare(e, cx, cy, r);
    if (square.isEmpty()) {
        return;
    }
    QImage b = e.host.WorkBitmap().copy(square).convertToFormat(QImage::Format_RGB32);
    switch (kind) {
    case 0:
        fx::Lightness(b, amount);
        break;
    case 1:
        fx::Contrast(b, amount);
        break;
    default:
        fx::Saturation(b, amount);
        break;
    }
    LayDisc(e, square, b);
}

void ZoomBrush(ToolEvent& e, int x, int y, int r)
{
    const QImage& snapshot = e.host.Snapshot();
    QImage& pic = e.picture();
    if (snapshot.isNull() || pic.isNull()) {
        return;
    }
    // The square ends at most at the snapshot's last column and row.
    const QRect square = InsideSquare(snapshot.width() - 1, snapshot.height() - 1, x, y, r);
    if (square.isEmpty()) {
        return;
    }
    // One column and row larger than the square: with r = 50 around (200, 200) the square covers
    // 150 to 249 and ZoomRect 150 to 250. The size less one passed above keeps that extra edge
    // inside the snapshot.
    e.st.ZoomRect = QRect(square.topLeft(), square.bottomRight() + QPoint(1, 1));
    const Frame32 source(snapshot);
    Frame32 target(pic);
    // The source is the snapshot, not the picture, so successive moves do not magnify an already
    // magnified view. The square is stretched to the picture's full width and height, whatever
    // their ratio.
    stretchBlit(target, 0, 0, target.width(), target.height(), source, square.x(), square.y(), square.width(),
        square.height());
    pic = target.image().copy();
}

void TakeSnapshot(ToolEvent& e)
{
    // convertToFormat may return an image that shares its pixels when the format already fits; the
    // copy makes the snapshot independent.
    e.host.Snapshot() = e.picture().convertToFormat(QImage::Format_RGB32).copy();
    ForceOpaque(e.host.Snapshot());
}

// The span is a view of a static array, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const ToolRow> BrushToolRows()
{
    return kBrushRows;
}

} // namespace vx::paint
