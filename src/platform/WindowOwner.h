#pragma once

class QWidget;

namespace vx {

// The window a new message or dialog belongs to: the program's active
// window, else the modal dialog on top, else `fallback`. Pop-up menus,
// tool tips and splash screens stand for the window they belong to.
QWidget* ActiveOwnerWindow(QWidget* fallback = nullptr);

// Lets `window` belong to the window of `owner` from its next showing on, so
// that the window system keeps it above that window and brings it up with
// it. Who deletes `window` does not change. Nothing happens without an owner
// or when the owner is the window itself.
void SetWindowOwner(QWidget* window, QWidget* owner);

// Keeps `window`, which does not block the window that owns it (its parent's
// window), above that owner. Window managers bring a modal owner up over the
// windows it owns, for instance when the user clicks a window the owner
// blocks; whenever the owner gets the focus or a click, or the window
// manager restacks while the owner has the keyboard, and the window
// manager's stacking order then shows the owner above `window`, `window` is
// raised again, never activated, so the keyboard stays where the user put it.
// Nothing is raised while another modal window (a message, a dialog of the
// owner) is open or another program's window lies over the owner, since a
// raised window goes over all others, nor when the owner got the focus
// without coming up (the focus following the pointer, the keyboard coming
// back as a menu or the window manager's window switch ends). A second call
// for the same window does nothing. The owner is the one of the first call:
// a window later given to another owner is still kept above the first one,
// and nothing is done for it while that first owner is hidden.
void KeepAboveOwner(QWidget* window);

} // namespace vx
