/*
 * Creates the Qt application object on demand and generates a seeded test picture for the image
 * benchmarks. Both creators leave an existing application alone, so whichever runs first fixes its
 * kind for the rest of the process.
 */
#include "BenchApplication.h"

#include <QApplication>
#include <QRandomGenerator>

#include <algorithm>

namespace vx::bench {

namespace {

// Qt refers to argc and argv for as long as the application lives, so they have static storage.
char g_name[] = "vilmorix_bench";
char* g_argv[] = { g_name, nullptr };
int g_argc = 1;

} // namespace

void ensureGuiApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(g_argc, g_argv);
    }
}

bool ensureWidgetApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(g_argc, g_argv);
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QImage grainyPhoto(unsigned seed)
{
    const int width = 4000, height = 3000;
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.bounded(24u)) - 12;
            // Clamping keeps the grain from wrapping a channel: 0 - 12 stays 0.
            line[x] = qRgb(std::clamp(x * 255 / width + grain, 0, 255),
                std::clamp(y * 255 / height + grain, 0, 255), std::clamp(128 + grain, 0, 255));
        }
    }
    return image;
}

} // namespace vx::bench
