/*
 * Runs deliveries through vx::NotifyGuarded and then reads the error log back from disk to see
 * what was recorded. A delivery that throws must come back as false and leave one entry; one that
 * returns must hand its own answer through and leave none. The log belongs to the whole process
 * and keeps growing during a test, so each test notes how many entries a category has before the
 * call and looks at those that came later. Tests that throw also check that the prompter has shown
 * nothing.
 */
#include "composer/Application.h"

#include "common/AtomicFile.h"
#include "common/ErrorLog.h"
#include "common/ExceptionText.h"
#include "common/TextCodec.h"
#include "platform/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The program's log pointed at a fresh file, with the category a test asks for;
// the category in use before comes back afterwards.
class ApplicationTest : public ::testing::Test {
protected:
    // The members are initialised in the order of their declaration, so the category in use is
    // saved before a test can set another.
    ApplicationTest()
        : path(vx::test::freshDir("application") + "ErrorLog.txt")
        , previousCategory(vx::ProgramErrorLog().category())
    {
        vx::ProgramErrorLog().setFileName(path);
    }
    ~ApplicationTest() override { vx::ProgramErrorLog().setCategory(previousCategory); }

    // The texts of the file's entries, after "]" + category + ">".
    QStringList loggedTexts(const QString& category) const
    {
        QStringList texts;
        const QString marker = ']' + category + '>';
        for (const QString& line : vx::splitLines(vx::decodeText(vx::readFileSnapshot(path).bytes))) {
            // Lines of other categories give -1 and are left out. A line like
            // "[...]Vilmorix>Exception: boom" yields "Exception: boom".
            const qsizetype at = line.indexOf(marker);
            if (at > 0) {
                texts.append(line.mid(at + marker.size()));
            }
        }
        return texts;
    }

    QString path;
    QString previousCategory;
    vx::ScriptedPrompter prompter;
};

// Qt's libraries are built without unwinding clean-up, so an exception that
// passes through them leaves a few bytes of their guards behind. That is the
// price of going on after an uncaught exception, and it must not fail a
// sanitizer run.
class QtUnwindLeaksAllowed {
public:
    // Leak tracking is off for this thread until the matching enable call, so an object of this
    // class should span no more than the throwing call.
    QtUnwindLeaksAllowed()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~QtUnwindLeaksAllowed()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    QtUnwindLeaksAllowed(const QtUnwindLeaksAllowed&) = delete;
    QtUnwindLeaksAllowed& operator=(const QtUnwindLeaksAllowed&) = delete;
};

// A button emits clicked on the release, provided the press came first and both lie inside it. At
// 80 by 30 the point is (40, 15). An exception from the handler therefore leaves through the
// second sendEvent.
bool clickByMouse(QPushButton& button)
{
    const QPointF at(button.width() / 2.0, button.height() / 2.0);
    QMouseEvent press(
        QEvent::MouseButtonPress, at, button.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, button.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &press);
    return QCoreApplication::sendEvent(&button, &release);
}

TEST_F(ApplicationTest, AnExceptionInAClickHandlerIsLoggedOnceAndNotShown)
{
    struct Case {
        const char* category;
        const char* className;
        const char* suffix;
    };
    // The suffix depends on the category and the class name. The first case must log "Exception:
    // boom - Access Violation ", trailing space included.
    const Case cases[] = {
        { "Vilmorix", "EAccessViolation", " - Access Violation " },
        { "Kestrovian", "EConvertError", " - Convert error  - Convert Error " },
    };
    for (const Case& c : cases) {
        vx::ProgramErrorLog().setCategory(c.category);
        QPushButton button;
        button.resize(80, 30);
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, [&] {
            // Counted before the throw, so a handler that ran twice would show.
            ++clicks;
            throw vx::ClassifiedError(c.className, QStringLiteral("boom"));
        });
        const int before = loggedTexts(c.category).size();
        {
            QtUnwindLeaksAllowed allowed;
            EXPECT_FALSE(vx::NotifyGuarded([&] { return clickByMouse(button); })) << c.className;
        }
        EXPECT_EQ(clicks, 1);
        const QStringList texts = loggedTexts(c.category).mid(before);
        ASSERT_EQ(texts.size(), 1) << c.className;
        EXPECT_EQ(texts.first(), QString("Exception: boom") + c.suffix);
        // The program goes on: the next event is delivered as usual.
        EXPECT_TRUE(vx::NotifyGuarded([&] {
            QEvent show(QEvent::Show);
            return QCoreApplication::sendEvent(&button, &show);
        }));
    }
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(ApplicationTest, AnExceptionOfNoKnownKindIsLoggedAsUnknown)
{
    vx::ProgramErrorLog().setCategory("Vilmorix");
    const int before = loggedTexts("Vilmorix").size();
    // The lambda has no return statement, so its bool result must be spelled out. An int is no
    // exception class and carries no text to log.
    EXPECT_FALSE(vx::NotifyGuarded([]() -> bool { throw 7; }));
    EXPECT_EQ(loggedTexts("Vilmorix").mid(before), QStringList { "Exception: Unknown exception" });
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(ApplicationTest, WithoutAnExceptionTheAnswerOfTheDeliveryIsKept)
{
    // No category is set here, so the entries of both are added up.
    const int before = loggedTexts("Vilmorix").size() + loggedTexts("Kestrovian").size();
    EXPECT_TRUE(vx::NotifyGuarded([] { return true; }));
    EXPECT_FALSE(vx::NotifyGuarded([] { return false; }));
    EXPECT_EQ(loggedTexts("Vilmorix").size() + loggedTexts("Kestrovian").size(), before);
}

} // namespace
