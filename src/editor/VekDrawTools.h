#pragma once

// The paint side of the drawing control: the tool machine that turns mouse
// presses, moves and releases into figures, brush strokes and pixel brushes on
// the control's picture, and the pixel primitives those tools share. The
// machine works on a small host (the control) that owns the picture, the
// working bitmap, the snapshot, the air brush and the tool properties.

#include "editor/ZyAirBrush.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace vx {

enum class TPenMode { pmCopy, pmNotXor, pmMaskNotPen };

// The pen and the brush of the picture's canvas: what every tool draws with.
struct TvekCanvasTools {
    QColor PenColor = Qt::black;
    int PenWidth = 1;
    TPenMode PenMode = TPenMode::pmCopy;
    QColor BrushColor = Qt::white;
    bool BrushClear = true;
};

// What the tools need from the drawing control.
class VekDrawToolHost {
public:
    virtual ~VekDrawToolHost() = default;

    // The picture the tools draw on (Format_RGB32).
    virtual QImage& Picture() = 0;
    virtual TvekCanvasTools& Canvas() = 0;
    virtual QImage& WorkBitmap() = 0;
    virtual QImage& Snapshot() = 0;
    virtual TzyAirBrush& AirBrush() = 0;

    virtual QString Shape() const = 0;
    virtual void SetShape(const QString& shape) = 0;
    virtual bool polygonchecked() const = 0;
    virtual int stars() const = 0;
    virtual int starpoints() const = 0;
    virtual int blocks() const = 0;
    virtual int spirals() const = 0;

    // The selection with inclusive corners (QRect's right() and bottom()).
    virtual QRect SelRect() const = 0;
    virtual void SetSelRect(const QRect& rect) = 0;
    // QPainter::CompositionMode_Source or RasterOp_SourceXorDestination.
    virtual void SetSelCopyMode(QPainter::CompositionMode mode) = 0;
    // The working bitmap becomes an exact copy of the whole picture.
    virtual void PrepareWorkBitmap() = 0;
    virtual void FillWorkBitmap(const QColor& colour) = 0;
    // The working bitmap becomes the selection, copied with the copy mode.
    virtual void CopySelectionToWorkBitmap() = 0;
    virtual void DoColorPicked(const QColor& colour) = 0;
    // Moves the screen's mouse pointer to a point of the control.
    virtual void MoveCursorTo(const QPoint& point) = 0;
    virtual void Repaint() = 0;
};

// The state of the tool machine. One state serves every drawing control of the
// program; each new tool machine starts it afresh.
struct VekToolState {
    static constexpr int MaxPoints = 100;
    enum class Direction { None, Horizontal, Vertical };

    QPoint Start;
    QPoint Previous;
    QPoint RightClick;
    QPoint PenPos;
    bool Drawing = false;
    TPenMode SavedPenMode = TPenMode::pmCopy;
    QColor SavedPenColor = Qt::black;
    QColor SavedBrushColor = Qt::white;
    Direction LineDirection = Direction::None;
    int LineThreshold = 5;
    std::vector<QPoint> Points; // corners of "polygon" and "polyline", at most MaxPoints
    std::optional<std::array<QPoint, 4>> Bezier; // ends and control points of "bezier"
    bool ControlLock1 = false; // "polybezier": control point fixed by Ctrl
    bool ControlLock2 = false; // ... and by Shift
    QPoint Control1;
    QPoint Control2;
    std::optional<std::array<QPoint, 2>> Corners; // first two corners of "triangle" and "skewrect"
    std::optional<QPoint> ThirdCorner; // the corner their outline guide is drawn with
    std::optional<QRect> FrontFace; // of "cube"
    QPoint CubeOffset;
    std::optional<QRect> ArcBox; // bounding box of "arc", "chord" and "pie"
    std::optional<QPoint> Radial1;
    std::vector<QPoint> StarPoints; // the turned copies of "sym"
    QColor TransparentColor = Qt::white;
    int SpiroTurns = 40;
    int CornerSize = 10;
    int SpiralStep = 1;
    double SpiralShrink = 0.99;
    QRect ZoomRect = QRect(QPoint(0, 0), QPoint(50, 50));
    bool SnapshotBrushClear = true; // brush style and pen width "snapshot" restores
    int SnapshotPenWidth = 1;
};

class VekDrawTools {
public:
    // Starts the shared tool state afresh.
    explicit VekDrawTools(VekDrawToolHost& host);

    // The 100 tool names, sorted.
    static const QStringList& ShapeNames();
    // Every name the machine knows: the list, the stages of the multi-step
    // tools and the line tools the list leaves out.
    static QStringList KnownShapes();
    static VekToolState& State();

    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys, int x, int y);
    void MouseMove(Qt::KeyboardModifiers keys, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers keys, int x, int y);
    // Ends a "polygon", "polyline" or "polybezier" figure (the right button).
    void FinishPolyShape(int x, int y, Qt::KeyboardModifiers keys);

private:
    VekDrawToolHost& m_host;
};

// The pixel primitives of the tools (all on Format_RGB32 pictures; points
// outside a picture are skipped).
namespace paint {

// The rectangle with a and b as opposite inclusive corners, in any order.
QRect RectOf(QPoint a, QPoint b);
// Per channel (c1 + c2) shr 1.
QColor AverageColor(const QColor& c1, const QColor& c2);
// p := min(|p|, 100); per channel Trunc(p * c1 / 100) + Trunc((100 - p) * c2 / 100).
QColor MixColors(const QColor& c1, const QColor& c2, int p);
QColor HighlightColor(const QColor& c);
QColor ShadowColor(const QColor& c);
// p turned about the centre by the angle (radians), each coordinate rounded.
QPoint RotatePoint(const QPoint& centre, const QPoint& p, double angle);
// p moved toward (factor < 1) or away from the centre, rounded.
QPoint ScalePoint(const QPoint& centre, const QPoint& p, double factor);
// A linear run of colours from c1 at x1 to c2 at x2 along the row.
void GradientRow(QImage& image, int row, int x1, int x2, const QColor& c1, const QColor& c2);
void GradientColumn(QImage& image, int column, int y1, int y2, const QColor& c1, const QColor& c2);
// An ellipse filled with colour a at its centre running to colour b at its edge.
void GradientEllipse(QImage& image, int cx, int cy, int rx, int ry, const QColor& a, const QColor& b);
// Bilinear blend of the four corner colours of the rectangle with the
// inclusive corners a and b; nothing when the rectangle leaves the picture.
void InterpolateRect(QImage& image, QPoint a, QPoint b);
// The 16 pixels of the 5 x 5 ring around each pixel, averaged.
void RingBlur(QImage& image);
// Changes the disc of radius r around (x, y) by one of the kinds 0 .. 13.
void ChannelBrush(QImage& image, int kind, int x, int y, int r);
// Spreads the disc of the source in rings of factor f into the destination.
void RippleDisc(const QImage& source, QImage& destination, double f);
// Fills the 4-connected area around the point: the area of the point's colour
// (surface), or everything up to a border of the given colour.
void FloodFill(QImage& image, int x, int y, const QColor& fill, std::optional<QColor> border);

} // namespace paint

} // namespace vx
