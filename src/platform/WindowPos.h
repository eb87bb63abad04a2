#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace vx {

// Window positions are kept per top-level window and per screen size in an INI
// file of our own. One section per window and screen size, named
// "<app name>\<window name>\<W>X<H>", holds
//   FormState  0 normal, 1 minimised, 2 maximised
//   Top, Left, Right, Bottom  the normal (not maximised) client rectangle in
//                             screen pixels; Right and Bottom lie just outside
//                             it (Right = Left + width), as Windows counts them.

// The file the positions are kept in. Until a file is set, WindowPos.ini in the
// data folder named after WindowPosAppName(); an empty name returns to that.
QString windowPosFile();
void setWindowPosFile(const QString& fileName);

// The application's name, or the executable's name without extension when the
// application has none.
QString WindowPosAppName();
// "%dX%d" of the primary screen's size, e.g. "1024X768".
QString WindowPosSection();
// "<app name>\<window name>"; a window without an object name goes by its class name.
QString WindowPosKey(const QWidget* form);

// Restores a top-level window's saved position and state for the current
// screen size (a minimised state never comes back). True when a position was
// saved for the window at any screen size; one saved only for other sizes
// leaves the window's rectangle and state as they are. The window is always fitted onto the screen
// afterwards. Other widgets are left alone (false).
bool RestoreFormPlacement(QWidget* form);
// Saves a top-level window's state and normal rectangle for the current
// screen size; other widgets are not saved.
void SaveFormPlacement(QWidget* form);
// Moves and shrinks a top-level window in the normal state so that its frame
// lies on the work area of its screen.
void FitFormOnScreen(QWidget* form);

// The fit as a pure function. rect is the window's outer rectangle; clientArea
// the area a full-screen window's client gets (the work area less one caption);
// a maximised window may overhang every edge by frameWidth. Returns the moved
// and shrunk rectangle.
QRect FitRectOnScreen(
    const QRect& rect, const QRect& clientArea, int captionHeight, int frameWidth, bool maximised);

} // namespace vx
