#include "BenchApplication.h"

#include <QApplication>

namespace vx::bench {

namespace {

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

} // namespace vx::bench
