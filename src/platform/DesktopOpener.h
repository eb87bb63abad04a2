#pragma once

#include <QString>

#include <functional>

namespace vx {

// Qt hands a document or web address to the desktop's opener (xdg-open)
// without waiting for it, so "no program on this computer opens this" would
// never reach the user. Once this is called, every file, http and https
// address that ShellOpenDocument and OpenUrlInBrowser pass on goes to
// xdg-open as a child the program watches: when it cannot be started, or
// ends with an error (nothing set up for the type, or the program it chose
// failed), notOpened is called on the main thread with the local path or the
// address. xdg-open may run as long as the program it opened; it is never
// stopped, not even when this program ends.
void WatchDesktopOpening(std::function<void(const QString& name)> notOpened);

// Back to Qt's own way: xdg-open started without being watched.
void StopWatchingDesktopOpening();

// Openings handed to xdg-open that have not ended yet.
int DesktopOpeningsRunning();

} // namespace vx
