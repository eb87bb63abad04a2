#include "composer/EffectSelectForm.h"
#include "common/Language.h"
#include "common/RandomGen.h"
#include "effects/TransitionNames.h"
#include "effects/view/TransitionView.h"
#include "platform/JpegIO.h"
#include "platform/ScriptedPrompter.h"
#include "support/OrientedPictures.h"
#include "support/TestEnv.h"
#include "support/WaitForState.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using vx::PictureTurn;
using vx::TFEffectSelect;

// Records what the dialog asks of the window.
class FakeHost : public vx::EffectSelectHost {
public:
    // Index into paths of the picture being edited. A value of -1 stands for no picture, since
    // picturePath then returns an empty string.
    int row = 0;
    QStringList paths;
    // Turns in the order they were handed over. Nothing resets the list, so a test that reuses the
    // host for several rounds has to clear it itself.
    QList<PictureTurn> turns;
    int helpCalls = 0;

    int currentRow() const override { return row; }
    // The range check also answers for the row before the first one: with row 0, a request for row
    // -1 gives an empty path instead of an invalid index.
    QString picturePath(int r) const override { return r >= 0 && r < paths.size() ? paths[r] : QString(); }
    void turnCurrentPicture(PictureTurn turn) override { turns << turn; }
    void showHelp() override { ++helpCalls; }
};

using vx::test::processEventsUntil;

// A picture that tells its sides apart: a colour band along the top and one
// along the left, on a plain ground.
QImage markedPicture(QSize size, QColor ground, QColor top, QColor left)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width(), size.height() / 5, top);
    // Painted last, so the left colour wins in the shared top left corner. At 12 x 8 the top band
    // is 8 / 5 = 1 pixel high and the left band 12 / 6 = 2 pixels wide; tests that probe single
    // pixels depend on this.
    painter.fillRect(0, 0, size.width() / 6, size.height(), left);
    return image;
}

// Gives each test a fresh folder, two pictures and a host, and puts the language back afterwards,
// because the current language is global state that would leak into other tests.
class EffectSelectFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to be read before the language is switched below, as TearDown restores this value.
        m_savedLanguage = vx::CurrentLanguage();
        // A fatal check: if the texts cannot be loaded, the test body does not run.
        ASSERT_TRUE(vx::LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
        vx::SetCurrentLanguage(vx::kEnglish);
        m_dir = vx::test::freshDir("effectselect");
        m_first = m_dir + "first.jpg";
        m_second = m_dir + "second.jpg";
        vx::writeJpeg(markedPicture({ 400, 300 }, QColor(30, 90, 200), Qt::white, Qt::yellow), m_first, 95);
        // Portrait where the first is landscape, and in other colours, so previous and current
        // picture cannot be mistaken for each other in the preview.
        vx::writeJpeg(markedPicture({ 300, 400 }, QColor(200, 40, 40), Qt::green, Qt::magenta), m_second, 95);
        m_host.paths = { m_first, m_second };
        // The second picture is current and the first is its predecessor, from which the preview
        // starts.
        m_host.row = 1;
    }
    void TearDown() override
    {
        vx::SetCurrentLanguage(m_savedLanguage);
        // The result is left unchecked, unlike in SetUp, because this path is not expected to
        // exist.
        vx::LoadLanguageFile("/nonexistent/Language.ini");
    }

    // Fills the dialog as the main window does.
    void fill(TFEffectSelect& form, const QString& time, const QString& caption, const QString& effect)
    {
        // The list goes in before the name is chosen, because a name that is not in the list reads
        // back as empty.
        form.setEffectNames(vx::EffectGridList());
        form.setTimeText(time);
        form.setCaption(caption);
        form.setEffectName(effect);
        form.setFileName(QFileInfo(m_host.picturePath(m_host.row)).fileName());
    }

    QString m_savedLanguage;
    QString m_dir;
    QString m_first;
    QString m_second;
    FakeHost m_host;
};

TEST(EffectSelectFit, FitsAndCentresPicturesInTheBox)
{
    struct Case {
        QSize picture;
        QSize box;
        QSize fitted;
        QPoint at;
    };
    // Sizes and offsets are rounded down. For 600 x 800 in 440 x 329, full width would need a
    // height of 586, so the height decides: 329 * 600 / 800 = 246.75 gives 246, and the left bar
    // is (440 - 246) / 2 = 97.
    const Case cases[] = {
        { { 1000, 500 }, { 440, 329 }, { 440, 220 }, { 0, 54 } }, // landscape: bands above and below
        { { 600, 800 }, { 440, 329 }, { 246, 329 }, { 97, 0 } }, // portrait: bands left and right
        { { 2000, 600 }, { 440, 329 }, { 440, 132 }, { 0, 98 } },
        { { 500, 500 }, { 440, 329 }, { 329, 329 }, { 55, 0 } }, // square, too high at full width
        { { 100, 50 }, { 440, 329 }, { 440, 220 }, { 0, 54 } }, // small pictures are enlarged
        { { 300, 600 }, { 100, 200 }, { 100, 200 }, { 0, 0 } }, // portrait into a narrow box
        { { 300, 900 }, { 100, 200 }, { 66, 200 }, { 17, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        // FitSize takes height before width, for the picture and for the box, while the QSize it
        // returns is width first. Swapped arguments would still compile.
        EXPECT_EQ(
            TFEffectSelect::FitSize(c.picture.height(), c.picture.width(), c.box.height(), c.box.width()),
            c.fitted);
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPoint at;
        const QImage boxed = TFEffectSelect::Letterbox(picture, c.box, &at);
        EXPECT_EQ(at, c.at);
        ASSERT_EQ(boxed.size(), c.box);
        // White exactly over the fitted rectangle, black around it.
        const QRect inside(c.at, c.fitted);
        // bottomRight() is the last pixel inside the rectangle, not one past it, so both corners
        // must be white.
        for (const QPoint p : { inside.topLeft(), inside.bottomRight() }) {
            EXPECT_EQ(boxed.pixel(p), qRgb(255, 255, 255));
        }
        // Looks at the last column of the bar. Without a bar the offset is 0 and the probe would
        // fall outside the image, hence the condition.
        if (c.at.x() > 0) {
            EXPECT_EQ(boxed.pixel(c.at.x() - 1, 0), qRgb(0, 0, 0));
        }
        if (c.at.y() > 0) {
            EXPECT_EQ(boxed.pixel(0, c.at.y() - 1), qRgb(0, 0, 0));
        }
    }
    // A side of zero cannot be fitted: the fixed fallback size.
    EXPECT_EQ(TFEffectSelect::FitSize(100, 0, 329, 440), QSize(170, 150));
}

TEST(EffectSelectFit, DecodingScaleFollowsTheFileSize)
{
    // The values sit on the limits: 400 already halves, 3000 still halves, and 3000.5 goes to a
    // quarter.
    const std::pair<double, vx::JpegScale> cases[] = {
        { 1, vx::JpegScale::Full },
        { 399.9, vx::JpegScale::Full },
        { 400, vx::JpegScale::Half },
        { 500, vx::JpegScale::Half },
        { 3000, vx::JpegScale::Half },
        { 3000.5, vx::JpegScale::Quarter },
        { 4096, vx::JpegScale::Quarter },
    };
    for (const auto& [kilobytes, scale] : cases) {
        EXPECT_EQ(TFEffectSelect::PreviewScale(kilobytes), scale) << kilobytes;
    }
}

TEST(EffectSelectFit, TurnsAreCollectedAsOneEquivalentTurn)
{
    // Sides of different length and two different bands make all eight possible orientations look
    // different, so equal images below prove equal turns.
    const QImage picture = markedPicture({ 12, 8 }, Qt::blue, Qt::white, Qt::red);
    using T = PictureTurn;
    // Covers no turn at all, each single turn, pairs that cancel out or depend on their order, and
    // a long run. In the last one, three right turns equal one left turn before the other two are
    // added.
    const QList<QList<T>> sequences = {
        {},
        { T::RotateLeft },
        { T::RotateRight },
        { T::Rotate180 },
        { T::MirrorLeftRight },
        { T::UpsideDown },
        { T::RotateLeft, T::RotateRight },
        { T::RotateRight, T::MirrorLeftRight },
        { T::MirrorLeftRight, T::RotateRight },
        { T::RotateLeft, T::UpsideDown },
        { T::UpsideDown, T::RotateLeft, T::MirrorLeftRight },
        { T::MirrorLeftRight, T::UpsideDown },
        { T::RotateRight, T::RotateRight, T::RotateRight, T::UpsideDown, T::Rotate180 },
    };
    for (const QList<T>& sequence : sequences) {
        SCOPED_TRACE(testing::Message() << "sequence of " << sequence.size());
        FakeHost host;
        // No current picture: the host returns an empty path, and the dialog is never shown, so
        // only the collecting of turns is tested.
        host.row = -1;
        TFEffectSelect form(&host);
        for (const T turn : sequence) {
            // The final branch takes whatever is left, which is UpsideDown. A new PictureTurn
            // value would silently land there.
            QToolButton* button = turn == T::RotateLeft ? form.BtnBildLinks
                : turn == T::RotateRight                ? form.BtnBildRechts
                : turn == T::Rotate180                  ? form.BtNBildDrehen
                : turn == T::MirrorLeftRight            ? form.BtnHorzSpiegeln
                                                        : form.BtnVertSpiegeln;
            button->click();
        }
        const QList<T> pending = form.pendingTurns();
        // Two are enough for any mix: the five single turns and no turn give six of the eight
        // orientations, and a quarter turn with a mirror gives the other two.
        EXPECT_LE(pending.size(), 2);
        // Compares the resulting images and not the lists, because different sequences can lead to
        // the same orientation.
        EXPECT_EQ(TFEffectSelect::Turned(picture, pending), TFEffectSelect::Turned(picture, sequence));
        EXPECT_TRUE(host.turns.isEmpty()); // nothing reaches the window before OK
    }
    // The directions: a right turn moves the top band to the right side.
    const QImage right = TFEffectSelect::Turned(picture, { T::RotateRight });
    EXPECT_EQ(right.size(), QSize(8, 12));
    // The one pixel high top band is now column 7, the last of 8. Row 6 keeps clear of the red
    // band, which has moved to rows 0 and 1.
    EXPECT_EQ(right.pixel(7, 6), qRgb(255, 255, 255));
    EXPECT_EQ(TFEffectSelect::Turned(picture, { T::MirrorLeftRight }).pixel(11, 4), qRgb(255, 0, 0));
    // Row 0 has become row 7, and column 6 lies outside the red columns 0 and 1.
    EXPECT_EQ(TFEffectSelect::Turned(picture, { T::UpsideDown }).pixel(6, 7), qRgb(255, 255, 255));
}

TEST_F(EffectSelectFormTest, LoadsPicturesScaledByFileSize)
{
    // Noise compresses badly, so this file is several hundred kilobytes.
    QImage noise(700, 700, QImage::Format_RGB32);
    vx::RandomGen random;
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            noise.setPixel(x, y, qRgb(random.draw(256), random.draw(256), random.draw(256)));
        }
    }
    const QString big = m_dir + "noise.jpg";
    vx::writeJpeg(noise, big, 98);
    const double kilobytes = QFileInfo(big).size() / 1024.0;
    // Both limits guard the test itself: a file outside 400 to 3000 kilobytes would be decoded at
    // another scale, and the expected half size of 700 / 2 = 350 would not apply.
    ASSERT_GE(kilobytes, 400);
    ASSERT_LE(kilobytes, 3000);
    EXPECT_EQ(TFEffectSelect::LoadScaledJpeg(big).size(), QSize(350, 350));
    // Decoded at full size: even uncompressed, 400 x 300 pixels of three bytes are about 351
    // kilobytes, below the first limit.
    EXPECT_EQ(TFEffectSelect::LoadScaledJpeg(m_first).size(), QSize(400, 300));
    EXPECT_THROW(TFEffectSelect::LoadScaledJpeg(m_dir + "missing.jpg"), vx::FileError);
}

TEST_F(EffectSelectFormTest, ThePreviewShowsAPhonePortraitUpright)
{
    const auto& portrait = vx::test::kOrientationCases[7]; // 8: stored a quarter turned the other way
    const QString phone = vx::test::writeOrientedJpeg(m_dir + "phone.jpg", portrait.orientation);
    const QImage picture = TFEffectSelect::LoadScaledJpeg(phone);
    // An empty text means that no problem was found; otherwise the text appears in the failure
    // message.
    EXPECT_EQ(vx::test::uprightProblem(picture, portrait), "");
    // Framed as a portrait: bars left and right, the full height used.
    QPoint at;
    // Only the offset matters here, so the framed image is dropped.
    TFEffectSelect::Letterbox(picture, { 440, 329 }, &at);
    EXPECT_GT(at.x(), 0);
    EXPECT_EQ(at.y(), 0);
}

TEST_F(EffectSelectFormTest, FillsAndReadsBack)
{
    TFEffectSelect form(&m_host);
    fill(form, "12", "Beach at noon", vx::EffectGridList().at(7));
    EXPECT_EQ(form.timeText(), "12");
    EXPECT_EQ(form.caption(), "Beach at noon");
    EXPECT_EQ(form.effectName(), vx::EffectGridList().at(7));
    EXPECT_EQ(form.FilenameLabel->text(), "second.jpg");
    EXPECT_EQ(form.EffectCombo->count(), vx::EffectGridList().size());

    // Pairs of what is set and what is read back. Spaces are trimmed, the range is 1 to 750, and
    // text that is not a number becomes 1.
    const std::pair<QString, QString> times[] = { { "1", "1" }, { " 35 ", "35" }, { "750", "750" },
        { "751", "750" }, { "0", "1" }, { "abc", "1" } };
    for (const auto& [given, read] : times) {
        form.setTimeText(given);
        EXPECT_EQ(form.timeText(), read) << given.toStdString();
    }
    // An unknown name clears the choice; it does not leave the earlier entry selected.
    form.setEffectName("no such effect");
    EXPECT_EQ(form.effectName(), "");
    form.setEffectName("Random");
    EXPECT_EQ(form.effectName(), "Random");
}

TEST_F(EffectSelectFormTest, TextsFollowTheLanguage)
{
    struct Case {
        QString language;
        QString title, time, effect, ok, repeat, alignment;
    };
    const Case cases[] = {
        { vx::kEnglish, "Settings for active picture", "Display Time", "Effect", "Apply", "Repeat Transition",
            "Picture alignment" },
        { vx::kGerman, "Einstellungen für aktuelles Bild", "Anzeigezeit", "Effekt", "Anwenden",
            "Effekt wiederholen", "Bildausrichtung" },
        { vx::kFrance, "Paramètres de l image active", "Durée d affichage", "Effect", "Appliquer",
            "Répéter Transition", "Alignement de l image" },
    };
    // One dialog for the whole run: each showing follows the language.
    TFEffectSelect form(&m_host);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        // Switched before show(), because the dialog takes up its texts when it is shown.
        vx::SetCurrentLanguage(c.language);
        fill(form, "4", "", "Random");
        form.show();
        EXPECT_EQ(form.windowTitle(), c.title);
        EXPECT_EQ(form.TimeLabel->text(), c.time);
        EXPECT_EQ(form.EffectLabel->text(), c.effect);
        EXPECT_EQ(form.OkBtn->text(), c.ok);
        EXPECT_EQ(form.btnRepeateffect->text(), c.repeat);
        EXPECT_EQ(form.Label1->text(), c.alignment);
        EXPECT_EQ(form.TextLabel->text(), vx::LangText(596));
        EXPECT_EQ(form.AbortBitBtn->text(), vx::LangText(6002));
        EXPECT_EQ(form.BtnBildLinks->toolTip(), vx::LangText(603));
        EXPECT_EQ(form.BtnVertSpiegeln->toolTip(), vx::LangText(607));
        // The comparison with LangText above would also pass if both sides were empty, so this
        // makes sure there is a text.
        EXPECT_FALSE(form.TextLabel->text().isEmpty());
        // Keyboard focus can only be expected in an active window, and some platforms used for
        // test runs never activate one.
        EXPECT_TRUE(form.TextEdit->hasFocus() || !form.isActiveWindow());
        // Hides the dialog, so the next round is a real new showing and not a show() on a visible
        // window.
        form.reject();
    }
}

TEST_F(EffectSelectFormTest, ApplyAndEnterAcceptAndHandTheTurnsToTheWindow)
{
    enum class Way { ApplyButton, EnterInCaption, EnterInTime, EnterInEffectList };
    for (const Way way :
        { Way::ApplyButton, Way::EnterInCaption, Way::EnterInTime, Way::EnterInEffectList }) {
        SCOPED_TRACE(int(way));
        // The host outlives the rounds, while the dialog is new in each; turns from the round
        // before would spoil the comparison.
        m_host.turns.clear();
        TFEffectSelect form(&m_host);
        fill(form, "4", "old", "Random");
        form.show();
        // Edited after show(), so the checks below can tell the accepted values from the ones
        // filled in.
        form.setTimeText("9");
        form.TextEdit->setText("new caption");
        form.EffectCombo->setCurrentIndex(5);
        form.BtnBildRechts->click();
        form.BtnHorzSpiegeln->click();
        // Turns are only collected while the dialog is open; the host hears of them on Apply.
        EXPECT_TRUE(m_host.turns.isEmpty());
        switch (way) {
        case Way::ApplyButton:
            form.OkBtn->click();
            break;
        case Way::EnterInCaption:
            QTest::keyClick(form.TextEdit, Qt::Key_Return);
            break;
        case Way::EnterInTime:
            // Key_Enter is the keypad key, Key_Return the main one; between them the cases cover
            // both.
            QTest::keyClick(form.TimeEdit, Qt::Key_Enter);
            break;
        case Way::EnterInEffectList:
            QTest::keyClick(form.EffectCombo, Qt::Key_Return);
            break;
        }
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.timeText(), "9");
        EXPECT_EQ(form.caption(), "new caption");
        EXPECT_EQ(form.effectName(), vx::EffectGridList().at(5));
        // A right turn and a mirror equal a mirror and a left turn.
        EXPECT_EQ(
            m_host.turns, (QList<PictureTurn> { PictureTurn::MirrorLeftRight, PictureTurn::RotateLeft }));
        EXPECT_FALSE(form.TransitionView1X->Busy());
    }
}

TEST_F(EffectSelectFormTest, CancelEscAndCloseUndoEveryChange)
{
    enum class Way { CancelButton, Escape, CloseWindow };
    // Escape has a result of its own, whereas closing the window counts as Cancel.
    const std::pair<Way, int> ways[] = {
        { Way::CancelButton, TFEffectSelect::CancelResult },
        { Way::Escape, TFEffectSelect::AbortResult },
        { Way::CloseWindow, TFEffectSelect::CancelResult },
    };
    const QString effect = vx::EffectGridList().at(20);
    for (const auto& [way, expected] : ways) {
        SCOPED_TRACE(int(way));
        m_host.turns.clear();
        TFEffectSelect form(&m_host);
        fill(form, "6", "kept caption", effect);
        form.show();
        form.setTimeText("99");
        form.TextEdit->setText("typed");
        form.EffectCombo->setCurrentIndex(30);
        form.BtNBildDrehen->click();
        // Makes sure entry 30 really differs from entry 20; otherwise the restored effect further
        // down would prove nothing.
        ASSERT_NE(form.effectName(), effect);
        switch (way) {
        case Way::CancelButton:
            form.AbortBitBtn->click();
            break;
        case Way::Escape:
            QTest::keyClick(form.TextEdit, Qt::Key_Escape);
            break;
        case Way::CloseWindow:
            form.close();
            break;
        }
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), expected);
        EXPECT_EQ(form.timeText(), "6");
        EXPECT_EQ(form.caption(), "kept caption");
        EXPECT_EQ(form.effectName(), effect);
        EXPECT_TRUE(form.pendingTurns().isEmpty());
        EXPECT_TRUE(m_host.turns.isEmpty());
        EXPECT_FALSE(form.TransitionView1X->Busy());

        // Shown again, the dialog starts from the restored values.
        form.show();
        // Accepting now would hand over any turn that had survived the cancelled showing, so an
        // empty list proves it was dropped.
        form.OkBtn->click();
        EXPECT_EQ(form.effectName(), effect);
        EXPECT_TRUE(m_host.turns.isEmpty());
    }
}

TEST_F(EffectSelectFormTest, ShownModallyItReturnsHowItWasClosed)
{
    enum class Way { ApplyButton, CancelButton, Escape };
    // Plain numbers on purpose of the check: a changed value of CancelResult or AbortResult would
    // slip through a comparison with the constants themselves.
    const std::pair<Way, int> ways[] = {
        // The results the dialog has always returned: 1 Apply, 2 Cancel, 3 Esc.
        { Way::ApplyButton, 1 },
        { Way::CancelButton, 2 },
        { Way::Escape, 3 },
    };
    for (const auto& [way, expected] : ways) {
        SCOPED_TRACE(int(way));
        TFEffectSelect form(&m_host);
        fill(form, "4", "", "Random");
        // exec() blocks in its own event loop, so the key or click has to come from a timer that
        // fires inside it. The way is captured by copy, and the form as context object cancels the
        // timer if it is destroyed first.
        QTimer::singleShot(50, &form, [&form, way] {
            switch (way) {
            case Way::ApplyButton:
                form.OkBtn->click();
                break;
            case Way::CancelButton:
                form.AbortBitBtn->click();
                break;
            case Way::Escape:
                QTest::keyClick(form.EffectCombo, Qt::Key_Escape);
                break;
            }
        });
        EXPECT_EQ(form.exec(), expected);
        EXPECT_FALSE(form.TransitionView1X->Busy());
    }
}

TEST_F(EffectSelectFormTest, HelpKeyAsksTheWindow)
{
    TFEffectSelect form(&m_host);
    fill(form, "4", "", "Random");
    form.show();
    QTest::keyClick(form.TextEdit, Qt::Key_F1);
    // F1 is passed on to the host exactly once and leaves the dialog open.
    EXPECT_EQ(m_host.helpCalls, 1);
    EXPECT_TRUE(form.isVisible());
    form.reject();
}

TEST_F(EffectSelectFormTest, PreviewStartsFromThePreviousPictureOrBlackAndStopsOnClose)
{
    const QImage previous = TFEffectSelect::Letterbox(vx::decodeJpeg(m_first), { 440, 329 });
    const QImage current = TFEffectSelect::Letterbox(vx::decodeJpeg(m_second), { 440, 329 });
    for (const int row : { 0, 1 }) {
        SCOPED_TRACE(row);
        m_host.row = row;
        m_host.paths = { m_first, m_second };
        if (row == 0) {
            // Row 0 has no predecessor. The list shrinks to the second picture so that both rounds
            // end on the same current picture and differ only in the start.
            m_host.paths = { m_second };
        }
        TFEffectSelect form(&m_host);
        fill(form, "4", "", vx::EffectGridList().at(10));
        form.show();
        // The start picture is on screen at once.
        QImage black(440, 329, QImage::Format_RGB32);
        black.fill(Qt::black);
        // Checked without letting any events run, so show() itself has to put the start picture in
        // place.
        EXPECT_EQ(form.TransitionView1X->currentFrame(), row == 0 ? black : previous);
        EXPECT_EQ(form.TransitionView1X->Style(), vx::TransitionNumberFromName(vx::EffectGridList().at(10)));
        // Then the transition to the current picture plays.
        ASSERT_TRUE(processEventsUntil([&] { return form.previewPhase() == 1; }));
        EXPECT_TRUE(form.TransitionView1X->Busy());
        // The view's picture is the one the transition leads to, already framed to the size of the
        // box.
        EXPECT_EQ(form.TransitionView1X->Picture()->graphic(), current);
        form.reject();
        EXPECT_FALSE(form.TransitionView1X->Busy());
        EXPECT_EQ(form.previewPhase(), 0);
        // Nothing starts again after the dialog has closed.
        QTest::qWait(100);
        EXPECT_FALSE(form.TransitionView1X->Busy());
    }
}

TEST_F(EffectSelectFormTest, PreviewEndsAndRestartsWithEachChange)
{
    TFEffectSelect form(&m_host);
    fill(form, "4", "", vx::EffectGridList().at(10));
    form.TransitionView1X->setDelay(2);
    form.show();
    ASSERT_TRUE(processEventsUntil([&] { return form.previewPhase() == 1; }));
    // Waits for the end of the first run, so that the next phase 1 can only come from a restart.
    ASSERT_TRUE(processEventsUntil([&] { return form.previewPhase() == 0 && !form.TransitionView1X->Busy(); }));

    // A new effect restarts the preview with it.
    form.EffectCombo->setCurrentIndex(40);
    // The style follows the choice at once, before any events are processed.
    EXPECT_EQ(form.TransitionView1X->Style(), vx::TransitionNumberFromName(form.effectName()));
    ASSERT_TRUE(processEventsUntil([&] { return form.previewPhase() == 1; }));
    // A turn shows the turned picture.
    ASSERT_TRUE(processEventsUntil([&] { return form.previewPhase() == 0 && !form.TransitionView1X->Busy(); }));
    form.BtnBildLinks->click();
    ASSERT_TRUE(processEventsUntil([&] { return form.previewPhase() == 1; }));
    // The order matters: the picture is turned first and framed afterwards. Framing first would
    // turn the black bars along with it.
    EXPECT_EQ(form.TransitionView1X->Picture()->graphic(),
        TFEffectSelect::Letterbox(
            TFEffectSelect::Turned(vx::decodeJpeg(m_second), { PictureTurn::RotateLeft }), { 440, 329 }));
    form.reject();
}

TEST_F(EffectSelectFormTest, EffectChangesWhileHiddenDoNothing)
{
    TFEffectSelect form(&m_host);
    fill(form, "4", "", vx::EffectGridList().at(10));
    // Read after fill(), so it is the style before the hidden change.
    const int style = form.TransitionView1X->Style();
    form.EffectCombo->setCurrentIndex(50);
    EXPECT_EQ(form.TransitionView1X->Style(), style);
    EXPECT_FALSE(form.TransitionView1X->Busy());
    // No picture has been loaded into the view, as the preview waits for the dialog to be shown.
    EXPECT_TRUE(form.TransitionView1X->Empty());
}

TEST_F(EffectSelectFormTest, RefusesAPictureThatPromisesHugeDimensions)
{
    // A small file whose frame header claims 30000 x 30000 pixels.
    QImage tiny(16, 16, QImage::Format_RGB32);
    tiny.fill(Qt::gray);
    QByteArray jpeg = vx::encodeJpeg(tiny, 90);
    // FF C0 marks the start of a baseline JPEG frame header. The length is given as 2 so that
    // exactly these two bytes are searched for.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    // indexOf returns -1 if the marker is absent, and the writes below would then hit the wrong
    // bytes.
    ASSERT_GT(sof, 0);
    // After the marker (2 bytes), the length (2) and the sample precision (1) come the height at
    // offset 5 and the width at offset 7, two bytes each, high byte first. 30000 is 0x7530, so
    // 0x75 is written before 0x30.
    for (const int at : { 5, 7 }) {
        jpeg[sof + at] = char(30000 >> 8);
        jpeg[sof + at + 1] = char(30000 & 0xFF);
    }
    const QString huge = m_dir + "huge.jpg";
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    // Closed before the file is read again, so that no bytes are still waiting in the buffer.
    file.close();
    // Shows that the altered header is still readable and that its claim is seen, so the exception
    // below is about the size and not a broken file.
    ASSERT_EQ(vx::readJpegHeader(huge).size(), QSize(30000, 30000));

    EXPECT_THROW(TFEffectSelect::LoadScaledJpeg(huge), TFEffectSelect::OversizedPicture);

    // Collects the messages meant for the user. It is not passed to the form, so it has to exist
    // before the preview can raise one.
    vx::ScriptedPrompter prompter;
    m_host.paths = { m_first, huge };
    TFEffectSelect form(&m_host);
    fill(form, "4", "", vx::EffectGridList().at(10));
    form.show();
    ASSERT_TRUE(processEventsUntil([&] { return form.previewPhase() == 1; }));
    // The preview keeps the previous picture; the user is told once.
    EXPECT_EQ(form.TransitionView1X->Picture()->graphic(),
        TFEffectSelect::Letterbox(vx::decodeJpeg(m_first), { 440, 329 }));
    // Plays the preview again with the same refused file; the message count must stay at one.
    form.btnRepeateffect->click();
    ASSERT_TRUE(processEventsUntil([&] { return form.previewPhase() == 1; }));
    // Fatal, because the lines below read the first message and need it to exist.
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().at(0).contains("huge.jpg"));
    EXPECT_TRUE(prompter.messages().at(0).contains("100 megapixels"));
    form.reject();
}

TEST_F(EffectSelectFormTest, Screenshot)
{
    const QString dir = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    // Runs only on request: without a target folder in the environment the test is reported as
    // skipped, not failed.
    if (dir.isEmpty()) {
        GTEST_SKIP() << "VILMORIX_SCREENSHOT_DIR is not set";
    }
    TFEffectSelect form(&m_host);
    fill(form, "4", "Red house in the hills", "Random");
    form.setEffectName("Reveal from left");
    // An unknown name would read back as empty, so a renamed effect stops the test here before a
    // wrong picture is saved.
    ASSERT_EQ(form.effectName(), "Reveal from left");
    form.show();
    // The transition has to be playing before it can be switched to manual and held at 50.
    ASSERT_TRUE(processEventsUntil([&] { return form.previewPhase() == 1; }));
    // Hold the transition half way.
    form.TransitionView1X->setManual(true);
    form.TransitionView1X->setProgress(50);
    QDir().mkpath(dir);
    // save() returns false if the folder could not be created, which is why the result of mkpath
    // needs no check of its own.
    EXPECT_TRUE(form.grab().save(dir + "/EffectSelectForm.png"));
    form.reject();
}

} // namespace
