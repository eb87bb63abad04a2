/*
 * Drives the making of pictures and text pages in the editor without a person at the keyboard.
 * Colour questions are answered by a ScriptedPrompter, and the composer dialog by a handler the
 * fixture installs as ExecComposer. That handler really shows the composer, acts as m_user says,
 * and keeps the exchange file path and background size for the test to check afterwards. A test
 * therefore sets m_user and scripts its colours before it calls the editor, then looks at the
 * returned value and the files on disk.
 */
#include "EditorFixtures.h"
#include "editor/BildModulForm.h"
#include "editor/PicInPicForm.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureWriter.h"
#include "platform/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using vx::test::fileBytes;
using vx::test::freshDir;
using vx::test::near;

// Differs from the Qt::black handed to the editor, so a picture in this colour shows that the
// scripted answer was used.
const QColor kChosen(20, 120, 200);

// What the stand-in user does in the composer.
enum class Composer { AddAndOk, OkUnchanged, Cancel };

class EditorTextPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = freshDir("textpage");
        // m_user is read when the composer opens and not here, so a test may change it between two
        // calls on the same editor.
        m_editor.ExecComposer = [this](QDialog* dialog) {
            auto* composer = qobject_cast<vx::TPicInPicForm*>(dialog);
            EXPECT_NE(composer, nullptr);
            m_exchange = composer->FExchangeFile;
            EXPECT_EQ(composer->FComposeMode, 4);
            composer->show(); // reads the exchange file
            QApplication::processEvents();
            m_background = composer->composition().background().size();
            switch (m_user) {
            case Composer::AddAndOk: {
                QImage white(300, 400, QImage::Format_RGB32);
                white.fill(Qt::white);
                composer->AddLayer(white, QImage());
                // The layer covers 0 to 500 both ways whatever the size of its 300 x 400 image, so
                // (250, 250) lies in the white and (1200, 900) outside it.
                composer->composition().layer(0).rect = QRectF(0, 0, 500, 500);
                composer->done(QDialog::Accepted);
                break;
            }
            case Composer::OkUnchanged:
                composer->done(QDialog::Accepted);
                break;
            case Composer::Cancel:
                composer->done(QDialog::Rejected);
                break;
            }
            return composer->result();
        };
    }

    vx::TBildModulForm m_editor;
    Composer m_user = Composer::AddAndOk;
    QString m_folder;
    QString m_exchange;
    QSize m_background;
};

TEST_F(EditorTextPageTest, ASolidPictureTakesTheFirstFreeName)
{
    vx::ScriptedPrompter prompter;
    prompter.answerColor(kChosen);
    prompter.answerColor(kChosen);
    // Answers are used up in order: two colours for the two pictures, then a cancelled dialog for
    // the third call.
    prompter.answerColor(std::nullopt);
    const QString first = m_editor.CreateSolidPicture(1600, 1200, m_folder, Qt::black);
    EXPECT_EQ(first, m_folder + "new-1.jpg");
    EXPECT_EQ(m_editor.CreateSolidPicture(1600, 1200, m_folder, Qt::black), m_folder + "new-2.jpg");
    const QImage picture = vx::loadPicture(first);
    EXPECT_EQ(picture.size(), QSize(1600, 1200));
    // JPEG is lossy, so the colour is compared with a tolerance.
    EXPECT_TRUE(near(picture.pixel(800, 600), kChosen.rgb(), 4));
    EXPECT_EQ(vx::sniffPictureFormat(first), vx::PictureFormat::Jpeg);
    // Cancelling the colour dialog makes nothing.
    EXPECT_EQ(m_editor.CreateSolidPicture(1600, 1200, m_folder, Qt::black), QString());
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files).size(), 2);
}

TEST_F(EditorTextPageTest, ComposingRewritesThePictureOnlyWhenSomethingWasMerged)
{
    struct Case {
        Composer user;
        bool result;
        bool rewritten;
    } cases[] = { { Composer::AddAndOk, true, true }, { Composer::OkUnchanged, true, false },
        { Composer::Cancel, false, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.user));
        vx::ScriptedPrompter prompter;
        const QString page = m_folder + "page.jpg";
        QImage blue(1600, 1200, QImage::Format_RGB32);
        blue.fill(kChosen);
        // Written anew in each round, so the bytes in `before` never come from an earlier merge.
        vx::savePicture(blue, page, vx::SaveFormat::Jpeg422);
        const QByteArray before = fileBytes(page);
        m_user = c.user;
        EXPECT_EQ(m_editor.ComposePicture(page), c.result);
        EXPECT_EQ(m_background, QSize(1600, 1200));
        EXPECT_TRUE(m_exchange.startsWith(m_editor.session().workFolder()));
        EXPECT_FALSE(QFileInfo::exists(m_exchange)); // the exchange file is gone
        // OK without a layer returns true yet must leave the bytes untouched, as a second JPEG
        // encoding would not be sure to.
        EXPECT_EQ(fileBytes(page) != before, c.rewritten);
        if (c.rewritten) {
            const QImage merged = vx::loadPicture(page);
            EXPECT_EQ(vx::sniffPictureFormat(page), vx::PictureFormat::Jpeg);
            EXPECT_EQ(merged.size(), QSize(1600, 1200));
            EXPECT_TRUE(near(merged.pixel(250, 250), qRgb(255, 255, 255), 6)); // the white picture
            EXPECT_TRUE(near(merged.pixel(1200, 900), kChosen.rgb(), 6));
        }
        EXPECT_TRUE(prompter.shown().empty());
    }
}

TEST_F(EditorTextPageTest, ATextPageIsMadeOrNothingIsLeftBehind)
{
    struct Case {
        std::optional<QColor> colour;
        Composer user;
        bool made;
    } cases[] = { { kChosen, Composer::AddAndOk, true }, { std::nullopt, Composer::AddAndOk, false },
        { kChosen, Composer::Cancel, false } };
    for (const Case& c : cases) {
        // The traces are 0, 10 and 2, which tells the two AddAndOk rounds apart.
        SCOPED_TRACE(int(c.user) + (c.colour ? 0 : 10));
        // The first round leaves new-1.jpg behind, so the folder has to be emptied for the later
        // rounds to expect no files.
        const QString folder = freshDir("textpage-made");
        vx::ScriptedPrompter prompter;
        prompter.answerColor(c.colour);
        m_user = c.user;
        const QString page = m_editor.CreateTextPage(1600, 1200, folder, Qt::black);
        EXPECT_EQ(page, c.made ? folder + "new-1.jpg" : QString());
        // In the last round the colour was chosen and only the composer cancelled; no solid
        // picture may remain from that first step.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), c.made ? QStringList { "new-1.jpg" } : QStringList());
        EXPECT_FALSE(m_editor.isVisible());
    }
}

} // namespace
