#pragma once

#include <QImage>

namespace vx::test {

constexpr QRgb kQuadrantRed = 0xFFFF0000;
constexpr QRgb kQuadrantGreen = 0xFF00FF00;
constexpr QRgb kQuadrantBlue = 0xFF0000FF;
constexpr QRgb kQuadrantYellow = 0xFFFFFF00;

// A picture in four colours, so that every turn and mirror shows: red top
// left, green top right, blue bottom left, yellow bottom right.
inline QImage quadrantPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool top = y < height / 2;
            const bool left = x < width / 2;
            image.setPixel(x, y,
                top ? (left ? kQuadrantRed : kQuadrantGreen) : (left ? kQuadrantBlue : kQuadrantYellow));
        }
    }
    return image;
}

} // namespace vx::test
