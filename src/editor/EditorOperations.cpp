/*
 * Turns, crops, scales and repairs pictures, and keeps undo states as numbered files. The picture
 * functions leave their input unchanged and return a result; those that touch pixels directly
 * first bring the picture to 32 bits through asRgb32(), because they read and write rows as QRgb.
 * UndoFiles is a stack on disk whose only state in memory is the folder and a count: push() writes
 * the file after the newest one, pop() reads the newest, and both move the count only after the
 * file work succeeded.
 */
#include "editor/EditorOperations.h"

#include "common/FileError.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureWriter.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// 32 bits per pixel, with the alpha channel of a picture that has one.
QImage asRgb32(const QImage& picture)
{
    // Premultiplied formats are converted too, so that colour channels can be read and changed
    // without regard to alpha.
    if (picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32) {
        return picture;
    }
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// Moves every pixel to `to`(x, y) in a picture of the given size; exact, no resampling.
template <typename Target> QImage movedPixels(const QImage& source, const QSize& size, Target to)
{
    // The new picture starts with undefined pixels, so `to` must reach each place of the result
    // exactly once and never leave it. The source must have 32 bits per pixel.
    QImage result(size, source.format());
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QPoint p = to(x, y);
            reinterpret_cast<QRgb*>(result.scanLine(p.y()))[p.x()] = line[x];
        }
    }
    return result;
}

} // namespace

QImage turnedPicture(const QImage& picture, TurnKind kind, double degrees)
{
    if (picture.isNull()) {
        return picture;
    }
    const QImage source = asRgb32(picture);
    const int w = source.width();
    const int h = source.height();
    switch (kind) {
    case TurnKind::Right:
        // With a 3 by 2 picture the result is 2 by 3, and the top left pixel (0, 0) goes to (1,
        // 0), the top right corner.
        return movedPixels(source, QSize(h, w), [h](int x, int y) { return QPoint(h - 1 - y, x); });
    case TurnKind::Left:
        return movedPixels(source, QSize(h, w), [w](int x, int y) { return QPoint(y, w - 1 - x); });
    case TurnKind::Half:
        return movedPixels(
            source, QSize(w, h), [w, h](int x, int y) { return QPoint(w - 1 - x, h - 1 - y); });
    case TurnKind::UpsideDown:
        return movedPixels(source, QSize(w, h), [h](int x, int y) { return QPoint(x, h - 1 - y); });
    case TurnKind::MirrorLeftRight:
        return movedPixels(source, QSize(w, h), [w](int x, int y) { return QPoint(w - 1 - x, y); });
    case TurnKind::Free:
        break;
    }
    // Whole quarter turns stay exact.
    const double normal = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    // The angle has been brought into 0 to 360, so -90 became 270 and is handled as a left turn
    // below. The second test catches angles a hair below zero, which end up just under 360.
    if (std::abs(normal) < 1e-9 || std::abs(normal - 360.0) < 1e-9) {
        return source.copy();
    }
    for (const auto& [angle, quarter] :
        { std::pair { 90.0, TurnKind::Right }, { 180.0, TurnKind::Half }, { 270.0, TurnKind::Left } }) {
        if (std::abs(normal - angle) < 1e-9) {
            // This calls itself only once, since the fixed kinds return from the switch above.
            return turnedPicture(source, quarter);
        }
    }
    QTransform turn;
    turn.rotate(degrees);
    // The box around the turned picture gives the canvas: 100 by 50 at 45 degrees needs about
    // 106.07 each way, so 107 by 107. Taking off 1e-6 before rounding up keeps floating-point
    // noise from adding an empty row or column.
    const QRectF bounds = turn.mapRect(QRectF(0, 0, w, h));
    const QSize size(std::max(1, int(std::ceil(bounds.width() - 1e-6))),
        std::max(1, int(std::ceil(bounds.height() - 1e-6))));
    const bool alpha = source.hasAlphaChannel();
    QImage result(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin must move to the middle of the canvas before the rotation; drawing from minus
    // half the picture's size then turns the picture about its own centre.
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    painter.rotate(degrees);
    if (alpha) {
        // The picture's own transparency stays; only the corners are white.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    }
    painter.drawImage(QPointF(-w / 2.0, -h / 2.0), source);
    painter.end();
    return alpha ? result.convertToFormat(QImage::Format_ARGB32) : result;
}

QImage croppedPicture(const QImage& picture, const QRect& area)
{
    // A rectangle dragged from right to left or upwards has negative sides, which normalized()
    // turns round. Without the cut, copy() would add blank pixels for the part outside the
    // picture.
    const QRect inside = area.normalized().intersected(picture.rect());
    if (inside.isEmpty()) {
        return QImage();
    }
    return picture.copy(inside);
}

QImage resizedPicture(const QImage& picture, const QSize& size)
{
    if (picture.isNull()) {
        return picture;
    }
    // scaled() returns a null picture for an empty size, hence the lower limit of 1 per side.
    return picture.scaled(QSize(std::max(1, size.width()), std::max(1, size.height())), Qt::IgnoreAspectRatio,
        Qt::SmoothTransformation);
}

const std::array<QColor, 6>& eyeColours()
{
    // The order is fixed by the callers' index; eyeLightness() relies on black being entry 0.
    static const std::array<QColor, 6> colours { QColor(0, 0, 0), QColor(104, 150, 196),
        QColor(120, 155, 119), QColor(128, 128, 128), QColor(18, 10, 7), QColor(96, 144, 150) };
    return colours;
}

int eyeLightness(int colourIndex, int sliderLightness)
{
    // Black can fall below zero, as a slider at 10 gives -10; withoutRedEyes() limits the value to
    // 0..100.
    return colourIndex == 0 ? sliderLightness - 20 : sliderLightness;
}

double paperPrintRatio(int format, bool vertical)
{
    static const std::array<std::pair<int, int>, 4> formats { { { 9, 13 }, { 10, 15 }, { 13, 18 },
        { 20, 30 } } };
    // An index out of range takes the nearest format. Format 1 gives 15 / 10 = 1.5 when vertical
    // and 10 / 15, about 0.67, otherwise.
    const auto [shortSide, longSide] = formats[size_t(std::clamp(format, 0, 3))];
    return vertical ? double(longSide) / shortSide : double(shortSide) / longSide;
}

QImage withoutRedEyes(
    const QImage& picture, const QRect& bounds, const QColor& eyeColour, int threshold, int lightness)
{
    QImage result = asRgb32(picture).copy();
    const QRect area = bounds.normalized().intersected(result.rect());
    if (area.isEmpty()) {
        return result;
    }
    // The ellipse comes from the whole bounds, not from the part cut to the picture, so it keeps
    // its shape when it hangs over an edge. Since the area is not empty, both radii are at least
    // 0.5 and can be divided by.
    const QRectF ellipse = QRectF(bounds.normalized());
    const double cx = ellipse.center().x();
    const double cy = ellipse.center().y();
    const double rx = ellipse.width() / 2.0;
    const double ry = ellipse.height() / 2.0;
    const double light = std::clamp(lightness, 0, 100) / 100.0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            // The pixel's centre must lie inside the ellipse.
            const double dx = (x + 0.5 - cx) / rx;
            const double dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy > 1.0) {
                continue;
            }
            const QRgb pixel = line[x];
            const int r = qRed(pixel);
            const int g = qGreen(pixel);
            const int b = qBlue(pixel);
            // With a threshold of 100, the pixel (200, 100, 90) counts as red because 100 is not
            // below 200 / 4 = 50; (200, 160, 90) has a lead of only 40 and stays.
            if (r < threshold || r - std::max(g, b) < r / 4) {
                continue;
            }
            // The eye colour at the chosen lightness, lifted by the light the
            // pixel had besides its red.
            const double own = (g + b) / 2.0 / 255.0;
            // The factor 0.5 lets the pixel's own light lift a channel at most halfway to white.
            // With eye 104, light 0.5 and green and blue at 51, own is 0.2 and the value 52 + 203
            // * 0.2 * 0.5 = 72.3, stored as 72.
            auto channel = [&](int eye) {
                const double value = eye * light + (255.0 - eye * light) * own * 0.5;
                return std::clamp(int(std::lround(value)), 0, 255);
            };
            line[x] = qRgba(channel(eyeColour.red()), channel(eyeColour.green()), channel(eyeColour.blue()),
                qAlpha(pixel));
        }
    }
    return result;
}

UndoFiles::UndoFiles(const QString& folder)
    : m_folder(folder)
{
}

QString UndoFiles::fileName(int number) const
{
    return QDir(m_folder).filePath(QStringLiteral("UNDO_%1.bmp").arg(number));
}

bool UndoFiles::isUndoFileName(const QString& name)
{
    // Accepts numbers from 1 to nine digits without leading zeros, so "UNDO_0.bmp" and
    // "UNDO_01.bmp" are not taken for undo files.
    static const QRegularExpression pattern(QStringLiteral("^UNDO_[1-9][0-9]{0,8}\\.bmp$"));
    return pattern.match(name).hasMatch();
}

bool UndoFiles::push(const QImage& picture, QString* error)
{
    if (m_folder.isEmpty() || picture.isNull()) {
        if (error) {
            *error = QStringLiteral("no picture");
        }
        return false;
    }
    try {
        // The count still names the last good state here. A file left behind by pop() or reset()
        // has this number or a higher one and is replaced when its turn comes.
        savePicture(picture, fileName(m_count + 1), SaveFormat::Bmp32);
    } catch (const FileError& e) {
        if (error) {
            *error = e.reason();
        }
        return false;
    }
    ++m_count;
    return true;
}

bool UndoFiles::pop(QImage* picture, QString* error)
{
    if (m_count < 1) {
        if (error) {
            *error = QStringLiteral("nothing to undo");
        }
        return false;
    }
    try {
        // Loading into a local keeps the caller's picture unchanged on failure; an empty result is
        // thrown so that it reports through the same handler as a read error.
        QImage loaded = loadPicture(fileName(m_count));
        if (loaded.isNull()) {
            throw FileError(fileName(m_count), QStringLiteral("empty picture"));
        }
        *picture = loaded;
    } catch (const FileError& e) {
        if (error) {
            *error = e.path() + QStringLiteral(": ") + e.reason();
        }
        return false;
    }
    --m_count;
    return true;
}

void UndoFiles::removeFiles()
{
    // An empty folder name would make QDir look in the current directory and delete matching files
    // there.
    if (!m_folder.isEmpty()) {
        QDir dir(m_folder);
        for (const QString& name : dir.entryList(QDir::Files)) {
            if (isUndoFileName(name)) {
                QFile::remove(dir.filePath(name));
            }
        }
    }
    m_count = 0;
}

} // namespace vx
