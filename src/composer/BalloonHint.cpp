/*
 * Places a tooltip-like window next to a control and keeps it there. The constructor hooks an
 * event filter into the control and its parents up to the window, and eventFilter answers their
 * moves, size changes, showing and hiding with follow, which hides the balloon or puts it at
 * wantedPosition. m_anchor is a guarded pointer, so a destroyed control reads as null and the
 * balloon hides.
 */
#include "composer/BalloonHint.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace vx {

TBalloonHint::TBalloonHint(
    QWidget* owner, QWidget* anchor, Side side, const QString& header, const QString& text)
    : QFrame(owner, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_anchor(anchor)
    , m_side(side)
{
    // The style sheet selects the frame by this name, so both must change together.
    setObjectName(QStringLiteral("BalloonHint"));
    setFrameShape(QFrame::Box);
    setStyleSheet(QStringLiteral("QFrame#BalloonHint { background: #ffffe1; border: 1px solid "
                                 "#808080; border-radius: 6px; } QLabel { background: transparent; }"));
    auto* layout = new QVBoxLayout(this);
    auto* headerLabel = new QLabel(header, this);
    headerLabel->setObjectName(QStringLiteral("BalloonHeader"));
    QFont bold = headerLabel->font();
    bold.setBold(true);
    headerLabel->setFont(bold);
    auto* textLabel = new QLabel(text, this);
    textLabel->setObjectName(QStringLiteral("BalloonText"));
    textLabel->setMaximumWidth(360);
    textLabel->setWordWrap(true);
    layout->addWidget(headerLabel);
    layout->addWidget(textLabel);
    adjustSize();
    // The control's place on the screen changes with its own geometry and
    // with that of every widget around it up to its window.
    for (QWidget* w = anchor; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->installEventFilter(this);
    }
}

QPoint TBalloonHint::wantedPosition() const
{
    const QWidget* anchor = m_anchor.data();
    if (anchor == nullptr) {
        return pos();
    }
    // A control 80 wide under a balloon 200 wide has its middle at 40, so the balloon starts 60
    // left of the control's edge.
    const QPoint middle = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    QPoint at(middle.x() - width() / 2, middle.y());
    if (m_side == Side::Above) {
        at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());
    }
    return at;
}

void TBalloonHint::follow()
{
    const QWidget* anchor = m_anchor.data();
    if (anchor == nullptr || !anchor->isVisible()
        || (anchor->window()->windowState() & Qt::WindowMinimized)) {
        hide();
        return;
    }
    move(wantedPosition());
    show();
}

void TBalloonHint::dismiss()
{
    // The event filters stay installed until the deferred deletion; with no anchor, a late event
    // makes follow hide the balloon instead of showing it again.
    m_anchor = nullptr;
    hide();
    deleteLater();
}

bool TBalloonHint::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        follow();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace vx
