#pragma once

#include <QImage>
#include <QWidget>

namespace vx {

// A position bar drawn from two pictures: a background over the whole
// control and a slider that stands at the position between Min and Max.
// Dragging or clicking with the left button moves the slider; the bar itself
// moves nothing else. Every setter repaints.
class TImageTrackBar : public QWidget {
    Q_OBJECT
public:
    // Loads the installed pictures of the groove and the slider.
    explicit TImageTrackBar(QWidget* parent = nullptr);

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Position() const { return m_position; }
    Qt::Orientation Orientation() const { return m_orientation; }
    int BorderWidth() const { return m_borderWidth; }
    bool AutoSize() const { return m_autoSize; }
    bool SliderVisible() const { return m_sliderVisible; }
    bool SliderTransparent() const { return m_sliderTransparent; }
    QImage BackPicture() const { return m_back; }
    QImage SliderPicture() const { return m_slider; }

    // Clamped to [Min, Max]; changing() before, changed() after.
    void setPosition(int position);
    // Moves the position down to it when it lies above.
    void setMax(int max);
    // Moves the position up to it when it lies below.
    void setMin(int min);
    void setOrientation(Qt::Orientation orientation);
    // Only 0 up to below half the width is taken.
    void setBorderWidth(int width);
    void setAutoSize(bool on);
    void setSliderVisible(bool on);
    void setSliderTransparent(bool on);
    void setBackPicture(const QImage& picture);
    void setSliderPicture(const QImage& picture);

    // Where the slider is drawn, at the control's present size.
    QPoint sliderPos() const;

signals:
    void changing();
    void changed();
    // After the control has been drawn.
    void painted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void applyAutoSize();
    void moveTo(const QPoint& point);

    int m_min = 0;
    int m_max = 10;
    int m_position = 0;
    Qt::Orientation m_orientation = Qt::Horizontal;
    int m_borderWidth = 0;
    bool m_autoSize = true;
    bool m_sliderVisible = true;
    bool m_sliderTransparent = false;
    QImage m_back;
    QImage m_slider;
};

} // namespace vx
