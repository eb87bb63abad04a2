/*
 * Turns the model's picture rows into one text line each, in row order.
 */
#include "show/GalleryRequest.h"

#include "show/ShowModel.h"

namespace vx {

QStringList GalleryPictureList(const ShowModel& model)
{
    QStringList lines;
    for (const PictureRow& row : model.pictures().rows()) {
        lines << row.path + QStringLiteral(" | ") + row.text;
    }
    return lines;
}

} // namespace vx
