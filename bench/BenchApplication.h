#pragma once

// The benchmark main makes no Qt application; benchmarks that need fonts,
// pictures or widgets make one here, offscreen, the first time they ask.
namespace vx::bench {

void ensureGuiApplication();
// True when the application is a widget application (one made earlier by a
// benchmark that only asked for a GUI application cannot be replaced).
bool ensureWidgetApplication();

} // namespace vx::bench
