#pragma once

#include <QFrame>
#include <QPointer>

namespace vx {

// A help balloon pointing at a control: a small window of its own (it may
// reach over the edge of the window it belongs to) with a bold header and a
// text. It keeps to its control: whenever the control, its window or a widget
// between them moves or changes size, the balloon moves with it, and it stays
// hidden while the control cannot be seen or its window is minimised.
class TBalloonHint : public QFrame {
public:
    // Below the middle of the control, or just above it.
    enum class Side { Below, Above };

    TBalloonHint(QWidget* owner, QWidget* anchor, Side side, const QString& header, const QString& text);

    QWidget* anchor() const { return m_anchor; }
    // Where the balloon's top-left corner belongs for the control's place now.
    QPoint wantedPosition() const;
    // Moves to the control, or hides while it cannot be seen.
    void follow();
    // Puts the balloon away for good: it no longer follows its control and
    // goes as soon as the program returns to its event loop.
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_anchor;
    Side m_side;
};

} // namespace vx
