#pragma once

#include "platform/JpegIO.h"
#include "support/TestEnv.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace vx::test {

// A picture in one colour with a darker ellipse in its middle.
inline QImage testPicture(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setBrush(colour.darker(160));
    painter.drawEllipse(QRect(QPoint(size.width() / 4, size.height() / 4), size / 2));
    painter.end();
    return image;
}

inline void makeJpeg(const QString& path, QSize size, QColor colour)
{
    writeJpeg(testPicture(size, colour), path, 90);
}

// A show folder of three pictures with their thumbnails, one of them under
// its working-copy name, the list lines the main window hands over for them,
// and a data folder that does not exist yet.
struct PrintModuleShow {
    QString root;
    QString show;
    QString data;
    QStringList list;

    explicit PrintModuleShow(const QString& name)
        : root(freshDir(name))
        , show(root + "show/")
        , data(root + "data/")
    {
        QDir().mkpath(show);
        makeJpeg(show + "Wide.jpg", { 1600, 1000 }, QColor(70, 130, 190));
        makeJpeg(show + "Tall.jpg", { 1000, 1600 }, QColor(190, 150, 70));
        makeJpeg(show + "Beach_tif_ff.jpg", { 800, 800 }, QColor(80, 160, 90));
        for (const char* picture : { "Wide.jpg", "Tall.jpg", "Beach_tif_ff.jpg" }) {
            makeJpeg(show + "_THUMB_" + picture, { 70, 50 }, QColor(120, 120, 120));
        }
        list = { show + "_THUMB_Wide.jpg|Wide.jpg|Harbour", show + "_THUMB_Tall.jpg|Tall.jpg|",
            show + "_THUMB_Beach_tif_ff.jpg|Beach.tif|Beach at noon" };
    }
};

} // namespace vx::test
