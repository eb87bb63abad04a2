#pragma once

#include <QImage>
#include <QObject>

namespace vx {

// A picture slot of the picture-show control (the picture to show next, the
// background picture): holds one image and tells its owner when it changes.
// GUI thread only.
class TPicture : public QObject {
    Q_OBJECT
public:
    explicit TPicture(QObject* parent = nullptr);

    const QImage& graphic() const { return m_graphic; }
    // Takes the image (a null image clears the slot) and emits changed().
    void setGraphic(const QImage& image);
    // Copies the image of another slot.
    void assign(const TPicture& other) { setGraphic(other.graphic()); }
    void clear() { setGraphic(QImage()); }

    // A null image is both "no graphic" and "an empty one".
    bool hasGraphic() const { return !m_graphic.isNull(); }
    bool isEmpty() const { return m_graphic.isNull() || m_graphic.width() <= 0 || m_graphic.height() <= 0; }
    int width() const { return m_graphic.width(); }
    int height() const { return m_graphic.height(); }

signals:
    void changed();

private:
    QImage m_graphic;
};

} // namespace vx
