/*
 * Drives the main window's print and e-mail commands and checks what they hand to the print
 * module. The window's ExecModal hook is replaced by a function that copies the module's input
 * fields and answers Accepted, so no dialog waits for a user. A test calls makeShow first, which
 * builds a window with three pictures and installs that hook, then triggers a command and reads
 * the recorded calls. A test may also set a function that acts on the module while the hook holds
 * it. In photo-archive mode the same commands lead to the stand-alone editor, so that test builds
 * its own window.
 */
#include "MainWindowFixture.h"
#include "common/FileFixtures.h"
#include "common/Language.h"
#include "composer/MainForm.h"
#include "editor/BildModulForm.h"
#include "platform/JpegIO.h"
#include "platform/ScriptedPrompter.h"
#include "printing/PrintModulForm.h"
#include "show/ShowPictures.h"
#include "show/ShowTables.h"
#include "support/DeadControls.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// What the print module was opened with.
struct ModuleCall {
    // The starting values differ from what the tests expect (kind 0 to 2, texts off, language 2),
    // so a record that was not filled in could not pass for a real call.
    int kind = -1;
    bool textsEnabled = true;
    QString folder;
    QStringList pictures;
    int language = 0;
};

class MainFormPrintTest : public vx::test::MainWindowFixture {
protected:
    MainFormPrintTest()
        : MainWindowFixture("mainprint")
    {
    }

    vx::TMainForm& makeShow()
    {
        makeWindow();
        const QString folder = vx::test::freshDir("mainprint-source");
        // The names are not in alphabetical order, so a list that had been sorted on the way to
        // the module would not match.
        const char* names[] = { "harbour.jpg", "tower.jpg", "garden.jpg" };
        for (const char* name : names) {
            QImage image(320, 200, QImage::Format_RGB32);
            image.fill(QColor(90, 140, 200));
            vx::writeJpeg(image, folder + name, 90);
        }
        m_form->CreateNewShow("Print");
        m_form->AddPicturesToShow({ folder + names[0], folder + names[1], folder + names[2] });
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to
        // return a reference.
        EXPECT_EQ(m_form->model().pictures().count(), 3);
        // Row 1 stays without a caption and row 2 gets one that contains the list's own separator,
        // so both edge cases of the entry format are covered.
        m_form->model().pictures().setField(0, vx::GText, "Harbour");
        m_form->model().pictures().setField(2, vx::GText, "Garden | in May");
        // The print module answers through the window's modal hook.
        m_form->ExecModal = [this](QDialog* dialog) {
            // The cast gives null for a dialog of another class; such a dialog is accepted without
            // a record.
            if (auto* module = qobject_cast<vx::TPrintModulForm*>(dialog)) {
                m_calls.push_back({ module->FKind, module->FTextsEnabled, module->FPrintWorkFolder,
                    module->FPictureList, module->FLanguageIndex });
                // Runs after the fields were copied, so m_calls shows the module as the window
                // opened it, not as the test changed it. The check is needed because calling an
                // empty std::function throws.
                if (m_insideModule) {
                    m_insideModule(*module);
                }
            }
            return int(QDialog::Accepted);
        };
        return *m_form;
    }

    std::vector<ModuleCall> m_calls;
    std::function<void(vx::TPrintModulForm&)> m_insideModule;
};

TEST_F(MainFormPrintTest, ThePicturesGoToTheModuleInListOrder)
{
    vx::TMainForm& form = makeShow();
    const QString show = form.model().FShowFolder + "/";
    // An entry is thumbnail path, file name and caption, joined by bars. A missing caption leaves
    // a bar at the end, and a bar inside a caption is not escaped: the third entry has three bars,
    // and just the first two separate fields.
    const QStringList expected { show + "_THUMB_harbour.jpg|harbour.jpg|Harbour",
        show + "_THUMB_tower.jpg|tower.jpg|", show + "_THUMB_garden.jpg|garden.jpg|Garden | in May" };
    EXPECT_EQ(form.PrintPictureList(), expected);
    EXPECT_TRUE(QFile::exists(show + "_THUMB_tower.jpg"));

    const struct {
        QAction* entry;
        int kind;
    } cases[] = { { form.Albumdrucken1, 1 }, { form.BilderAlbumdrucken1, 0 }, { form.Emailerstellen1, 2 } };
    for (const auto& c : cases) {
        // Emptied on each pass, so that index 0 below is the call made by this menu entry.
        m_calls.clear();
        c.entry->trigger();
        ASSERT_EQ(m_calls.size(), 1u) << c.kind;
        EXPECT_EQ(m_calls[0].kind, c.kind);
        EXPECT_FALSE(m_calls[0].textsEnabled);
        EXPECT_EQ(m_calls[0].folder, show);
        EXPECT_EQ(m_calls[0].pictures, expected);
        EXPECT_EQ(m_calls[0].language, 2);
    }
}

TEST_F(MainFormPrintTest, TheMenuOpensOnlyWithPicturesInTheLanguage)
{
    vx::TMainForm& form = makeWindow();
    EXPECT_TRUE(form.PrintBitBtn->isEnabled());
    form.PrintBitBtn->click();
    EXPECT_FALSE(form.PrintPopup->isVisible());
    form.Albumdrucken1->trigger();
    EXPECT_TRUE(m_calls.empty());
    // The window without a show is destroyed before makeShow builds the next one.
    m_form.reset();

    makeShow();
    const struct {
        const char* language;
        QStringList captions;
    } cases[] = {
        { "ENGLISH", { "Print Album", "Print Images", "Create E-Mail" } },
        { "GERMAN", { "Album drucken", "Bilder drucken", "E-Mail erstellen" } },
        { "SPAIN", { "Imprimir Álbum", "Imprimir Imágenes", "Crear E-Mail" } },
        { "ITALIAN", { "Stampa Album", "Stampa Immagini", "Creare E-Mail" } },
        { "FRANCE", { "Imprimer Album", "Imprimer des Images", "Créer un E-Mail" } },
    };
    for (const auto& c : cases) {
        // One window serves all five languages, so the menu has to take its captions anew between
        // the language change and the moment it shows.
        vx::SetCurrentLanguage(c.language);
        m_form->PrintBitBtn->click();
        EXPECT_TRUE(m_form->PrintPopup->isVisible());
        QStringList captions;
        for (QAction* a : m_form->PrintPopup->actions()) {
            captions << a->text();
        }
        EXPECT_EQ(captions, c.captions);
        // Closed again so that a visible menu in the next pass proves that the click opened it.
        m_form->PrintPopup->hide();
    }
    EXPECT_EQ(vx::test::deadControls(m_form.get()), QStringList());
}

TEST_F(MainFormPrintTest, ThePhotoArchivesPrintStudioFillsTheEditorsList)
{
    // The program path and the edition's second argument both select photo-archive mode; the
    // assertion on FKestrovianMode below confirms it.
    m_context.identity = vx::ProgramIdentity::fromInvocation("/opt/kestrovian");
    m_context.edition = vx::ConfigureEdition("ENGLISH", true, false, m_root, "1.0");
    vx::SetCurrentLanguage("ENGLISH");
    m_form = std::make_unique<vx::TMainForm>(m_context);
    m_form->Terminate = [](int) {};
    m_form->ShowAdvertisement = [](const QString&) {};
    m_form->ExecModal = [](QDialog*) { return int(QDialog::Accepted); };
    m_form->SetProgramIdentity(m_context.edition);
    m_showsBefore = QDir(m_form->model().folders.showsRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    vx::TMainForm& form = *m_form;
    ASSERT_TRUE(form.FKestrovianMode);
    EXPECT_TRUE(form.Druckstudio1->isEnabled());
    EXPECT_EQ(vx::test::deadControls(&form), QStringList());

    // Without pictures: the menu entry says so, the button does nothing.
    vx::ScriptedPrompter prompter;
    vx::Prompter::install(&prompter);
    form.Druckstudio1->trigger();
    form.PrintBitBtn->click();
    EXPECT_EQ(
        prompter.messages(), QStringList { "No pellucidor opened, please open or create a new pellucidor." });
    EXPECT_EQ(form.FStandAloneEditor, nullptr);
    EXPECT_FALSE(form.PrintPopup->isVisible());

    const QString folder = vx::test::freshDir("mainprint-archive");
    QStringList sources;
    for (const char* name : { "b.jpg", "a.jpg", "Beach.tif" }) {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(QColor(90, 140, 200));
        image.save(folder + name);
        sources << folder + name;
    }
    form.CreateNewShow("Archive");
    form.AddPicturesToShow(sources);
    ASSERT_EQ(form.model().pictures().count(), 3);
    // The editor is compared with the paths held by the show's rows, in row order, and not with
    // the source files.
    QStringList showPaths;
    for (int row = 0; row < 3; ++row) {
        showPaths << form.model().pictures().row(row).path;
    }
    // The second pass finds the editor already made and filled. Its list must be replaced, not
    // extended: three entries again, not six.
    for (const bool fromMenu : { true, false }) {
        if (fromMenu) {
            form.Druckstudio1->trigger();
        } else {
            form.PrintBitBtn->click();
        }
        ASSERT_NE(form.FStandAloneEditor, nullptr);
        EXPECT_TRUE(form.FStandAloneEditor->isVisible());
        QStringList listed;
        for (const vx::EditorItem& item : form.FStandAloneEditor->session().items()) {
            listed << item.sourcePath;
        }
        EXPECT_EQ(listed, showPaths) << fromMenu;
        EXPECT_EQ(form.FStandAloneEditor->currentIndex(), 0);
        EXPECT_FALSE(form.PrintPopup->isVisible());
    }
    EXPECT_EQ(prompter.messages().size(), 1);
    form.FStandAloneEditor->hide();
    // The prompter is a local object, so the installed pointer is cleared before the object goes
    // out of scope.
    vx::Prompter::install(nullptr);
}

TEST_F(MainFormPrintTest, ACaptionBeingTypedIsPrinted)
{
    vx::TMainForm& form = makeShow();
    form.show();
    const QModelIndex cell = form.InputGrid->model()->index(1, vx::GText);
    ASSERT_TRUE(cell.isValid());
    form.InputGrid->setCurrentIndex(cell);
    form.InputGrid->edit(cell);
    QApplication::processEvents();
    auto* editor = form.InputGrid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The text exists just in the open cell editor at this point. Opening the print menu has to
    // hand it over to the model, or entry 1 would end in an empty caption.
    editor->setText("Tower at night");
    form.PrintPopupPopup();
    EXPECT_TRUE(form.PrintPictureList().value(1).endsWith("|tower.jpg|Tower at night"));
}

TEST_F(MainFormPrintTest, AMailIsSentOnlyWhenTheModulePreparedIt)
{
    vx::TMainForm& form = makeShow();
    const QString bin = vx::test::freshDir("mainprint-bin");
    // A helper program stands under the mail command's name and writes its arguments to the file
    // named in VX_RECORD_FILE. Whether that file exists tells whether a mail was started.
    ASSERT_TRUE(QFile::copy(vx::test::helperDir() + "record_args", bin + "xdg-email"));
    const QString record = bin + "record.bin";
    qputenv("VX_RECORD_FILE", record.toUtf8());
    vx::ScriptedPrompter prompter;
    vx::Prompter::install(&prompter);

    // Closed without preparing: nothing goes.
    m_insideModule
        = [&](vx::TPrintModulForm& module) { module.FMailLauncher = vx::MailLauncher(bin + "xdg-email"); };
    form.Emailerstellen1->trigger();
    EXPECT_FALSE(QFile::exists(record));

    m_insideModule = [&](vx::TPrintModulForm& module) {
        module.FMailLauncher = vx::MailLauncher(bin + "xdg-email");
        module.EmailEdit->setText("anna@example.org");
        module.PrintBitBtnClick();
    };
    form.Emailerstellen1->trigger();
    ASSERT_TRUE(QFile::exists(record));
    // Each argument ends in a zero byte, so the split yields one empty element at the end: two
    // arguments give three elements. The last real argument is therefore at size minus 2.
    const QList<QByteArray> args = vx::test::readRaw(record).split('\0');
    EXPECT_EQ(args.count("--attach"), 3);
    EXPECT_EQ(args.value(args.size() - 2), "mailto:anna@example.org");
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('\n').toStdString();
    vx::Prompter::install(nullptr);
    qunsetenv("VX_RECORD_FILE");
}

// VILMORIX_SCREENSHOT_DIR=<folder>: the print menu open over step 1, German and English.
TEST_F(MainFormPrintTest, Screenshots)
{
    const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    if (shots.isEmpty()) {
        GTEST_SKIP() << "VILMORIX_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(shots);
    vx::TMainForm& form = makeShow();
    form.resize(1100, 760);
    form.show();
    for (const char* language : { "GERMAN", "ENGLISH" }) {
        vx::SetCurrentLanguage(language);
        form.PrintPopupPopup();
        QApplication::processEvents();
        QImage window = form.grab().toImage();
        const QPoint at = form.PrintBitBtn->mapTo(&form, QPoint(0, form.PrintBitBtn->height()));
        form.PrintPopup->adjustSize();
        // The menu is a window of its own and is missing from the picture of the form, so it is
        // painted in just below the print button.
        QPainter(&window).drawPixmap(at, form.PrintPopup->grab());
        window.save(QStringLiteral("%1/printmenu-%2.png").arg(shots, language));
    }
}

} // namespace
