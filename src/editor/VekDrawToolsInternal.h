#pragma once

// Shared by the files of the tool machine only.

#include "editor/VekDrawTools.h"

#include <QPainter>

#include <span>

namespace vx::paint {

// One mouse event as the tools see it.
struct ToolEvent {
    VekDrawTools& tools;
    VekDrawToolHost& host;
    VekToolState& st;
    Qt::MouseButton button;
    Qt::KeyboardModifiers keys;
    int X;
    int Y;

    QPoint pos() const { return QPoint(X, Y); }
    QImage& picture() const { return host.Picture(); }
    TvekCanvasTools& canvas() const { return host.Canvas(); }
    bool alt() const { return keys.testFlag(Qt::AltModifier); }
    bool shift() const { return keys.testFlag(Qt::ShiftModifier); }
    bool ctrl() const { return keys.testFlag(Qt::ControlModifier); }
    QString shape() const { return host.Shape(); }
    // Figures drawn with the saved pen mode are left out when that mode is
    // itself not-xor: the guide is the figure then.
    bool savedIsNotXor() const { return st.SavedPenMode == TPenMode::pmNotXor; }
};

using ToolStep = void (*)(ToolEvent&);

struct ToolRow {
    const char* name;
    ToolStep press;
    ToolStep move;
    ToolStep release;
};

std::span<const ToolRow> FigureToolRows();
std::span<const ToolRow> BrushToolRows();

// A painter on the picture with the canvas pen and brush in the given mode.
class CanvasPainter : public QPainter {
public:
    CanvasPainter(ToolEvent& e, TPenMode mode);
    CanvasPainter(QImage& image, const TvekCanvasTools& canvas, TPenMode mode);
};

// Figures with the corner rules of the program's canvas: (a, b) are two
// opposite corners, the right column and the bottom row excluded; a line
// leaves out its last pixel.
void DrawLine(QPainter& p, QPoint a, QPoint b);
void DrawRect(QPainter& p, QPoint a, QPoint b);
void DrawEllipse(QPainter& p, QPoint a, QPoint b);
void DrawRoundRect(QPainter& p, QPoint a, QPoint b, int corner);
QRect BoxOf(QPoint a, QPoint b);

enum class GuideKind { Line, Rect, RoundRect, Ellipse, DottedRect };
// Draws (or, drawn again, removes) a guide in not-xor mode.
void DrawGuide(ToolEvent& e, GuideKind kind, QPoint a, QPoint b);
// Removes the guide to the previous point and draws the one to the mouse.
void MoveGuide(ToolEvent& e, GuideKind kind);
// Removes the guide to the previous point.
void RemoveGuide(ToolEvent& e, GuideKind kind);

// ArcTan2 with dx first and dy second, dx taken as 0.01 when it is 0.
double DragAngle(const ToolEvent& e);
// max(10, Nearest(distance from the start point to the mouse)).
int BrushRadius(const ToolEvent& e);
// With Alt, moves the start point by the mouse's travel since the last event.
void Centre(ToolEvent& e);

QColor PixelAt(const QImage& image, int x, int y); // clamped into the picture
bool Inside(const QImage& image, int x, int y);
void ForceOpaque(QImage& image);
// Copies the rectangle of the source to (x, y) of the destination, leaving out
// the pixels of the transparent colour; both clipped.
void CopyBlock(QImage& destination, int x, int y, const QImage& source, const QRect& from,
    std::optional<QRgb> transparent = std::nullopt);
void FillWithBrush(ToolEvent& e, const QRect& rect);

// Morph kinds 3 .. 15 and the adjust kinds on the disc of radius r around
// (cx, cy), from the working bitmap onto the picture.
void MorphBrush(ToolEvent& e, int cx, int cy, int kind, double value, int r);
void AdjustBrush(ToolEvent& e, int cx, int cy, int kind, int amount, int r);
void ZoomBrush(ToolEvent& e, int x, int y, int r);
void TakeSnapshot(ToolEvent& e);

} // namespace vx::paint
