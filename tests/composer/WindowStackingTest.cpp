// Secondary windows and message boxes stay above the window they belong to
// on a real X server with a window manager: the test starts Xvfb and
// openbox, and runs the windows in a child process of this test program on
// that display (the scenes below, registered only in the child).

#include "MainWindowFixture.h"

#include "composer/DVDForm.h"
#include "composer/FTPForm.h"
#include "composer/HTMLForm.h"
#include "platform/Prompter.h"
#include "support/TestEnv.h"
#include "support/WaitForState.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using vx::test::processEventsUntil;

constexpr const char* kSceneVariable = "VX_WINDOW_STACKING_SCENE";
// Ceilings only: every wait ends as soon as its state is there.
constexpr int kStateCeilingMs = 60000;
constexpr int kSceneCeilingMs = 300000;

using WindowId = unsigned long;

// Runs a small X program to its end and returns what it printed.
QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(kStateCeilingMs)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

// The window ids a property of the form "NAME: window id # 0x1, 0x2" names.
QList<WindowId> windowIds(const QString& xpropOutput)
{
    QList<WindowId> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    const int hash = xpropOutput.indexOf(QLatin1Char('#'));
    if (hash < 0) {
        return ids;
    }
    auto it = hex.globalMatch(xpropOutput.mid(hash));
    while (it.hasNext()) {
        ids << it.next().captured().toULong(nullptr, 16);
    }
    return ids;
}

QStringList missingXTools()
{
    QStringList missing;
    for (const char* tool : { "Xvfb", "openbox", "xprop", "xwininfo", "xmessage", "xdotool" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            missing << QString::fromLatin1(tool);
        }
    }
    return missing;
}

// A process of ours that ends with the test.
struct OwnedProcess {
    QProcess process;
    ~OwnedProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

// ---- The scene, in the child process on the private display ----

// The window manager's view of the screen, read with xprop.
struct WindowManagerView {
    static QList<WindowId> stacking() // bottom first
    {
        return windowIds(runTool(QStringLiteral("xprop"),
            { QStringLiteral("-root"), QStringLiteral("-notype"),
                QStringLiteral("_NET_CLIENT_LIST_STACKING") }));
    }
    static WindowId active()
    {
        const QList<WindowId> ids = windowIds(runTool(QStringLiteral("xprop"),
            { QStringLiteral("-root"), QStringLiteral("-notype"), QStringLiteral("_NET_ACTIVE_WINDOW") }));
        return ids.isEmpty() ? 0 : ids.first();
    }
    static WindowId transientFor(WindowId window)
    {
        const QList<WindowId> ids = windowIds(runTool(QStringLiteral("xprop"),
            { QStringLiteral("-id"), QString::number(window), QStringLiteral("-notype"),
                QStringLiteral("WM_TRANSIENT_FOR") }));
        return ids.isEmpty() ? 0 : ids.first();
    }
    // The left edge of a window on the screen.
    static int left(WindowId window)
    {
        const QString shell = runTool(QStringLiteral("xdotool"),
            { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window) });
        static const QRegularExpression x(
            QStringLiteral("^X=(-?\\d+)$"), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = x.match(shell);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
    // The window the window manager put `window` in: its ancestor right
    // below the root window.
    static WindowId frameOf(WindowId window)
    {
        static const QRegularExpression parent(
            QStringLiteral("Parent window id: (0x[0-9a-fA-F]+)( \\(the root window\\))?"));
        for (;;) {
            const QRegularExpressionMatch match = parent.match(runTool(QStringLiteral("xwininfo"),
                { QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(window) }));
            if (!match.hasMatch() || match.capturedLength(2) > 0) {
                return window;
            }
            window = match.captured(1).toULong(nullptr, 16);
        }
    }
    // The window right below the root window that the pointer is over.
    static WindowId underPointer()
    {
        static const QRegularExpression window(QStringLiteral("window:(\\d+)"));
        const QRegularExpressionMatch match
            = window.match(runTool(QStringLiteral("xdotool"), { QStringLiteral("getmouselocation") }));
        return match.hasMatch() ? match.captured(1).toULong() : 0;
    }
    static bool managed(WindowId window) { return stacking().contains(window); }
    // The title the window manager shows for `window`.
    static QString visibleName(WindowId window)
    {
        static const QRegularExpression quoted(QStringLiteral("= \"(.*)\"$"));
        const QRegularExpressionMatch match = quoted.match(runTool(QStringLiteral("xprop"),
            { QStringLiteral("-id"), QString::number(window), QStringLiteral("-notype"),
                QStringLiteral("_NET_WM_VISIBLE_NAME") })
                                                               .trimmed());
        return match.hasMatch() ? match.captured(1) : QString();
    }
    // The windows right below the root window, bottom first, as the X server
    // stacks them (also those the window manager does not manage, like menus).
    static QList<WindowId> screenStacking()
    {
        QList<WindowId> ids;
        static const QRegularExpression child(
            QStringLiteral("^\\s+(0x[0-9a-fA-F]+) "), QRegularExpression::MultilineOption);
        const QString tree
            = runTool(QStringLiteral("xwininfo"), { QStringLiteral("-root"), QStringLiteral("-children") });
        auto it = child.globalMatch(tree);
        while (it.hasNext()) {
            ids.prepend(it.next().captured(1).toULong(nullptr, 16));
        }
        return ids;
    }
    // True when `upper` lies above `lower` in the stacking order.
    static bool above(WindowId upper, WindowId lower)
    {
        const QList<WindowId> order = stacking();
        return order.contains(upper) && order.contains(lower) && order.indexOf(upper) > order.indexOf(lower);
    }
};

WindowId idOf(QWidget* window)
{
    return WindowId(window->winId());
}

class StackingScene : public vx::test::MainWindowFixture {
public:
    StackingScene()
        : MainWindowFixture("window-stacking")
    {
    }

protected:
    using X = WindowManagerView;

    // The main window on the screen, with another program's window beside it.
    vx::TMainForm& showMainWindow()
    {
        vx::TMainForm& form = makeWindow();
        startBystander();
        form.setGeometry(40, 40, 1100, 900);
        form.show();
        EXPECT_TRUE(processEventsUntil([&] { return X::managed(idOf(&form)); }));
        return form;
    }

    // The gallery dialog, modal as the program shows it, and its upload window,
    // which the user works in: the window manager and the program know. Null
    // where they did not come up.
    vx::TFTPForm* openGalleryWithUpload(vx::TMainForm& form)
    {
        vx::THTMLForm& gallery = *form.HTMLForm;
        gallery.execModal = [](QDialog* dialog) {
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->show();
            return int(QDialog::Rejected);
        };
        vx::GalleryRequest request;
        request.programFolder = m_root + "program/";
        request.settingsFile = m_root + "data/Gallery_Stacking.ini";
        request.productName = QStringLiteral("Vilmorix");
        request.title = QStringLiteral("Stacking");
        gallery.Execute(request);
        if (!processEventsUntil(
                [&] { return X::active() == idOf(&gallery) && QApplication::activeWindow() == &gallery; })) {
            ADD_FAILURE() << "the gallery dialog did not come up";
            return nullptr;
        }
        EXPECT_EQ(X::transientFor(idOf(&gallery)), idOf(&form));
        gallery.BitBtn2Click();
        vx::TFTPForm* ftp = gallery.FtpWindow;
        if (!ftp || !processEventsUntil([&] {
                return X::active() == idOf(ftp) && QApplication::activeWindow() == ftp;
            })) {
            ADD_FAILURE() << "the upload window did not come up";
            return nullptr;
        }
        EXPECT_EQ(X::transientFor(idOf(ftp)), idOf(&gallery));
        return ftp;
    }

    // Moves the upload window off the gallery dialog's fields and buttons, to
    // its right edge (on the screen as the X server has it).
    static void moveUploadAside(vx::THTMLForm& gallery, QWidget& upload)
    {
        upload.move(gallery.x() + gallery.width() - 60, upload.y());
        ASSERT_TRUE(processEventsUntil([&] {
            return X::left(idOf(&upload)) > X::left(idOf(&gallery)) + 200;
        })) << "the upload window did not move";
    }

    // Moves the other program's window to `x`, `y` on the screen.
    void moveOtherProgram(int x, int y)
    {
        runTool(QStringLiteral("xdotool"),
            { QStringLiteral("windowmove"), QString::number(m_bystanderId), QString::number(x),
                QString::number(y) });
    }

    // Waits until the window manager has handled all this program asked of it
    // so far, and what this program asked in turn for the window manager's
    // answers: a title change of `marker` is a request the window manager
    // answers on the window, in order behind the ones before it.
    void settle(QWidget& marker)
    {
        const QString title = marker.windowTitle();
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            const QString probe = QStringLiteral("settling %1").arg(++m_settled);
            marker.setWindowTitle(probe);
            ASSERT_TRUE(processEventsUntil([&] { return X::visibleName(idOf(&marker)) == probe; }))
                << "the window manager did not answer";
        }
        marker.setWindowTitle(title);
    }

    // Runs `check` on the first modal dialog that opens, inside its own event
    // loop once the window manager shows it and gave it the keyboard, then
    // closes it; `done` tells when that has happened.
    static void whenModalOpens(QTimer& watch, std::function<void(QDialog&)> check, bool& done)
    {
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&watch, check, &done] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->inherits("vx::THTMLForm")) {
                return;
            }
            watch.stop();
            if (processEventsUntil(
                    [&] {
                        return X::managed(idOf(dialog)) && X::active() == idOf(dialog)
                            && QApplication::activeWindow() == dialog;
                    },
                    kStateCeilingMs)) {
                check(*dialog);
            } else {
                ADD_FAILURE() << "the dialog " << dialog->metaObject()->className()
                              << " did not come up with the keyboard";
            }
            dialog->reject();
            done = true;
        });
        watch.start();
    }

    // Another program's window, away from ours.
    void startBystander()
    {
        m_bystander.process.start(QStringLiteral("xmessage"),
            { QStringLiteral("-name"), QStringLiteral("vxbystander"), QStringLiteral("-geometry"),
                QStringLiteral("+1300+1050"), QStringLiteral("-buttons"), QString(),
                QStringLiteral("Another program") });
        // xdotool names every window of that class, one decimal id a line;
        // the one the window manager lists is the program's window.
        QList<WindowId> found;
        const QStringList lines = runTool(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--classname"),
                QStringLiteral("vxbystander") })
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            found << line.trimmed().toULong();
        }
        ASSERT_FALSE(found.isEmpty()) << "xmessage did not show its window";
        ASSERT_TRUE(processEventsUntil([&] {
            for (WindowId id : X::stacking()) {
                if (found.contains(id)) {
                    m_bystanderId = id;
                    return true;
                }
            }
            return false;
        }));
    }

    // The bystander comes to the front: as when the user works there for a
    // moment, or only raised over our windows, the keyboard staying with ours.
    void bringBystanderToFront(bool activate)
    {
        const WindowId active = X::active();
        runTool(QStringLiteral("xdotool"),
            { activate ? QStringLiteral("windowactivate") : QStringLiteral("windowraise"),
                QString::number(m_bystanderId) });
        ASSERT_TRUE(processEventsUntil([&] {
            const QList<WindowId> order = X::stacking();
            return !order.isEmpty() && order.last() == m_bystanderId
                && X::active() == (activate ? m_bystanderId : active);
        }));
    }

    // A click into `widget` on row `y` of its own, at a spot no other window
    // covers. The pointer is placed relative to the widget's window as the X
    // server has it (the program's idea of where the window lies may lag
    // behind the window manager's moves), spot by spot along the row, until
    // the window under it is the widget's.
    static void clickInto(QWidget& widget, int y, bool click = true)
    {
        const QString target = QString::number(idOf(widget.window()));
        const WindowId frame = X::frameOf(idOf(widget.window()));
        for (int x = 6; x < widget.width(); x += 12) {
            const QPoint spot = widget.mapTo(widget.window(), QPoint(x, y));
            runTool(QStringLiteral("xdotool"),
                { QStringLiteral("mousemove"), QStringLiteral("--window"), target, QString::number(spot.x()),
                    QString::number(spot.y()) });
            if (X::underPointer() == frame) {
                if (click) {
                    runTool(QStringLiteral("xdotool"), { QStringLiteral("click"), QStringLiteral("1") });
                }
                return;
            }
        }
        FAIL() << "other windows cover " << widget.objectName().toStdString();
    }

    // A click into the other program's window, at a spot no window covers.
    void clickOtherProgram()
    {
        const WindowId frame = X::frameOf(m_bystanderId);
        for (int y = 5; y < 80; y += 10) {
            for (int x = 5; x < 300; x += 10) {
                runTool(QStringLiteral("xdotool"),
                    { QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(m_bystanderId),
                        QString::number(x), QString::number(y) });
                if (X::underPointer() == frame) {
                    runTool(QStringLiteral("xdotool"), { QStringLiteral("click"), QStringLiteral("1") });
                    return;
                }
            }
        }
        FAIL() << "other windows cover the other program";
    }

    // A click on the main window, coming from another program or from our
    // active window, after which the window manager has brought the main
    // window up: above the bystander.
    void clickMainWindow(QWidget& main, bool fromOtherProgram)
    {
        bringBystanderToFront(fromOtherProgram);
        ASSERT_NO_FATAL_FAILURE(clickInto(main, main.height() - 8));
        ASSERT_TRUE(processEventsUntil([&] { return X::above(idOf(&main), m_bystanderId); }))
            << "the click on the main window did not bring it up";
    }

    OwnedProcess m_bystander;
    WindowId m_bystanderId = 0;
    int m_settled = 0;
};

class OwnersKeepTheirWindowsAbove : public StackingScene {
    void TestBody() override
    {
        vx::TMainForm& form = showMainWindow();
        // Real message boxes on this display.
        vx::Prompter* scripted = vx::Prompter::install(nullptr);
        const auto restore = qScopeGuard([scripted] { vx::Prompter::install(scripted); });

        // The export window during an export.
        vx::TDVDForm& exportWindow = *form.DVDForm;
        exportWindow.show();
        ASSERT_TRUE(processEventsUntil([&] { return X::managed(idOf(&exportWindow)); }));
        EXPECT_EQ(X::transientFor(idOf(&exportWindow)), idOf(&form));
        clickMainWindow(form, true);
        EXPECT_TRUE(processEventsUntil([&] { return X::above(idOf(&exportWindow), idOf(&form)); }))
            << "a click on the main window hid the export window";
        exportWindow.hide();
        ASSERT_TRUE(processEventsUntil([&] { return !X::managed(idOf(&exportWindow)); }));

        // The gallery dialog (modal, as the program shows it), its FTP window
        // and a message box of the FTP window.
        vx::THTMLForm& gallery = *form.HTMLForm;
        vx::TFTPForm* upload = openGalleryWithUpload(form);
        ASSERT_NE(upload, nullptr);
        QWidget& ftp = *upload;

        // The box runs its own event loop: what happens while it is open runs
        // inside that loop.
        bool boxChecked = false;
        bool boxDone = false;
        QTimer::singleShot(0, &ftp, [&] {
            QTimer::singleShot(0, &ftp, [&] {
                QWidget* box = nullptr;
                const bool open = processEventsUntil([&] {
                    box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    return box && X::managed(idOf(box));
                });
                if (open) {
                    EXPECT_EQ(X::transientFor(idOf(box)), idOf(&ftp))
                        << "the message box belongs to the FTP window";
                    boxChecked = true;
                    static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
                } else {
                    ADD_FAILURE() << "the message box never appeared";
                    QApplication::activeModalWidget()->close();
                }
            });
            vx::Prompter::current().showMessage(QStringLiteral("Connection to ftp.example.org failed."));
            boxDone = true;
        });
        ASSERT_TRUE(processEventsUntil([&] { return boxDone; }));
        ASSERT_TRUE(boxChecked);
        ASSERT_TRUE(processEventsUntil([&] { return X::active() == idOf(&ftp); }))
            << "the FTP window did not get the focus back after the message box";
        EXPECT_TRUE(processEventsUntil([&] { return X::above(idOf(&ftp), idOf(&gallery)); }))
            << "after the message box the FTP window dropped behind";

        // The user works in the gallery dialog beside the FTP window: the first
        // click comes from the FTP window, the second one lands in the gallery
        // dialog while it is already the active window.
        const QList<QLineEdit*> fields { gallery.LargePicMaskEdit, gallery.SmallPicMaskEdit };
        // First the user moves the FTP window off those fields (on the screen
        // as the X server has it).
        int fieldsRight = 0;
        for (QLineEdit* field : fields) {
            fieldsRight = std::max(fieldsRight, field->mapTo(&gallery, QPoint(field->width(), 0)).x());
        }
        fieldsRight += X::left(idOf(&gallery));
        ftp.move(fieldsRight + 24, ftp.y());
        ASSERT_TRUE(processEventsUntil([&] { return X::left(idOf(&ftp)) > fieldsRight; }))
            << "the FTP window did not move";
        int round = 0;
        for (QLineEdit* field : fields) {
            SCOPED_TRACE(field->objectName().toStdString());
            field->clear();
            ASSERT_NO_FATAL_FAILURE(clickInto(*field, field->height() / 2));
            ASSERT_TRUE(processEventsUntil([&] {
                return QApplication::focusWidget() == field && X::active() == idOf(&gallery)
                    && X::above(idOf(&ftp), idOf(&gallery));
            })) << "after a click into the gallery dialog the window manager's active window is "
                << X::active() << " (gallery " << idOf(&gallery) << ", FTP " << idOf(&ftp)
                << "), the program's focus is in "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                : std::string("no window"))
                << ", the FTP window lies " << (X::above(idOf(&ftp), idOf(&gallery)) ? "above" : "below")
                << " the gallery dialog";
            const QString typed = QString::number(++round * 11);
            const auto ftpTexts = [&ftp] {
                QStringList texts;
                for (const QLineEdit* edit : ftp.findChildren<QLineEdit*>()) {
                    texts << edit->text();
                }
                return texts;
            };
            const QStringList ftpBefore = ftpTexts();
            runTool(QStringLiteral("xdotool"), { QStringLiteral("type"), typed });
            // The keys land somewhere: in the field, or wherever the keyboard went.
            processEventsUntil([&] {
                return field->text() == typed || QApplication::focusWidget() != field
                    || ftpTexts() != ftpBefore;
            });
            EXPECT_EQ(field->text(), typed) << "what the user typed did not reach the gallery dialog";
            EXPECT_TRUE(X::above(idOf(&ftp), idOf(&gallery)))
                << "typing in the gallery dialog hid the FTP window";
        }

        // Clicks on the main window, which the gallery dialog blocks, while the
        // gallery dialog is the active window and while another program is.
        for (const bool fromOtherProgram : { false, true }) {
            SCOPED_TRACE(fromOtherProgram ? "from another program" : "from the gallery dialog");
            clickMainWindow(form, fromOtherProgram);
            EXPECT_TRUE(processEventsUntil([&] { return X::above(idOf(&gallery), idOf(&form)); }))
                << "a click on the main window hid the gallery dialog";
            EXPECT_TRUE(processEventsUntil([&] { return X::above(idOf(&ftp), idOf(&gallery)); }))
                << "a click on the main window hid the FTP window (the window manager's active window "
                << X::active() << ", main " << idOf(&form) << ", gallery " << idOf(&gallery) << ", FTP "
                << idOf(&ftp) << ")";
        }

        ftp.close();
        gallery.hide();
    }
};

// The main window, the modal gallery dialog over it and the upload window
// beside the gallery dialog's fields, with real message boxes and dialogs;
// each scene plays with them from there.
class UploadBesideGallery : public StackingScene {
protected:
    virtual void play(vx::TMainForm& form, vx::THTMLForm& gallery, vx::TFTPForm& upload) = 0;

private:
    void TestBody() override
    {
        vx::TMainForm& form = showMainWindow();
        vx::Prompter* scripted = vx::Prompter::install(nullptr);
        const auto restore = qScopeGuard([scripted] { vx::Prompter::install(scripted); });
        vx::THTMLForm& gallery = *form.HTMLForm;
        vx::TFTPForm* upload = openGalleryWithUpload(form);
        ASSERT_NE(upload, nullptr);
        ASSERT_NO_FATAL_FAILURE(moveUploadAside(gallery, *upload));
        play(form, gallery, *upload);
        upload->close();
        gallery.hide();
    }
};

// The gallery dialog's own dialogs, opened with a click on its buttons while
// its upload window is open, come up above the upload window (which they
// block: the user must see what waits for an answer), and the upload window
// is above the gallery dialog again once they close.
class GalleryDialogsAboveUpload : public UploadBesideGallery {
    void play(vx::TMainForm& form, vx::THTMLForm& gallery, vx::TFTPForm& upload) override
    {
        for (QPushButton* button : { gallery.BKGColorButton, gallery.PathAdvGlowButton }) {
            for (const bool fromUpload : { true, false }) {
                SCOPED_TRACE(button->objectName().toStdString()
                    + (fromUpload ? " clicked from the upload window"
                                  : " clicked in the active gallery dialog"));
                if (fromUpload) {
                    upload.activateWindow();
                    ASSERT_TRUE(processEventsUntil([&] { return X::active() == idOf(&upload); }));
                } else {
                    ASSERT_NO_FATAL_FAILURE(
                        clickInto(*gallery.LargePicMaskEdit, gallery.LargePicMaskEdit->height() / 2));
                    ASSERT_TRUE(processEventsUntil([&] { return X::active() == idOf(&gallery); }));
                }
                QTimer watch;
                bool done = false;
                whenModalOpens(
                    watch,
                    [&](QDialog& dialog) {
                        settle(form);
                        EXPECT_TRUE(X::above(idOf(&dialog), idOf(&upload)))
                            << dialog.metaObject()->className() << " opened below the upload window";
                        EXPECT_EQ(X::active(), idOf(&dialog));
                    },
                    done);
                ASSERT_NO_FATAL_FAILURE(clickInto(*button, button->height() / 2));
                ASSERT_TRUE(processEventsUntil([&] { return done; }, kStateCeilingMs));
                ASSERT_TRUE(
                    processEventsUntil([&] { return X::active() == idOf(&gallery); }, kStateCeilingMs));
                settle(form);
                EXPECT_TRUE(X::above(idOf(&upload), idOf(&gallery)))
                    << "after the dialog the upload window lies below the gallery dialog";
            }
        }
    }
};

// A pop-up of the gallery dialog (the list of a combo box) shows above the
// upload window it opens over.
class GalleryPopupAboveUpload : public UploadBesideGallery {
    void play(vx::TMainForm& form, vx::THTMLForm& gallery, vx::TFTPForm& upload) override
    {
        QComboBox& combo = *gallery.ComboBox1;
        // The upload window right below the combo box, where its list drops.
        const QPoint below = combo.mapTo(&gallery, QPoint(20, combo.height() + 4));
        upload.move(X::left(idOf(&gallery)) + below.x(), gallery.geometry().y() + below.y());
        ASSERT_TRUE(
            processEventsUntil([&] { return X::left(idOf(&upload)) < X::left(idOf(&gallery)) + 400; }));
        ASSERT_NO_FATAL_FAILURE(clickInto(combo, combo.height() / 2));
        QWidget* list = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            list = combo.view() ? combo.view()->window() : nullptr;
            return list && list->isVisible() && X::screenStacking().contains(idOf(list));
        })) << "the combo box's list did not open";
        settle(form);
        const QList<WindowId> order = X::screenStacking();
        EXPECT_GT(order.indexOf(idOf(list)), order.indexOf(X::frameOf(idOf(&upload))))
            << "the combo box's list lies below the upload window";
        runTool(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Escape") });
        processEventsUntil([&] { return !list->isVisible(); }, kStateCeilingMs);
    }
};

// Window ids as a line, for a failure's message.
std::string idList(const QList<WindowId>& ids)
{
    QStringList texts;
    for (const WindowId id : ids) {
        texts << QString::number(id);
    }
    return texts.join(QLatin1Char(' ')).toStdString();
}

// Another program the user turns to from the gallery dialog stays in front:
// by the window manager's window switch or by a click into it.
class OtherProgramStaysInFront : public UploadBesideGallery {
    void play(vx::TMainForm& form, vx::THTMLForm& gallery, vx::TFTPForm& upload) override
    {
        // The other program's window over part of the upload window.
        moveOtherProgram(X::left(idOf(&upload)) + upload.width() - 40, upload.y() + 40);
        for (const bool bySwitch : { false, true }) {
            SCOPED_TRACE(bySwitch ? "window switch" : "click");
            // The user was in the other program a moment ago, now in the gallery dialog.
            bringBystanderToFront(true);
            ASSERT_NO_FATAL_FAILURE(
                clickInto(*gallery.LargePicMaskEdit, gallery.LargePicMaskEdit->height() / 2));
            ASSERT_TRUE(processEventsUntil([&] {
                return X::active() == idOf(&gallery)
                    && QApplication::focusWidget() == gallery.LargePicMaskEdit;
            }));
            settle(form);
            ASSERT_TRUE(X::above(idOf(&upload), m_bystanderId));
            if (bySwitch) {
                runTool(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("alt+Tab") });
            } else {
                ASSERT_NO_FATAL_FAILURE(clickOtherProgram());
            }
            ASSERT_TRUE(processEventsUntil([&] { return X::active() == m_bystanderId; }, kStateCeilingMs))
                << "the other program did not get the keyboard: the window manager's active window "
                << X::active() << ", its order from the bottom " << idList(X::stacking()) << " (main "
                << idOf(&form) << ", gallery " << idOf(&gallery) << ", upload " << idOf(&upload)
                << ", other program " << m_bystanderId << ")";
            settle(form);
            EXPECT_EQ(X::active(), m_bystanderId);
            EXPECT_EQ(X::stacking().last(), m_bystanderId)
                << "our window came up over the other program: the main window " << idOf(&form)
                << ", gallery " << idOf(&gallery) << ", upload " << idOf(&upload);
        }
    }
};

// A message box of the upload (its end, reported while the user works in
// the upload window or beside it in the gallery dialog) stays above the
// upload window and the gallery dialog, with the keyboard, also when the
// user clicks the gallery dialog or the main window while it is open.
class UploadMessageAboveUpload : public UploadBesideGallery {
    void play(vx::TMainForm& form, vx::THTMLForm& gallery, vx::TFTPForm& upload) override
    {
        for (const bool inGallery : { false, true }) {
            SCOPED_TRACE(inGallery ? "the user in the gallery dialog" : "the user in the upload window");
            if (inGallery) {
                ASSERT_NO_FATAL_FAILURE(
                    clickInto(*gallery.LargePicMaskEdit, gallery.LargePicMaskEdit->height() / 2));
                ASSERT_TRUE(processEventsUntil([&] { return QApplication::activeWindow() == &gallery; }));
            } else {
                upload.activateWindow();
                ASSERT_TRUE(processEventsUntil([&] { return QApplication::activeWindow() == &upload; }));
            }
            settle(form);
            bool done = false;
            QTimer watch;
            whenModalOpens(
                watch,
                [&](QDialog& box) {
                    settle(form);
                    EXPECT_TRUE(X::above(idOf(&box), idOf(&upload)))
                        << "the message box opened below the upload window";
                    // The box and the window manager answer a click in a race
                    // of their own: the user clicks more than once.
                    const QList<QWidget*> clicks { &gallery, &form, &gallery, &form, &gallery, &gallery,
                        &form };
                    for (int round = 0; round < clicks.size(); ++round) {
                        QWidget* clicked = clicks[round];
                        SCOPED_TRACE(
                            "click " + std::to_string(round) + " on " + clicked->objectName().toStdString());
                        ASSERT_NO_FATAL_FAILURE(clickInto(*clicked, clicked->height() - 8));
                        settle(form);
                        EXPECT_TRUE(X::above(idOf(&box), idOf(&upload)))
                            << "the message box lies below the upload window";
                        EXPECT_TRUE(X::above(idOf(&box), idOf(&gallery)))
                            << "the message box lies below the gallery dialog";
                        EXPECT_EQ(X::active(), idOf(&box)) << "the message box lost the keyboard";
                    }
                },
                done);
            QTimer::singleShot(
                0, &upload, [] { vx::Prompter::current().showMessage(QStringLiteral("Login refused.")); });
            ASSERT_TRUE(processEventsUntil([&] { return done; }, kSceneCeilingMs));
        }
    }
};

// Where the window manager gives the focus to the window under the pointer
// without raising it, pointing at the gallery dialog brings no window of
// ours over the other program's window.
class PointerFocusRaisesNothing : public UploadBesideGallery {
    void play(vx::TMainForm& form, vx::THTMLForm& gallery, vx::TFTPForm& upload) override
    {
        // The other program's window over the edge between the gallery
        // dialog and the upload window, the gallery dialog's fields free.
        moveOtherProgram(X::left(idOf(&upload)) - 60, upload.y() + 40);
        // The pointer away from our windows, in the other program.
        bringBystanderToFront(true);
        ASSERT_NO_FATAL_FAILURE(clickOtherProgram());
        ASSERT_TRUE(processEventsUntil([&] { return X::active() == m_bystanderId; }));
        settle(form);
        ASSERT_EQ(X::stacking().last(), m_bystanderId);
        // Now onto a field of the gallery dialog: the focus follows.
        ASSERT_NO_FATAL_FAILURE(
            clickInto(*gallery.LargePicMaskEdit, gallery.LargePicMaskEdit->height() / 2, false));
        ASSERT_TRUE(processEventsUntil([&] { return X::active() == idOf(&gallery); }, kStateCeilingMs))
            << "the window manager does not give the focus to the window under the pointer";
        settle(form);
        EXPECT_TRUE(X::above(m_bystanderId, idOf(&gallery)))
            << "the window manager raised the gallery dialog";
        EXPECT_TRUE(X::above(m_bystanderId, idOf(&upload)))
            << "the upload window came up over the other program's window";
    }
};

// The gallery dialog closed with its Close button beside the open upload
// window leaves that window open (its upload goes on, its pages stay): a
// click on the main window, from our window or from another program, keeps
// the upload window in front of the main window, as it keeps the export
// window.
class UploadOutlivesGallery : public UploadBesideGallery {
    void play(vx::TMainForm& form, vx::THTMLForm& gallery, vx::TFTPForm& upload) override
    {
        gallery.BitBtn3->click();
        ASSERT_TRUE(processEventsUntil([&] { return !X::managed(idOf(&gallery)); }, kStateCeilingMs))
            << "the gallery dialog did not close";
        ASSERT_TRUE(upload.isVisible());
        ASSERT_TRUE(X::managed(idOf(&upload)));
        for (const bool fromOtherProgram : { false, true }) {
            SCOPED_TRACE(fromOtherProgram ? "from another program" : "from our window");
            clickMainWindow(form, fromOtherProgram);
            settle(form);
            EXPECT_TRUE(X::above(idOf(&upload), idOf(&form)))
                << "a click on the main window hid the upload window (the window manager's active window "
                << X::active() << ", main " << idOf(&form) << ", upload " << idOf(&upload) << ")";
        }
    }
};

// The gallery dialog closed beside the open upload window and opened again:
// the upload window stays where the user put it, the gallery dialog comes up
// with the keyboard, what the user types lands in its field, and the upload
// window is above it again, also after a click on the main window.
class UploadBackWithGallery : public UploadBesideGallery {
    void play(vx::TMainForm& form, vx::THTMLForm& gallery, vx::TFTPForm& upload) override
    {
        const int uploadLeft = X::left(idOf(&upload));
        gallery.BitBtn3->click();
        ASSERT_TRUE(processEventsUntil([&] { return !X::managed(idOf(&gallery)); }, kStateCeilingMs))
            << "the gallery dialog did not close";
        ASSERT_TRUE(processEventsUntil([&] { return X::managed(idOf(&upload)); }, kStateCeilingMs));
        settle(form);
        EXPECT_EQ(X::left(idOf(&upload)), uploadLeft)
            << "the upload window moved as the gallery dialog closed";

        gallery.Execute(gallery.Request());
        ASSERT_TRUE(processEventsUntil(
            [&] { return X::managed(idOf(&gallery)) && X::managed(idOf(&upload)); }, kStateCeilingMs))
            << "the gallery dialog did not open again";
        settle(form);
        EXPECT_EQ(X::left(idOf(&upload)), uploadLeft)
            << "the upload window moved as the gallery dialog opened";
        EXPECT_EQ(X::transientFor(idOf(&upload)), idOf(&gallery));
        EXPECT_TRUE(X::above(idOf(&upload), idOf(&gallery)))
            << "the upload window lies below the gallery dialog opened again";
        EXPECT_TRUE(processEventsUntil(
            [&] { return X::active() == idOf(&gallery) && QApplication::activeWindow() == &gallery; },
            kStateCeilingMs))
            << "the gallery dialog opened again without the keyboard (the window manager's active window "
            << X::active() << ", gallery " << idOf(&gallery) << ", upload " << idOf(&upload) << ")";

        QLineEdit* field = gallery.LargePicMaskEdit;
        field->clear();
        ASSERT_NO_FATAL_FAILURE(clickInto(*field, field->height() / 2));
        ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == field; }, kStateCeilingMs))
            << "a click into the gallery dialog's field left the focus in "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : std::string("no window"));
        runTool(QStringLiteral("xdotool"), { QStringLiteral("type"), QStringLiteral("77") });
        processEventsUntil(
            [&] { return field->text() == QStringLiteral("77") || QApplication::focusWidget() != field; });
        EXPECT_EQ(field->text(), QStringLiteral("77"))
            << "what the user typed did not reach the gallery dialog";
        settle(form);
        EXPECT_TRUE(X::above(idOf(&upload), idOf(&gallery)))
            << "typing in the gallery dialog hid the upload window";

        for (const bool fromOtherProgram : { false, true }) {
            SCOPED_TRACE(fromOtherProgram ? "from another program" : "from the gallery dialog");
            clickMainWindow(form, fromOtherProgram);
            EXPECT_TRUE(processEventsUntil([&] { return X::above(idOf(&gallery), idOf(&form)); }))
                << "a click on the main window hid the gallery dialog";
            EXPECT_TRUE(processEventsUntil([&] { return X::above(idOf(&upload), idOf(&gallery)); }))
                << "a click on the main window hid the upload window";
        }
    }
};

template <class Scene> void registerScene(const char* name)
{
    ::testing::RegisterTest("WindowStackingScene", name, nullptr, nullptr, __FILE__, __LINE__,
        []() -> ::testing::Test* { return new Scene; });
}

[[maybe_unused]] const bool sceneRegistered = [] {
    if (qEnvironmentVariableIsSet(kSceneVariable)) {
        registerScene<OwnersKeepTheirWindowsAbove>("OwnersKeepTheirWindowsAbove");
        registerScene<GalleryDialogsAboveUpload>("GalleryDialogsAboveUpload");
        registerScene<GalleryPopupAboveUpload>("GalleryPopupAboveUpload");
        registerScene<OtherProgramStaysInFront>("OtherProgramStaysInFront");
        registerScene<UploadMessageAboveUpload>("UploadMessageAboveUpload");
        registerScene<PointerFocusRaisesNothing>("PointerFocusRaisesNothing");
        registerScene<UploadOutlivesGallery>("UploadOutlivesGallery");
        registerScene<UploadBackWithGallery>("UploadBackWithGallery");
    }
    return true;
}();

// ---- The test: a private X server with openbox, the scene as its client ----

// Runs the scene `name` in a child process on a private X server with
// openbox, in its shipped settings or with the focus following the pointer
// (without raising the window it goes to).
void runScene(const char* name, bool focusFollowsPointer = false)
{
    const QStringList missing = missingXTools();
    if (!missing.isEmpty()) {
        GTEST_SKIP() << "needs an X server with a window manager; missing "
                     << missing.join(", ").toStdString() << " (scripts/install-deps.sh installs them)";
    }

    // Xvfb picks a free display and names it on its standard output. It must
    // not start afresh when its last client leaves: the probe below may come
    // and go before openbox, on a busy machine, has connected.
    OwnedProcess server;
    server.process.start(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1600x1200x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
            QStringLiteral("-noreset") });
    QString display;
    const bool serverUp = processEventsUntil([&] {
        server.process.waitForReadyRead(100);
        const QString out = QString::fromLatin1(server.process.peek(64));
        if (out.contains(QLatin1Char('\n'))) {
            display = QLatin1Char(':') + out.trimmed();
            return true;
        }
        return server.process.state() == QProcess::NotRunning;
    });
    if (!serverUp || display.isEmpty()) {
        GTEST_SKIP() << "Xvfb could not start: " << server.process.readAllStandardError().toStdString();
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    OwnedProcess windowManager;
    windowManager.process.setProcessEnvironment(env);
    // openbox in the settings it ships with, never those of the user who
    // runs the tests.
    const QString shippedSettings = QStringLiteral("/etc/xdg/openbox/rc.xml");
    QStringList windowManagerArguments { QStringLiteral("--sm-disable") };
    if (focusFollowsPointer) {
        QFile shipped(shippedSettings);
        if (!shipped.open(QIODevice::ReadOnly)) {
            GTEST_SKIP() << "needs openbox's shipped settings in " << shippedSettings.toStdString();
        }
        QString settings = QString::fromUtf8(shipped.readAll());
        settings.replace(QStringLiteral("<followMouse>no</followMouse>"),
            QStringLiteral("<followMouse>yes</followMouse>"));
        settings.replace(QRegularExpression(QStringLiteral("<focusDelay>\\d+</focusDelay>")),
            QStringLiteral("<focusDelay>0</focusDelay>"));
        settings.replace(QStringLiteral("<raiseOnFocus>yes</raiseOnFocus>"),
            QStringLiteral("<raiseOnFocus>no</raiseOnFocus>"));
        const QString file = vx::test::freshDir("window-stacking-wm") + QStringLiteral("rc.xml");
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write(settings.toUtf8()) > 0);
        written.close();
        windowManagerArguments << QStringLiteral("--config-file") << file;
    } else if (QFileInfo::exists(shippedSettings)) {
        windowManagerArguments << QStringLiteral("--config-file") << shippedSettings;
    }
    windowManager.process.start(QStringLiteral("openbox"), windowManagerArguments);
    // openbox manages the screen once it announces itself on the root window.
    QProcess probe;
    probe.setProcessEnvironment(env);
    const bool managing = processEventsUntil([&] {
        probe.start(QStringLiteral("xprop"),
            { QStringLiteral("-root"), QStringLiteral("-notype"),
                QStringLiteral("_NET_SUPPORTING_WM_CHECK") });
        probe.waitForFinished(kStateCeilingMs);
        return !windowIds(QString::fromLocal8Bit(probe.readAllStandardOutput())).isEmpty()
            || windowManager.process.state() == QProcess::NotRunning;
    });
    if (!managing || windowManager.process.state() == QProcess::NotRunning) {
        GTEST_SKIP() << "openbox could not start on " << display.toStdString() << ": "
                     << windowManager.process.readAllStandardError().toStdString();
    }

    OwnedProcess scene;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The scene has no session bus. Without an address the bus library would
    // start one for the private display through dbus-launch (and, where that
    // is not installed, lose the buffer of its failed start); an address of
    // no known kind makes every connection fail at once.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    env.insert(QString::fromLatin1(kSceneVariable), QStringLiteral("1"));
    scene.process.setProcessEnvironment(env);
    scene.process.setProcessChannelMode(QProcess::MergedChannels);
    scene.process.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=WindowStackingScene.") + QString::fromLatin1(name) });
    ASSERT_TRUE(scene.process.waitForFinished(kSceneCeilingMs)) << "the scene did not end";
    const QString output = QString::fromLocal8Bit(scene.process.readAll());
    EXPECT_EQ(scene.process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(WindowStacking, SecondaryWindowsAndMessagesStayAboveTheirOwners)
{
    runScene("OwnersKeepTheirWindowsAbove");
}

TEST(WindowStacking, GalleryDialogsOpenAboveTheUploadWindow)
{
    runScene("GalleryDialogsAboveUpload");
}

TEST(WindowStacking, GalleryPopupsOpenAboveTheUploadWindow)
{
    runScene("GalleryPopupAboveUpload");
}

TEST(WindowStacking, AnotherProgramTheUserTurnsToStaysInFront)
{
    runScene("OtherProgramStaysInFront");
}

TEST(WindowStacking, UploadMessagesStayAboveTheUploadWindow)
{
    runScene("UploadMessageAboveUpload");
}

TEST(WindowStacking, FocusFollowingThePointerRaisesNoWindowOfOurs)
{
    runScene("PointerFocusRaisesNothing", true);
}

TEST(WindowStacking, TheUploadWindowStaysInFrontAfterTheGalleryDialogCloses)
{
    runScene("UploadOutlivesGallery");
}

TEST(WindowStacking, TheGalleryDialogOpenedAgainBesideItsUploadWindowTakesTheKeyboard)
{
    runScene("UploadBackWithGallery");
}

} // namespace
