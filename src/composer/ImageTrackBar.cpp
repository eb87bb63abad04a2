/*
 * Draws a position bar from two images and turns left-button presses and drags into positions.
 * Input runs from the mouse handlers through moveTo, which scales a pixel to a value, into
 * setPosition, where the value is clamped and the signals are sent. Painting runs the other way:
 * sliderPos scales the position back to a pixel. Both directions use the slider's size, so a new
 * slider picture changes the scale as well as the look.
 */
#include "composer/ImageTrackBar.h"

#include "common/Folders.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vx {

TImageTrackBar::TImageTrackBar(QWidget* parent)
    : QWidget(parent)
{
    // This size stays when the background picture cannot be loaded; otherwise applyAutoSize fixes
    // the control to the picture.
    resize(100, 25);
    const QString folder = Folders::instance().programDir();
    setBackPicture(QImage(folder + QStringLiteral("trackbar_back.png")));
    setSliderPicture(QImage(folder + QStringLiteral("trackbar_slider.png")));
}

void TImageTrackBar::setPosition(int position)
{
    emit changing();
    // The inner max keeps the bounds in order, as std::clamp requires: with Min 5 and Max 3 the
    // position becomes 5.
    m_position = std::clamp(position, m_min, std::max(m_min, m_max));
    emit changed();
    update();
}

void TImageTrackBar::setMax(int max)
{
    m_max = max;
    if (m_position > m_max) {
        setPosition(m_max);
    } else {
        update();
    }
}

void TImageTrackBar::setMin(int min)
{
    m_min = min;
    if (m_position < m_min) {
        setPosition(m_min);
    } else {
        update();
    }
}

void TImageTrackBar::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    update();
}

void TImageTrackBar::setBorderWidth(int width)
{
    // Measured against the width in both orientations: a control 100 wide takes 0 to 49, and other
    // values are ignored.
    if (width >= 0 && width < this->width() / 2) {
        m_borderWidth = width;
        update();
    }
}

void TImageTrackBar::setAutoSize(bool on)
{
    m_autoSize = on;
    applyAutoSize();
    update();
}

void TImageTrackBar::setSliderVisible(bool on)
{
    m_sliderVisible = on;
    update();
}

void TImageTrackBar::setSliderTransparent(bool on)
{
    m_sliderTransparent = on;
    update();
}

void TImageTrackBar::setBackPicture(const QImage& picture)
{
    m_back = picture;
    applyAutoSize();
    update();
}

void TImageTrackBar::setSliderPicture(const QImage& picture)
{
    m_slider = picture;
    update();
}

void TImageTrackBar::applyAutoSize()
{
    if (m_autoSize && !m_back.isNull()) {
        setFixedSize(m_back.size());
    } else {
        // Lifts the limits an earlier setFixedSize has set, so that layouts can size the control
        // again.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

QPoint TImageTrackBar::sliderPos() const
{
    // An empty range would make the divisions below divide by zero.
    if (m_min == m_max) {
        return {};
    }
    // Whole-number steps that truncate, in 64 bits: a bar of many pixels
    // over a long range does not overflow.
    const qint64 range = qint64(m_max) - m_min;
    const qint64 offset = qint64(m_position) - m_min;
    const int sw = m_slider.width();
    const int sh = m_slider.height();
    if (m_orientation == Qt::Horizontal) {
        const qint64 room = qint64(width()) - sw - 2 * m_borderWidth;
        // Width 100, slider 10 and border 5 leave room 80; position 3 of 0 to 10 gives 5 + 3 * 80
        // / 10 = 29.
        return QPoint(int(m_borderWidth + offset * room / range), (height() - sh) / 2);
    }
    const qint64 room = qint64(height()) - sh - 2 * m_borderWidth;
    // Vertical bars count upwards: without a border, Min puts the slider at the bottom and Max at
    // y 0.
    return QPoint((width() - sw) / 2, int(height() + m_borderWidth - sh - offset * room / range));
}

void TImageTrackBar::paintEvent(QPaintEvent*)
{
    QImage canvas(size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    if (!m_back.isNull()) {
        p.drawImage(QPoint(0, 0), m_back);
    }
    if (m_sliderVisible && !m_slider.isNull()) {
        // The RGB32 copy has no alpha channel, so the slider is drawn as a full rectangle.
        p.drawImage(
            sliderPos(), m_sliderTransparent ? m_slider : m_slider.convertToFormat(QImage::Format_RGB32));
    }
    p.end();
    QPainter(this).drawImage(QPoint(0, 0), canvas);
    emit painted();
}

void TImageTrackBar::moveTo(const QPoint& point)
{
    if (!m_sliderVisible) {
        return;
    }
    const qint64 range = qint64(m_max) - m_min;
    if (m_orientation == Qt::Horizontal) {
        const qint64 room = qint64(width()) - m_slider.width() - 2 * m_borderWidth;
        if (room > 0) {
            // With room 80 and a range of 0 to 10, x = 40 gives 5; points beyond the ends are
            // clamped by setPosition.
            setPosition(int(m_min + point.x() * range / room));
        }
    } else {
        const qint64 room = qint64(height()) - m_slider.height() - 2 * m_borderWidth;
        if (room > 0) {
            setPosition(int(m_max - point.y() * range / room));
        }
    }
}

void TImageTrackBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        moveTo(event->position().toPoint());
    }
    QWidget::mousePressEvent(event);
}

void TImageTrackBar::mouseMoveEvent(QMouseEvent* event)
{
    // In a move event the held buttons are in buttons(); button() names none.
    if (event->buttons() & Qt::LeftButton) {
        moveTo(event->position().toPoint());
    }
    QWidget::mouseMoveEvent(event);
}

} // namespace vx
