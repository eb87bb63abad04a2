#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdlib>

namespace vx::test {

// Four flat quarters (red, green, blue, yellow), so that size, orientation
// and colour survive every codec and can be checked by looking at the
// middle of each quarter.
inline QImage quarters(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            image.setPixel(x, y,
                !bottom ? (right ? qRgb(0, 200, 0) : qRgb(220, 0, 0))
                        : (right ? qRgb(230, 230, 0) : qRgb(0, 0, 210)));
        }
    }
    return image;
}

// The largest channel difference between two colours.
inline int colourDistance(QRgb a, QRgb b)
{
    return std::max(
        { std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

// The largest distance between the middles of the four quarters of two
// pictures of the same proportions.
inline int quarterDistance(const QImage& got, const QImage& want)
{
    int worst = 0;
    for (const double fx : { 0.25, 0.75 }) {
        for (const double fy : { 0.25, 0.75 }) {
            worst = std::max(worst,
                colourDistance(got.pixel(int(got.width() * fx), int(got.height() * fy)),
                    want.pixel(int(want.width() * fx), int(want.height() * fy))));
        }
    }
    return worst;
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::abort();
    }
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace vx::test
