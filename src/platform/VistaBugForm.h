#pragma once

class QWidget;

namespace vx {

// Every window passes its keyboard shortcuts to FixForm. Some Windows versions
// lost the drawing of standard controls when Alt was pressed and needed them
// redrawn shortly after; the desktops we run on draw them correctly, so there
// is nothing to do, but the windows keep the call in one place.
class TVistaBugForm {
public:
    static void FixForm(QWidget* form);
};

} // namespace vx
