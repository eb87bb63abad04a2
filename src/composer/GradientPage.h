#pragma once

#include "common/Colors.h"

#include <QWidget>

namespace vx {

// A page with a vertical colour gradient behind its controls. Group boxes on
// it take the gradient's colour at their own top, so they blend in.
class GradientPage : public QWidget {
    Q_OBJECT
public:
    explicit GradientPage(ColorRef startColor, ColorRef endColor, QWidget* parent = nullptr);

    // The gradient's colour at a height of the page.
    ColorRef colorAt(int y) const;
    // Gives every listed child the colour at its top.
    void blend(const QList<QWidget*>& children);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorRef m_start;
    ColorRef m_end;
};

} // namespace vx
