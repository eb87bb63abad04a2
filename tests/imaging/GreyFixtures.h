#pragma once

#include <QImage>

#include <vector>

// Tiny grey pictures written and read as rows of values, for tests whose
// expected pixels are worked out by hand.
namespace vx::test {

using Rows = std::vector<std::vector<int>>;

// A grey picture from rows of values.
inline QImage grey(const Rows& rows)
{
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int v = rows[size_t(y)][size_t(x)];
            image.setPixel(x, y, qRgb(v, v, v));
        }
    }
    return image;
}

// The values of a grey picture; -1 where the three channels differ.
inline Rows values(const QImage& image)
{
    Rows rows(size_t(image.height()), std::vector<int>(size_t(image.width()), 0));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            rows[size_t(y)][size_t(x)] = qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) ? qRed(c) : -1;
        }
    }
    return rows;
}

// value = 10 * y + x + 1, so every pixel tells where it came from.
inline QImage numbered(int w, int h)
{
    Rows rows(size_t(h), std::vector<int>(size_t(w), 0));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            rows[size_t(y)][size_t(x)] = 10 * y + x + 1;
        }
    }
    return grey(rows);
}

} // namespace vx::test
