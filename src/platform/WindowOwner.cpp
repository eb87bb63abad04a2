#include "platform/WindowOwner.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QSet>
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

// This program's connection to the X server; null where it runs elsewhere.
xcb_connection_t* xConnection()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The root window the window manager keeps its lists on.
xcb_window_t rootWindow(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The name of the window manager's stacking list on the root window. The
// program keeps one connection to the X server: the name's number holds for
// as long as the program runs.
xcb_atom_t stackingListName(xcb_connection_t* connection)
{
    static const xcb_atom_t name = [connection] {
        static constexpr char kName[] = "_NET_CLIENT_LIST_STACKING";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(kName), kName), nullptr);
        const xcb_atom_t found = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(atom);
        return found;
    }();
    return name;
}

// The window manager's stacking order, bottom first, from the list it keeps
// on the root window; empty where the program does not run on X or the
// window manager keeps no such list.
QList<xcb_window_t> windowManagerStacking()
{
    xcb_connection_t* connection = xConnection();
    const xcb_window_t root = connection ? rootWindow(connection) : xcb_window_t(XCB_WINDOW_NONE);
    if (root == XCB_WINDOW_NONE || stackingListName(connection) == XCB_ATOM_NONE) {
        return {};
    }
    QList<xcb_window_t> order;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, root, stackingListName(connection), XCB_ATOM_WINDOW, 0, 4096),
        nullptr);
    if (reply && reply->format == 32) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        order = QList<xcb_window_t>(ids, ids + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return order;
}

// The window that has the keyboard now, as the X server has it.
xcb_window_t keyboardFocus(xcb_connection_t* connection)
{
    xcb_get_input_focus_reply_t* reply
        = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    free(reply);
    return focus;
}

// Lets the program hear of changes to the root window's lists, keeping the
// events it already hears of there.
void hearRootChanges(xcb_connection_t* connection)
{
    const xcb_window_t root = rootWindow(connection);
    if (root == XCB_WINDOW_NONE) {
        return;
    }
    xcb_get_window_attributes_reply_t* reply
        = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr);
    if (reply && !(reply->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        const uint32_t mask = reply->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    free(reply);
}

// Brings the owned window back over the owner whenever the window manager
// may have raised the owner over it: when the owner gets the keyboard focus,
// becomes active or is clicked, and when the window manager's stacking order
// changes while the owner has the keyboard. A click reaches this program in
// several steps whose order depends on the window manager and its settings
// (it may focus the owner before or after it raises it, also where it first
// focuses a window the owner blocks and this program hands the focus on).
// Each raise is queued behind the event, so that it follows whatever this
// program asks the window manager for that event. It lives as long as the
// owned window.
//
// The window manager can only be asked to put a window on top of all, not
// right above another one, so the raise happens only where the owner lies
// above the owned window with no other program's window over it: where the
// owner got the focus without coming up (focus that follows the pointer, the
// keyboard coming back after the window manager's window switch) the owned
// window stays where it is, below any other program the user keeps in front.
class OwnedWindowKeeper final : public QObject, public QAbstractNativeEventFilter {
public:
    OwnedWindowKeeper(QWidget* window, QWidget* owner)
        : QObject(window)
        , m_window(window)
        , m_owner(owner)
    {
        owner->installEventFilter(this);
        watchOwnerWindow();
        if (xcb_connection_t* connection = xConnection()) {
            hearRootChanges(connection);
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
    }

    // The window system's own events. On a click the window manager focuses
    // the owner again where the program sees it active all along and reports
    // no activation. A focus that only comes back when a grab of the keyboard
    // ends (a menu of this program, the window manager's window switch on its
    // way to another window) or that only follows the pointer while the
    // keyboard is elsewhere comes from nobody bringing the owner up. Where the
    // window manager raises the owner only after it focused it, the change of
    // its stacking order tells.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // While the owner is hidden (the owned window handed to another one
        // meanwhile) it can neither have the keyboard nor come up: the X
        // server is not asked.
        const QWindow* owner = m_owner ? m_owner->windowHandle() : nullptr;
        if (!owner || !owner->handle() || !owner->isVisible()) {
            return false;
        }
        switch (event->response_type & 0x7f) {
        case XCB_FOCUS_IN: {
            const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
            if (focus->event == owner->winId() && focus->mode != XCB_NOTIFY_MODE_GRAB
                && focus->mode != XCB_NOTIFY_MODE_UNGRAB && focus->detail != XCB_NOTIFY_DETAIL_POINTER) {
                raiseSoon();
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            xcb_connection_t* connection = xConnection();
            if (connection && change->atom == stackingListName(connection)
                && keyboardFocus(connection) == owner->winId()) {
                raiseSoon();
            }
            break;
        }
        default:
            break;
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
        if (ownerAt < 0 || windowAt < 0) {
            return true;
        }
        if (ownerAt < windowAt) {
            return false;
        }
        // Another program's window over the owner stays in front.
        QSet<xcb_window_t> ours;
        for (const QWindow* handle : QGuiApplication::allWindows()) {
            if (handle->handle()) {
                ours.insert(xcb_window_t(handle->winId()));
            }
        }
        return std::all_of(order.begin() + ownerAt + 1, order.end(),
            [&ours](xcb_window_t above) { return ours.contains(above); });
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
