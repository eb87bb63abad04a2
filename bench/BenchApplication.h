#pragma once

// The benchmark main makes no Qt application; benchmarks that need fonts,
// pictures or widgets make one here, offscreen, the first time they ask.
#include <QImage>

namespace vx::bench {

// A 4000 x 3000 picture with photo-like content: smooth shading plus grain,
// so that it compresses like a camera photo; the same for the same seed.
QImage grainyPhoto(unsigned seed);

void ensureGuiApplication();
// True when the application is a widget application (one made earlier by a
// benchmark that only asked for a GUI application cannot be replaced).
bool ensureWidgetApplication();

} // namespace vx::bench
