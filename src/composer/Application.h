#pragma once

#include <QApplication>

#include <functional>

namespace vx {

// Delivers one event and keeps the program running when its handler throws:
// the exception goes to the program's error log as "Exception: " + its log
// text, under the log's category, and nothing is shown to the user.
// Returns what deliver returned, or false after an exception.
bool NotifyGuarded(const std::function<bool()>& deliver) noexcept;

// The program's application object: an exception that escapes an event
// handler is logged and swallowed instead of ending the process.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vx
