#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace vx::test {

// The largest difference of one colour channel between two pictures of the
// same size; JPEG round trips are compared against a tolerance with it.
inline int maxChannelDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({ worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    }
    return worst;
}

} // namespace vx::test
