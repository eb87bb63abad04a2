#include "platform/WindowOwner.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

// The window manager's stacking order, bottom first, from the list it keeps
// on the root window; empty where the program does not run on X or the
// window manager keeps no such list.
QList<xcb_window_t> windowManagerStacking()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return {};
    }
    // The program keeps one connection to the X server: the name's number
    // holds for as long as the program runs.
    static const xcb_atom_t property = [connection] {
        static constexpr char kName[] = "_NET_CLIENT_LIST_STACKING";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(kName), kName), nullptr);
        const xcb_atom_t found = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(atom);
        return found;
    }();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (property == XCB_ATOM_NONE || !screen) {
        return {};
    }
    QList<xcb_window_t> order;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, screen->root, property, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (reply && reply->format == 32) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        order = QList<xcb_window_t>(ids, ids + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return order;
}

// Brings the owned window back over the owner whenever the window manager
// may have raised the owner over it: when the owner gets the keyboard focus,
// becomes active or is clicked. A click reaches this program in several
// steps whose order depends on the window manager; the window manager raises
// the owner before it focuses it, also where it first focuses a window the
// owner blocks and this program hands the focus on. Each raise is queued
// behind the event, so that it follows whatever this program asks the window
// manager for that event. It lives as long as the owned window.
//
// The window manager can only be asked to put a window on top of all, not
// right above another one, so the raise happens only where the owner lies
// above the owned window: where the owner got the focus without coming up
// (focus that follows the pointer, the keyboard coming back after the window
// manager's window switch) the owned window stays where it is, below any
// other program the user keeps in front.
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
    // reports no activation. A focus that only comes back when a grab of the
    // keyboard ends (a menu of this program, the window manager's window
    // switch on its way to another window) or that only follows the pointer
    // while the keyboard is elsewhere comes from nobody bringing the owner up.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_FOCUS_IN) {
            return false;
        }
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        if (focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_UNGRAB
            || focus->detail == XCB_NOTIFY_DETAIL_POINTER) {
            return false;
        }
        const QWindow* owner = m_owner ? m_owner->windowHandle() : nullptr;
        if (owner && owner->handle() && focus->event == owner->winId()) {
            raiseSoon();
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
            if (shouldRaise()) {
                m_window->raise();
            }
        });
    }

    bool shouldRaise() const
    {
        QWidget* window = m_window.data();
        QWidget* owner = m_owner.data();
        if (!window || !owner || !window->isVisible() || window->isMinimized()) {
            return false;
        }
        // A modal window that waits for an answer (a message of the owned
        // window, a dialog of the owner) stays above: the raise would put
        // the owned window over it.
        const QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != owner) {
            return false;
        }
        const QList<xcb_window_t> order = windowManagerStacking();
        const qsizetype ownerAt = order.indexOf(xcb_window_t(owner->winId()));
        const qsizetype windowAt = order.indexOf(xcb_window_t(window->winId()));
        // Where the window manager lists no order of the two there is
        // nothing to go by but the event: the owned window comes up.
        return ownerAt < 0 || windowAt < 0 || ownerAt > windowAt;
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
    const QObjectList& children = window->children();
    if (std::any_of(children.begin(), children.end(),
            [](const QObject* child) { return dynamic_cast<const OwnedWindowKeeper*>(child); })) {
        return;
    }
    new OwnedWindowKeeper(window, window->parentWidget()->window());
}

} // namespace vx
