#pragma once

#include <QString>

namespace vx {

// Writes a desktop launcher for the program target: a freedesktop .desktop
// file at linkFile (callers name it like "Vilmora-Player.desktop"), starting
// target in its own folder, with description as its comment, and marked
// executable as desktops require. target must be an absolute path; it reaches
// the program as one argument whatever blanks, quotes, '%' or backslashes it
// holds. False when target is relative or the file cannot be written.
bool CreateShellLink(const QString& target, const QString& linkFile, const QString& description);

// The Exec value that starts program without arguments: the path quoted and
// escaped by the Desktop Entry rules.
QString desktopExecValue(const QString& program);

} // namespace vx
