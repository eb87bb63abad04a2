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
// window), above that owner: whenever the owner gets the focus or a click,
// `window` comes up over it without taking the focus. Window managers keep a
// modal owner above the windows it owns when they bring it up; this keeps the
// owned one in sight.
void KeepAboveOwner(QWidget* window);

} // namespace vx
