/*
 * Stores a slot's image, then signals, even for equal images.
 */
#include "effects/view/Picture.h"

namespace vx {

TPicture::TPicture(QObject* parent)
    : QObject(parent)
{
}

void TPicture::setGraphic(const QImage& image)
{
    m_graphic = image;
    emit changed();
}

} // namespace vx
