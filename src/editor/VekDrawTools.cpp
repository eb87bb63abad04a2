/*
 * Turns mouse presses, moves and releases into drawing on a host's picture. The host's current
 * shape name selects a row of handlers, and the row's press, move or release function gets a
 * ToolEvent carrying the machine, the host and the shared state. A press other than the right
 * button sets the start point and Drawing, moves reach a handler while Drawing holds, and a
 * release clears it except for the poly shapes, which FinishPolyShape ends. The paint functions
 * further down are helpers for such handlers: painters set up from the canvas, guides erased by
 * drawing them a second time, and pixel copies.
 */
#include "editor/VekDrawTools.h"

#include "common/NumberUtils.h"
#include "editor/VekDrawToolsInternal.h"

#include <QHash>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// Built on the first call from both row lists and not changed afterwards, which is why RowOf can
// hand out pointers into it.
const QHash<QString, paint::ToolRow>& ToolTable()
{
    static const QHash<QString, paint::ToolRow> table = [] {
        QHash<QString, paint::ToolRow> rows;
        for (const auto& row : paint::FigureToolRows()) {
            rows.insert(QString::fromLatin1(row.name), row);
        }
        // QHash::insert replaces an existing key, so a brush row wins over a figure row of the
        // same name.
        for (const auto& row : paint::BrushToolRows()) {
            rows.insert(QString::fromLatin1(row.name), row);
        }
        return rows;
    }();
    return table;
}

// Null for a name without a row. A row may in turn lack a press, move or release function, so
// callers test both.
const paint::ToolRow* RowOf(const QString& shape)
{
    const auto& table = ToolTable();
    const auto it = table.constFind(shape);
    return it == table.constEnd() ? nullptr : &it.value();
}

// These shapes take several clicks, so Drawing has to survive the releases between them; otherwise
// MouseMove would stop calling their move handler.
bool KeepsDrawing(const QString& shape)
{
    return shape == QLatin1String("polygon") || shape == QLatin1String("polyline")
        || shape == QLatin1String("polybezier");
}

// Pixel code such as CopyBlock writes rows as 32-bit QRgb values, so a picture in another format
// is converted in place before a handler runs. A null picture stays null.
void EnsurePicture(VekDrawToolHost& host)
{
    QImage& picture = host.Picture();
    if (!picture.isNull() && picture.format() != QImage::Format_RGB32) {
        picture = picture.convertToFormat(QImage::Format_RGB32);
    }
}

} // namespace

VekDrawTools::VekDrawTools(VekDrawToolHost& host)
    : m_host(host)
{
    // The state is shared, so creating a machine also drops a figure that another control has in
    // progress.
    State() = VekToolState();
}

VekToolState& VekDrawTools::State()
{
    static VekToolState state;
    return state;
}

const QStringList& VekDrawTools::ShapeNames()
{
    // A fixed list, separate from the handler table: a row added there does not appear here by
    // itself.
    static const QStringList names = {
        "airbrush",
        "arc",
        "bars",
        "bezier",
        "blocks",
        "bluebrush",
        "blurcurves",
        "blurlines",
        "blurovals",
        "blurpoly",
        "blurrects",
        "border",
        "brightnessbrush",
        "chord",
        "cloneall",
        "clonenottarget",
        "cmirror",
        "cone",
        "contrastbrush",
        "cube",
        "darkerbrush",
        "decobar",
        "decooval",
        "dropletsphere",
        "ellipse",
        "fisheyebrush",
        "fisheyefixbrush",
        "floodfill",
        "freehand",
        "globe",
        "gradientbrush",
        "graybrush",
        "greenbrush",
        "halfbluebrush",
        "halfgreenbrush",
        "halfredbrush",
        "hmirror",
        "intercolumn",
        "interprect",
        "intersphere",
        "lighterbrush",
        "line",
        "maze",
        "mbBottom",
        "mbDiamond",
        "mbHor",
        "mbHorBox",
        "mbHorOval",
        "mbRound",
        "mbRound2",
        "mbSplitRound",
        "mbSplitWaste",
        "mbTop",
        "mbVerBox",
        "mbVerOval",
        "mbWaste",
        "mirror4",
        "mixbrush",
        "multisphere",
        "notbluebrush",
        "notgreenbrush",
        "notredbrush",
        "paintpick",
        "paste",
        "pastecolor",
        "pastecolorx",
        "pie",
        "polybezier",
        "polygon",
        "polyline",
        "rangemove",
        "rangesmear",
        "rectangle",
        "redbrush",
        "rimplebrush",
        "risingwavesphere",
        "rollmixbrush",
        "rotatebrush",
        "roundrect",
        "saturationbrush",
        "skewrect",
        "sline",
        "smoothbrush",
        "snapshot",
        "spiral",
        "spiro",
        "star",
        "sym",
        "texcurves",
        "texlines",
        "texovals",
        "texpoly",
        "texrects",
        "transcopy",
        "triangle",
        "twistbrush",
        "vmirror",
        "wavesphere",
        "zoombrush",
        "zoomkeepbrush",
    };
    return names;
}

QStringList VekDrawTools::KnownShapes()
{
    QStringList names = ToolTable().keys();
    names.sort();
    return names;
}

// The right button takes its own path: it returns before SavedPenMode is renewed, so
// FinishPolyShape works with the mode an earlier event stored.
void VekDrawTools::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys, int x, int y)
{
    EnsurePicture(m_host);
    VekToolState& st = State();
    TvekCanvasTools& canvas = m_host.Canvas();
    st.SavedPenColor = canvas.PenColor;
    st.SavedBrushColor = canvas.BrushColor;
    if (button == Qt::RightButton) {
        FinishPolyShape(x, y, keys);
        m_host.Repaint();
        return;
    }
    // With Ctrl+Shift the point also replaces RightClick, which FinishPolyShape otherwise records;
    // the press then goes on as usual.
    if (keys.testFlag(Qt::ControlModifier) && keys.testFlag(Qt::ShiftModifier)) {
        st.RightClick = QPoint(x, y);
        m_host.MoveCursorTo(st.RightClick);
    }
    st.PenPos = QPoint(x, y);
    // While Start and Previous are equal every guide kind draws nothing, so the erasing half of a
    // first MoveGuide leaves the picture alone.
    st.Start = st.Previous = QPoint(x, y);
    st.LineDirection = VekToolState::Direction::None;
    st.Drawing = true;
    st.SavedPenMode = canvas.PenMode;
    if (const auto* row = RowOf(m_host.Shape()); row && row->press) {
        paint::ToolEvent e { *this, m_host, st, button, keys, x, y };
        row->press(e);
    }
    // A handler may change the canvas pen mode while it draws; the mode saved above is put back.
    m_host.Canvas().PenMode = st.SavedPenMode;
    m_host.Repaint();
}

void VekDrawTools::MouseMove(Qt::KeyboardModifiers keys, int x, int y)
{
    // Previous is not updated on this path, so a guide on the picture stays put and the next
    // ordinary move still erases it where it was drawn.
    if (keys.testFlag(Qt::ControlModifier) && keys.testFlag(Qt::AltModifier)) {
        return;
    }
    EnsurePicture(m_host);
    VekToolState& st = State();
    st.SavedPenMode = m_host.Canvas().PenMode;
    if (st.Drawing) {
        if (const auto* row = RowOf(m_host.Shape()); row && row->move) {
            paint::ToolEvent e { *this, m_host, st, Qt::NoButton, keys, x, y };
            row->move(e);
            m_host.Repaint();
        }
    }
    m_host.Canvas().PenMode = st.SavedPenMode;
    // Set after the handler, which needs the old value to erase its last guide. It follows the
    // mouse even when Drawing is false.
    st.Previous = QPoint(x, y);
}

void VekDrawTools::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers keys, int x, int y)
{
    // The right button did its work on the press. With Ctrl+Alt held Drawing keeps its value, so
    // the figure goes on.
    if ((keys.testFlag(Qt::ControlModifier) && keys.testFlag(Qt::AltModifier)) || button == Qt::RightButton) {
        return;
    }
    EnsurePicture(m_host);
    VekToolState& st = State();
    // Copied before the handler runs, because a handler can change the shape through the host;
    // KeepsDrawing must judge the shape that was released.
    const QString shape = m_host.Shape();
    st.SavedPenMode = m_host.Canvas().PenMode;
    if (const auto* row = RowOf(shape); row && row->release) {
        paint::ToolEvent e { *this, m_host, st, button, keys, x, y };
        row->release(e);
    }
    m_host.Canvas().PenMode = st.SavedPenMode;
    if (!KeepsDrawing(shape)) {
        st.Drawing = false;
    }
    m_host.Repaint();
}

// A polygon is painted from its collected corners, a polyline just forgets them, and a polybezier
// restarts at the clicked point. For other shapes the pen mode is restored and RightClick
// recorded, nothing more.
void VekDrawTools::FinishPolyShape(int x, int y, Qt::KeyboardModifiers keys)
{
    VekToolState& st = State();
    const QString shape = m_host.Shape();
    if (shape == QLatin1String("polygon")) {
        // Fewer than three corners enclose no area, so nothing is painted. The clicked point is
        // not added as a corner.
        if (st.Points.size() > 2) {
            EnsurePicture(m_host);
            paint::ToolEvent e { *this, m_host, st, Qt::RightButton, keys, x, y };
            paint::CanvasPainter p(e, st.SavedPenMode);
            p.drawPolygon(st.Points.data(), int(st.Points.size()), Qt::OddEvenFill);
        }
        st.Points.clear();
        st.Drawing = false;
    } else if (shape == QLatin1String("polyline")) {
        st.Points.clear();
        st.Drawing = false;
    } else if (shape == QLatin1String("polybezier")) {
        st.ControlLock1 = false;
        st.ControlLock2 = false;
        // The next curve starts here with both control points unlocked. Without Alt, Drawing keeps
        // its value, so the tool can carry on from this point.
        st.Start = st.Previous = QPoint(x, y);
        if (keys.testFlag(Qt::AltModifier)) {
            st.Drawing = false;
        }
    }
    m_host.Canvas().PenMode = st.SavedPenMode;
    st.RightClick = QPoint(x, y);
}

namespace paint {

namespace {

// pmNotXor undoes itself: a channel of 200 under a black pen becomes 255 xor 200 = 55, and the
// same stroke again gives 255 xor 55 = 200. The guides depend on this.
QPainter::CompositionMode ModeOf(TPenMode mode)
{
    switch (mode) {
    case TPenMode::pmNotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    case TPenMode::pmMaskNotPen:
        return QPainter::RasterOp_NotSourceAndDestination;
    case TPenMode::pmCopy:
        break;
    }
    return QPainter::CompositionMode_SourceOver;
}

} // namespace

// The mode is a parameter and canvas.PenMode is not read, so guides and finished figures can use
// different modes. Qt allows one active painter per image, so this one must be gone before another
// opens on the same picture.
CanvasPainter::CanvasPainter(QImage& image, const TvekCanvasTools& canvas, TPenMode mode)
    : QPainter(&image)
{
    // Without antialiasing a pixel is either touched or not, so a guide drawn twice meets the same
    // pixels both times.
    setRenderHint(QPainter::Antialiasing, false);
    QPen pen(canvas.PenColor);
    if (canvas.PenWidth <= 1) {
        pen.setWidth(1);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
    } else {
        pen.setWidth(canvas.PenWidth);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    setPen(pen);
    if (canvas.BrushClear) {
        setBrush(Qt::NoBrush);
    } else {
        setBrush(canvas.BrushColor);
    }
    setCompositionMode(ModeOf(mode));
}

CanvasPainter::CanvasPainter(ToolEvent& e, TPenMode mode)
    : CanvasPainter(e.picture(), e.canvas(), mode)
{
}

// Leaves out the right and bottom edges: corners (10, 8) and (2, 3) give x 2..9 and y 3..7, 8 by 5
// pixels. Points that share an x or a y give an empty box.
QRect BoxOf(QPoint a, QPoint b)
{
    const int l = std::min(a.x(), b.x());
    const int r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y());
    const int bo = std::max(a.y(), b.y());
    return QRect(QPoint(l, t), QPoint(r - 1, bo - 1));
}

void DrawLine(QPainter& p, QPoint a, QPoint b)
{
    if (a == b) {
        return;
    }
    if (p.pen().widthF() > 1) {
        p.drawLine(a, b);
        return;
    }
    // A thin line walks from a toward b and stops before b, whichever way it
    // runs, so strokes that follow each other meet without a double pixel.
    QPolygon points;
    // Bresenham's walk, with err weighing the x step against the y step. From (0, 0) to (3, 1) it
    // starts at err = 3 - 1 = 2 and collects (0, 0), (1, 0) and (2, 1).
    const int dx = std::abs(b.x() - a.x());
    const int dy = -std::abs(b.y() - a.y());
    const int sx = a.x() < b.x() ? 1 : -1;
    const int sy = a.y() < b.y() ? 1 : -1;
    int err = dx + dy;
    QPoint at = a;
    while (at != b) {
        points << at;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            at.rx() += sx;
        }
        if (e2 <= dx) {
            err += dx;
            at.ry() += sy;
        }
    }
    p.drawPoints(points);
}

void DrawRect(QPainter& p, QPoint a, QPoint b)
{
    const QRect box = BoxOf(a, b);
    if (box.width() < 1 || box.height() < 1) {
        return;
    }
    if (box.width() == 1 || box.height() == 1) {
        // Too thin for an outline and an inside: the pen covers it.
        p.fillRect(box, p.pen().color());
        return;
    }
    // A one-pixel outline reaches one pixel beyond the size given to drawRect, so an 8 by 5 box is
    // passed as 7 by 4 to stay within its own pixels.
    p.drawRect(box.adjusted(0, 0, -1, -1));
}

// Boxes under two pixels either way are skipped, whereas DrawRect still fills a box one pixel
// thin.
void DrawEllipse(QPainter& p, QPoint a, QPoint b)
{
    const QRect box = BoxOf(a, b);
    if (box.width() < 2 || box.height() < 2) {
        return;
    }
    p.drawEllipse(box.adjusted(0, 0, -1, -1));
}

// The corner value spans both radii: 10 gives a radius of 5 pixels each way.
void DrawRoundRect(QPainter& p, QPoint a, QPoint b, int corner)
{
    const QRect box = BoxOf(a, b);
    if (box.width() < 2 || box.height() < 2) {
        return;
    }
    p.drawRoundedRect(box.adjusted(0, 0, -1, -1), corner / 2.0, corner / 2.0, Qt::AbsoluteSize);
}

// Draws in pmNotXor whatever the canvas mode is, so an identical second call restores the picture.
// Pen, brush and CornerSize must not change between the two calls, or traces remain.
void DrawGuide(ToolEvent& e, GuideKind kind, QPoint a, QPoint b)
{
    CanvasPainter p(e, TPenMode::pmNotXor);
    switch (kind) {
    case GuideKind::Line:
        DrawLine(p, a, b);
        break;
    case GuideKind::Rect:
        DrawRect(p, a, b);
        break;
    case GuideKind::RoundRect:
        DrawRoundRect(p, a, b, e.st.CornerSize);
        break;
    case GuideKind::Ellipse:
        DrawEllipse(p, a, b);
        break;
    case GuideKind::DottedRect: {
        QPen pen = p.pen();
        pen.setStyle(Qt::DotLine);
        pen.setWidth(1);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        DrawRect(p, a, b);
        break;
    }
    }
}

// The old guide goes first, from Start to Previous, so both must still hold the values it was
// drawn with.
void MoveGuide(ToolEvent& e, GuideKind kind)
{
    DrawGuide(e, kind, e.st.Start, e.st.Previous);
    DrawGuide(e, kind, e.st.Start, e.pos());
}

void RemoveGuide(ToolEvent& e, GuideKind kind)
{
    DrawGuide(e, kind, e.st.Start, e.st.Previous);
}

// The angle is measured from straight down, since atan2 gets dx first: a drag to the right gives
// pi/2, one to the left -pi/2.
double DragAngle(const ToolEvent& e)
{
    double dx = e.X - e.st.Start.x();
    const double dy = e.Y - e.st.Start.y();
    if (dx == 0) {
        // Gives a vertical drag a definite side: straight up comes out just below pi, and no
        // movement at all gives pi/2.
        dx = 0.01;
    }
    return std::atan2(dx, dy);
}

// The drag length, but at least 10: a drag of (3, 4) measures 5 and yields 10, one of (30, 40)
// yields 50.
int BrushRadius(const ToolEvent& e)
{
    const double d = std::hypot(double(e.X - e.st.Start.x()), double(e.Y - e.st.Start.y()));
    return std::max(10, int(roundHalfEven(d)));
}

// Shifts Start by the mouse's last step, so the figure moves without changing size: Start (10,
// 10), Previous (20, 20) and a mouse at (23, 21) give Start (13, 11). A guide drawn from the old
// Start has to be erased before this call.
void Centre(ToolEvent& e)
{
    if (e.alt()) {
        e.st.Start += e.pos() - e.st.Previous;
    }
}

bool Inside(const QImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height();
}

// Points outside read the nearest edge pixel, so x = -3 gives column 0. A null image is answered
// first because it has no valid range to clamp to.
QColor PixelAt(const QImage& image, int x, int y)
{
    if (image.isNull()) {
        return QColor(Qt::white);
    }
    return QColor(image.pixel(std::clamp(x, 0, image.width() - 1), std::clamp(y, 0, image.height() - 1)));
}

// Sets the top byte of each pixel to 0xFF. The conversion comes first because the loop treats
// every row as an array of QRgb.
void ForceOpaque(QImage& image)
{
    if (image.format() != QImage::Format_RGB32) {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            row[x] |= 0xFF000000u;
        }
    }
}

// Clips against both images, so the rectangle and the target may lie partly outside. The
// destination must already have 32-bit pixels, as its rows are cast to QRgb and not converted
// here.
void CopyBlock(QImage& destination, int x, int y, const QImage& source, const QRect& from,
    std::optional<QRgb> transparent)
{
    const QRect src = from & source.rect();
    if (src.isEmpty()) {
        return;
    }
    // Where the clip moved the source's corner, the target moves alike.
    const int dx0 = x + (src.left() - from.left());
    // For example, a rectangle starting at -2 and aimed at 10 loses two rows or columns, and the
    // rest starts at 12.
    const int dy0 = y + (src.top() - from.top());
    // QImage::copy makes a separate block, so source and destination can be the same picture with
    // overlapping areas.
    const QImage block = source.copy(src).convertToFormat(QImage::Format_RGB32);
    for (int j = 0; j < block.height(); ++j) {
        const int ty = dy0 + j;
        if (ty < 0 || ty >= destination.height()) {
            continue;
        }
        const auto* in = reinterpret_cast<const QRgb*>(block.constScanLine(j));
        auto* out = reinterpret_cast<QRgb*>(destination.scanLine(ty));
        for (int i = 0; i < block.width(); ++i) {
            const int tx = dx0 + i;
            if (tx < 0 || tx >= destination.width()) {
                continue;
            }
            // Both sides of the comparison get an opaque top byte, so the transparent colour
            // matches on red, green and blue alone.
            const QRgb v = in[i] | 0xFF000000u;
            if (transparent && v == (*transparent | 0xFF000000u)) {
                continue;
            }
            out[tx] = v;
        }
    }
}

// Paints in plain copy fashion, whatever the canvas pen mode; a clear brush paints nothing.
void FillWithBrush(ToolEvent& e, const QRect& rect)
{
    if (e.canvas().BrushClear) {
        return;
    }
    const QRect r = rect & e.picture().rect();
    // A null picture has an empty rectangle, so this also keeps a painter from being opened on it.
    if (r.isEmpty()) {
        return;
    }
    QPainter p(&e.picture());
    p.fillRect(r, e.canvas().BrushColor);
}

} // namespace paint

} // namespace vx
