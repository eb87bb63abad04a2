#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QTimer>

#include <functional>
#include <optional>

namespace vx {

// Where a picture lies in the view: one mapping between view and picture
// coordinates that drawing, the mouse position, the selection and the zoom
// all use. A picture smaller than the view is centred; a larger one is
// shifted by the scroll position.
struct ViewMapping {
    QSize picture; // picture pixels
    QSize viewport; // view pixels
    double zoomPercent = 100.0;
    QPoint scroll; // scroll position along each side (0 when the picture fits)

    double scale() const { return zoomPercent / 100.0; }
    // The picture's size on the screen, in whole pixels.
    QSize shownSize() const;
    // Top-left corner of the picture in the view.
    QPointF origin() const;
    QPointF toPicture(const QPointF& viewPoint) const;
    QPointF toView(const QPointF& picturePoint) const;
    // The rectangle spanned by two view points, in picture pixels, cut to the picture.
    QRect viewRectToPicture(const QPointF& a, const QPointF& b) const;
    QRectF pictureRectToView(const QRectF& pictureRect) const;
    // The rectangle of a fixed height-to-width ratio dragged from `start` to
    // `at` (view points), in picture pixels: its width follows the mouse, its
    // height is the width times the ratio, going up or down with the mouse.
    // Empty when the mouse is outside the view or the rectangle does not lie
    // wholly on the picture (cutting it would change its ratio).
    QRect fixedRatioRect(const QPointF& start, const QPointF& at, double ratio) const;
    // The largest scroll position along each side.
    QPoint maxScroll() const;
    // The zoom at which the whole picture fits the view, in percent (2..1000).
    static double fitPercent(const QSize& picture, const QSize& viewport);
};

// The editor's picture view: zoom 2 to 1000 percent, fit, pan by dragging,
// and a rectangle or ellipse selection drawn with marching ants.
class PictureView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class SelectionShape { None, Rectangle, Ellipse };
    static constexpr int kMinZoom = 2;
    static constexpr int kMaxZoom = 1000;

    explicit PictureView(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }

    double zoomPercent() const { return m_zoom; }
    // Clamped to 2..1000; keeps the picture point in the middle of the view where it was.
    void setZoomPercent(double percent);
    // The zoom at which the whole picture fits the view.
    double fitPercent() const;

    ViewMapping mapping() const;

    // The kind of selection a drag makes; None: a drag moves the picture.
    void setSelectionShape(SelectionShape shape);
    SelectionShape selectionShape() const { return m_shape; }
    // The selection in picture pixels (its bounds); empty when there is none.
    QRect selection() const { return m_selection; }
    bool hasSelection() const { return !m_selection.isEmpty(); }
    // The selected area as a path in picture pixels.
    QPainterPath selectionPath() const;
    void setSelection(const QRect& pictureRect);
    void clearSelection();
    // Where a drag takes the height-to-width ratio of a rectangle selection
    // from; asked at every mouse move. No answer stops the drawing until the
    // next button press. An empty source: the rectangle is drawn freely.
    using RatioSource = std::function<std::optional<double>()>;
    void setRatioSource(RatioSource source) { m_ratioSource = std::move(source); }
    // Where the marching ants are in their dash pattern (advances with the clock).
    int antsOffset() const { return m_antsOffset; }

Q_SIGNALS:
    // The mouse is at this picture point; invalid when it is outside the
    // picture or the picture is larger than the view.
    void pictureMouseMoved(const QPoint& picturePoint);
    void zoomChanged(double percent);
    void selectionChanged(const QRect& pictureRect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();
    void dragSelection(const QPointF& at);

    QImage m_picture;
    double m_zoom = 100.0;
    SelectionShape m_shape = SelectionShape::None;
    QRect m_selection;
    bool m_selecting = false;
    bool m_panning = false;
    RatioSource m_ratioSource;
    bool m_ratioStopped = false;
    QPointF m_dragStart;
    QPoint m_panStartScroll;
    QTimer m_ants;
    int m_antsOffset = 0;
};

} // namespace vx
