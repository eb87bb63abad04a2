/*
 * Paints the navigation buttons of the web gallery in code and saves them as GIF files. A set
 * number picks the colours, one routine paints the button face and then the symbol over it, and
 * the saving function joins each image to its file name by position. The name list and the image
 * list must therefore keep the same order: show, gallery, previous, home, next. The first failed
 * save ends the run, and files saved before it stay in the folder.
 */
#include "gallery/GalleryGenerator.h"

#include "common/FileError.h"
#include "common/PathUtils.h"
#include "imaging/PictureWriter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace vx {

namespace {

struct ButtonStyle {
    QColor top; // face colour at the top
    QColor bottom; // face colour at the bottom
    QColor edge;
    QColor symbol;
    QColor page; // the page colour around the rounded button
};

// Set 0 and any number without a case of its own get the blue colours of the default branch.
ButtonStyle styleOf(int set)
{
    switch (set) {
    case 1:
        return { QColor(0xF4, 0xF4, 0xF4), QColor(0xA8, 0xA8, 0xA8), QColor(0x60, 0x60, 0x60),
            QColor(0x30, 0x30, 0x30), QColor(0xFF, 0xFF, 0xFF) };
    case 2:
        return { QColor(0xFF, 0xC8, 0x60), QColor(0xD0, 0x60, 0x10), QColor(0x80, 0x30, 0x00),
            QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF) };
    default:
        return { QColor(0x70, 0xA8, 0xF0), QColor(0x10, 0x40, 0xA0), QColor(0x08, 0x20, 0x60),
            QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF) };
    }
}

enum class Symbol { Show, Gallery, Previous, Home, Next };

QImage drawButton(int set, Symbol symbol)
{
    const ButtonStyle style = styleOf(set);
    const bool wide = symbol == Symbol::Show || symbol == Symbol::Gallery;
    const int width = wide ? 72 : 40;
    const int height = 32;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(style.page);
    QPainter p(&image);
    // Hard edges add no blended colours to the picture, which is later saved as a GIF with at most
    // 256 colours.
    p.setRenderHint(QPainter::Antialiasing, false);
    // The half pixel inset centres the one pixel outline on whole pixels: at width 40 the face
    // runs from 0.5 to 39.5, so no part of the line is cut off.
    const QRectF face(0.5, 0.5, width - 1.0, height - 1.0);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, style.top);
    gradient.setColorAt(1, style.bottom);
    p.setPen(QPen(style.edge, 1));
    p.setBrush(gradient);
    p.drawRoundedRect(face, 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(style.symbol);
    const qreal cx = width / 2.0;
    const qreal cy = height / 2.0;
    switch (symbol) {
    case Symbol::Show: {
        // A play triangle next to a small picture frame.
        p.drawPolygon(QPolygonF({ QPointF(cx + 6, cy - 9), QPointF(cx + 22, cy), QPointF(cx + 6, cy + 9) }));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(style.symbol, 2));
        p.drawRect(QRectF(cx - 24, cy - 8, 22, 16));
        p.drawLine(QPointF(cx - 22, cy + 6), QPointF(cx - 15, cy - 2));
        p.drawLine(QPointF(cx - 15, cy - 2), QPointF(cx - 9, cy + 4));
        break;
    }
    case Symbol::Gallery: {
        // Three by two thumbnails.
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column) {
                // Cells start 14 apart and are 11 wide, so 3 pixels stay between them. With cx =
                // 36 they begin at x = 16, 30 and 44.
                p.drawRect(QRectF(cx - 20 + column * 14, cy - 10 + row * 11, 11, 8));
            }
        }
        break;
    }
    case Symbol::Previous:
        p.drawPolygon(QPolygonF({ QPointF(cx + 8, cy - 10), QPointF(cx - 9, cy), QPointF(cx + 8, cy + 10) }));
        break;
    case Symbol::Next:
        p.drawPolygon(QPolygonF({ QPointF(cx - 8, cy - 10), QPointF(cx + 9, cy), QPointF(cx - 8, cy + 10) }));
        break;
    case Symbol::Home:
        p.drawPolygon(
            QPolygonF({ QPointF(cx, cy - 11), QPointF(cx + 11, cy - 1), QPointF(cx - 11, cy - 1) }));
        p.drawRect(QRectF(cx - 7, cy - 1, 14, 11));
        // The door takes the face's lower colour, so it looks cut out of the house.
        p.setBrush(style.bottom);
        p.drawRect(QRectF(cx - 2, cy + 3, 4, 7));
        break;
    }
    p.end();
    return image;
}

} // namespace

QStringList GalleryButtonNames()
{
    return { QStringLiteral("brindelux.gif"), QStringLiteral("gallery.gif"), QStringLiteral("previous.gif"),
        QStringLiteral("home.gif"), QStringLiteral("next.gif") };
}

QList<QImage> GalleryButtonImages(int set)
{
    // Settings may carry a number outside the range; it falls back to the first set instead of
    // failing.
    if (set < 0 || set >= kGalleryButtonSetCount) {
        set = 0;
    }
    return { drawButton(set, Symbol::Show), drawButton(set, Symbol::Gallery),
        drawButton(set, Symbol::Previous), drawButton(set, Symbol::Home), drawButton(set, Symbol::Next) };
}

bool SaveButtonImages(const QString& folder, int set, QString* error)
{
    const QString base = withTrailingSlash(folder);
    const QStringList names = GalleryButtonNames();
    const QList<QImage> images = GalleryButtonImages(set);
    for (int i = 0; i < kGalleryButtonCount; ++i) {
        try {
            savePicture(images[i], base + names[i], SaveFormat::Gif8);
        } catch (const FileError& failure) {
            // The error text is optional, the false result is not.
            if (error) {
                *error = QString::fromStdString(failure.what());
            }
            return false;
        }
    }
    return true;
}

} // namespace vx
