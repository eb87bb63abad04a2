/*
 * Paints a vertical two-colour gradient and tints widgets lying on it with the colour found at
 * their top edge.
 */
#include "composer/GradientPage.h"

#include <QLinearGradient>
#include <QPainter>

namespace vx {

GradientPage::GradientPage(ColorRef startColor, ColorRef endColor, QWidget* parent)
    : QWidget(parent)
    , m_start(startColor)
    , m_end(endColor)
{
}

ColorRef GradientPage::colorAt(int y) const
{
    // qMax keeps the height at 2 or more, also for a page not yet laid out.
    return GradientColorAt({ m_start, m_end }, y, qMax(2, height()));
}

void GradientPage::blend(const QList<QWidget*>& children)
{
    for (QWidget* child : children) {
        // mapTo needs this page as an ancestor of the child, direct or not.
        const int top = child->mapTo(this, QPoint(0, 0)).y();
        QPalette palette = child->palette();
        palette.setColor(QPalette::Window, colorRefToQColor(colorAt(top)));
        child->setPalette(palette);
        child->setAutoFillBackground(true);
    }
}

void GradientPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, colorRefToQColor(m_start));
    gradient.setColorAt(1, colorRefToQColor(m_end));
    painter.fillRect(rect(), gradient);
}

} // namespace vx
