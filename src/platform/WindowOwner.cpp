#include "platform/WindowOwner.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vx {

namespace {

// The visible ordinary window `widget` lies in, going from a pop-up or tool
// tip to the window that opened it.
QWidget* ordinaryWindow(QWidget* widget)
{
    while (widget) {
        widget = widget->window();
        const Qt::WindowType type = widget->windowType();
        if (widget->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
            && type != Qt::Desktop) {
            return widget;
        }
        widget = widget->parentWidget();
    }
    return nullptr;
}

// Brings the owned window up, active, whenever its owner is activated. It lives as
// long as the owned window.
class OwnedWindowKeeper final : public QObject {
public:
    explicit OwnedWindowKeeper(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* window = m_window.data();
        if (event->type() == QEvent::WindowActivate && window && window->isVisible()
            && !window->isMinimized()) {
            window->raise();
            // A click on a window the owner blocks reaches the owner in several
            // steps, and the window manager may raise the owner after this
            // raise. Once those events are in, hand the activation on as well:
            // the window manager raises an activated window above its owner,
            // whatever order the steps came in.
            QTimer::singleShot(0, window, [window] {
                if (window->isVisible() && !window->isMinimized()) {
                    window->raise();
                    window->activateWindow();
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

QWidget* ActiveOwnerWindow(QWidget* fallback)
{
    if (QWidget* active = ordinaryWindow(QApplication::activeWindow())) {
        return active;
    }
    if (QWidget* modal = ordinaryWindow(QApplication::activeModalWidget())) {
        return modal;
    }
    return fallback;
}

void SetWindowOwner(QWidget* window, QWidget* owner)
{
    if (!window || !owner || !window->isWindow()) {
        return;
    }
    QWidget* top = owner->window();
    if (top == window) {
        return;
    }
    // Both need their window-system windows to name one as the other's owner.
    top->winId();
    window->winId();
    window->windowHandle()->setTransientParent(top->windowHandle());
}

void KeepAboveOwner(QWidget* window)
{
    if (!window || !window->isWindow() || !window->parentWidget()) {
        return;
    }
    window->parentWidget()->window()->installEventFilter(new OwnedWindowKeeper(window));
}

} // namespace vx
