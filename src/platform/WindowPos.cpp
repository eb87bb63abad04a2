#include "platform/WindowPos.h"

#include "common/Folders.h"
#include "common/IniFile.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <optional>

namespace vx {

namespace {

QString& storedFileName()
{
    static QString name;
    return name;
}

const QString kFormState = QStringLiteral("FormState");
const QString kTop = QStringLiteral("Top");
const QString kLeft = QStringLiteral("Left");
const QString kRight = QStringLiteral("Right");
const QString kBottom = QStringLiteral("Bottom");

enum StoredState { StoredNormal = 0, StoredMinimised = 1, StoredMaximised = 2 };

constexpr Qt::WindowStates kNotNormal = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

int storedState(Qt::WindowStates state)
{
    if (state & Qt::WindowMinimized) {
        return StoredMinimised;
    }
    return (state & Qt::WindowMaximized) ? StoredMaximised : StoredNormal;
}

QString placementSection(const QWidget* form)
{
    return WindowPosKey(form) + '\\' + WindowPosSection();
}

struct Placement {
    QRect normal;
    Qt::WindowStates state;
};

// A value that is missing, not a number or beyond any screen keeps the current
// one: a damaged file must not cost the user a message on every start.
int readCoordinate(const TIniFile& ini, const QString& section, const QString& key, int current)
{
    const int value = ini.ReadInteger(section, key, current);
    return (value >= -QWIDGETSIZE_MAX && value <= QWIDGETSIZE_MAX) ? value : current;
}

Placement readPlacement(const TIniFile& ini, const QString& section, const QWidget* form)
{
    const QRect current = form->normalGeometry();
    const int left = readCoordinate(ini, section, kLeft, current.left());
    const int top = readCoordinate(ini, section, kTop, current.top());
    const int right = readCoordinate(ini, section, kRight, current.left() + current.width());
    const int bottom = readCoordinate(ini, section, kBottom, current.top() + current.height());
    Placement p { current, form->windowState() };
    // A rectangle turned inside out would leave an invisible window.
    if (right > left && bottom > top && right - left <= QWIDGETSIZE_MAX && bottom - top <= QWIDGETSIZE_MAX) {
        p.normal = QRect(left, top, right - left, bottom - top);
    }
    switch (ini.ReadInteger(section, kFormState, storedState(p.state))) {
    case StoredNormal:
        p.state &= ~kNotNormal;
        break;
    case StoredMaximised:
        p.state = (p.state & ~kNotNormal) | Qt::WindowMaximized;
        break;
    default: // minimised is never restored; anything else is no state at all
        break;
    }
    return p;
}

// The window's key exists when a position was saved for it at any screen size.
bool formKeyExists(const TIniFile& ini, const QWidget* form)
{
    const QString prefix = WindowPosKey(form) + '\\';
    const QStringList sections = ini.ReadSections();
    return std::any_of(sections.cbegin(), sections.cend(),
        [&prefix](const QString& section) { return section.startsWith(prefix, Qt::CaseInsensitive); });
}

void showError(const std::exception& e)
{
    Prompter::current().showMessage(QString::fromUtf8(e.what()));
}

} // namespace

QString windowPosFile()
{
    const QString& name = storedFileName();
    if (!name.isEmpty()) {
        return name;
    }
    return Folders::instance().dataFolder(WindowPosAppName()) + QStringLiteral("WindowPos.ini");
}

void setWindowPosFile(const QString& fileName)
{
    storedFileName() = fileName;
}

QString WindowPosAppName()
{
    const QString name = QCoreApplication::applicationName();
    if (!name.isEmpty()) {
        return name;
    }
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString WindowPosSection()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize(0, 0);
    return QStringLiteral("%1X%2").arg(size.width()).arg(size.height());
}

QString WindowPosKey(const QWidget* form)
{
    QString name = form->objectName();
    if (name.isEmpty()) {
        name = QString::fromLatin1(form->metaObject()->className());
    }
    return WindowPosAppName() + '\\' + name;
}

bool RestoreFormPlacement(QWidget* form)
{
    if (!form || !form->isWindow()) {
        return false;
    }
    std::optional<Placement> placement;
    bool found = false;
    try {
        const TIniFile ini(windowPosFile());
        const QString section = placementSection(form);
        found = formKeyExists(ini, form);
        // Saved only for another screen size: the window stays as it is.
        if (ini.SectionExists(section)) {
            placement = readPlacement(ini, section, form);
        }
    } catch (const std::exception& e) {
        showError(e);
    }
    if (placement) {
        // Qt only takes a normal rectangle from a window in the normal state.
        if (form->windowState() & kNotNormal) {
            form->setWindowState(form->windowState() & ~kNotNormal);
        }
        form->setGeometry(placement->normal);
    }
    // Fitted before it is maximised, so that the rectangle it returns to is on
    // the screen; the window system keeps the maximised window there itself.
    FitFormOnScreen(form);
    if (placement) {
        form->setWindowState(placement->state);
    }
    return found;
}

void SaveFormPlacement(QWidget* form)
{
    if (!form || !form->isWindow()) {
        return;
    }
    const QRect normal = form->normalGeometry();
    const QString section = placementSection(form);
    try {
        const QString fileName = windowPosFile();
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        TIniFile ini(fileName);
        ini.BeginUpdate();
        ini.WriteInteger(section, kFormState, storedState(form->windowState()));
        ini.WriteInteger(section, kTop, normal.top());
        ini.WriteInteger(section, kLeft, normal.left());
        ini.WriteInteger(section, kRight, normal.left() + normal.width());
        ini.WriteInteger(section, kBottom, normal.top() + normal.height());
        ini.EndUpdate();
    } catch (const std::exception& e) {
        showError(e);
    }
}

void FitFormOnScreen(QWidget* form)
{
    // Setting the geometry of a maximised, minimised or full-screen window
    // would return it to the normal state; the window system keeps those on
    // the screen anyway.
    if (!form || !form->isWindow() || (form->windowState() & kNotNormal)) {
        return;
    }
    const QScreen* screen = form->screen();
    if (!screen) {
        return;
    }
    const QRect frame = form->frameGeometry();
    const QRect client = form->geometry();
    const int frameWidth = std::max(0, client.left() - frame.left());
    const int captionHeight = std::max(0, client.top() - frame.top() - frameWidth);
    const QRect clientArea = screen->availableGeometry().adjusted(0, 0, 0, -captionHeight);
    const QRect fitted = FitRectOnScreen(frame, clientArea, captionHeight, frameWidth, false);
    if (fitted == frame) {
        return;
    }
    form->resize(client.size() + (fitted.size() - frame.size()));
    form->move(fitted.topLeft()); // a window's position includes its frame
}

QRect FitRectOnScreen(
    const QRect& rect, const QRect& clientArea, int captionHeight, int frameWidth, bool maximised)
{
    // Worked out relative to the work area's corner, which need not be (0, 0)
    // with a panel on the left or top or on a second screen.
    const int v = maximised ? frameWidth : 0;
    const int w = clientArea.width() + 2 * v;
    const int h = clientArea.height() + captionHeight + 2 * v;
    int left = std::max(rect.left() - clientArea.left(), v);
    int top = std::max(rect.top() - clientArea.top(), v);
    const int width = std::min(rect.width(), w);
    const int height = std::min(rect.height(), h);
    if (left + width + v > w) {
        left = w - width - v;
    }
    if (top + height + v > h) {
        top = h - height - v;
    }
    return QRect(left + clientArea.left(), top + clientArea.top(), width, height);
}

} // namespace vx
