/*
 * Provides common parts for the editor's dialogs: a modal base with a shared look, a widget that
 * shows a picture fitted to its size, and a function for small preview copies. The base takes its
 * title, background and language from one look, which setLook stores before using it. The picture
 * widget derives painting and mouse positions from the same rectangle, so its signals carry
 * picture coordinates that match what is seen.
 */
#include "editor/EditorDialogParts.h"

#include "editor/EditorTexts.h"
#include "imaging/PictureFile.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vx {

TEditorDialog::TEditorDialog(QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
}

void TEditorDialog::setLook(const EditorDialogLook& look)
{
    m_look = look;
    setWindowTitle(m_look.productName);
    applyBackground();
    applyTexts();
}

QString TEditorDialog::languageId() const
{
    return editorLanguageId(m_look.languageIndex);
}

void TEditorDialog::showEvent(QShowEvent* event)
{
    setWindowTitle(m_look.productName);
    applyBackground();
    QDialog::showEvent(event);
}

void TEditorDialog::resizeEvent(QResizeEvent* event)
{
    // The gradient is laid out in pixels over the dialog's height, so each new size needs a new
    // one.
    applyBackground();
    QDialog::resizeEvent(event);
}

void TEditorDialog::applyBackground()
{
    QPalette pal = palette();
    const QColor start = m_look.gradientStart.isValid() ? m_look.gradientStart : QColor(Qt::white);
    // Without a valid end colour the gradient runs from the start colour to itself, which gives a
    // plain area.
    const QColor end = m_look.gradientEnd.isValid() ? m_look.gradientEnd : start;
    if (m_look.showGradients) {
        // The height is kept at 1 or more so that the gradient has a length.
        QLinearGradient gradient(0, 0, 0, std::max(1, height()));
        gradient.setColorAt(0, start);
        gradient.setColorAt(1, end);
        pal.setBrush(QPalette::Window, QBrush(gradient));
    } else {
        pal.setBrush(QPalette::Window, QGuiApplication::palette().window());
    }
    setPalette(pal);
    setAutoFillBackground(true);
}

FittedPicture::FittedPicture(QWidget* parent)
    : QWidget(parent)
{
    // With tracking on, moved is also sent when no button is held.
    setMouseTracking(true);
    setMinimumSize(80, 60);
}

void FittedPicture::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

QRectF FittedPicture::pictureRect() const
{
    if (m_picture.isNull()) {
        return {};
    }
    // The factor 1.0 keeps small pictures at their own size. In an 800 x 600 widget, a 1600 x 1200
    // picture is halved, while a 400 x 300 one stays as it is and starts at 200, 150.
    const double scale
        = std::min({ 1.0, double(width()) / m_picture.width(), double(height()) / m_picture.height() });
    const QSizeF size(m_picture.width() * scale, m_picture.height() * scale);
    return { QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size };
}

QPointF FittedPicture::toPicture(const QPointF& at) const
{
    const QRectF r = pictureRect();
    if (r.isEmpty()) {
        return {};
    }
    // Undoes the shift and the scaling: with a 1600 x 1200 picture shown at 800 x 600, the point
    // 100, 50 becomes 200, 100. Points beside the picture are not clamped and give negative or too
    // large values; without a picture the result is 0, 0.
    return { (at.x() - r.left()) * m_picture.width() / r.width(),
        (at.y() - r.top()) * m_picture.height() / r.height() };
}

void FittedPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pictureRect(), m_picture);
    }
}

void FittedPicture::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT pressed(toPicture(event->position()), event->button());
}

void FittedPicture::mouseMoveEvent(QMouseEvent* event)
{
    // A move event has no single triggering button, so the set of held buttons is sent instead.
    Q_EMIT moved(toPicture(event->position()), event->buttons());
}

void FittedPicture::mouseReleaseEvent(QMouseEvent* event)
{
    Q_EMIT released(toPicture(event->position()), event->button());
}

QImage previewCopy(const QImage& picture, const QSize& box)
{
    if (picture.isNull() || box.isEmpty()) {
        return picture;
    }
    const QSize size = fittedSize(picture.size(), box);
    // A picture that already fits is not enlarged, only converted to RGB32. A null picture or an
    // empty box skips even that and returns the input in its own format.
    if (size.width() >= picture.width() && size.height() >= picture.height()) {
        return picture.convertToFormat(QImage::Format_RGB32);
    }
    return shrinkPicture(picture.convertToFormat(QImage::Format_RGB32), size);
}

} // namespace vx
