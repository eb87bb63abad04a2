/*
 * Checks how pictures marked in the ordering dialog are handed to an external ordering program,
 * and when the editor offers that dialog. The fixture lays out separate folders for the program,
 * the working copies, temporary files and a record. A shell script takes the program's place and
 * writes what it received into the record folder, because the order folder itself is gone once the
 * dialog has finished. The tests click the dialog's buttons and then read the record, the prompts
 * and the state of the folders.
 */
#include "EditorFixtures.h"
#include "common/RandomGen.h"
#include "editor/BildModulForm.h"
#include "editor/FotosEntwickelnForm.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureWriter.h"
#include "platform/ScriptedPrompter.h"
#include "support/DeadControls.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using vx::test::fileBytes;
using vx::test::freshDir;

QString readText(const QString& path)
{
    return QString::fromUtf8(fileBytes(path));
}

// Each test gets fresh folders with two working copies and their thumbnails but no ordering
// program; a test that wants one calls installOrderingProgram() first.
class PhotoOrderingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_program = freshDir("ordering-program");
        m_copies = freshDir("ordering-copies");
        m_temp = freshDir("ordering-temp");
        m_record = freshDir("ordering-record");
        // The working copies: one as opened (JPEG), one edited (BMP data
        // under its ".jpg" name), and their thumbnails.
        vx::savePicture(vx::test::editorPattern(QColor(200, 60, 60), 64, 48), m_copies + "harbour.jpg",
            vx::SaveFormat::Jpeg422);
        // Its 40 x 30 pixels differ from the 64 x 48 of the other copy, so the size tells the two
        // apart after the handover.
        vx::savePicture(vx::test::editorPattern(QColor(60, 60, 200), 40, 30), m_copies + "tower.jpg",
            vx::SaveFormat::Bmp24);
        vx::savePicture(vx::test::editorPattern(), m_copies + "thumb-harbour.jpg", vx::SaveFormat::Jpeg422);
        vx::savePicture(vx::test::editorPattern(), m_copies + "thumb-tower.jpg", vx::SaveFormat::Jpeg422);
    }

    // A stand-in ordering program: records its arguments, the mode of the
    // folder of the list it was given and a copy of that folder.
    void installOrderingProgram()
    {
        QFile script(m_program + "Kalvondra");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Writes one argument per line, so a space inside an argument does not split it. Only %1
        // is replaced, by the record folder with its closing slash; the shell's %s and %a are not
        // place markers for arg() and stay as they are.
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "printf '%s\\n' \"$@\" > '%1args'\n"
                                    "folder=$(dirname \"$1\")\n"
                                    "stat -c %a \"$folder\" > '%1mode'\n"
                                    "cp -r \"$folder\" '%1folder'\n")
                         .arg(m_record)
                         .toUtf8());
        // Closed before it is run: the text must be flushed, and Linux refuses to execute a file
        // that is still open for writing.
        script.close();
        // Without the execute permission the script could not be started as a program.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    std::unique_ptr<vx::TFotosEntwickelnForm> makeForm(const QStringList& names)
    {
        auto form = std::make_unique<vx::TFotosEntwickelnForm>();
        form->FProductName = QStringLiteral("Vilmorix Deluxe");
        form->FProgramFolder = m_program;
        form->FTempFolder = m_temp;
        form->FCopiesFolder = m_copies;
        for (const QString& name : names) {
            // Thumbnail path first, then the file name of the copy. The spaces around the bar are
            // not part of either: the grid is expected to show both without them, and the editor
            // itself hands over a bare "|".
            form->FPictureList << m_copies + "thumb-" + name + " | " + name;
        }
        form->show();
        QApplication::processEvents();
        return form;
    }

    QString m_program;
    QString m_copies;
    QString m_temp;
    QString m_record;
};

TEST_F(PhotoOrderingTest, RowsStartUnmarkedAndFollowTheMarkingButtons)
{
    auto form = makeForm({ "harbour.jpg", "tower.jpg" });
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Vilmorix Deluxe"));
    // Fatal on purpose: the lines below use items of row 1, which would be null in a shorter grid.
    ASSERT_EQ(form->GalleryNextGrid->rowCount(), 2);
    EXPECT_EQ(form->GalleryNextGrid->item(1, 3)->text(), QStringLiteral("tower.jpg"));
    EXPECT_EQ(form->GalleryNextGrid->item(1, 2)->text(), m_copies + "thumb-tower.jpg");
    EXPECT_TRUE(form->GalleryNextGrid->isColumnHidden(2));
    EXPECT_FALSE(form->isMarked(0) || form->isMarked(1));
    form->BitBtn1->click();
    EXPECT_TRUE(form->isMarked(0) && form->isMarked(1));
    form->BitBtn2->click();
    EXPECT_FALSE(form->isMarked(0) || form->isMarked(1));
    // Rows move with their mark.
    form->setMarked(0, true);
    EXPECT_EQ(form->GalleryNextGrid->dragDropMode(), QAbstractItemView::InternalMove);
    // The target is the row to insert before, counted before the move, so 2 means the end: harbour
    // goes from row 0 to row 1 and tower moves up.
    form->GalleryNextGrid->moveRow(0, 2);
    EXPECT_EQ(form->GalleryNextGrid->item(0, 3)->text(), QStringLiteral("tower.jpg"));
    EXPECT_EQ(form->GalleryNextGrid->item(1, 3)->text(), QStringLiteral("harbour.jpg"));
    // The mark was set on row 0 and has to be on row 1 now, since it belongs to the picture and
    // not to the position.
    EXPECT_TRUE(form->isMarked(1));
    EXPECT_FALSE(form->isMarked(0));
}

// VILMORIX_SCREENSHOT_DIR=<folder>: the ordering dialog.
TEST_F(PhotoOrderingTest, LooksRight)
{
    auto form = makeForm({ "harbour.jpg", "tower.jpg" });
    form->setMarked(1, true);
    form->resize(1000, 640);
    QApplication::processEvents();
    // Nothing is expected in the list of dead controls, and each button below must carry a text.
    EXPECT_EQ(vx::test::deadControls(form.get()), QStringList());
    for (QPushButton* b : form->findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->text().isEmpty()) << b->objectName().toStdString();
    }
    const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        form->grab().save(shots + "/photo-ordering.png");
    }
}

TEST_F(PhotoOrderingTest, MarkedPicturesReachTheOrderingProgramAsJpegFiles)
{
    installOrderingProgram();
    vx::ScriptedPrompter prompter;
    auto form = makeForm({ "harbour.jpg", "tower.jpg" });
    // Moved to the top by the user: the order follows the grid.
    form->GalleryNextGrid->moveRow(1, 0);
    form->BitBtn1->click();
    // A known seed, so that any draw from this generator during the order shows as a changed
    // value.
    vx::SetRandSeed(4711);
    form->PrintBitBtn->click();
    EXPECT_TRUE(prompter.shown().empty()) << prompter.messages().join("\n").toStdString();
    // The program-wide generator, which the transitions draw from, is left alone.
    EXPECT_EQ(vx::RandSeed(), 4711u);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());

    // The list file in the order folder and the product name as its own argument.
    const QStringList args = readText(m_record + "args").split('\n', Qt::SkipEmptyParts);
    // "Vilmorix Deluxe" contains a space: passed on as a command line split at spaces, it would
    // give three lines here instead of two.
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[1], QStringLiteral("Vilmorix Deluxe"));
    const QString orderFolder = QFileInfo(args[0]).absolutePath() + "/";
    // Only the beginning of the folder's name is fixed; the rest is taken from the argument the
    // program received.
    EXPECT_TRUE(orderFolder.startsWith(m_temp + "Kalvondra")) << orderFolder.toStdString();
    EXPECT_EQ(QFileInfo(args[0]).fileName(), QStringLiteral("pixum.txt"));
    // Mode 700 lets the owner alone enter the folder with the pictures.
    EXPECT_EQ(readText(m_record + "mode").trimmed(), QStringLiteral("700"));
    // Grid order; the edited copy re-encoded as JPEG, the other copied as it is.
    EXPECT_EQ(
        readText(m_record + "folder/pixum.txt"), orderFolder + "tower.jpg\n" + orderFolder + "harbour.jpg\n");
    // Equal bytes prove a plain copy, since encoding the JPEG again would lose quality.
    EXPECT_EQ(fileBytes(m_record + "folder/harbour.jpg"), fileBytes(m_copies + "harbour.jpg"));
    // Judged by the content, as the name ended in ".jpg" even while the data was BMP.
    EXPECT_EQ(vx::sniffPictureFormat(m_record + "folder/tower.jpg"), vx::PictureFormat::Jpeg);
    EXPECT_EQ(vx::loadPicture(m_record + "folder/tower.jpg").size(), QSize(40, 30));
    // Handed over: nothing of the order is left in the temporary folder, and
    // nothing was written beside the program.
    EXPECT_FALSE(QFileInfo::exists(orderFolder));
    EXPECT_EQ(QDir(m_temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(QDir(m_program).entryList(QDir::Files), QStringList { "Kalvondra" });
}

TEST_F(PhotoOrderingTest, NothingMarkedAsksForAMarkAndStaysOpen)
{
    // Installed although it must not run: only with a working program does the absence of "args"
    // show that it was not started.
    installOrderingProgram();
    vx::ScriptedPrompter prompter;
    auto form = makeForm({ "harbour.jpg" });
    form->PrintBitBtn->click();
    EXPECT_EQ(prompter.messages(),
        QStringList { QStringLiteral("Bitte markieren Sie zuerst Bilder zum entwickeln mit der Maus!") });
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(QFileInfo::exists(m_record + "args"));
}

TEST_F(PhotoOrderingTest, AMissingProgramIsReportedAndTheDialogCloses)
{
    vx::ScriptedPrompter prompter;
    auto form = makeForm({ "harbour.jpg" });
    // No program was installed, so the marked order fails at the start of the program. The dialog
    // closes all the same, unlike when nothing is marked.
    form->BitBtn1->click();
    form->PrintBitBtn->click();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown().front().text, QStringLiteral("Kalvondra.exe not found!"));
    EXPECT_EQ(prompter.shown().front().caption, QString());
    EXPECT_FALSE(form->isVisible());
    // A failed handover has to clear its temporary files just like a successful one.
    EXPECT_EQ(QDir(m_temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(PhotoOrderingTest, ACopyThatFailsIsSkippedAndReported)
{
    installOrderingProgram();
    vx::ScriptedPrompter prompter;
    // No file exists for gone.jpg, and it stands in the middle so that a copy after the failing
    // one is tested too.
    auto form = makeForm({ "harbour.jpg", "gone.jpg", "tower.jpg" });
    form->BitBtn1->click();
    form->PrintBitBtn->click();
    ASSERT_EQ(prompter.messages().size(), 1);
    // The message names the full path of the copy that could not be made.
    EXPECT_TRUE(prompter.messages().front().contains(m_copies + "gone.jpg"));
    const QStringList args = readText(m_record + "args").split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 2);
    const QString orderFolder = QFileInfo(args[0]).absolutePath() + "/";
    // The two remaining pictures are still ordered, in grid order, and the list has no entry for
    // the failed one.
    EXPECT_EQ(
        readText(m_record + "folder/pixum.txt"), orderFolder + "harbour.jpg\n" + orderFolder + "tower.jpg\n");

    // When no copy succeeds nothing is handed over.
    QFile::remove(m_record + "args");
    // Drops the message of the first order so that the count below is for the second dialog alone.
    prompter.clear();
    auto lost = makeForm({ "gone.jpg" });
    lost->BitBtn1->click();
    lost->PrintBitBtn->click();
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(m_record + "args"));
}

TEST(PhotoOrderingButton, IsOfferedInTheGermanFullEditorWithPictures)
{
    const QString dir = freshDir("ordering-button");
    vx::test::writeEditorPicture(dir + "a.jpg");
    vx::test::writeEditorPicture(dir + "b.jpg");
    // The button needs language 1 and the full editor together; the other two cases each take away
    // one of these conditions.
    struct Case {
        int language;
        bool reduced;
        bool offered;
    } cases[] = { { 1, false, true }, { 2, false, false }, { 1, true, false } };
    for (const Case& c : cases) {
        // Gives 10, 20 and 11, a different trace for each case.
        SCOPED_TRACE(c.language * 10 + int(c.reduced));
        vx::TBildModulForm editor;
        editor.ExecModal = [](QDialog* d) {
            d->show();
            return 0;
        };
        editor.resize(1400, 900);
        // The reduced editor is given its picture at once. The full one starts with an empty path
        // and opens the folder below, so the button can be checked before and after.
        editor.ShowEditor(c.reduced ? dir + "a.jpg" : QString(), "Vilmorix", {}, "vilmorix", "Back",
            QColor(222, 230, 247), QColor(142, 172, 229), true, c.reduced, c.language);
        QApplication::processEvents();
        if (!c.reduced) {
            // Not before pictures are open.
            EXPECT_FALSE(editor.FotosBestellenSpeedButton->isVisibleTo(&editor));
            ASSERT_TRUE(editor.OpenFolderPictures(dir));
            QApplication::processEvents();
        }
        // Asks about the button relative to the editor, so the answer does not depend on whether
        // the window itself is on screen.
        EXPECT_EQ(editor.FotosBestellenSpeedButton->isVisibleTo(&editor), c.offered);
        if (!c.offered) {
            continue;
        }
        QStringList handed;
        QString copies;
        // Takes the place of the modal run: it notes what the dialog was given and returns
        // Rejected, so nothing is ordered. The values are kept outside because they are checked
        // after the click.
        editor.ExecOrdering = [&](QDialog* dialog) {
            auto* ordering = qobject_cast<vx::TFotosEntwickelnForm*>(dialog);
            handed = ordering->FPictureList;
            copies = ordering->FCopiesFolder;
            return int(QDialog::Rejected);
        };
        editor.FotosBestellenSpeedButton->click();
        ASSERT_EQ(handed.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const vx::EditorItem& item = editor.session().items()[size_t(i)];
            // The name handed over is that of the working copy, not of the source picture, and
            // together with the copies folder it must lead to an existing file.
            EXPECT_EQ(handed[i], item.thumbPath + "|" + QFileInfo(item.workCopyPath).fileName());
            EXPECT_TRUE(QFileInfo::exists(copies + QFileInfo(item.workCopyPath).fileName()));
        }
    }
}

} // namespace
