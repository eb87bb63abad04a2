/*
 * Checks how a window's place is saved, read back and fitted onto the screen. The first test feeds
 * plain rectangles to FitRectOnScreen; the others go through the placement functions, most of them
 * with an ini file in a test folder. The path of that file is state shared by saving and
 * restoring, so the fixture sets it before a test body runs. The windows are never shown, so
 * geometry and state are what the code under test left on the widget. Messages land in the
 * fixture's prompter, where the tests count them.
 */
#include "platform/WindowPos.h"

#include "common/IniFile.h"
#include "platform/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace vx {
namespace {

// One call of FitRectOnScreen and its result. The rectangles are left, top, width and height,
// unlike the four edges the store holds.
struct FitCase {
    const char* name;
    QRect rect;
    QRect clientArea;
    int caption;
    int frame;
    bool maximised;
    QRect expected;
};

TEST(WindowPosFit, MovesAndShrinksOntoTheScreen)
{
    const QRect screen(0, 0, 800, 600);
    // Size is kept where moving is enough: 700 + 300 overshoots the 800 wide screen by 200, so
    // left becomes 500. A caption of 30 raises the 570 high client area to 600, so a window from
    // 500 to 700 moves up to 400. With a frame of 4 a maximised window may span -4 to 804, yet a
    // small one at 0 is pushed in to 4. Limits count from the area's own origin: 100 + 800 ends at
    // 900, so a 100 wide window at 850 goes to 800.
    const FitCase cases[] = {
        { "inside stays", { 100, 100, 300, 200 }, screen, 0, 0, false, { 100, 100, 300, 200 } },
        { "right edge meets the screen's", { 700, 100, 300, 200 }, screen, 0, 0, false,
            { 500, 100, 300, 200 } },
        { "bottom edge meets the screen's", { 100, 500, 300, 200 }, screen, 0, 0, false,
            { 100, 400, 300, 200 } },
        { "larger than the screen is shrunk", { 50, 50, 1000, 900 }, screen, 0, 0, false,
            { 0, 0, 800, 600 } },
        { "negative left and top pulled to 0", { -40, -30, 300, 200 }, screen, 0, 0, false,
            { 0, 0, 300, 200 } },
        // The full-screen client area lacks the caption; the frame may use it.
        { "caption adds to the height", { 100, 500, 300, 200 }, { 0, 0, 800, 570 }, 30, 4, false,
            { 100, 400, 300, 200 } },
        { "caption bounds the shrink", { 0, 0, 300, 900 }, { 0, 0, 800, 570 }, 30, 4, false,
            { 0, 0, 300, 600 } },
        { "frame ignored when not maximised", { -4, -4, 808, 608 }, screen, 0, 4, false, { 0, 0, 800, 600 } },
        { "maximised may overhang by the frame", { -4, -4, 808, 608 }, screen, 0, 4, true,
            { -4, -4, 808, 608 } },
        { "maximised kept inside the frame", { 0, 0, 300, 200 }, screen, 0, 4, true, { 4, 4, 300, 200 } },
        { "work area not at the origin", { 0, 0, 300, 200 }, { 100, 50, 800, 600 }, 0, 0, false,
            { 100, 50, 300, 200 } },
        { "work area not at the origin, far corner", { 850, 600, 100, 100 }, { 100, 50, 800, 600 }, 0, 0,
            false, { 800, 550, 100, 100 } },
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(FitRectOnScreen(c.rect, c.clientArea, c.caption, c.frame, c.maximised), c.expected)
            << c.name;
    }
}

class WindowPosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = test::freshDir(QStringLiteral("windowpos"));
        setWindowPosFile(m_dir + QStringLiteral("WindowPos.ini"));
    }
    // The path outlives the fixture, so it is reset here; otherwise a later test would inherit
    // this one's store.
    void TearDown() override { setWindowPosFile(QString()); }

    // The screen without taskbars and the like. Its origin need not be 0,0, so expected positions
    // are built relative to it.
    static QRect workArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    static std::unique_ptr<QWidget> window(const QRect& geometry)
    {
        auto w = std::make_unique<QWidget>();
        w->setObjectName(QStringLiteral("TestForm"));
        w->setGeometry(geometry);
        return w;
    }

    // The section a save on this screen uses: application, window name and screen size, such as
    // App\TestForm\800X600.
    static QString currentSection(const QWidget& form)
    {
        return WindowPosKey(&form) + '\\' + WindowPosSection();
    }

    // Writes "Key=Value" lines into a section of the store.
    static void store(const QString& section, const QStringList& values)
    {
        TIniFile ini(windowPosFile());
        for (const QString& line : values) {
            // Only the first '=' splits the line. An empty list writes no key at all, which the
            // nothing-saved case relies on.
            const qsizetype eq = line.indexOf('=');
            ini.WriteString(section, line.left(eq), line.mid(eq + 1));
        }
    }

    QString m_dir;
    // No test hands this to the code under test; being alive is enough for it to receive the
    // messages. GoogleTest builds a new fixture for each test, so the list starts empty.
    ScriptedPrompter m_prompter;
};

TEST_F(WindowPosTest, NamesTheStoreAfterAppWindowAndScreenSize)
{
    const QSize size = QGuiApplication::primaryScreen()->size();
    // The full screen size counts here, not the work area, so a taskbar that moves or grows does
    // not change the section.
    EXPECT_EQ(WindowPosSection(), QStringLiteral("%1X%2").arg(size.width()).arg(size.height()));
    EXPECT_EQ(WindowPosAppName(), QCoreApplication::applicationName());
    EXPECT_FALSE(WindowPosAppName().isEmpty());
    QWidget named;
    named.setObjectName(QStringLiteral("MainForm"));
    EXPECT_EQ(WindowPosKey(&named), WindowPosAppName() + QStringLiteral("\\MainForm"));
    QWidget unnamed;
    EXPECT_EQ(WindowPosKey(&unnamed), WindowPosAppName() + QStringLiteral("\\QWidget"));
}

TEST_F(WindowPosTest, SaveWritesStateAndNormalRectangleAsDecimalText)
{
    auto form = window({ 60, 70, 320, 240 });
    form->setWindowState(Qt::WindowMaximized);
    SaveFormPlacement(form.get());

    const TIniFile ini(windowPosFile());
    // Exactly one section: a save leaves nothing else in a new store.
    EXPECT_EQ(ini.ReadSections(), QStringList { currentSection(*form) });
    // Right and Bottom lie just outside the rectangle, as Windows counts them.
    EXPECT_EQ(ini.ReadSectionValues(currentSection(*form)),
        (QStringList { "FormState=2", "Top=70", "Left=60", "Right=380", "Bottom=310" }));
    // Comparing whole lists also pins the order of the keys. For 60 + 320 the stored Right is 380,
    // where QRect::right() would give 379.
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

struct RoundTripCase {
    const char* name;
    Qt::WindowStates saved;
    const char* formState;
    Qt::WindowStates restored;
};

TEST_F(WindowPosTest, SaveThenRestoreGivesTheNormalRectangleAndStateBack)
{
    const RoundTripCase cases[] = {
        { "normal", Qt::WindowNoState, "0", Qt::WindowNoState },
        { "maximised", Qt::WindowMaximized, "2", Qt::WindowMaximized },
        { "minimised opens normal", Qt::WindowMinimized, "1", Qt::WindowNoState },
    };
    // Restoring also fits the window, so this rectangle must lie inside the work area of the test
    // screen or it would come back moved.
    const QRect rect(60, 70, 320, 240);
    for (const RoundTripCase& c : cases) {
        // Without this, a save that wrote nothing could pass on the entry of the case before.
        QFile::remove(windowPosFile());
        auto saved = window(rect);
        saved->setWindowState(c.saved);
        SaveFormPlacement(saved.get());
        EXPECT_EQ(TIniFile(windowPosFile()).ReadString(currentSection(*saved), "FormState", "-"), c.formState)
            << c.name;

        // Starts at another place and size, so a restore that does nothing is noticed.
        auto restored = window({ 10, 10, 100, 100 });
        EXPECT_TRUE(RestoreFormPlacement(restored.get())) << c.name;
        EXPECT_EQ(restored->normalGeometry(), rect) << c.name;
        EXPECT_EQ(restored->windowState(), c.restored) << c.name;
    }
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

struct RestoreCase {
    const char* name;
    QRect start;
    bool otherScreenSize; // saved only for a screen size other than the current one
    QStringList values;
    // What RestoreFormPlacement returns. It can be true while the window stays where it is.
    bool found;
    QRect expected;
    Qt::WindowStates state = Qt::WindowNoState;
};

TEST_F(WindowPosTest, RestoreFollowsTheStoreAndFitsTheWindowOntoTheScreen)
{
    const QRect area = workArea();
    const QRect start(area.left() + 20, area.top() + 30, 300, 200);
    const QPoint o = area.topLeft();
    const auto n = [](int v) { return QString::number(v); };
    // QRect::right() and bottom() are the last pixel inside, hence the + 1 wherever an outer edge
    // is needed. Each edge is read by itself: with the area at 0, start spans 20 to 320, and
    // Left=100 alone gives 100 to 320, 220 wide. Text such as 12x is refused whole, not read as
    // 12. When Left ends up beyond Right, all four edges are dropped, Top included.
    const RestoreCase cases[] = {
        // The window's position is known, only not for this screen size.
        { "saved for another screen size only: found, but stays put", start, true,
            { "FormState=2", "Left=100", "Top=100", "Right=500", "Bottom=400" }, true, start },
        { "nothing saved: an off-screen window is still fitted", start.translated(-100, -100), true, {},
            false, QRect(o, start.size()) },
        { "saved minimised: opens normal", start, false,
            { "FormState=1", "Left=" + n(o.x() + 40), "Top=" + n(o.y() + 50), "Right=" + n(o.x() + 440),
                "Bottom=" + n(o.y() + 350) },
            true, { o.x() + 40, o.y() + 50, 400, 300 } },
        { "saved maximised", start, false,
            { "FormState=2", "Left=" + n(o.x() + 40), "Top=" + n(o.y() + 50), "Right=" + n(o.x() + 440),
                "Bottom=" + n(o.y() + 350) },
            true, { o.x() + 40, o.y() + 50, 400, 300 }, Qt::WindowMaximized },
        { "partly right of the screen: moved left", start, false,
            { "FormState=0", "Left=" + n(area.right() - 100), "Top=" + n(o.y() + 50),
                "Right=" + n(area.right() + 200), "Bottom=" + n(o.y() + 250) },
            true, { area.right() + 1 - 300, o.y() + 50, 300, 200 } },
        { "larger than the screen: shrunk", start, false,
            { "Left=" + n(o.x() - 10), "Top=" + n(o.y() - 10), "Right=" + n(area.right() + 500),
                "Bottom=" + n(area.bottom() + 500) },
            true, area },
        { "missing values keep the current edges", start, false, { "Left=" + n(o.x() + 100) }, true,
            { o.x() + 100, start.top(), start.right() + 1 - (o.x() + 100), start.height() } },
        { "values that are not numbers keep the current edges", start, false,
            { "FormState=zz", "Left=abc", "Top=12x", "Right=" + n(start.left() + 400),
                "Bottom=" + n(start.top() + 300) },
            true, { start.topLeft(), QSize(400, 300) } },
        { "a value beyond any screen keeps the current edge", start, false,
            { "Left=-2000000000", "Right=2000000000", "Top=-999999999" }, true, start },
        { "an inside-out rectangle keeps the current one", start, false,
            { "Left=" + n(o.x() + 400), "Top=" + n(o.y() + 50), "Right=" + n(o.x() + 100),
                "Bottom=" + n(o.y() + 350) },
            true, start },
    };
    for (const RestoreCase& c : cases) {
        QFile::remove(windowPosFile());
        auto form = window(c.start);
        // 1X1 stands for a screen size that is not the current one.
        const QString section
            = c.otherScreenSize ? WindowPosKey(form.get()) + QStringLiteral("\\1X1") : currentSection(*form);
        store(section, c.values);

        EXPECT_EQ(RestoreFormPlacement(form.get()), c.found) << c.name;
        EXPECT_EQ(form->normalGeometry(), c.expected) << c.name;
        EXPECT_EQ(form->windowState(), c.state) << c.name;
    }
    // Positions of another window whose name starts the same are not this one's.
    QFile::remove(windowPosFile());
    auto form = window(start);
    // Both names merely begin like this window's, one in the window part and one in the
    // application part. A search for other screen sizes must therefore match up to the separator.
    store(WindowPosKey(form.get()) + QStringLiteral("Two\\") + WindowPosSection(), { "Left=5" });
    store(WindowPosAppName() + QStringLiteral("Two\\TestForm\\1X1"), { "Left=5" });
    EXPECT_FALSE(RestoreFormPlacement(form.get()));
    EXPECT_EQ(form->normalGeometry(), start);
    // A damaged store is not worth a message on every start.
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(WindowPosTest, ChildWidgetIsNeitherSavedNorRestored)
{
    QWidget parent;
    parent.setObjectName(QStringLiteral("Parent"));
    auto* child = new QWidget(&parent);
    child->setObjectName(QStringLiteral("Child"));
    child->setGeometry(-50, -50, 30, 30);
    // A complete, valid entry under the child's own key, so only its being a child can stop the
    // restore. Its place at -50 would also show any fitting.
    store(WindowPosKey(child) + '\\' + WindowPosSection(), { "Left=5", "Top=5", "Right=25", "Bottom=25" });

    EXPECT_FALSE(RestoreFormPlacement(child));
    EXPECT_EQ(child->geometry(), QRect(-50, -50, 30, 30));

    // The entry above created the file; it has to go before its absence can prove that saving
    // wrote nothing.
    QFile::remove(windowPosFile());
    SaveFormPlacement(child);
    EXPECT_FALSE(QFileInfo::exists(windowPosFile()));
    EXPECT_FALSE(RestoreFormPlacement(nullptr));
    SaveFormPlacement(nullptr);
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(WindowPosTest, StoreThatCannotBeWrittenIsReportedOnceOnSave)
{
    QFile blocker(m_dir + QStringLiteral("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folderInTheWay = m_dir + QStringLiteral("folder.ini");
    ASSERT_TRUE(QDir().mkpath(folderInTheWay));
    // Two ways to fail: a plain file where the store's folder should be, and a folder where the
    // store itself should be.
    const QString stores[] = { m_dir + QStringLiteral("blocker/WindowPos.ini"), folderInTheWay };
    const QRect rect(workArea().topLeft() + QPoint(10, 10), QSize(200, 100));
    for (const QString& store : stores) {
        // Cleared for each store, so the count of 1 below belongs to this save alone.
        m_prompter.clear();
        setWindowPosFile(store);
        auto form = window(rect);

        // Reading such a store finds nothing, as with no store at all.
        EXPECT_FALSE(RestoreFormPlacement(form.get())) << store.toStdString();
        EXPECT_TRUE(m_prompter.messages().isEmpty()) << store.toStdString();

        SaveFormPlacement(form.get());
        ASSERT_EQ(m_prompter.messages().size(), 1) << store.toStdString();
        EXPECT_TRUE(m_prompter.messages().first().contains(store))
            << m_prompter.messages().first().toStdString();
        EXPECT_EQ(form->geometry(), rect) << store.toStdString();
    }
}

} // namespace
} // namespace vx
