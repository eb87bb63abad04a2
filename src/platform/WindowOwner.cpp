#include "platform/WindowOwner.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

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

// Brings the owned window up, never active, whenever the window manager may
// have raised the owner over it: when the owner gets the keyboard focus,
// becomes active or is clicked. A click reaches this program in several
// steps whose order depends on the window manager; the window manager raises
// the owner before it focuses it, also where it first focuses a window the
// owner blocks and this program hands the focus on. Each raise is queued
// behind the event, so that it follows whatever this program asks the window
// manager for that event. It lives as long as the owned window.
class OwnedWindowKeeper final : public QObject, public QAbstractNativeEventFilter {
public:
    OwnedWindowKeeper(QWidget* window, QWidget* owner)
        : QObject(window)
        , m_window(window)
        , m_owner(owner)
    {
        owner->installEventFilter(this);
        watchOwnerWindow();
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
    }

    // The window system's own focus events: on a click the window manager
    // focuses the owner again where the program sees it active all along and
    // reports no activation.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_FOCUS_IN) {
            const QWindow* owner = m_owner ? m_owner->windowHandle() : nullptr;
            if (owner && owner->handle()
                && reinterpret_cast<const xcb_focus_in_event_t*>(event)->event == owner->winId()) {
                raiseSoon();
            }
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WinIdChange:
            if (watched == m_owner) {
                watchOwnerWindow();
            }
            break;
        case QEvent::WindowActivate:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            raiseSoon();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Mouse events reach the owner's window-system window, not the owner.
    void watchOwnerWindow()
    {
        if (QWindow* handle = m_owner ? m_owner->windowHandle() : nullptr) {
            handle->installEventFilter(this);
        }
    }

    void raiseSoon()
    {
        if (m_raisePending) {
            return;
        }
        m_raisePending = true;
        QTimer::singleShot(0, this, [this] {
            m_raisePending = false;
            QWidget* window = m_window.data();
            if (window && window->isVisible() && !window->isMinimized()) {
                window->raise();
            }
        });
    }

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_owner;
    bool m_raisePending = false;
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
    new OwnedWindowKeeper(window, window->parentWidget()->window());
}

} // namespace vx
