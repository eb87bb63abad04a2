/*
 * Shows a picture with zoom, scrolling and a selection made by dragging, with all conversions
 * between view and picture going through ViewMapping. PictureView takes a new mapping from the
 * picture size, viewport size, zoom and scroll bars whenever it needs one, so a mapping held
 * across a change of these is out of date. The selection is stored in picture pixels and therefore
 * survives zooming and scrolling. A left press starts either a selection or a pan, moves carry it
 * on, and the release ends it. Changes of picture, zoom or view size must be followed by
 * updateScrollBars(), because the scroll ranges depend on all three.
 */
#include "editor/PictureView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace vx {

// Each side is rounded on its own: 333 pixels at 50 percent give 166.5 and are shown as 167.
QSize ViewMapping::shownSize() const
{
    return QSize(int(std::lround(picture.width() * scale())), int(std::lround(picture.height() * scale())));
}

// A side shown at 1000 pixels in a view of 400 can scroll by 600; a side that fits gives 0, which
// also makes its scroll bar range empty.
QPoint ViewMapping::maxScroll() const
{
    const QSize shown = shownSize();
    return QPoint(
        std::max(0, shown.width() - viewport.width()), std::max(0, shown.height() - viewport.height()));
}

QPointF ViewMapping::origin() const
{
    const QSize shown = shownSize();
    const QPoint limit = maxScroll();
    // The two axes are decided separately, so a wide, low picture can be scrolled sideways and
    // centred vertically. Rounding down keeps a centred picture on whole view pixels: 200 in a
    // view of 401 starts at 100, not 100.5.
    const double x = shown.width() <= viewport.width() ? std::floor((viewport.width() - shown.width()) / 2.0)
                                                       : -double(std::clamp(scroll.x(), 0, limit.x()));
    const double y = shown.height() <= viewport.height()
        ? std::floor((viewport.height() - shown.height()) / 2.0)
        : -double(std::clamp(scroll.y(), 0, limit.y()));
    return QPointF(x, y);
}

// The exact inverse of toView(). The result is not cut to the picture, so points beside it come
// out negative or past its size; callers check that themselves. The scale must not be zero.
QPointF ViewMapping::toPicture(const QPointF& viewPoint) const
{
    return (viewPoint - origin()) / scale();
}

QPointF ViewMapping::toView(const QPointF& picturePoint) const
{
    return picturePoint * scale() + origin();
}

QRect ViewMapping::viewRectToPicture(const QPointF& a, const QPointF& b) const
{
    const QPointF pa = toPicture(a);
    const QPointF pb = toPicture(b);
    // Rounding outwards takes in each pixel the drag touched. From 2.3 to 5.1 gives left 2 and
    // right 6, which is pixels 2 to 5. The corners of a QRect are inclusive, hence the - 1 below.
    const int left = int(std::floor(std::min(pa.x(), pb.x())));
    const int top = int(std::floor(std::min(pa.y(), pb.y())));
    const int right = int(std::ceil(std::max(pa.x(), pb.x())));
    const int bottom = int(std::ceil(std::max(pa.y(), pb.y())));
    const QRect spanned(QPoint(left, top), QPoint(right - 1, bottom - 1));
    return spanned.intersected(QRect(QPoint(0, 0), picture));
}

QRectF ViewMapping::pictureRectToView(const QRectF& pictureRect) const
{
    // For a QRectF the bottom right is left plus width, so the frame runs along the far edge of
    // the last pixel. Pixels 2 to 5 end at 6.
    return QRectF(toView(pictureRect.topLeft()), toView(pictureRect.bottomRight() + QPointF(0, 0)))
        .normalized();
}

QRect ViewMapping::fixedRatioRect(const QPointF& start, const QPointF& at, double ratio) const
{
    // Written as a negated comparison so that a NaN ratio is refused along with zero and negative
    // ones.
    if (at.x() <= 0 || at.y() <= 0 || at.x() >= viewport.width() || at.y() >= viewport.height()
        || !(ratio > 0)) {
        return QRect();
    }
    const QPointF from = toPicture(start);
    const int x0 = int(std::floor(from.x()));
    const int y0 = int(std::floor(from.y()));
    // The sign of the width holds the left or right direction, the sign of the height up or down.
    // At 50 percent with the origin at 0, a drag from (100, 100) to (150, 90) with ratio 1.5 gives
    // width 100 and height -150, so the rectangle starts at (200, 50) and measures 100 x 150.
    const int width = int(std::lround((at.x() - start.x()) / scale()));
    const int height = int(std::lround(std::abs(width) * ratio)) * (at.y() < start.y() ? -1 : 1);
    if (width == 0 || height == 0) {
        return QRect();
    }
    const QRect spanned = QRect(QPoint(std::min(x0, x0 + width), std::min(y0, y0 + height)),
        QSize(std::abs(width), std::abs(height)));
    return QRect(QPoint(0, 0), picture).contains(spanned) ? spanned : QRect();
}

double ViewMapping::fitPercent(const QSize& picture, const QSize& viewport)
{
    if (picture.isEmpty() || viewport.isEmpty()) {
        return 100.0;
    }
    // The tighter side decides: 4000 x 3000 in 800 x 450 gives the smaller of 0.2 and 0.15, so 15
    // percent. A small picture is enlarged in the same way, up to the zoom limit.
    const double fit
        = std::min(double(viewport.width()) / picture.width(), double(viewport.height()) / picture.height());
    return std::clamp(fit * 100.0, double(PictureView::kMinZoom), double(PictureView::kMaxZoom));
}

PictureView::PictureView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    // Without tracking, move events would come only while a button is held, and pictureMouseMoved
    // could not follow a free mouse.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    m_ants.setInterval(120);
    connect(&m_ants, &QTimer::timeout, this, [this] {
        // Eight is the length of one dash and one gap, so the wrap from 7 to 0 shows no jump.
        m_antsOffset = (m_antsOffset + 1) % 8;
        viewport()->update();
    });
}

void PictureView::setPicture(const QImage& picture)
{
    m_picture = picture;
    // The selection is dropped directly, without selectionChanged; whoever sets a picture has to
    // refresh anything that displays the selection. The zoom is kept.
    m_selection = QRect();
    m_ants.stop();
    // Scroll steps: a fifth of the picture.
    horizontalScrollBar()->setSingleStep(picture.width() / 5 + 1);
    // The added 1 keeps the step above zero for tiny and null pictures.
    verticalScrollBar()->setSingleStep(picture.height() / 5 + 1);
    updateScrollBars();
    viewport()->update();
}

ViewMapping PictureView::mapping() const
{
    ViewMapping m;
    m.picture = m_picture.size();
    m.viewport = viewport()->size();
    m.zoomPercent = m_zoom;
    m.scroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return m;
}

double PictureView::fitPercent() const
{
    return ViewMapping::fitPercent(m_picture.size(), viewport()->size());
}

void PictureView::setZoomPercent(double percent)
{
    percent = std::clamp(percent, double(kMinZoom), double(kMaxZoom));
    const ViewMapping before = mapping();
    const QPointF centre(viewport()->width() / 2.0, viewport()->height() / 2.0);
    // Must be taken before m_zoom changes. Example: view width 400, scroll 300 and 100 percent put
    // picture x 500 in the middle; at 200 percent that point lies at 1000, so the new scroll
    // position is 1000 - 200 = 800.
    const QPointF anchor = before.toPicture(centre);
    m_zoom = percent;
    // The new ranges have to be in place before the values are set, since a scroll bar clamps to
    // its current range. Near an edge that clamp wins and the middle point shifts.
    updateScrollBars();
    // Keep the picture point that was in the middle of the view there.
    ViewMapping after = mapping();
    after.scroll = QPoint(0, 0);
    const QPointF shown = anchor * after.scale();
    horizontalScrollBar()->setValue(int(std::lround(shown.x() - centre.x())));
    verticalScrollBar()->setValue(int(std::lround(shown.y() - centre.y())));
    viewport()->update();
    // Sent even when the zoom did not change, so a slot that sets the zoom again needs its own
    // guard against a loop.
    Q_EMIT zoomChanged(m_zoom);
}

void PictureView::updateScrollBars()
{
    const QPoint limit = mapping().maxScroll();
    horizontalScrollBar()->setRange(0, limit.x());
    verticalScrollBar()->setRange(0, limit.y());
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
}

void PictureView::setSelectionShape(SelectionShape shape)
{
    m_shape = shape;
    // Choosing a shape drops the selection and reports it as empty, even when the shape is the
    // same as before.
    clearSelection();
    viewport()->setCursor(shape == SelectionShape::None ? Qt::ArrowCursor : Qt::CrossCursor);
}

QPainterPath PictureView::selectionPath() const
{
    QPainterPath path;
    if (m_selection.isEmpty()) {
        return path;
    }
    if (m_shape == SelectionShape::Ellipse) {
        path.addEllipse(QRectF(m_selection));
    } else {
        path.addRect(QRectF(m_selection));
    }
    return path;
}

void PictureView::setSelection(const QRect& pictureRect)
{
    m_selection = pictureRect.normalized().intersected(m_picture.rect());
    if (m_selection.isEmpty()) {
        // The timer runs only while there is something to animate. It is not restarted when
        // already active, because a restart begins the interval anew and the ants would stand
        // still during a quick drag.
        m_ants.stop();
    } else if (!m_ants.isActive()) {
        m_ants.start();
    }
    viewport()->update();
    Q_EMIT selectionChanged(m_selection);
}

void PictureView::clearSelection()
{
    setSelection(QRect());
}

void PictureView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    if (m_picture.isNull()) {
        return;
    }
    const ViewMapping m = mapping();
    const QRectF target(m.origin(), QSizeF(m.shownSize()));
    // Smoothing applies to reduced pictures; from 100 percent up the single pixels stay sharp.
    p.setRenderHint(QPainter::SmoothPixmapTransform, m_zoom < 100.0);
    p.drawImage(target, m_picture);
    if (!m_selection.isEmpty()) {
        const QRectF shown = m.pictureRectToView(QRectF(m_selection));
        QPen white(Qt::white, 1);
        QPen black(Qt::black, 1, Qt::CustomDashLine);
        black.setDashPattern({ 4, 4 });
        black.setDashOffset(m_antsOffset);
        // The solid white line has to come first: the black dashes on top leave it showing in the
        // gaps, which keeps the outline visible on both dark and light pictures.
        for (const QPen& pen : { white, black }) {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            if (m_shape == SelectionShape::Ellipse) {
                p.drawEllipse(shown);
            } else {
                p.drawRect(shown);
            }
        }
    }
}

void PictureView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Scroll bars that appear or vanish change the viewport size too, and that leads back here.
    updateScrollBars();
}

void PictureView::scrollContentsBy(int, int)
{
    // The base class would leave moving the contents to this override; a full repaint is enough
    // since paintEvent() reads the scroll position afresh.
    viewport()->update();
}

void PictureView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_picture.isNull()) {
        return;
    }
    m_dragStart = event->position();
    if (m_shape != SelectionShape::None) {
        m_selecting = true;
        m_ratioStopped = false;
        clearSelection();
    } else {
        m_panning = true;
        m_panStartScroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
}

void PictureView::mouseMoveEvent(QMouseEvent* event)
{
    const ViewMapping m = mapping();
    const QPointF at = m.toPicture(event->position());
    const bool fits
        = m.shownSize().width() <= m.viewport.width() && m.shownSize().height() <= m.viewport.height();
    // The lower bounds are tested before the conversion to int, which cuts towards zero and would
    // turn -0.5 into pixel 0.
    if (fits && at.x() >= 0 && at.y() >= 0 && at.x() < m_picture.width() && at.y() < m_picture.height()) {
        Q_EMIT pictureMouseMoved(QPoint(int(at.x()), int(at.y())));
    } else {
        Q_EMIT pictureMouseMoved(QPoint(-1, -1));
    }
    if (m_selecting) {
        dragSelection(event->position());
    } else if (m_panning) {
        // Measured from the start of the drag rather than the last move, so rounding errors do not
        // add up. Moving 30 pixels right lowers the scroll position by 30.
        const QPointF moved = event->position() - m_dragStart;
        horizontalScrollBar()->setValue(m_panStartScroll.x() - int(std::lround(moved.x())));
        verticalScrollBar()->setValue(m_panStartScroll.y() - int(std::lround(moved.y())));
    }
}

void PictureView::dragSelection(const QPointF& at)
{
    const ViewMapping m = mapping();
    // The ratio applies to rectangles alone; an ellipse is drawn freely even when a source is set.
    if (!m_ratioSource || m_shape != SelectionShape::Rectangle) {
        setSelection(m.viewRectToPicture(m_dragStart, at));
        return;
    }
    if (m_ratioStopped) {
        return;
    }
    const std::optional<double> ratio = m_ratioSource();
    if (!ratio) {
        m_ratioStopped = true;
        clearSelection();
        return;
    }
    // Comes out empty while the rectangle does not fit, which removes the selection; it returns
    // once the mouse is back at a place where it fits.
    setSelection(m.fixedRatioRect(m_dragStart, at, *ratio));
}

void PictureView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (m_selecting && m_ratioSource && m_shape == SelectionShape::Rectangle) {
        // Asks for the ratio once more and uses the release point, which may differ from the last
        // move.
        dragSelection(event->position());
    }
    if (m_panning) {
        viewport()->setCursor(m_shape == SelectionShape::None ? Qt::ArrowCursor : Qt::CrossCursor);
    }
    m_selecting = false;
    m_panning = false;
}

} // namespace vx
