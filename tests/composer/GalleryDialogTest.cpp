/*
 * Exercises the gallery dialog and its preview window through their widgets, with the blocking
 * modal loops replaced by hooks. For the dialog, Execute() ends up in a hook that runs the test's
 * whileShown function and then reports a cancelled dialog, while the preview's hook notes what
 * would have been on display. The preview tests show the real window, because they send it keys.
 * Upload tests go from the dialog to its upload window and on to a slow test server, handling
 * events until the wanted state is reached. Language, settings files and whileShown have to be set
 * before the step that reads them: the language before the dialog is built, the other two before
 * Execute().
 */
#include "composer/FTPForm.h"
#include "composer/HTMLForm.h"
#include "composer/WebbroserForm.h"

#include "common/Folders.h"
#include "common/Language.h"
#include "composer/GradientPage.h"
#include "gallery/FtpPasswords.h"
#include "gallery/FtpUpload.h"
#include "gallery/GalleryFolders.h"
#include "gallery/GallerySettings.h"
#include "platform/ScriptedPrompter.h"
#include "support/FtpTestServer.h"
#include "support/TestEnv.h"
#include "support/WaitForState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vx {
namespace {

// Creates missing parent folders and replaces an existing file. The ASSERT needs a void function
// and leaves just this helper: the failure is recorded, but the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A small photo-like JPEG: a gradient so that the encoder has something to do.
void writeJpeg(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red grows from left to right and green from top to bottom. With a width of 160, x =
            // 80 gives 80 * 255 / 160 = 127 and the last column 253, so the values stay within a
            // byte.
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
        }
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(image.save(path, "JPG"));
}

// The colour panels carry their colour in the window role of their palette, so it can be read
// without drawing them.
QColor panelColor(const QFrame* panel)
{
    return panel->palette().color(QPalette::Window);
}

class GalleryDialogTest : public ::testing::Test {
protected:
    // Fills the request that the tests pass to Execute() and builds the dialog last, once the
    // language is set. Neither the settings file nor the side picture exists yet; a test that
    // needs one writes it.
    void SetUp() override
    {
        m_savedLanguage = CurrentLanguage();
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
        SetCurrentLanguage(kEnglish);
        root = test::freshDir("gallerydlg");
        request.programFolder = root + "program/";
        QDir().mkpath(request.programFolder);
        request.title = QStringLiteral("Summer");
        request.settingsFile = root + "data/Gallery_Summer.ini";
        QDir().mkpath(root + "data");
        request.sidePicture = root + "program/wizard.jpg";
        request.productName = QStringLiteral("Brindelix");
        makeDialog();
    }
    void TearDown() override
    {
        // The dialog's hooks refer to members of this fixture, so it is destroyed here while they
        // all still exist.
        dialog.reset();
        SetCurrentLanguage(m_savedLanguage);
        LoadLanguageFile("/nonexistent/Language.ini");
    }

    // The captions are taken at construction, in the language of that moment.
    void makeDialog()
    {
        // Replaces the dialog of the test so far. The hooks belong to the dialog object, so they
        // are all set again below, while whileShown and the recorded preview values stay as they
        // are.
        dialog = std::make_unique<THTMLForm>();
        dialog->TemplateFolder = root + "templates/";
        // A fixed answer makes whatever depends on this draw come out the same in each run.
        dialog->Draw = [](int) { return 0; };
        // Runs in place of the modal loop, so Execute() returns as soon as whileShown has. The
        // function is looked up at the time of the call, which lets a test exchange it between two
        // showings of one dialog.
        dialog->execModal = [this](QDialog*) {
            if (whileShown) {
                whileShown(*dialog);
            }
            return int(QDialog::Rejected);
        };
        // The values are copied at the moment of showing, so a test can check them after Execute()
        // has returned. The counter is not reset by a new dialog.
        dialog->Preview->execModal = [this](QDialog*) {
            ++previewShowings;
            previewAddress = dialog->Preview->CurrentAddress();
            previewTop = dialog->Preview->TopPanel->text();
            previewCaption = dialog->Preview->windowTitle();
            previewInfo = dialog->Preview->SlidshowInfoPanel->text();
            return int(QDialog::Rejected);
        };
    }

    // The upload window of `d`, opened with its button and filled with the
    // access data of `server` (plain FTP, into the server folder "web").
    static TFTPForm* openUpload(THTMLForm& d, const test::FtpTestServer& server)
    {
        d.BitBtn2->click();
        TFTPForm* upload = d.FtpWindow;
        // A missing window is passed on as null, so that the caller can stop with an ASSERT before
        // it touches the fields.
        if (upload) {
            upload->Edit1->setText("127.0.0.1");
            upload->Edit4->setText(QString::number(server.port()));
            upload->Edit2->setText(server.options().user);
            upload->Edit3->setText(server.options().password);
            upload->Edit5->setText("web");
            upload->SecurityComboBox->setCurrentIndex(1);
        }
        return upload;
    }

    // A large page and a small one in the work folder, for a server that
    // takes them slowly: the upload runs for seconds.
    static void writeSlowPages(const QString& workFolder)
    {
        // 512 KiB at the 128 KiB per second of slowServer() take about four seconds. The name
        // sorts before Gallery.html, so the big file is the one under way while the small one
        // still waits.
        writeFile(workFolder + "Big.jpg", QByteArray(512 * 1024, 'b'));
        writeFile(workFolder + "Gallery.html", "<html></html>\n");
    }
    static test::FtpTestServer::Options slowServer()
    {
        test::FtpTestServer::Options slow;
        slow.readLimit = 128 * 1024;
        return slow;
    }
    // Waits until the upload has sent a part of the large page or ended.
    static bool sendingOrEnded(const test::FtpTestServer& server, const QSignalSpy& ended)
    {
        // 50000 of 524288 bytes are roughly a tenth, so most of the transfer is still ahead when
        // this returns. True also covers an upload that has already ended; callers check the
        // signal count next to tell the two apart.
        return test::processEventsUntil(
            [&] { return QFileInfo(server.root() + "web/big.jpg").size() >= 50000 || ended.count() > 0; });
    }

    // Two pictures of the show, one landscape and one portrait.
    void addPictures()
    {
        writeJpeg(root + "photos/alpha.jpg", 160, 120);
        writeJpeg(root + "photos/beta.jpg", 90, 120);
        // An entry is the path of the picture and its text, joined by a bar with a space on both
        // sides.
        request.pictureList
            = QStringList { root + "photos/alpha.jpg | Beach", root + "photos/beta.jpg | Dunes" };
    }

    QString root;
    GalleryRequest request;
    std::unique_ptr<THTMLForm> dialog;
    // What the test does while the dialog counts as open. It may stay empty, and then the dialog
    // is set up and closed at once.
    std::function<void(THTMLForm&)> whileShown;
    ScriptedPrompter prompter;
    int previewShowings = 0;
    QString previewAddress;
    QString previewTop;
    QString previewCaption;
    QString previewInfo;

private:
    QString m_savedLanguage;
};

TEST_F(GalleryDialogTest, ExecuteShowsTheCaptionAndTheSettingsOfTheShow)
{
    // The lines end in CR LF and the truth values are written in different cases, so the reading
    // has to cope with both.
    writeFile(request.settingsFile,
        "[SETTINGS]\r\nSmallPicX=120\r\nLargePicX=400\r\nCompression=80\r\nPicProRow=3\r\n"
        "BKGColor=255\r\nTextColor=65280\r\nOutputPath="
            + (root + "web/").toUtf8()
            + "\r\nButtons=2\r\nTextVisible=true\r\nFilenameVisible=FALSE\r\nShapeVisible=FALSE\r\n");
    // The checks sit in a function that the dialog has to call. This flag catches the case that it
    // never did, when they would all be skipped without a failure.
    bool shown = false;
    whileShown = [&](THTMLForm& d) {
        shown = true;
        EXPECT_EQ(d.windowTitle(), "Brindelix - Summer");
        EXPECT_EQ(d.SmallPicMaskEdit->text(), "120");
        EXPECT_EQ(d.LargePicMaskEdit->text(), "400");
        EXPECT_EQ(d.PicProRowMaskEdit->text(), "3");
        EXPECT_EQ(d.PathEdit->text(), root + "web/");
        EXPECT_TRUE(d.PathEdit->isReadOnly());
        EXPECT_TRUE(d.TextCheckBox->isChecked());
        EXPECT_FALSE(d.FileNameCheckBox->isChecked());
        EXPECT_FALSE(d.RahmenCheckBox->isChecked());
        // Colours are stored as numbers with red in the lowest byte: 255 is 0x0000FF and shows
        // red, 65280 is 0x00FF00 and shows green.
        EXPECT_EQ(panelColor(d.BKGColorPanel), QColor(255, 0, 0));
        EXPECT_EQ(panelColor(d.TextColorPanel), QColor(0, 255, 0));
        EXPECT_EQ(d.ComboBox1->currentIndex(), 2);
        ASSERT_EQ(d.ButtonPanels.size(), 3);
        // The hook never shows the dialog, so isVisible() would be false for all widgets.
        // isHidden() tells whether the widget itself was hidden, which is what the button set
        // decides.
        EXPECT_TRUE(d.ButtonPanels[0]->isHidden());
        EXPECT_TRUE(d.ButtonPanels[1]->isHidden());
        EXPECT_FALSE(d.ButtonPanels[2]->isHidden());
        EXPECT_TRUE(d.KonvertLabel->isHidden());
        EXPECT_TRUE(d.ProgressBar1->isHidden());
        // The work folder has to exist by the time the dialog is open, since the generation and
        // the upload both use it.
        EXPECT_TRUE(QFileInfo(d.WorkFolder).isDir());
    };
    // The hook answers with Rejected, and Execute() reports that as false.
    EXPECT_FALSE(dialog->Execute(request));
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialog->Request().title, "Summer");
}

TEST_F(GalleryDialogTest, WithoutAnySettingsFileTheDefaultsAndTheDocumentsFolderAreShown)
{
    struct Case {
        bool gradient;
    };
    // Both rounds use the same dialog, so the second also checks that opening without a gradient
    // takes back the fill of the first.
    for (const Case c : { Case { true }, Case { false } }) {
        SCOPED_TRACE(c.gradient);
        request.gradient = c.gradient;
        dialog->Execute(request);
        EXPECT_EQ(dialog->SmallPicMaskEdit->text(), "80");
        EXPECT_EQ(dialog->LargePicMaskEdit->text(), "250");
        EXPECT_EQ(dialog->PicProRowMaskEdit->text(), "4");
        EXPECT_EQ(dialog->PathEdit->text(), Folders::instance().documentsDir() + "HTML-Gallery/");
        EXPECT_FALSE(dialog->TextCheckBox->isChecked());
        EXPECT_FALSE(dialog->FileNameCheckBox->isChecked());
        EXPECT_TRUE(dialog->RahmenCheckBox->isChecked());
        EXPECT_EQ(dialog->ComboBox1->currentIndex(), 0);
        EXPECT_FALSE(dialog->ButtonPanels[0]->isHidden());
        EXPECT_EQ(panelColor(dialog->BKGColorPanel), QColor(Qt::white));
        EXPECT_EQ(panelColor(dialog->TextColorPanel), QColor(Qt::black));
        EXPECT_EQ(dialog->Gradient->isHidden(), !c.gradient);
        for (QGroupBox* box : { dialog->GroupBox1, dialog->GroupBox2 }) {
            EXPECT_EQ(box->autoFillBackground(), c.gradient);
            if (c.gradient) {
                // A group box is filled with the gradient's colour at the height of its own top
                // edge. The position has to be measured in the dialog, because the gradient is
                // looked up by that height.
                const int top = box->mapTo(dialog.get(), QPoint(0, 0)).y();
                EXPECT_EQ(
                    box->palette().color(QPalette::Window), colorRefToQColor(dialog->Gradient->colorAt(top)));
            }
        }
    }
    // Neither the gradient boxes nor the defaults came from a question.
    EXPECT_EQ(prompter.unscripted(), 0);
}

TEST_F(GalleryDialogTest, TheProgramFoldersGalleryIniServesWhenTheShowHasNoSettingsYet)
{
    // Names just two of the values; the third one checked below falls back to its built-in default
    // of 250.
    writeFile(request.programFolder + "Gallery.ini", "[SETTINGS]\nPicProRow=6\nSmallPicX=100\n");
    dialog->Execute(request);
    EXPECT_EQ(dialog->PicProRowMaskEdit->text(), "6");
    EXPECT_EQ(dialog->SmallPicMaskEdit->text(), "100");
    EXPECT_EQ(dialog->LargePicMaskEdit->text(), "250");
}

TEST_F(GalleryDialogTest, TheNumberFieldsSetTheirValues)
{
    dialog->Execute(request);
    struct Case {
        QLineEdit* edit;
        QString text;
        QString shown; // the field's text afterwards
        // A pointer to the member lets one loop check different settings through the same line.
        int GallerySettings::*field;
        int value;
    };
    // The order of the cases matters, as they all work on one dialog. The emptied row field
    // expects 1 because the case before it set 1, and the emptied small size expects the 120 of
    // its predecessor.
    const Case cases[] = {
        { dialog->PicProRowMaskEdit, "5", "5", &GallerySettings::PicProRow, 5 },
        // A row needs at least one picture.
        { dialog->PicProRowMaskEdit, "0", "1", &GallerySettings::PicProRow, 1 },
        { dialog->PicProRowMaskEdit, "00", "1", &GallerySettings::PicProRow, 1 },
        // An emptied field keeps the last value.
        { dialog->PicProRowMaskEdit, "", "", &GallerySettings::PicProRow, 1 },
        { dialog->PicProRowMaskEdit, " 7", " 7", &GallerySettings::PicProRow, 7 },
        { dialog->SmallPicMaskEdit, "120", "120", &GallerySettings::SmallPicX, 120 },
        { dialog->SmallPicMaskEdit, "", "", &GallerySettings::SmallPicX, 120 },
        { dialog->LargePicMaskEdit, "1024", "1024", &GallerySettings::LargePicX, 1024 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.edit->objectName() + " <- '" + c.text + "'").toStdString());
        // Setting the text in code sends textChanged but not textEdited, so the value and the
        // correction of "0" to "1" must not depend on real typing.
        c.edit->setText(c.text);
        EXPECT_EQ(c.edit->text(), c.shown);
        EXPECT_EQ(dialog->Settings.*c.field, c.value);
    }
    // The fields take no more digits than they are made for.
    EXPECT_EQ(dialog->PicProRowMaskEdit->maxLength(), 2);
    EXPECT_EQ(dialog->SmallPicMaskEdit->maxLength(), 4);
    EXPECT_EQ(dialog->LargePicMaskEdit->maxLength(), 4);
}

TEST_F(GalleryDialogTest, TheOptionsFollowTheCheckBoxesAndTheButtonSet)
{
    dialog->Execute(request);
    // The boxes are set to the opposite of the defaults, so a box without a connection to its
    // setting would show up.
    dialog->TextCheckBox->setChecked(true);
    dialog->FileNameCheckBox->setChecked(true);
    dialog->RahmenCheckBox->setChecked(false);
    dialog->ComboBox1->setCurrentIndex(1);
    EXPECT_TRUE(dialog->Settings.TextVisible);
    EXPECT_TRUE(dialog->Settings.FilenameVisible);
    EXPECT_FALSE(dialog->Settings.ShapeVisible);
    EXPECT_EQ(dialog->Settings.Buttons, 1);
    EXPECT_TRUE(dialog->ButtonPanels[0]->isHidden());
    EXPECT_FALSE(dialog->ButtonPanels[1]->isHidden());
    EXPECT_TRUE(dialog->ButtonPanels[2]->isHidden());
    // Each set panel shows the five button pictures.
    for (QWidget* panel : dialog->ButtonPanels) {
        int pictures = 0;
        for (const QLabel* label : panel->findChildren<QLabel*>()) {
            // Counts labels that really hold a picture, so a button image that failed to load
            // makes the sum fall short of five. The hidden panels are checked as well.
            pictures += label->pixmap().isNull() ? 0 : 1;
        }
        EXPECT_EQ(pictures, 5) << panel->objectName().toStdString();
    }
}

TEST_F(GalleryDialogTest, TheColourButtonsAndPanelsAskForAColour)
{
    dialog->Execute(request);
    // The answer is queued before the click, because the question is asked and answered while
    // click() is still running.
    prompter.answerColor(QColor(10, 20, 30));
    dialog->BKGColorButton->click();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].kind, ScriptedPrompter::Kind::Color);
    EXPECT_EQ(panelColor(dialog->BKGColorPanel), QColor(10, 20, 30));
    EXPECT_EQ(dialog->Settings.BKGColor, rgbColor(10, 20, 30));

    // A click on the text colour's panel acts like its button.
    prompter.answerColor(QColor(200, 100, 0));
    QTest::mouseClick(dialog->TextColorPanel, Qt::LeftButton);
    EXPECT_EQ(panelColor(dialog->TextColorPanel), QColor(200, 100, 0));
    EXPECT_EQ(dialog->Settings.TextColor, rgbColor(200, 100, 0));

    // A cancelled colour dialog changes nothing.
    prompter.answerColor(std::nullopt);
    // An empty optional stands for cancel. The colour compared next is that of the first step, so
    // neither the cancel nor the change of the text colour touched it.
    QTest::mouseClick(dialog->BKGColorPanel, Qt::LeftButton);
    EXPECT_EQ(panelColor(dialog->BKGColorPanel), QColor(10, 20, 30));
    // Three clicks gave three questions, and none of them was asked without an answer waiting for
    // it.
    EXPECT_EQ(prompter.shown().size(), 3u);
    EXPECT_EQ(prompter.unscripted(), 0);
}

TEST_F(GalleryDialogTest, ThePathButtonTakesTheChosenFolder)
{
    dialog->Execute(request);
    const QString before = dialog->PathEdit->text();
    prompter.answerFolder(root + "chosen");
    dialog->PathAdvGlowButton->click();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].kind, ScriptedPrompter::Kind::Folder);
    EXPECT_EQ(prompter.shown()[0].caption, before); // the picker starts in the current folder
    // The picker gives the folder without a slash at the end and the dialog adds it, since file
    // names are appended directly to this path.
    EXPECT_EQ(dialog->PathEdit->text(), root + "chosen/");
    EXPECT_EQ(dialog->Settings.OutputPath, root + "chosen/");

    // Cancelling the picker keeps the folder.
    prompter.answerFolder(QString());
    dialog->PathAdvGlowButton->click();
    EXPECT_EQ(dialog->PathEdit->text(), root + "chosen/");
    EXPECT_EQ(dialog->Settings.OutputPath, root + "chosen/");
}

TEST_F(GalleryDialogTest, GenerationWritesTheGalleryAndPreviewsIt)
{
    addPictures();
    const QString out = root + "out/";
    // Two files with opposite fates: keep.txt lies in the output folder and must survive the
    // generation, while stale.html lies in the work folder and must be cleared away before the
    // pages are copied out.
    writeFile(out + "keep.txt", "mine");
    writeFile(dialog->WorkFolder + "stale.html", "old");
    whileShown = [&](THTMLForm& d) {
        prompter.answerFolder(out);
        d.PathAdvGlowButton->click();
        prompter.answerColor(QColor(0x11, 0x22, 0x33));
        d.BKGColorButton->click();
        d.TextCheckBox->setChecked(true);
        // A row of 0 pictures is corrected to 1 at once, and 1 is what must be found in the saved
        // settings further down.
        d.PicProRowMaskEdit->setText("0");
        d.BitBtn1->click();
        // click() returns after the generation is finished, so the progress display must be gone
        // and the controls open again by now.
        EXPECT_TRUE(d.KonvertLabel->isHidden());
        EXPECT_TRUE(d.ProgressBar1->isHidden());
        EXPECT_TRUE(d.BitBtn1->isEnabled());
        EXPECT_TRUE(d.GroupBox1->isEnabled());
    };
    dialog->Execute(request);

    EXPECT_EQ(prompter.messages(), QStringList()) << "no error was reported";
    // The names are lower-case and cover the page of the gallery, the pages, pictures and
    // thumbnails of both photos and the shared files that come with them.
    for (const char* name : { "gallery.html", "alpha.html", "beta.html", "alpha.jpg", "alpha_thumb.jpg",
             "beta.jpg", "beta_thumb.jpg", "brindelux.html", "layout.css", "next.gif", "keep.txt" }) {
        EXPECT_TRUE(QFileInfo::exists(out + name)) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(out + "stale.html"));
    // The thumbnail of the landscape picture is 80 pixels high.
    EXPECT_EQ(QImage(out + "alpha_thumb.jpg").height(), 80);

    ASSERT_EQ(previewShowings, 1);
    EXPECT_EQ(previewAddress, out + "gallery.html");
    EXPECT_EQ(previewTop, "  " + out + "gallery.html");
    EXPECT_EQ(previewCaption, "Brindelix - Summer");
    EXPECT_EQ(previewInfo, "Info: Brindelux works correctly only online!");
    // The info text is set, but its panel stays out of sight until the slide show page is on
    // display.
    EXPECT_TRUE(dialog->Preview->SlidshowInfoPanel->isHidden());

    // The settings of this generation are what the next opening shows.
    const GallerySettings saved = LoadGallerySettings(request.settingsFile, request.programFolder);
    EXPECT_EQ(saved.BKGColor, rgbColor(0x11, 0x22, 0x33));
    EXPECT_EQ(saved.PicProRow, 1);
    EXPECT_TRUE(saved.TextVisible);
    EXPECT_EQ(saved.OutputPath, out);
    // Without this the next Execute() would run the whole generation again instead of just showing
    // the stored settings.
    whileShown = nullptr;
    makeDialog();
    dialog->Execute(request);
    EXPECT_EQ(dialog->Settings, saved);
    EXPECT_EQ(panelColor(dialog->BKGColorPanel), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(dialog->PathEdit->text(), out);
}

TEST_F(GalleryDialogTest, AFailedGenerationIsReportedAndNotPreviewed)
{
    addPictures();
    // The output folder cannot be made below a file.
    writeFile(root + "blocker", "x");
    whileShown = [&](THTMLForm& d) {
        // Read-only keeps the user from typing here, but setText() still works and the output
        // folder follows it, so no folder picker is needed.
        d.PathEdit->setText(root + "blocker/out/");
        d.BitBtn1->click();
    };
    dialog->Execute(request);
    EXPECT_EQ(previewShowings, 0);
    // The wording is left open, since it depends on where the generation stopped; what counts is
    // that the user gets some text.
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_FALSE(prompter.messages().last().isEmpty());
}

TEST_F(GalleryDialogTest, CloseEmptiesTheWorkFolder)
{
    dialog->Execute(request);
    writeFile(dialog->WorkFolder + "alpha.jpg", "x");
    // A hidden file is easily missed by a plain directory listing, so it is put there to see that
    // the clearing takes it too.
    writeFile(dialog->WorkFolder + ".hidden", "x");
    // The hook does not show the dialog. It is shown here because the check that it is no longer
    // visible would otherwise pass without any closing.
    dialog->show();
    dialog->BitBtn3->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
    EXPECT_TRUE(QDir(dialog->WorkFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The files are removed but the folder stays, so later writes into it find it in place.
    EXPECT_TRUE(QFileInfo(dialog->WorkFolder).isDir());
}

TEST_F(GalleryDialogTest, TheUploadButtonOpensOneUploadWindowWithoutBlocking)
{
    FtpPasswords::install(nullptr); // no desktop secret store in the tests
    writeFile(request.settingsFile, "[FTP]\nhost=ftp.example.org\nuser-ID=anna\n");
    request.gradient = true;
    whileShown = [&](THTMLForm& d) {
        d.BitBtn2->click();
        TFTPForm* first = d.FtpWindow;
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isVisible());
        EXPECT_FALSE(first->isModal());
        // The dialog is the parent and so owns the window: destroying the dialog also destroys an
        // upload window that is still open.
        EXPECT_EQ(first->parent(), &d);
        EXPECT_EQ(first->Edit1->text(), "ftp.example.org");
        EXPECT_EQ(first->Edit2->text(), "anna");
        // A second click must bring back the window that is already open. Both the pointer and the
        // number of children are compared, since a second window could exist without being the
        // current one.
        d.BitBtn2->click();
        EXPECT_EQ(d.FtpWindow, first);
        EXPECT_EQ(d.findChildren<TFTPForm*>().size(), 1);
        first->close();
    };
    dialog->Execute(request);
    // The closed window is deleted through a posted event, which Qt holds back until control
    // returns to an outer event loop. There is none in this test, so the event is delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The dialog's pointer has to turn empty with the deletion, or the next click would use a
    // window that no longer exists.
    EXPECT_FALSE(dialog->FtpWindow);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// The upload window does not block the gallery dialog: the user may close
// the dialog while the upload still sends the pages from the work folder.
// No page of the upload fails because the dialog took it away.
TEST_F(GalleryDialogTest, ClosingTheDialogDuringAnUploadLeavesTheUploadItsFiles)
{
    FtpPasswords::install(nullptr); // no desktop secret store in the tests
    test::FtpTestServer server(root, slowServer());
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // Copied out of the upload before its window closes. An ASSERT inside the lambda leaves just
    // the lambda, so an early stop there shows up as a wrong size of this list.
    QList<FtpItemResult> results;
    whileShown = [&](THTMLForm& d) {
        writeSlowPages(d.WorkFolder);
        ASSERT_NE(openUpload(d, server), nullptr);
        TFTPForm& upload = *d.FtpWindow;
        QSignalSpy ended(&upload, &TFTPForm::uploadFinished);
        upload.UploadBtn->click();
        ASSERT_TRUE(sendingOrEnded(server, ended));
        // An upload that is already over would make the rest of the test prove nothing, so this
        // counts as a failure.
        ASSERT_EQ(ended.count(), 0) << "the upload ended before the dialog closed";
        // The user closes the gallery dialog; the upload window stays open.
        d.BitBtn3->click();
        // The dialog is closed by now, yet the events of the upload must go on being handled until
        // the last page has been read from the work folder.
        ASSERT_TRUE(test::processEventsUntil([&] { return ended.count() > 0; }));
        results = upload.CurrentUpload()->results();
        upload.close();
    };
    dialog->Execute(request);
    ASSERT_EQ(results.size(), 2);
    for (const FtpItemResult& result : results) {
        // The check is for failed pages, because that is how a file missing from the work folder
        // would show.
        EXPECT_NE(result.state, FtpItemState::Failed) << result.message.toStdString();
    }
}

// Closed beside the open upload window, the dialog leaves the work folder
// to the upload window, which may send it (again); the folder is emptied
// once that window closes, unless the dialog was opened again meanwhile and
// the work folder is its own once more.
TEST_F(GalleryDialogTest, ClosedBesideTheUploadWindowTheWorkFolderIsEmptiedWhenThatCloses)
{
    FtpPasswords::install(nullptr);
    for (const bool reopened : { false, true }) {
        SCOPED_TRACE(reopened ? "the dialog opened again" : "the dialog stays closed");
        // Becomes null when the window is deleted, which makes the deletion something the test can
        // wait for.
        QPointer<TFTPForm> upload;
        whileShown = [&](THTMLForm& d) {
            writeFile(d.WorkFolder + "gallery.html", "<html></html>\n");
            d.BitBtn2->click();
            upload = d.FtpWindow;
            // The dialog closes with the upload window still open. It must then leave the work
            // folder filled, as the user may still press the upload button.
            d.BitBtn3->click();
        };
        dialog->Execute(request);
        const TFTPForm* window = upload.data();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(QFileInfo::exists(dialog->WorkFolder + "gallery.html"))
            << "the work folder was emptied under the open upload window";
        if (reopened) {
            // The reopened dialog has to find the upload window that is still open and keep its
            // link to it.
            whileShown = [&](THTMLForm& d) { EXPECT_EQ(d.FtpWindow, upload); };
            dialog->Execute(request);
        }
        upload->close();
        ASSERT_TRUE(test::processEventsUntil([&] {
            // Ordinary event handling at this level leaves deferred deletions waiting, so each
            // pass delivers them explicitly; otherwise the wait could run out with the window
            // closed but not deleted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return upload.isNull();
        }));
        // Dialog still closed: the folder is emptied and the page is gone, false against false.
        // Dialog opened again: the folder is its own and the page is still there, true against
        // true.
        EXPECT_EQ(QFileInfo::exists(dialog->WorkFolder + "gallery.html"), reopened);
    }
}

// While an upload sends from the work folder, the dialog generates nothing
// (a generation empties and rewrites that folder); once the upload has
// ended, or its window has closed, it generates again.
TEST_F(GalleryDialogTest, GenerationWaitsUntilNoUploadSendsFromTheWorkFolder)
{
    FtpPasswords::install(nullptr);
    addPictures();
    const QString out = root + "out/";
    for (const bool windowCloses : { false, true }) {
        SCOPED_TRACE(windowCloses ? "the upload window closes" : "the upload ends");
        test::FtpTestServer server(root, slowServer());
        ASSERT_TRUE(server.ok()) << server.error().toStdString();
        // The counter belongs to the fixture and would carry the preview of the first round into
        // the second, where exactly 0 and then 1 are expected.
        previewShowings = 0;
        whileShown = [&](THTMLForm& d) {
            prompter.answerFolder(out);
            d.PathAdvGlowButton->click();
            writeSlowPages(d.WorkFolder);
            ASSERT_NE(openUpload(d, server), nullptr);
            TFTPForm& upload = *d.FtpWindow;
            QSignalSpy ended(&upload, &TFTPForm::uploadFinished);
            // An open upload window alone does not block the generation; it is the running upload
            // that does.
            EXPECT_TRUE(d.BitBtn1->isEnabled());
            upload.UploadBtn->click();
            ASSERT_TRUE(sendingOrEnded(server, ended));
            ASSERT_EQ(ended.count(), 0) << "the upload ended too soon";
            EXPECT_FALSE(d.BitBtn1->isEnabled()) << "the generate button is open during the upload";
            // Calls the handler directly, because a click on a disabled button does nothing. The
            // handler needs its own check for calls that do not come through the button.
            d.BitBtn1Click();
            EXPECT_EQ(previewShowings, 0);
            // A generation empties the work folder first, so the big file would be gone if one had
            // started.
            EXPECT_TRUE(QFileInfo::exists(d.WorkFolder + "Big.jpg")) << "a generation ran during the upload";
            if (windowCloses) {
                upload.close();
                ASSERT_TRUE(test::processEventsUntil([&] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return !d.FtpWindow;
                }));
            } else {
                ASSERT_TRUE(test::processEventsUntil([&] { return ended.count() > 0; }));
                // Where the upload may run to its end, each page must have arrived, which also
                // shows that the refused generation left the files alone.
                for (const FtpItemResult& result : upload.CurrentUpload()->results()) {
                    EXPECT_EQ(result.state, FtpItemState::Sent) << result.message.toStdString();
                }
            }
            EXPECT_TRUE(d.BitBtn1->isEnabled()) << "the generate button stays closed";
            // The counterpart to the refused call: now the preview appears once and the slow pages
            // are cleared out of the work folder.
            d.BitBtn1->click();
            EXPECT_EQ(previewShowings, 1);
            EXPECT_FALSE(QFileInfo::exists(d.WorkFolder + "Big.jpg"));
            // After an upload that ended by itself the window is still open. It is closed here so
            // that the next round starts with a new one and not with the old results.
            if (d.FtpWindow) {
                d.FtpWindow->close();
            }
        };
        dialog->Execute(request);
        // Delivers the pending deletion between the rounds, so that the dialog's pointer is empty
        // before its button is clicked again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(GalleryDialogTest, CaptionsInEveryLanguage)
{
    struct Case {
        QString language;
        QString generate;
        QString close;
        QString previewClose;
    };
    // German and English captions are compared word for word. The empty entries of the other
    // languages skip that part and leave the checks for missing texts.
    const Case cases[] = {
        { kGerman, "1. Galerie erstellen", "Beenden", "Beenden (Esc)" },
        { kEnglish, "1. Create the gallery", "Close", "Close (Esc)" },
        { kItalian, {}, {}, {} },
        { kSpain, {}, {}, {} },
        { kFrance, {}, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        SetCurrentLanguage(c.language);
        makeDialog();
        if (!c.generate.isEmpty()) {
            EXPECT_EQ(dialog->BitBtn1->text(), c.generate);
            EXPECT_EQ(dialog->BitBtn3->text(), c.close);
            EXPECT_EQ(dialog->Preview->CloseButton->text(), c.previewClose);
        }
        // The number tells the user the order of the two steps and has to be kept in each
        // translation.
        EXPECT_TRUE(dialog->BitBtn2->text().startsWith("2. "));
        for (const QLabel* label : { dialog->Label16, dialog->Label5, dialog->Label1, dialog->Label2,
                 dialog->KonvertLabel, dialog->Preview->Panel2Label }) {
            EXPECT_FALSE(label->text().trimmed().isEmpty()) << label->objectName().toStdString();
        }
        for (const QAbstractButton* button :
            std::initializer_list<const QAbstractButton*> { dialog->TextCheckBox, dialog->FileNameCheckBox,
                dialog->RahmenCheckBox, dialog->PathAdvGlowButton, dialog->BKGColorButton,
                dialog->TextcolorButton, dialog->BitBtn1, dialog->BitBtn2, dialog->BitBtn3 }) {
            EXPECT_FALSE(button->text().trimmed().isEmpty()) << button->objectName().toStdString();
        }
        EXPECT_FALSE(dialog->GroupBox1->title().isEmpty());
        EXPECT_FALSE(dialog->GroupBox2->title().isEmpty());
    }
}

TEST_F(GalleryDialogTest, GermanGenerationPreviewsWithTheGermanInfo)
{
    SetCurrentLanguage(kGerman);
    // The dialog from SetUp() carries English captions, so a new one is needed after the switch.
    makeDialog();
    addPictures();
    whileShown = [&](THTMLForm& d) {
        d.PathEdit->setText(root + "de/");
        d.BitBtn1->click();
    };
    dialog->Execute(request);
    ASSERT_EQ(previewShowings, 1);
    EXPECT_EQ(previewInfo, "Info: Brindelux arbeitet nur online korrekt!");
    EXPECT_EQ(dialog->Preview->Panel2Label->text(), " Vorschau der HTML-Galerie");
}

TEST_F(GalleryDialogTest, Screenshot)
{
    const QString dir = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "VILMORIX_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(dir);
    QImage side(150, 300, QImage::Format_RGB32);
    side.fill(QColor(0x2a, 0x5d, 0x9f));
    // The picture has to be on disk before Execute(), which is handed just its path.
    side.save(request.sidePicture, "JPG");
    addPictures();
    for (const QString& language : { kGerman, kEnglish }) {
        SetCurrentLanguage(language);
        makeDialog();
        const QString suffix = language == kGerman ? "De" : "En";
        whileShown = [&](THTMLForm& d) {
            d.show();
            d.ApplyGradientColors();
            EXPECT_TRUE(d.grab().save(dir + "/HTMLForm" + suffix + ".png"));
            // The generation runs inside the click below and leaves no moment to take a picture of
            // it, so the progress display is put up by hand with a sample value.
            d.KonvertLabel->show();
            d.ProgressBar1->show();
            d.ProgressBar1->setValue(40);
            EXPECT_TRUE(d.grab().save(dir + "/HTMLFormProgress" + suffix + ".png"));
            d.PathEdit->setText(root + "shot/");
            d.BitBtn1->click();
            d.hide();
        };
        // Replaces the recording hook that makeDialog() has just installed, so it has to be set
        // again for each new dialog. The preview is shown for real here, because its picture is
        // wanted.
        dialog->Preview->execModal = [&](QDialog* preview) {
            preview->show();
            EXPECT_TRUE(preview->grab().save(dir + "/WebbroserForm" + suffix + ".png"));
            preview->hide();
            return int(QDialog::Rejected);
        };
        dialog->Execute(request);
    }
}

// The preview window, on small pages of its own.
class PreviewWindowTest : public ::testing::Test {
protected:
    // Lays out three targets that the window treats differently: the slide show page, a document
    // whose extension is in capitals, and a web address. The pages link to each other by relative
    // names, as a generated gallery does.
    void SetUp() override
    {
        m_savedLanguage = CurrentLanguage();
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
        SetCurrentLanguage(kEnglish);
        root = test::freshDir("preview");
        writeFile(root + "gallery.html",
            "<html><body><a href=\"brindelux.html\">show</a> <a href=\"manual.PDF\">manual</a>"
            " <a href=\"https://example.org/\" TARGET=\"_blank\">credit</a></body></html>");
        writeFile(root + "brindelux.html", "<html><body><a href=\"gallery.html\">back</a></body></html>");
        writeFile(root + "manual.PDF", "%PDF-1.4");
        window = std::make_unique<TWebbroserForm>();
        // Notes the name instead of starting a program on the desktop, and reports success as a
        // working one would.
        window->openDocument = [this](const QString& name) {
            opened.append(name);
            return true;
        };
        // Unlike the dialog's hook, this one shows the window and waits until it is active,
        // because key presses for shortcuts need an active window. The result depends on whether
        // whileShown closed the window or left it open.
        window->execModal = [this](QDialog* d) {
            d->show();
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(d, 120000));
            if (whileShown) {
                whileShown();
            }
            return d->isVisible() ? int(QDialog::Accepted) : d->result();
        };
    }
    void TearDown() override
    {
        window.reset();
        SetCurrentLanguage(m_savedLanguage);
        LoadLanguageFile("/nonexistent/Language.ini");
    }

    // Sends the signal of a clicked link directly, so a test needs no mouse position in the
    // laid-out text. The link is passed as it stands in the page, and the window has to resolve
    // it.
    void click(const QString& link) { emit window->WebBrowser->anchorClicked(QUrl(link)); }

    QString root;
    std::unique_ptr<TWebbroserForm> window;
    QStringList opened;
    std::function<void()> whileShown;

private:
    QString m_savedLanguage;
};

TEST_F(PreviewWindowTest, TheAddressPanelAndTheInfoPanelFollowTheNavigation)
{
    whileShown = [&] {
        EXPECT_EQ(window->windowTitle(), "Brindelix - Summer");
        EXPECT_EQ(window->TopPanel->text(), "  " + root + "gallery.html");
        EXPECT_EQ(window->SlidshowInfoPanel->text(), "Info");
        // The window is really on screen here, so isVisible() can be used, unlike in the tests of
        // the dialog.
        EXPECT_FALSE(window->SlidshowInfoPanel->isVisible());
        EXPECT_FALSE(window->BackButton->isEnabled());
        EXPECT_TRUE(window->WebBrowser->toPlainText().contains("show"));

        click("brindelux.html");
        EXPECT_EQ(window->CurrentAddress(), root + "brindelux.html");
        EXPECT_EQ(window->TopPanel->text(), "  " + root + "brindelux.html");
        // The info panel follows the page on display: it appears with brindelux.html and goes
        // again with the step back, whichever way the page was reached.
        EXPECT_TRUE(window->SlidshowInfoPanel->isVisible());

        window->BackButton->click();
        EXPECT_EQ(window->CurrentAddress(), root + "gallery.html");
        EXPECT_FALSE(window->SlidshowInfoPanel->isVisible());
        EXPECT_TRUE(window->ForwardButton->isEnabled());

        window->ForwardButton->click();
        EXPECT_EQ(window->CurrentAddress(), root + "brindelux.html");
        EXPECT_TRUE(window->SlidshowInfoPanel->isVisible());

        // F9 and the button hand the page on display to the desktop's browser.
        QTest::keyClick(window.get(), Qt::Key_F9);
        window->StandardBrowserButton->click();
        // The page was handed over twice, once by the key and once by the button; the full path is
        // passed on and not the link as it was clicked.
        EXPECT_EQ(opened, QStringList({ root + "brindelux.html", root + "brindelux.html" }));

        // Returns to the gallery page first, so that the address expected after the web link is
        // clearly the one from before it.
        window->BackButton->click();
        // A web address opens outside; the preview stays where it is.
        click("https://example.org/");
        EXPECT_EQ(opened.last(), "https://example.org/");
        EXPECT_EQ(window->CurrentAddress(), root + "gallery.html");
    };
    // The checks above run inside this call, through the hook; the two below look at captions that
    // do not change with the page.
    window->Execute(root + "gallery.html", "Brindelix - Summer", "Info");
    EXPECT_EQ(window->StandardBrowserButton->text(), "Standard Browser (F9)");
    EXPECT_EQ(window->CloseButton->text(), "Close (Esc)");
}

TEST_F(PreviewWindowTest, ClosingADocumentGoesBackFirst)
{
    struct Case {
        bool escape;
    };
    // The key and the button must act alike. Both rounds use the same window, so the second also
    // needs the first to have left it fit to be opened again.
    for (const Case c : { Case { false }, Case { true } }) {
        SCOPED_TRACE(c.escape);
        whileShown = [&] {
            // The extension is in capitals, so the window must recognise a document regardless of
            // case.
            click("manual.PDF");
            EXPECT_TRUE(window->ShowsDocument());
            if (c.escape) {
                QTest::keyClick(window.get(), Qt::Key_Escape);
            } else {
                window->CloseButton->click();
            }
            // One close request does both things: it leaves the document and closes the window.
            // Without the step back the address would still be that of the document.
            EXPECT_FALSE(window->isVisible());
            EXPECT_EQ(window->CurrentAddress(), root + "gallery.html");
            EXPECT_FALSE(window->ShowsDocument());
        };
        window->Execute(root + "gallery.html", "Preview", "Info");
    }
}

TEST_F(PreviewWindowTest, EachShowingStartsAtTheStartAddressWithAFreshHistory)
{
    whileShown = [&] { click("brindelux.html"); };
    window->Execute(root + "gallery.html", "Preview", "Info");
    EXPECT_EQ(window->CurrentAddress(), root + "brindelux.html");
    // whileShown has not closed the window, so it is still open after Execute() and is put away
    // before the next showing.
    window->hide();

    // The page changed on disk between the showings: the new one is shown.
    writeFile(root + "gallery.html", "<html><body>renewed</body></html>");
    whileShown = [&] {
        EXPECT_EQ(window->CurrentAddress(), root + "gallery.html");
        // The first showing had moved on to another page. Neither direction may lead back into
        // that earlier visit.
        EXPECT_FALSE(window->BackButton->isEnabled());
        EXPECT_FALSE(window->ForwardButton->isEnabled());
        EXPECT_TRUE(window->WebBrowser->toPlainText().contains("renewed"));
    };
    window->Execute(root + "gallery.html", "Preview", "Info");
    window->hide();
    // A third showing of an unchanged page: starting afresh must fill the browser again and not
    // leave it blank because the address is the same as before.
    whileShown = [&] { EXPECT_TRUE(window->WebBrowser->toPlainText().contains("renewed")); };
    window->Execute(root + "gallery.html", "Preview", "Info");
}

} // namespace
} // namespace vx
