#include "composer/Application.h"

#include "common/ErrorLog.h"
#include "common/ExceptionText.h"

namespace vx {

bool NotifyGuarded(const std::function<bool()>& deliver) noexcept
{
    try {
        return deliver();
    } catch (...) {
        // Also a failure to build the text must not escape: an exception
        // leaving notify ends the process.
        try {
            ErrorLog& log = ProgramErrorLog();
            log.add(log.category(), "Exception: " + ExceptionLogTextFor(std::current_exception()));
        } catch (...) {
        }
        return false;
    }
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    return NotifyGuarded([&] { return QApplication::notify(receiver, event); });
}

} // namespace vx
