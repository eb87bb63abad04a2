// Windows keep to the window they belong to: secondary windows are dialogs
// of their owner, help balloons follow their control, and a language switch
// brings the main window back as the user left it.

#include "MainWindowFixture.h"

#include "composer/DVDForm.h"
#include "composer/FTPForm.h"
#include "composer/FormatHelpForm.h"
#include "composer/HTMLForm.h"
#include "composer/MakeWizzard.h"
#include "platform/WindowPos.h"
#include "support/OrientedPictures.h"
#include "support/TestEnv.h"
#include "support/WaitForState.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

using vx::test::processEventsUntil;

class WindowOwnersTest : public vx::test::MainWindowFixture {
protected:
    WindowOwnersTest()
        : MainWindowFixture("window-owners")
    {
    }
};

TEST_F(WindowOwnersTest, EverySecondaryWindowIsADialogOfTheWindowThatOpensIt)
{
    vx::TMainForm& form = makeWindow();
    form.show();
    // The gallery's upload window exists while it is open.
    form.HTMLForm->execModal = [](QDialog* dialog) {
        dialog->show();
        return int(QDialog::Rejected);
    };
    vx::GalleryRequest request;
    request.programFolder = m_root + "program/";
    request.settingsFile = m_root + "data/Gallery_Owners.ini";
    form.HTMLForm->Execute(request);
    form.HTMLForm->BitBtn2Click();
    ASSERT_NE(form.HTMLForm->FtpWindow, nullptr);

    // A window system keeps only dialog-like windows above their owner; a
    // plain window with a parent is a window of its own to it.
    for (QWidget* window : form.findChildren<QWidget*>()) {
        if (window->isWindow()) {
            EXPECT_NE(window->windowType(), Qt::Window)
                << window->metaObject()->className() << " " << window->objectName().toStdString();
        }
    }
    form.DVDForm->show();
    EXPECT_EQ(form.DVDForm->windowHandle()->transientParent(), form.windowHandle());
    EXPECT_EQ(form.HTMLForm->FtpWindow->windowHandle()->transientParent(), form.HTMLForm->windowHandle());
    form.DVDForm->hide();
    form.HTMLForm->FtpWindow->close();
    form.HTMLForm->hide();

    // The format help belongs to the wizard page that asks for it.
    form.MakeWizzard->show();
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::activeWindow() == form.MakeWizzard; }));
    form.MakeWizzard->showFormatHelp();
    EXPECT_EQ(form.FFormathelp->windowHandle()->transientParent(), form.MakeWizzard->windowHandle());
    form.MakeWizzard->hide();
}

// The image editor's only way out carries the caption the main window gives it.
TEST_F(WindowOwnersTest, TheEditorsWayBackHasItsCaptionInEveryLanguage)
{
    for (const char* language : { "GERMAN", "ENGLISH", "ITALIAN", "SPAIN", "FRANCE" }) {
        vx::SetCurrentLanguage(QString::fromLatin1(language));
        const QString caption = vx::LangText(3010);
        EXPECT_FALSE(caption.trimmed().isEmpty()) << language;
        EXPECT_FALSE(caption.contains(QLatin1Char('$'))) << language;
    }
}

TEST_F(WindowOwnersTest, ABalloonHintFollowsItsControlAndHidesWithIt)
{
    vx::TMainForm& form = makeWindow();
    form.setGeometry(30, 30, 1100, 760);
    form.show();
    form.CreateNewShow("Balloons");
    form.AddPicturesToShow(
        { vx::test::writeOrientedJpeg(vx::test::freshDir("window-owners-pictures") + "a.jpg", 1) });
    form.HideBalloonHint();
    form.ChkBallonHints->setChecked(true);
    form.ShowBalloonHint(1); // below the middle of the source grid
    ASSERT_NE(form.BalloonHint, nullptr);
    QWidget& balloon = *form.BalloonHint;
    QWidget& grid = *form.OpenGrid;
    const auto belowGrid = [&] {
        const QPoint middle = grid.mapToGlobal(QPoint(grid.width() / 2, grid.height()));
        return QPoint(middle.x() - balloon.width() / 2, middle.y());
    };
    const auto onItsPlace = [&] { return balloon.isVisible() && balloon.pos() == belowGrid(); };
    ASSERT_TRUE(processEventsUntil(onItsPlace));

    struct Change {
        const char* what;
        std::function<void()> make;
        const char* shot = nullptr; // the screen afterwards, on a real display
    };
    const Change changes[] = {
        { "window made larger", [&] { form.resize(1260, 900); } },
        { "window moved", [&] { form.move(120, 90); } },
        { "window maximised", [&] { form.setWindowState(Qt::WindowMaximized); }, "balloon-maximised.png" },
        { "window back to normal", [&] { form.setWindowState(Qt::WindowNoState); } },
    };
    const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const QPoint before = balloon.pos();
        change.make();
        // The grid's place changes with each of these, and the balloon with it.
        EXPECT_TRUE(processEventsUntil([&] { return belowGrid() != before && onItsPlace(); }))
            << "balloon at " << balloon.pos().x() << "," << balloon.pos().y() << ", grid bottom middle at "
            << belowGrid().x() << "," << belowGrid().y();
        if (change.shot && !shots.isEmpty()) {
            form.screen()->grabWindow(0).save(shots + "/" + change.shot);
        }
    }

    // It goes with its control and with a minimised window, and comes back with them.
    grid.hide();
    EXPECT_TRUE(processEventsUntil([&] { return !balloon.isVisible(); }));
    grid.show();
    EXPECT_TRUE(processEventsUntil(onItsPlace));
    form.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(processEventsUntil([&] { return !balloon.isVisible(); }));
    form.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(processEventsUntil(onItsPlace));
}

TEST_F(WindowOwnersTest, ALanguageSwitchBringsAMaximisedWindowBackMaximised)
{
    vx::setWindowPosFile(m_root + "WindowPos.ini");
    const QString record = m_root + "restarted.txt";
    qputenv("VX_RECORD_FILE", record.toLocal8Bit());
    const auto restore = qScopeGuard([] {
        vx::setWindowPosFile(QString());
        qunsetenv("VX_RECORD_FILE");
    });
    vx::TMainForm& form = makeWindow();
    form.show();
    form.setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(processEventsUntil([&] { return form.isMaximized(); }));
    // The program starts again under a stand-in that notes its start.
    m_context.identity.exePath = vx::test::helperDir() + "record_args";
    bool ended = false;
    form.Terminate = [&ended](int) { ended = true; };

    form.Deutsch1XClick(form.findChild<QAction*>("Deutsch1"));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(processEventsUntil([&] { return QFileInfo::exists(record); }))
        << "the program did not start again";

    // The window of the started program.
    vx::TMainForm again(m_context);
    again.Terminate = [](int) {};
    EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
}

} // namespace
