// The figure tools: rubber-band figures, the multi-step figures, lines and
// the copies of the selection.

#include "common/NumberUtils.h"
#include "common/RandomGen.h"
#include "editor/VekDrawToolsInternal.h"
#include "imaging/BitmapEffects.h"
#include "platform/Prompter.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vx::paint {

namespace {

constexpr double kPi = std::numbers::pi;

// An exact comparison: "bezier1" is not "bezier". Tools whose name carries a stage digit are
// therefore tested through BaseName.
bool Is(const ToolEvent& e, const char* name)
{
    return e.shape() == QLatin1String(name);
}

// The first stage's name of a multi-step tool ("arc2" -> "arc").
QString BaseName(const QString& shape)
{
    QString base = shape;
    // Strips all digits at the end, so it suits the staged tools but would also turn "mirror4"
    // into "mirror".
    while (!base.isEmpty() && base.back().isDigit()) {
        base.chop(1);
    }
    return base;
}

// The stage is the last digit of the name: "arc" is 0, "arc2" is 2. The empty test comes first
// because back() needs at least one character.
int Stage(const QString& shape)
{
    return shape.isEmpty() || !shape.back().isDigit() ? 0 : shape.back().digitValue();
}

// The progress of a multi-step figure lives in the shape name itself, so each name a stage can
// reach needs its own row in kFigureRows.
void SetStage(ToolEvent& e, int stage)
{
    const QString base = BaseName(e.shape());
    e.host.SetShape(stage == 0 ? base : base + QString::number(stage));
}

// --- Simple rubber-band figures ---------------------------------------------------------

void LineMove(ToolEvent& e)
{
    // The guide stays on the picture between moves. A release handler that takes it off must name
    // the same GuideKind as the move handler in its row.
    MoveGuide(e, GuideKind::Line);
}
void RectMove(ToolEvent& e)
{
    MoveGuide(e, GuideKind::Rect);
}
void RoundRectMove(ToolEvent& e)
{
    MoveGuide(e, GuideKind::RoundRect);
}
void EllipseMove(ToolEvent& e)
{
    MoveGuide(e, GuideKind::Ellipse);
}
void DottedMove(ToolEvent& e)
{
    MoveGuide(e, GuideKind::DottedRect);
}

void LineRelease(ToolEvent& e)
{
    // In not-xor mode the guide already is the finished line, and drawing it a second time would
    // erase it.
    if (e.savedIsNotXor()) {
        return;
    }
    CanvasPainter p(e, e.st.SavedPenMode);
    DrawLine(p, e.st.Start, e.pos());
}

// "rectangle", "ellipse", "roundrect": the figure and stars - 1 figures inset
// step by step toward the middle.
void InsetFiguresRelease(ToolEvent& e)
{
    const QPoint s = e.st.Start;
    // At least one figure, which also keeps the divisions below away from zero.
    const int stars = std::max(1, e.host.stars());
    // The inset keeps the sign of the drag, so drags to the left or upward also shrink toward the
    // middle. A width of 100 with 5 stars gives 10, hence insets of 0, 10, 20, 30 and 40.
    const int ix = (e.X - s.x()) / 2 / stars;
    const int iy = (e.Y - s.y()) / 2 / stars;
    CanvasPainter p(e, e.st.SavedPenMode);
    // In not-xor mode the guide is the outer figure.
    for (int k = e.savedIsNotXor() ? 1 : 0; k < stars; ++k) {
        const QPoint a(s.x() + k * ix, s.y() + k * iy);
        const QPoint b(e.X - k * ix, e.Y - k * iy);
        if (Is(e, "rectangle")) {
            DrawRect(p, a, b);
        } else if (Is(e, "ellipse")) {
            DrawEllipse(p, a, b);
        } else {
            DrawRoundRect(p, a, b, e.st.CornerSize);
        }
    }
}

// --- Polygons and curves ------------------------------------------------------------------

void PolyRelease(ToolEvent& e)
{
    LineRelease(e);
    auto& points = e.st.Points;
    // The first release records the start point, later ones the pointer. Once MaxPoints is reached
    // the line is still drawn, but its point is not stored.
    if (int(points.size()) < VekToolState::MaxPoints) {
        points.push_back(points.empty() ? e.st.Start : e.pos());
    }
}

// In pmNotXor mode drawing the same curve twice restores the picture. The handlers below rely on
// it: draw the old curve to remove it, change the points, draw the new one.
void DrawBezier(ToolEvent& e, TPenMode mode, const std::array<QPoint, 4>& b)
{
    CanvasPainter p(e, mode);
    p.setBrush(Qt::NoBrush);
    QPainterPath path(b[0]);
    path.cubicTo(b[1], b[2], b[3]);
    p.drawPath(path);
}

// A control point that is not locked yet coincides with its end of the curve, so the curve is a
// straight line until ctrl or shift places one.
std::array<QPoint, 4> PolyBezierCurve(const ToolEvent& e, QPoint end)
{
    return { e.st.Start, e.st.ControlLock1 ? e.st.Control1 : e.st.Start,
        e.st.ControlLock2 ? e.st.Control2 : end, end };
}

void PolyBezierMove(ToolEvent& e)
{
    // The old curve has to go before the control points change, or a different curve would be
    // drawn and the old one would stay.
    DrawBezier(e, TPenMode::pmNotXor, PolyBezierCurve(e, e.st.Previous));
    // Ctrl places the first control point and shift the second; with both held they land on the
    // same spot.
    if (e.ctrl()) {
        e.st.Control1 = e.pos();
        e.st.ControlLock1 = true;
    }
    if (e.shift()) {
        e.st.Control2 = e.pos();
        e.st.ControlLock2 = true;
    }
    DrawBezier(e, TPenMode::pmNotXor, PolyBezierCurve(e, e.pos()));
}

void BezierPress(ToolEvent& e)
{
    const int stage = Stage(e.shape());
    // The stage number is also the index of the control point being set: stage 1 moves b[1], stage
    // 2 moves b[2]. The ends b[0] and b[3] stay fixed.
    if ((stage == 1 || stage == 2) && e.st.Bezier) {
        auto& b = *e.st.Bezier;
        DrawBezier(e, TPenMode::pmNotXor, b);
        b[stage] = e.pos();
        DrawBezier(e, TPenMode::pmNotXor, b);
    }
}

void BezierMove(ToolEvent& e)
{
    const int stage = Stage(e.shape());
    if ((stage == 1 || stage == 2) && e.st.Bezier) {
        auto& b = *e.st.Bezier;
        DrawBezier(e, TPenMode::pmNotXor, b);
        b[stage] = e.pos();
        DrawBezier(e, TPenMode::pmNotXor, b);
    } else if (stage == 0) {
        const QPoint s = e.st.Start;
        // During the first drag both control points sit on the ends, so the curve shows as a
        // straight line. The previous position gives back the exact curve to remove.
        DrawBezier(e, TPenMode::pmNotXor, { s, s, e.st.Previous, e.st.Previous });
        DrawBezier(e, TPenMode::pmNotXor, { s, s, e.pos(), e.pos() });
    }
}

void BezierRelease(ToolEvent& e)
{
    const int stage = Stage(e.shape());
    // A stage without stored points is treated as the first, so the dereference below is not
    // reached with an empty optional.
    if (stage == 0 || !e.st.Bezier) {
        // These are the same four points BezierMove drew last, so the next press can remove that
        // curve by drawing it again.
        e.st.Bezier = std::array<QPoint, 4> { e.st.Start, e.st.Start, e.pos(), e.pos() };
        SetStage(e, 1);
    } else if (stage == 1) {
        SetStage(e, 2);
    } else {
        // The third release ends the figure. In not-xor mode the last preview is already the
        // result and must not be drawn twice.
        if (!e.savedIsNotXor()) {
            DrawBezier(e, e.st.SavedPenMode, *e.st.Bezier);
        }
        e.st.Bezier.reset();
        SetStage(e, 0);
    }
}

// A press in the last stage starts the next figure ("arc3", "cube2" ...).
void RestartPress(ToolEvent& e)
{
    static const QStringList threeStages = { "arc", "chord", "pie" };
    // Arcs, chords and pies finish in stage 3, cubes, skewed rectangles and triangles in stage 2.
    // Going back to 0 at the press lets the moves of the same drag show the first guide again.
    if (Stage(e.shape()) == (threeStages.contains(BaseName(e.shape())) ? 3 : 2)) {
        SetStage(e, 0);
    }
}

// --- Arcs, chords and pies ------------------------------------------------------------------

// Qt's angle (1/16 degree, counter-clockwise from three o'clock) of the
// ellipse point on the ray from the box's centre through p.
int EllipseAngle(const QRectF& box, QPointF p)
{
    // The lower limit of 0.5 keeps the divisions below valid for a box without width or height.
    const double rx = std::max(box.width() / 2, 0.5);
    const double ry = std::max(box.height() / 2, 0.5);
    const QPointF c = box.center();
    // The y axis points down on the screen, hence the minus sign. Dividing by the radii turns the
    // ellipse into a circle: in a box of 100 x 50 the corner (100, 0) gives 45 degrees, or 720.
    const double t = std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx);
    return int(std::lround(t * 180.0 / kPi * 16.0));
}

void ArcMove(ToolEvent& e)
{
    // The later stages show no guide; their two points are taken from the pointer at the release.
    if (Stage(e.shape()) == 0) {
        MoveGuide(e, GuideKind::Ellipse);
    }
}

void ArcRelease(ToolEvent& e)
{
    const int stage = Stage(e.shape());
    if (stage == 0 || !e.st.ArcBox) {
        // The rectangle just stores the two drag points and may be inverted. topLeft() and
        // bottomRight() return them unchanged, and BoxOf below makes the box from them.
        e.st.ArcBox = QRect(e.st.Start, e.pos());
        e.st.Radial1.reset();
        SetStage(e, 1);
        return;
    }
    // The second release fixes where the arc starts and the third where it ends.
    if (stage == 1 || !e.st.Radial1) {
        e.st.Radial1 = e.pos();
        SetStage(e, 2);
        return;
    }
    if (stage != 2) {
        return;
    }
    const QRect corners = *e.st.ArcBox;
    // The ellipse guide is still on the picture from the first stage. Drawing it again from the
    // same two corners removes it.
    DrawGuide(e, GuideKind::Ellipse, corners.topLeft(), corners.bottomRight());
    const QRect box = BoxOf(corners.topLeft(), corners.bottomRight());
    if (box.width() >= 2 && box.height() >= 2) {
        // Qt draws an outline one pixel past the given width and height, so the frame is one
        // smaller than the box.
        const QRectF frame = QRectF(box.adjusted(0, 0, -1, -1));
        const int a1 = EllipseAngle(frame, *e.st.Radial1);
        int span = EllipseAngle(frame, e.pos()) - a1;
        // The arc always runs counter-clockwise from the first point to the second. From 1440 (90
        // degrees) to 0 the difference is -1440, which becomes 4320, or 270 degrees. Equal angles
        // give the full ellipse.
        if (span <= 0) {
            span += 360 * 16;
        }
        CanvasPainter p(e, e.st.SavedPenMode);
        const QString base = BaseName(e.shape());
        if (base == QLatin1String("arc")) {
            p.drawArc(frame, a1, span);
        } else if (base == QLatin1String("chord")) {
            p.drawChord(frame, a1, span);
        } else {
            p.drawPie(frame, a1, span);
        }
    }
    // The stored box and point are cleared, and stage 3 marks the figure as finished until
    // RestartPress takes it back to 0.
    e.st.ArcBox.reset();
    e.st.Radial1.reset();
    SetStage(e, 3);
}

// --- Cube, skewed rectangle, triangle --------------------------------------------------------

void DrawCube(ToolEvent& e, TPenMode mode, const QRect& front, QPoint offset)
{
    CanvasPainter p(e, mode);
    p.setBrush(Qt::NoBrush);
    DrawRect(p, front.topLeft(), front.bottomRight());
    // Without an offset the back face would fall on the front one, and in not-xor mode the second
    // drawing would erase the first.
    if (offset.isNull()) {
        return;
    }
    const QRect back = front.translated(offset);
    DrawRect(p, back.topLeft(), back.bottomRight());
    for (const auto& [a, b] :
        { std::pair { front.topLeft(), back.topLeft() }, std::pair { front.topRight(), back.topRight() },
            std::pair { front.bottomLeft(), back.bottomLeft() },
            std::pair { front.bottomRight(), back.bottomRight() } }) {
        DrawLine(p, a, b);
    }
}

void CubeMove(ToolEvent& e)
{
    const int stage = Stage(e.shape());
    if (stage == 0) {
        MoveGuide(e, GuideKind::Rect);
    } else if (stage == 1 && e.st.FrontFace) {
        // On the first move the offset is still zero, so this draws the front face alone and
        // thereby removes the rectangle guide left from stage 0.
        DrawCube(e, TPenMode::pmNotXor, *e.st.FrontFace, e.st.CubeOffset);
        e.st.CubeOffset = e.pos() - e.st.Start;
        DrawCube(e, TPenMode::pmNotXor, *e.st.FrontFace, e.st.CubeOffset);
    }
}

void CubeRelease(ToolEvent& e)
{
    const int stage = Stage(e.shape());
    if (stage == 0 || !e.st.FrontFace) {
        // The rectangle guide stays: it is the outline with no depth yet.
        e.st.FrontFace = QRect(e.st.Start, e.pos());
        e.st.CubeOffset = QPoint();
        SetStage(e, 1);
    } else if (stage == 1) {
        // In not-xor mode the last preview stays as the finished cube; otherwise the cube is drawn
        // in the saved mode.
        if (!e.savedIsNotXor()) {
            DrawCube(e, e.st.SavedPenMode, *e.st.FrontFace, e.st.CubeOffset);
        }
        e.st.FrontFace.reset();
        SetStage(e, 2);
    }
}

// Corners must be set before the call. The points come in drawing order, which DrawOutline needs
// to join them.
std::vector<QPoint> Outline(const ToolEvent& e, QPoint third)
{
    const auto& c = *e.st.Corners;
    std::vector<QPoint> points { c[0], c[1], third };
    // The fourth corner completes a parallelogram: with c[0] = (0, 0), c[1] = (10, 0) and the
    // third at (15, 8) it lies at (5, 8). A triangle keeps its three points.
    if (BaseName(e.shape()) == QLatin1String("skewrect")) {
        points.push_back(third + c[0] - c[1]);
    }
    return points;
}

void DrawOutline(ToolEvent& e, TPenMode mode, const std::vector<QPoint>& points)
{
    CanvasPainter p(e, mode);
    p.setBrush(Qt::NoBrush);
    // The index wraps round, so the last point is joined to the first and the outline is closed.
    for (std::size_t i = 0; i < points.size(); ++i) {
        DrawLine(p, points[i], points[(i + 1) % points.size()]);
    }
}

void SkewMove(ToolEvent& e)
{
    const int stage = Stage(e.shape());
    if (stage == 0) {
        MoveGuide(e, GuideKind::Line);
    } else if (stage == 1 && e.st.Corners) {
        // There is no outline to remove on the first move of this stage. Afterwards ThirdCorner
        // holds the corner of the outline now on the picture.
        if (e.st.ThirdCorner) {
            DrawOutline(e, TPenMode::pmNotXor, Outline(e, *e.st.ThirdCorner));
        }
        e.st.ThirdCorner = e.pos();
        DrawOutline(e, TPenMode::pmNotXor, Outline(e, e.pos()));
    }
}

void SkewRelease(ToolEvent& e)
{
    const int stage = Stage(e.shape());
    if (stage == 0 || !e.st.Corners) {
        // The first drag fixes one edge; the second drag supplies the remaining corner.
        LineRelease(e);
        e.st.Corners = std::array<QPoint, 2> { e.st.Start, e.pos() };
        e.st.ThirdCorner.reset();
        SetStage(e, 1);
    } else if (stage == 1) {
        if (!e.savedIsNotXor()) {
            DrawOutline(e, e.st.SavedPenMode, Outline(e, e.pos()));
        }
        // Both optionals are cleared together, so the next figure starts with neither an old edge
        // nor an old outline to remove.
        e.st.Corners.reset();
        e.st.ThirdCorner.reset();
        SetStage(e, 2);
    }
}

// --- Patterns from a drag ---------------------------------------------------------------------

void StarRelease(ToolEvent& e)
{
    RemoveGuide(e, GuideKind::Line);
    const int n = e.host.starpoints();
    const int stars = e.host.stars();
    if (n < 1 || stars < 1) {
        return;
    }
    int d = 1;
    if (!e.host.polygonchecked()) {
        // d is how many corners each edge skips forward. With 5 points and d = 2 the next corner
        // is 144 degrees further, which draws a five-pointed star; d = 1 gives a plain polygon.
        d = n == 5 ? 2 : n == 7 ? 3 : n == 9 ? 4 : n == 11 ? 5 : 1;
    }
    CanvasPainter p(e, e.st.SavedPenMode);
    for (int t = 1; t <= stars; ++t) {
        QPolygon corners;
        // With 3 stars the sizes are 1/3, 2/3 and the full drag, all around the start point.
        QPoint corner = ScalePoint(e.st.Start, e.pos(), double(t) / stars);
        for (int k = 0; k < n; ++k) {
            corners << corner;
            corner = RotatePoint(e.st.Start, corner, d * 2 * kPi / n);
        }
        // Where the edges of a star cross, the odd-even rule leaves the doubly enclosed middle
        // unfilled.
        p.drawPolygon(corners, Qt::OddEvenFill);
    }
}

void SpiralRelease(ToolEvent& e)
{
    RemoveGuide(e, GuideKind::Line);
    // Kept at 100 times the resolution, so the small turns do not stall.
    const QPoint centre = e.st.Start * 100;
    QPoint point = e.pos() * 100;
    // SpiralStep counts in units of 10 degrees. With a step of 1 the 36 lines per spiral make one
    // full turn.
    const double turn = e.st.SpiralStep * 10 * kPi / 180;
    CanvasPainter p(e, e.st.SavedPenMode);
    for (int i = 0; i < e.host.spirals() * 36; ++i) {
        // Each point is the previous one turned about the centre and then scaled by SpiralShrink,
        // so the distance changes by the same factor at each step.
        const QPoint next = ScalePoint(centre, RotatePoint(centre, point, turn), e.st.SpiralShrink);
        DrawLine(p, QPoint(point.x() / 100, point.y() / 100), QPoint(next.x() / 100, next.y() / 100));
        point = next;
    }
}

void SpiroRelease(ToolEvent& e)
{
    RemoveGuide(e, GuideKind::Line);
    const QImage& picture = e.picture();
    const int w = picture.width();
    const int h = picture.height();
    // Only the halves are compared, so a picture of 101 x 100 still counts as square.
    if (w / 2 != h / 2) {
        Prompter::current().showMessage(QStringLiteral("image must be square for spirographs"));
        return;
    }
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    // The first radius runs from the picture's centre to the start point; the second is the length
    // of the drag.
    const double r1 = std::hypot(e.st.Start.x() - cx, e.st.Start.y() - cy);
    const double r2 = std::hypot(double(e.X - e.st.Start.x()), double(e.Y - e.st.Start.y()));
    // The curve reaches out as far as the sum of both radii, so this limit keeps it within the
    // picture.
    if (r1 + r2 > w / 2.0) {
        Prompter::current().showMessage(QStringLiteral("sum of radi to large"));
        return;
    }
    // This also keeps r1, a divisor below, away from zero.
    if (r1 < 5 || r2 < 5) {
        Prompter::current().showMessage(QStringLiteral("both radi must be >5"));
        return;
    }
    CanvasPainter p(e, e.st.SavedPenMode);
    const double step = 10 * kPi / 180;
    // The position for angle 0, where both arms point to the right; the loop therefore begins at i
    // = 1.
    QPoint from(int(roundHalfEven(cx + r1 + r2)), int(roundHalfEven(cy)));
    for (int i = 1; i <= e.st.SpiroTurns * 36; ++i) {
        const double a = i * step;
        // The large arm turns slower by the ratio of the radii. With r1 = 60 and r2 = 20 it makes
        // one turn for three of the small one, and the curve closes after 108 steps.
        const double b = i * step * r2 / r1;
        const QPoint to(int(roundHalfEven(cx + r1 * std::cos(b) + r2 * std::cos(a))),
            int(roundHalfEven(cy + r1 * std::sin(b) + r2 * std::sin(a))));
        DrawLine(p, from, to);
        from = to;
    }
}

void SymPress(ToolEvent& e)
{
    e.st.StarPoints.clear();
    const int n = e.host.starpoints();
    const QPoint centre(e.picture().width() / 2, e.picture().height() / 2);
    // Point 0 is the pointer itself and the others are turned about the picture's centre: 4 points
    // lie 90 degrees apart. With a count below 1 the list stays empty and the division is never
    // reached.
    for (int i = 0; i < std::min(n, VekToolState::MaxPoints); ++i) {
        e.st.StarPoints.push_back(RotatePoint(centre, e.pos(), i * 2 * kPi / n));
    }
}

void SymMove(ToolEvent& e)
{
    auto& points = e.st.StarPoints;
    const int n = int(points.size());
    const QPoint centre(e.picture().width() / 2, e.picture().height() / 2);
    CanvasPainter p(e, e.st.SavedPenMode);
    for (int i = 0; i < n; ++i) {
        const QPoint to = RotatePoint(centre, e.pos(), i * 2 * kPi / n);
        // Each arm continues from its own last point, which is then replaced by the new one, so
        // the strokes join without gaps.
        DrawLine(p, points[std::size_t(i)], to);
        points[std::size_t(i)] = to;
    }
}

void ConeRelease(ToolEvent& e)
{
    RemoveGuide(e, GuideKind::Line);
    const int w = e.picture().width();
    // The cone is symmetrical about the picture's vertical middle line. The drag gives the two
    // rows and, by its distance from that line, the two half widths.
    const int c = w / 2;
    const int sy = e.st.Start.y();
    // One tenth of the half width. With a picture 400 wide and the start at x = 100 the step is
    // 10, so the tenth line begins at c - 100, the start point itself.
    const int p0 = (w - 2 * e.st.Start.x()) / 20;
    const int q = (w - 2 * e.X) / 20;
    CanvasPainter p(e, e.st.SavedPenMode);
    for (int i = 0; i <= 10; ++i) {
        DrawLine(p, QPoint(c + i * p0, sy), QPoint(c + i * q, e.Y));
        DrawLine(p, QPoint(c - i * p0, sy), QPoint(c - i * q, e.Y));
    }
    // The two rims join the outermost lines at the start row and at the release row.
    DrawLine(p, QPoint(c + 10 * p0, sy), QPoint(c - 10 * p0, sy));
    DrawLine(p, QPoint(c + 10 * q, e.Y), QPoint(c - 10 * q, e.Y));
}

void GlobeRelease(ToolEvent& e)
{
    const QPoint s = e.st.Start;
    // One twentieth of the drag, taken off at both sides in each step. For a width of 200 the step
    // is 10, and the tenth ellipse has shrunk to a line in the middle.
    const int a = (e.X - s.x()) / 20;
    const int b = (e.Y - s.y()) / 20;
    CanvasPainter p(e, e.st.SavedPenMode);
    // In not-xor mode the guide already forms the outer ellipse.
    if (!e.savedIsNotXor()) {
        DrawEllipse(p, s, e.pos());
    }
    for (int i = 1; i <= 10; ++i) {
        // The first ellipse narrows in width at full height, the second in height at full width.
        DrawEllipse(p, QPoint(s.x() + i * a, s.y()), QPoint(e.X - i * a, e.Y));
        DrawEllipse(p, QPoint(s.x(), s.y() + i * b), QPoint(e.X, e.Y - i * b));
    }
}

void MazeRelease(ToolEvent& e)
{
    const QPoint s = e.st.Start;
    const int a = (e.X - s.x()) / 10;
    const int b = (e.Y - s.y()) / 10;
    CanvasPainter p(e, e.st.SavedPenMode);
    if (!e.savedIsNotXor()) {
        DrawRect(p, s, e.pos());
    }
    for (int i = 1; i <= 10; ++i) {
        // Each corner slides along one side of the box, and the first is repeated to close the
        // outline. For a box from (0, 0) to (100, 100) and i = 3 they are (30, 100), (100, 70),
        // (70, 0) and (0, 30).
        const QPoint corners[] = { QPoint(s.x() + i * a, e.Y), QPoint(e.X, e.Y - i * b),
            QPoint(e.X - i * a, s.y()), QPoint(s.x(), s.y() + i * b), QPoint(s.x() + i * a, e.Y) };
        for (int k = 0; k < 4; ++k) {
            DrawLine(p, corners[k], corners[k + 1]);
        }
    }
}

void BarsRelease(ToolEvent& e)
{
    RemoveGuide(e, GuideKind::DottedRect);
    const int h = e.picture().height();
    // A start within the top 10 rows snaps to the upper edge, and a release within the last 10 to
    // the lower one, so a bar can reach the edge without exact aim.
    int top = e.st.Start.y() <= 9 ? 0 : e.st.Start.y();
    int bottom = e.Y >= h - 10 ? h : e.Y;
    // After an upward drag the two are swapped, since the height below must not be negative.
    if (top > bottom) {
        std::swap(top, bottom);
    }
    FillWithBrush(e, QRect(0, top, e.picture().width(), bottom - top));
}

void BorderRelease(ToolEvent& e)
{
    RemoveGuide(e, GuideKind::DottedRect);
    const int w = e.picture().width();
    const int h = e.picture().height();
    // Only the size of the drag counts, not its place: its width is the thickness at the left and
    // right, its height that at the top and bottom.
    const int bw = std::abs(e.X - e.st.Start.x());
    const int bh = std::abs(e.Y - e.st.Start.y());
    FillWithBrush(e, QRect(0, 0, w, bh));
    FillWithBrush(e, QRect(0, h - bh, w, bh));
    FillWithBrush(e, QRect(0, 0, bw, h));
    FillWithBrush(e, QRect(w - bw, 0, bw, h));
}

void BlocksMove(ToolEvent& e)
{
    const int n = e.host.blocks();
    if (n < 1) {
        return;
    }
    const int cw = e.picture().width() / n;
    const int ch = e.picture().height() / n;
    // With more blocks than pixels a cell would be 0 wide and the divisions below would fail.
    if (cw < 1 || ch < 1 || !Inside(e.picture(), e.X, e.Y)) {
        return;
    }
    // The integer division finds the cell and the multiplication its corner: for a picture 640
    // wide and 10 blocks, X = 200 gives 200 / 64 * 64 = 192.
    FillWithBrush(e, QRect(e.X / cw * cw, e.Y / ch * ch, cw, ch));
}

// Colour strokes and outlines stepping from the brush colour saved at the
// press toward the pen colour: the widest first, each 2 pixels narrower.
template <typename Draw> void DecoSteps(ToolEvent& e, Draw draw)
{
    TvekCanvasTools& canvas = e.canvas();
    const int width0 = canvas.PenWidth;
    const QColor pen0 = canvas.PenColor;
    // The first stroke is at least 30 wide. That makes 10 strokes with widths 30, 28 and so on
    // down to 12.
    const int width = std::max(width0, 30);
    const int strokes = width / 3;
    const QColor from = e.st.SavedBrushColor;
    const QColor to = e.st.SavedPenColor;
    // One step per stroke, so the last stroke comes near the pen colour.
    const double sr = double(from.red() - to.red()) / strokes;
    const double sg = double(from.green() - to.green()) / strokes;
    const double sb = double(from.blue() - to.blue()) / strokes;
    // The last stroke is one step short of the pen colour: from red 200 to 100 in 10 strokes the
    // step is 10, and the last one has 110.
    for (int i = 0; i < strokes; ++i) {
        canvas.PenWidth = std::max(1, width - 2 * i);
        canvas.PenColor = QColor(std::clamp(int(from.red() - sr * i), 0, 255),
            std::clamp(int(from.green() - sg * i), 0, 255), std::clamp(int(from.blue() - sb * i), 0, 255));
        // The painter is made anew for each stroke, after the canvas has received the new pen
        // width and colour.
        CanvasPainter p(e, e.st.SavedPenMode);
        draw(p);
    }
    // The canvas was changed for the strokes, so the user's own pen has to be put back at the end.
    canvas.PenWidth = width0;
    canvas.PenColor = pen0;
}

void DecoBarRelease(ToolEvent& e)
{
    DecoSteps(e, [&](QPainter& p) { DrawLine(p, e.st.Start, e.pos()); });
}

void DecoOvalRelease(ToolEvent& e)
{
    // The guide must go first, because the strokes cover the outline and it could no longer be
    // removed cleanly.
    RemoveGuide(e, GuideKind::Ellipse);
    DecoSteps(e, [&](QPainter& p) {
        // Without a brush just the outlines are drawn, and the inside of the oval keeps the
        // picture.
        p.setBrush(Qt::NoBrush);
        DrawEllipse(p, e.st.Start, e.pos());
    });
}

// --- Free lines -------------------------------------------------------------------------------

void FreehandMove(ToolEvent& e)
{
    CanvasPainter p(e, e.st.SavedPenMode);
    DrawLine(p, e.st.Previous, e.pos());
    e.st.PenPos = e.pos();
}

void MixPress(ToolEvent& e)
{
    const int w = e.canvas().PenWidth;
    const QImage& pic = e.picture();
    // The pen takes the mean of two pixels one pen width to each side of the pointer, or above and
    // below it with alt. It is set once at the press, so the whole stroke has one colour.
    e.canvas().PenColor = e.alt() ? AverageColor(PixelAt(pic, e.X, e.Y - w), PixelAt(pic, e.X, e.Y + w))
                                  : AverageColor(PixelAt(pic, e.X - w, e.Y), PixelAt(pic, e.X + w, e.Y));
}

void MirrorMove(ToolEvent& e)
{
    const int w = e.picture().width();
    const int h = e.picture().height();
    const QPoint a = e.st.Previous;
    const QPoint b = e.pos();
    const QString shape = e.shape();
    // "mirror4" draws the line and its three reflections; the other names add one reflection each.
    const bool all = shape == QLatin1String("mirror4");
    CanvasPainter p(e, e.st.SavedPenMode);
    DrawLine(p, a, b);
    if (all || shape == QLatin1String("vmirror")) {
        // Reflected left to right: in a picture 300 wide, x = 40 becomes 260.
        DrawLine(p, QPoint(w - a.x(), a.y()), QPoint(w - b.x(), b.y()));
    }
    if (all || shape == QLatin1String("hmirror")) {
        DrawLine(p, QPoint(a.x(), h - a.y()), QPoint(b.x(), h - b.y()));
    }
    if (all || shape == QLatin1String("cmirror") || shape == QLatin1String("borderwaveline")) {
        // Both coordinates are reflected, which is a half turn about the middle. "borderwaveline"
        // uses this as well.
        DrawLine(p, QPoint(w - a.x(), h - a.y()), QPoint(w - b.x(), h - b.y()));
    }
}

void SlineMove(ToolEvent& e)
{
    using D = VekToolState::Direction;
    auto& dir = e.st.LineDirection;
    const QPoint pen = e.st.PenPos;
    // The first move picks the direction with the larger distance; a tie goes to horizontal. Later
    // the line turns only when the pointer is more than LineThreshold away from it: with 10 and a
    // line on row 100, Y = 110 keeps it and 111 turns it.
    if (dir == D::None) {
        dir = std::abs(e.Y - e.st.Previous.y()) > std::abs(e.X - e.st.Previous.x()) ? D::Vertical
                                                                                    : D::Horizontal;
    } else if (dir == D::Horizontal && std::abs(e.Y - pen.y()) > e.st.LineThreshold) {
        dir = D::Vertical;
    } else if (dir == D::Vertical && std::abs(e.X - pen.x()) > e.st.LineThreshold) {
        dir = D::Horizontal;
    }
    // Held on the row (or column) where the line is: a hand that drifts by a
    // few pixels does not tilt it.
    const QPoint to = dir == D::Horizontal ? QPoint(e.X, pen.y()) : QPoint(pen.x(), e.Y);
    CanvasPainter p(e, e.st.SavedPenMode);
    DrawLine(p, pen, to);
    // The held position is stored, not the pointer's, so the next piece starts exactly where this
    // one ended.
    e.st.PenPos = to;
}

void DecoLineMove(ToolEvent& e)
{
    TvekCanvasTools& canvas = e.canvas();
    const int width = canvas.PenWidth;
    canvas.PenColor = e.st.SavedPenColor;
    {
        CanvasPainter p(e, e.st.SavedPenMode);
        DrawLine(p, e.st.Previous, e.pos());
    }
    // The second pass is twice as wide, so it acts on the line just drawn and on a margin along
    // both sides. A width of 3 gives a band of 6.
    canvas.PenWidth = std::max(1, width) * 2;
    {
        CanvasPainter p(e, TPenMode::pmMaskNotPen);
        DrawLine(p, e.st.Previous, e.pos());
    }
    // Without this the width would double again with each move.
    canvas.PenWidth = width;
}

void SprayMove(ToolEvent& e)
{
    QImage& pic = e.picture();
    const QRgb colour = e.canvas().BrushColor.rgb();
    for (int i = 0; i < 10; ++i) {
        const int x = e.X + Random(30) - 15;
        const int y = e.Y + Random(30) - 15;
        // setPixel needs a valid position, so dots past the edge are dropped and fewer than ten
        // appear there.
        if (Inside(pic, x, y)) {
            pic.setPixel(x, y, colour);
        }
    }
}

// --- Fills and picks ----------------------------------------------------------------------------

void FloodFillRelease(ToolEvent& e)
{
    // A clear brush has no colour to fill with, so the picture is left alone.
    if (e.canvas().BrushClear) {
        return;
    }
    FloodFill(e.picture(), e.X, e.Y, e.canvas().BrushColor,
        e.alt() ? std::optional<QColor>(e.canvas().PenColor) : std::nullopt);
}

void PaintPickRelease(ToolEvent& e)
{
    const QImage& pic = e.picture();
    if (!Inside(pic, e.X, e.Y)) {
        return;
    }
    // With alt the mean of the pixels 5 to the left and right is picked; the test above covers
    // just the pointer itself.
    const QColor colour = e.alt() ? AverageColor(PixelAt(pic, e.X - 5, e.Y), PixelAt(pic, e.X + 5, e.Y))
                                  : QColor(pic.pixel(e.X, e.Y));
    e.canvas().BrushColor = colour;
    e.host.DoColorPicked(colour);
    // The empty shape ends the tool, so one click picks one colour.
    e.host.SetShape(QString());
}

// The guide is removed first, so the corner colours are the picture's own.
void InterpRectRelease(ToolEvent& e)
{
    RemoveGuide(e, GuideKind::Rect);
    InterpolateRect(e.picture(), e.st.Start, e.pos());
}

void InterColumnRelease(ToolEvent& e)
{
    // The colours are read from the picture below, so the guide must be gone before that.
    RemoveGuide(e, GuideKind::Rect);
    QImage& pic = e.picture();
    const int top = std::min(e.st.Start.y(), e.Y);
    const int bottom = std::max(e.st.Start.y(), e.Y);
    const int left = std::min(e.st.Start.x(), e.X);
    const int right = std::max(e.st.Start.x(), e.X);
    if (!Inside(pic, right, top) || !Inside(pic, right, bottom)) {
        return;
    }
    const QColor from = PixelAt(pic, 0, top);
    const QColor to = PixelAt(pic, right, bottom);
    // Each row gets the same two colours, so the gradient changes from left to right and not from
    // top to bottom.
    for (int y = top; y <= bottom; ++y) {
        GradientRow(pic, y, left, right, from, to);
    }
}

// --- The selection ------------------------------------------------------------------------------

void SnapshotPress(ToolEvent& e)
{
    // The user's brush and pen settings are kept here while the selection frame is drawn hollow
    // and one pixel wide. SnapshotRelease puts them back.
    e.st.SnapshotBrushClear = e.canvas().BrushClear;
    e.st.SnapshotPenWidth = e.canvas().PenWidth;
    e.canvas().BrushClear = true;
    e.canvas().PenWidth = 1;
}

void SnapshotRelease(ToolEvent& e)
{
    // The frame has to be removed while the press's one-pixel pen is still set, so the settings
    // are restored after this step.
    RemoveGuide(e, GuideKind::DottedRect);
    const QRect sel = RectOf(e.st.Start, e.pos());
    e.host.SetSelRect(sel);
    e.canvas().BrushClear = e.st.SnapshotBrushClear;
    e.canvas().PenWidth = e.st.SnapshotPenWidth;
    e.host.SetShape(QString());
}

void PasteAt(ToolEvent& e)
{
    QImage& pic = e.picture();
    // The selection may overlap the place it is pasted to, so the block is read from a copy made
    // beforehand.
    const QImage source = pic.copy();
    CopyBlock(pic, e.X, e.Y, source, e.host.SelRect());
}

void PasteMove(ToolEvent& e)
{
    // With shift held each move pastes again and leaves a trail; otherwise just the release
    // pastes, through PasteAt in the tool's row.
    if (e.shift()) {
        PasteAt(e);
    }
}

void PasteColorRelease(ToolEvent& e)
{
    // The copy mode stays set on the host, and RangePress sets it to exclusive-or, so it has to be
    // chosen before each copy.
    e.host.SetSelCopyMode(QPainter::CompositionMode_Source);
    e.host.CopySelectionToWorkBitmap();
    QImage& work = e.host.WorkBitmap();
    if (work.isNull()) {
        return;
    }
    const QRgb colour = e.canvas().BrushColor.rgb();
    // The two tools are opposites: "pastecolor" masks the colours other than the brush colour,
    // "pastecolorx" the brush colour itself.
    if (Is(e, "pastecolor")) {
        fx::MaskOtherColors(work, colour);
    } else {
        fx::MaskColor(work, colour);
    }
    CopyBlock(e.picture(), e.X, e.Y, work, work.rect(), qRgb(0, 0, 0));
}

void TransCopyRelease(ToolEvent& e)
{
    e.host.SetSelCopyMode(QPainter::CompositionMode_Source);
    e.host.CopySelectionToWorkBitmap();
    const QImage& work = e.host.WorkBitmap();
    // The last argument is the colour key, here the one stored in TransparentColor.
    CopyBlock(e.picture(), e.X, e.Y, work, work.rect(), e.st.TransparentColor.rgb());
}

// The working bitmap laid on at (x, y) by exclusive-or: twice removes it.
void XorWorkAt(ToolEvent& e, QPoint at)
{
    const QImage& work = e.host.WorkBitmap();
    QImage& pic = e.picture();
    for (int j = 0; j < work.height(); ++j) {
        const int y = at.y() + j;
        // Parts outside the picture are skipped. The same position skips the same pixels the
        // second time, so removal still works at the edges.
        if (y < 0 || y >= pic.height()) {
            continue;
        }
        auto* out = reinterpret_cast<QRgb*>(pic.scanLine(y));
        for (int i = 0; i < work.width(); ++i) {
            const int x = at.x() + i;
            if (x >= 0 && x < pic.width()) {
                // Just the 24 colour bits are combined. The top byte is forced to opaque, as
                // exclusive-or would otherwise clear it.
                out[x] = ((out[x] ^ work.pixel(i, j)) & 0x00FFFFFFu) | 0xFF000000u;
            }
        }
    }
}

void RangePress(ToolEvent& e)
{
    e.host.SetSelCopyMode(QPainter::RasterOp_SourceXorDestination);
    e.host.CopySelectionToWorkBitmap();
    // The first copy is laid at the press point, which the first "rangemove" step then takes off
    // again.
    XorWorkAt(e, e.pos());
}

void RangeMove(ToolEvent& e)
{
    // "rangemove" removes the copy at the previous point before laying the next one. "rangesmear"
    // leaves it there, so the copies form a trail.
    if (Is(e, "rangemove")) {
        XorWorkAt(e, e.st.Previous);
    }
    XorWorkAt(e, e.pos());
}

// A pen-width square centred on a point.
QRect PenSquare(const ToolEvent& e, QPoint centre)
{
    // A width of 5 covers 2 pixels on each side of the centre; a width of 4 covers 2 before it and
    // 1 after it.
    const int w = std::max(1, e.canvas().PenWidth);
    return QRect(centre.x() - w / 2, centre.y() - w / 2, w, w);
}

void CloneMove(ToolEvent& e)
{
    // The source keeps a fixed distance from the pointer: with the right click at (20, 20) and the
    // start at (100, 100), the pointer at (110, 105) reads from (30, 25).
    const QPoint source = e.pos() + e.st.RightClick - e.st.Start;
    const QRect target = PenSquare(e, e.pos());
    QImage& pic = e.picture();
    const QImage copy = pic.copy(); // the source may overlap the target
    if (Is(e, "cloneall")) {
        CopyBlock(pic, target.x(), target.y(), copy, PenSquare(e, source));
    } else {
        QImage& work = e.host.WorkBitmap();
        // The working bitmap becomes a tile of the pen's size, replacing its former content. White
        // remains wherever the copy below writes nothing.
        work = QImage(target.size(), QImage::Format_RGB32);
        work.fill(Qt::white);
        const QRect from = PenSquare(e, source);
        CopyBlock(work, 0, 0, copy, from);
        // The colour key is the picture's present colour at the right-click point, read again at
        // each move.
        CopyBlock(pic, target.x(), target.y(), work, work.rect(),
            PixelAt(pic, e.st.RightClick.x(), e.st.RightClick.y()).rgb());
    }
}

// A row holds a shape name and its press, move and release handlers, null where a step does
// nothing. Multi-step tools have one row per stage, all with the same handlers, which tell the
// stages apart by the digit. "blocks" uses its move handler for the release too, so a plain click
// also fills a cell.
const ToolRow kFigureRows[] = {
    { "line", nullptr, LineMove, LineRelease },
    { "rotatetext", nullptr, LineMove, nullptr },
    { "rectangle", nullptr, RectMove, InsetFiguresRelease },
    { "ellipse", nullptr, EllipseMove, InsetFiguresRelease },
    { "roundrect", nullptr, RoundRectMove, InsetFiguresRelease },
    { "polygon", nullptr, LineMove, PolyRelease },
    { "polyline", nullptr, LineMove, PolyRelease },
    { "polybezier", nullptr, PolyBezierMove, nullptr },
    { "bezier", BezierPress, BezierMove, BezierRelease },
    { "bezier1", BezierPress, BezierMove, BezierRelease },
    { "bezier2", BezierPress, BezierMove, BezierRelease },
    { "arc", RestartPress, ArcMove, ArcRelease },
    { "arc1", RestartPress, ArcMove, ArcRelease },
    { "arc2", RestartPress, ArcMove, ArcRelease },
    { "arc3", RestartPress, ArcMove, ArcRelease },
    { "chord", RestartPress, ArcMove, ArcRelease },
    { "chord1", RestartPress, ArcMove, ArcRelease },
    { "chord2", RestartPress, ArcMove, ArcRelease },
    { "chord3", RestartPress, ArcMove, ArcRelease },
    { "pie", RestartPress, ArcMove, ArcRelease },
    { "pie1", RestartPress, ArcMove, ArcRelease },
    { "pie2", RestartPress, ArcMove, ArcRelease },
    { "pie3", RestartPress, ArcMove, ArcRelease },
    { "cube", RestartPress, CubeMove, CubeRelease },
    { "cube1", RestartPress, CubeMove, CubeRelease },
    { "cube2", RestartPress, CubeMove, CubeRelease },
    { "skewrect", RestartPress, SkewMove, SkewRelease },
    { "skewrect1", RestartPress, SkewMove, SkewRelease },
    { "skewrect2", RestartPress, SkewMove, SkewRelease },
    { "triangle", RestartPress, SkewMove, SkewRelease },
    { "triangle1", RestartPress, SkewMove, SkewRelease },
    { "triangle2", RestartPress, SkewMove, SkewRelease },
    { "star", nullptr, LineMove, StarRelease },
    { "spiral", nullptr, LineMove, SpiralRelease },
    { "spiro", nullptr, LineMove, SpiroRelease },
    { "sym", SymPress, SymMove, nullptr },
    { "cone", nullptr, LineMove, ConeRelease },
    { "globe", nullptr, EllipseMove, GlobeRelease },
    { "maze", nullptr, RectMove, MazeRelease },
    { "bars", nullptr, DottedMove, BarsRelease },
    { "border", nullptr, DottedMove, BorderRelease },
    { "blocks", nullptr, BlocksMove, BlocksMove },
    { "decobar", nullptr, LineMove, DecoBarRelease },
    { "decooval", nullptr, EllipseMove, DecoOvalRelease },
    { "freehand", nullptr, FreehandMove, nullptr },
    { "mixbrush", MixPress, FreehandMove, nullptr },
    { "waveline", nullptr, FreehandMove, nullptr },
    { "fastwaveline", nullptr, FreehandMove, nullptr },
    { "colorwaveline", nullptr, FreehandMove, nullptr },
    { "borderwaveline", nullptr, MirrorMove, nullptr },
    { "cmirror", nullptr, MirrorMove, nullptr },
    { "hmirror", nullptr, MirrorMove, nullptr },
    { "vmirror", nullptr, MirrorMove, nullptr },
    { "mirror4", nullptr, MirrorMove, nullptr },
    { "sline", nullptr, SlineMove, nullptr },
    { "decoline", nullptr, DecoLineMove, nullptr },
    { "spray", nullptr, SprayMove, nullptr },
    { "floodfill", nullptr, nullptr, FloodFillRelease },
    { "paintpick", nullptr, nullptr, PaintPickRelease },
    { "interprect", nullptr, RectMove, InterpRectRelease },
    { "intercolumn", nullptr, RectMove, InterColumnRelease },
    { "snapshot", SnapshotPress, DottedMove, SnapshotRelease },
    { "paste", nullptr, PasteMove, PasteAt },
    { "pastecolor", nullptr, nullptr, PasteColorRelease },
    { "pastecolorx", nullptr, nullptr, PasteColorRelease },
    { "transcopy", nullptr, nullptr, TransCopyRelease },
    { "rangemove", RangePress, RangeMove, nullptr },
    { "rangesmear", RangePress, RangeMove, nullptr },
    { "cloneall", nullptr, CloneMove, nullptr },
    { "clonenottarget", nullptr, CloneMove, nullptr },
};

} // namespace

// Returns a view of the static table without copying it, so it remains valid for the whole run.
std::span<const ToolRow> FigureToolRows()
{
    return kFigureRows;
}

} // namespace vx::paint
