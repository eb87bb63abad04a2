#include "platform/WindowOwner.h"
#include "platform/Prompter.h"
#include "platform/TBitBtnNew.h"
#include "support/DeadControls.h"
#include "support/WaitForState.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using vx::test::processEventsUntil;

TEST(WindowOwner, PromptsBelongToTheWindowTheUserWorksIn)
{
    QWidget main;
    main.setObjectName("main");
    vx::Prompter::setDialogParent(&main);
    // Without any window of ours active, the main window.
    EXPECT_EQ(vx::ActiveOwnerWindow(&main), &main);
    EXPECT_EQ(vx::Prompter::dialogParent(), &main);

    main.show();
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::activeWindow() == &main; }));
    QDialog upload(&main);
    upload.show();
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::activeWindow() == &upload; }));
    EXPECT_EQ(vx::ActiveOwnerWindow(&main), &upload);
    EXPECT_EQ(vx::Prompter::dialogParent(), &upload);
    // A control of the window stands for its window.
    auto* button = new QPushButton("Upload", &upload);
    button->show();
    EXPECT_EQ(vx::ActiveOwnerWindow(button), &upload);

    upload.hide();
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::activeWindow() != &upload; }));
    EXPECT_NE(vx::Prompter::dialogParent(), &upload);
    vx::Prompter::setDialogParent(nullptr);
}

TEST(WindowOwner, AWindowBelongsToItsOwnerWithoutChangingWhoDeletesIt)
{
    QWidget main;
    QDialog wizard(&main);
    QDialog help(&main);
    vx::SetWindowOwner(&help, &wizard);
    ASSERT_NE(help.windowHandle(), nullptr);
    EXPECT_EQ(help.windowHandle()->transientParent(), wizard.windowHandle());
    EXPECT_EQ(help.parentWidget(), &main);
    // A control of the owner names its window; the window itself, no owner
    // or a control are no owners to take.
    auto* button = new QPushButton("Help", &main);
    vx::SetWindowOwner(&help, button);
    EXPECT_EQ(help.windowHandle()->transientParent(), main.windowHandle());
    vx::SetWindowOwner(&help, &help);
    vx::SetWindowOwner(&help, nullptr);
    vx::SetWindowOwner(button, &wizard);
    EXPECT_EQ(help.windowHandle()->transientParent(), main.windowHandle());
}

// A window kept above its owner is watched once, however often that is
// asked and whatever the window holds already; a window without an owner
// and a control are not watched.
TEST(WindowOwner, AWindowIsKeptAboveItsOwnerOnce)
{
    // What besides its controls and layout hangs on a widget.
    const auto helpers = [](const QWidget& widget) {
        const QObjectList& children = widget.children();
        return std::count_if(children.begin(), children.end(), [](const QObject* child) {
            return !child->isWidgetType() && !qobject_cast<const QLayout*>(child);
        });
    };
    struct Case {
        const char* name;
        bool owned;
        bool withControls;
        bool control; // asked for a control instead of its window
        int calls;
        long watchers;
    };
    const Case cases[] = {
        { "owned, asked once", true, false, false, 1, 1 },
        { "owned, asked twice", true, false, false, 2, 1 },
        { "owned, with controls, asked once", true, true, false, 1, 1 },
        { "owned, with controls, asked twice", true, true, false, 2, 1 },
        { "no owner", false, true, false, 2, 0 },
        { "a control", true, true, true, 2, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget main;
        QDialog upload(c.owned ? &main : nullptr);
        QPushButton* button = nullptr;
        if (c.withControls) {
            auto* layout = new QVBoxLayout(&upload);
            button = new QPushButton("Upload", &upload);
            layout->addWidget(button);
        }
        QWidget* asked = c.control ? static_cast<QWidget*>(button) : &upload;
        const long before = helpers(*asked);
        for (int call = 0; call < c.calls; ++call) {
            vx::KeepAboveOwner(asked);
        }
        EXPECT_EQ(helpers(*asked) - before, c.watchers);
    }
}

// The check every window test runs: a button with neither caption nor
// picture is reported, whether it works or not; a hidden one is not.
TEST(DeadControls, ReportBlankButtonsAUserCanSee)
{
    QWidget window;
    const auto live = [&window](QAbstractButton* button, const char* name) {
        button->setObjectName(name);
        QObject::connect(button, &QAbstractButton::clicked, &window, [] {});
        return button;
    };
    live(new QPushButton(&window), "blank");
    live(new QPushButton(" ", &window), "blanks");
    live(new QPushButton("Back", &window), "caption");
    auto* disabled = live(new QPushButton(&window), "disabledBlank");
    disabled->setEnabled(false);
    live(new QPushButton(&window), "hiddenBlank")->hide();
    auto* pictured = live(new QPushButton(&window), "icon");
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    pictured->setIcon(QIcon(pixmap));
    auto* glyph = static_cast<vx::TBitBtnNew*>(live(new vx::TBitBtnNew(&window), "glyph"));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    glyph->setGlyph(picture);
    live(new vx::TBitBtnNew(&window), "glyphless");
    auto* arrow = static_cast<QToolButton*>(live(new QToolButton(&window), "arrow"));
    arrow->setArrowType(Qt::DownArrow);

    QStringList reported = vx::test::deadControls(&window);
    reported.sort();
    EXPECT_EQ(reported,
        QStringList({ "blank button blank", "blank button blanks", "blank button disabledBlank",
            "blank button glyphless" }));
}

} // namespace
