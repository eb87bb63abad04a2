#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace vx {

// Qt hands a document or web address to the desktop's opener (xdg-open)
// without waiting for it, so "no program on this computer opens this" would
// never reach the user. Once this is called, every file, http and https
// address that ShellOpenDocument and OpenUrlInBrowser pass on goes to
// xdg-open as a child the program watches, and notOpened is called on the
// main thread with the local path or the address when the hand-off fails:
// xdg-open cannot be started, or it ends within its hand-off time with an
// error (the file is missing, no tool for it is set up, the program it chose
// failed to start) or by a crash.
//
// What xdg-open reports after its hand-off time is not a failed hand-off.
// Without a desktop service to pass the document to, xdg-open runs the
// program it chose in the foreground and waits for it; that program's exit
// code comes back through xdg-open only when the user closes the document,
// turned into the code of a failed action or passed on as it is. By then
// the document was open for as long as the user wanted it, so that late end,
// whatever its code, is the program's own affair and is not reported.
//
// xdg-open may run as long as the program it opened; it is never stopped,
// not even when this program ends.
void WatchDesktopOpening(std::function<void(const QString& name)> notOpened);

// Back to Qt's own way: xdg-open started without being watched.
void StopWatchingDesktopOpening();

// Openings handed to xdg-open that have not ended yet.
int DesktopOpeningsRunning();
// Of those, the ones still within their hand-off time, whose failure would
// be reported.
int DesktopHandOffsRunning();

// How long after its start xdg-open's own failure is still told apart from
// the later end of the program it started (10 seconds; tests change it).
// Applies to the openings that follow; returns the time it replaces.
std::chrono::milliseconds SetDesktopHandOffTime(std::chrono::milliseconds time);

} // namespace vx
