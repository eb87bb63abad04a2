#include "support/DeadControls.h"

#include "platform/TBitBtnNew.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

#include <functional>

namespace vx::test {

namespace {

QStringList* g_objectInfo = nullptr;

// How many slots and functions listen to the named signals of `object`, not
// counting the private slots Qt connects itself (a menu listens to each of its
// entries). Read from the object's own connection dump.
int listeners(QObject* object, const QStringList& signalNames)
{
    QStringList lines;
    g_objectInfo = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { g_objectInfo->append(text); });
    object->dumpObjectInfo();
    qInstallMessageHandler(previous);
    g_objectInfo = nullptr;

    int count = 0;
    QString signal;
    for (const QString& line : lines) {
        const QString item = line.trimmed();
        if (item.startsWith(QLatin1String("SIGNALS IN"))) {
            break;
        }
        if (item.startsWith(QLatin1String("signal: "))) {
            signal = item.mid(8).section('(', 0, 0);
        } else if ((item.startsWith(QLatin1String("-->")) || item.startsWith(QLatin1String("<functor")))
            && signalNames.contains(signal) && !item.contains(QLatin1String(" _q_"))) {
            ++count;
        }
    }
    return count;
}

bool actionIsLive(QAction* action)
{
    if (listeners(action, { "triggered", "toggled" }) > 0) {
        return true;
    }
    // Entries of an exclusive group answer through the group.
    QActionGroup* group = action->actionGroup();
    return group && listeners(group, { "triggered" }) > 0;
}

// A button that shows neither a caption nor a picture of any kind.
bool isBlank(QAbstractButton* button)
{
    if (!button->text().trimmed().isEmpty() || !button->icon().isNull()) {
        return false;
    }
    if (auto* glyphButton = qobject_cast<vx::TBitBtnNew*>(button)) {
        return glyphButton->Glyph().isNull();
    }
    auto* tool = qobject_cast<QToolButton*>(button);
    return !tool || tool->arrowType() == Qt::NoArrow;
}

} // namespace

// Every enabled menu entry and button a user can reach whose signal nothing
// receives. Ticks and radio buttons hold a setting that is read when needed.
QStringList deadControls(QWidget* window)
{
    QStringList dead;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible() || !action->isEnabled()) {
                continue;
            }
            if (action->menu()) {
                walk(action->menu());
            } else if (!action->isCheckable() && !actionIsLive(action)) {
                dead << "menu entry " + action->objectName() + " '" + action->text() + "'";
            }
        }
    };
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        for (QAction* top : bar->actions()) {
            if (top->menu() && top->isVisible() && top->isEnabled()) {
                walk(top->menu());
            }
        }
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(window) && isBlank(button)) {
            dead << "blank button " + button->objectName();
        }
        auto* push = qobject_cast<QPushButton*>(button);
        if (!button->isVisibleTo(window) || !button->isEnabled() || button->isCheckable()
            || (push && push->menu())) {
            continue;
        }
        if (listeners(button, { "clicked", "pressed", "released" }) == 0) {
            dead << "button " + button->objectName() + " '" + button->text() + "'";
        }
    }
    return dead;
}

} // namespace vx::test
