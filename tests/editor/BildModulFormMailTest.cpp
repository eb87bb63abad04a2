/*
 * Runs the editor's mail command from the menu to the mail program without a visible window. Two
 * pictures are written to a folder and opened, the second is turned, and the menu action hands
 * both to the print module, whose hook fills in the address and starts the print. A recording
 * helper stands in for the mail program, so the test can read back the arguments and open the
 * attachment itself. The hooks and the prompter have to be in place before the action is
 * triggered.
 */
#include "EditorFixtures.h"
#include "common/FileFixtures.h"
#include "editor/BildModulForm.h"
#include "platform/JpegIO.h"
#include "platform/ScriptedPrompter.h"
#include "printing/PrintModulForm.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using namespace vx;
using namespace vx::test;

// "Send pictures by e-mail": the editor's pictures, as their working copies
// hold them, go to the print module and from there to the mail program.
TEST(BildModulFormMail, TheEditorsPicturesAreMailedAsEdited)
{
    const QString dir = freshDir("editor-mail");
    writeEditorPicture(dir + "a.jpg");
    writeEditorPicture(dir + "b.tif", QColor(200, 60, 60));
    const QString bin = freshDir("editor-mail-bin");
    ASSERT_TRUE(QFile::copy(helperDir() + "record_args", bin + "xdg-email"));
    qputenv("VX_RECORD_FILE", (bin + "record.bin").toUtf8());
    ScriptedPrompter prompter;
    Prompter::install(&prompter);

    TBildModulForm form;
    // Returning at once keeps ShowEditor from blocking in a modal loop.
    form.ExecModal = [](QDialog*) { return 0; };
    form.ShowEditor(QString(), "Vilmorix", {}, "vilmorix", "Back", QColor(222, 230, 247),
        QColor(142, 172, 229), true, false, 2);
    EXPECT_FALSE(form.BilderperEMailversenden1->isEnabled() && form.Tools1->menuAction()->isEnabled());
    ASSERT_TRUE(form.OpenFolderPictures(dir));
    EXPECT_TRUE(form.BilderperEMailversenden1->isEnabled());
    EXPECT_TRUE(form.Tools1->menuAction()->isEnabled());
    // The second picture turned: the mail gets it turned.
    form.SelectListEntry(1);
    form.RotatePicture(1);

    QStringList names;
    int kind = -1;
    bool texts = true;
    form.ExecPrintModule = [&](QDialog* dialog) {
        auto* module = qobject_cast<TPrintModulForm*>(dialog);
        kind = module->FKind;
        texts = module->FTextsEnabled;
        names = module->jobList();
        // Points the launcher at the recording copy, so no real mail program is started.
        module->FMailLauncher = MailLauncher(bin + "xdg-email");
        module->EmailEdit->setText("anna@example.org");
        module->OriginalRadioButton->click();
        module->PrintBitBtnClick();
        return 0;
    };
    form.BilderperEMailversenden1->trigger();
    EXPECT_EQ(kind, 2);
    EXPECT_FALSE(texts);
    EXPECT_EQ(names, QStringList({ "a.jpg|", "b.tif|" }));
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('\n').toStdString();
    // The helper's record separates the arguments with NUL bytes.
    const QList<QByteArray> args = readRaw(bin + "record.bin").split('\0');
    ASSERT_EQ(args.count("--attach"), 2);
    // Counted from the first "--attach": +1 is its path, +2 the second "--attach", +3 the second
    // path. The TIFF goes out as b.jpg.
    const QString turned = QString::fromUtf8(args[args.indexOf("--attach", 0) + 3]);
    EXPECT_TRUE(turned.endsWith("/b.jpg")) << turned.toStdString();
    // A JPEG at the picture's size, turned.
    const JpegHeader header = readJpegHeader(turned);
    EXPECT_EQ(header.size(), QSize(32, 48));
    // The prompter is a local of this test, so the global pointer is cleared before it goes out of
    // scope.
    Prompter::install(nullptr);
    qunsetenv("VX_RECORD_FILE");
}

} // namespace
