/*
 * Exercises the dialogs for opening or deleting shows, naming a new one and choosing shows to
 * export, by filling them and calling their click handlers directly. The fixture writes three
 * small shows whose title order differs from their folder order, so a wrong sort or a wrong row
 * shows up in the result. Dialogs that list shows need their root set before the list is filled.
 * Pressing OK without a valid choice must give one message and leave the dialog unaccepted; the
 * same dialog must then accept a valid choice.
 */
#include "common/FileFixtures.h"
#include "common/Language.h"
#include "composer/ExportForm.h"
#include "composer/NewForm.h"
#include "composer/OpenForm.h"
#include "platform/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Keeps the program's language from before the test and puts it back afterwards, since the
// language is shared by the whole process. The expected texts are looked up in the real language
// file, in English unless a test switches.
class ShowDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = vx::CurrentLanguage();
        ASSERT_TRUE(vx::LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
        vx::SetCurrentLanguage("ENGLISH");
        m_root = vx::test::freshDir("shows");
        // Written out of order on purpose. By folder the titles run Apple, Zebra, Mango; by title
        // the folders run 0001, 0003, 0002.
        show("Brindelux_0002", "Zebra");
        show("Brindelux_0001", "Apple");
        show("Brindelux_0003", "Mango");
    }
    void TearDown() override
    {
        vx::SetCurrentLanguage(m_saved);
        vx::LoadLanguageFile("/nonexistent/Language.ini");
    }
    // Creates a show folder, or rewrites the one already there, with just enough in its ini file
    // to be listed under its title.
    void show(const QString& folder, const QByteArray& title)
    {
        QDir().mkpath(m_root + folder);
        vx::test::writeRaw(m_root + folder + "/Vilmora.ini", "[VILMORA]\nTitel=" + title + "\nTime=4\n");
    }
    static QStringList items(const QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) {
            texts << list->item(i)->text();
        }
        return texts;
    }

    QString m_root;
    QString m_saved;
};

TEST_F(ShowDialogsTest, OpenDialogNeedsASelectionAndReturnsTheRealFolder)
{
    vx::TOpenForm form;
    form.setShowsRoot(m_root);
    form.FMode = 0;
    form.FillList();
    EXPECT_EQ(form.DoLabel->text(), vx::LangText(4203));
    EXPECT_EQ(form.OpenBitBtn->text(), vx::LangText(4204));
    vx::ScriptedPrompter prompter;
    form.OpenBitBtnClick();
    EXPECT_EQ(prompter.messages(), QStringList { vx::LangText(10026) });
    EXPECT_NE(form.result(), QDialog::Accepted);

    // The list starts in folder order, so row 1 is the second folder. The result must be the bare
    // folder name, without the title the row shows after it.
    form.OpenListBox->item(1)->setSelected(true);
    form.OpenBitBtnClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.FSelectedFolder, "Brindelux_0002");
}

TEST_F(ShowDialogsTest, DeleteModeChoosesSeveral)
{
    vx::TOpenForm form;
    form.setShowsRoot(m_root);
    form.FMode = 1;
    form.FillList();
    EXPECT_EQ(form.OpenListBox->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(form.OpenBitBtn->text(), vx::LangText(4206));
    // Rows 0 and 2 leave a gap, so an answer built as a range from first to last would wrongly
    // include Brindelux_0002.
    form.OpenListBox->item(0)->setSelected(true);
    form.OpenListBox->item(2)->setSelected(true);
    EXPECT_EQ(form.selectedFolders(), QStringList({ "Brindelux_0001", "Brindelux_0003" }));
}

TEST_F(ShowDialogsTest, SortTogglesBetweenTitleAndFolder)
{
    // A second Apple makes two titles equal; the expected order then puts the lower folder name
    // first.
    show("Brindelux_0004", "Apple");
    vx::TOpenForm form;
    form.setShowsRoot(m_root);
    form.FillList();
    form.SortClick();
    EXPECT_EQ(items(form.OpenListBox),
        QStringList({ "Brindelux_0001 Apple", "Brindelux_0004 Apple", "Brindelux_0003 Mango",
            "Brindelux_0002 Zebra" }));
    // The second click returns to folder order, the order of a freshly filled list.
    form.SortClick();
    EXPECT_EQ(items(form.OpenListBox),
        QStringList({ "Brindelux_0001 Apple", "Brindelux_0002 Zebra", "Brindelux_0003 Mango",
            "Brindelux_0004 Apple" }));
    // The folder comes from the item, whatever the list shows.
    form.OpenListBox->item(1)->setSelected(true);
    EXPECT_EQ(form.selectedFolders(), QStringList { "Brindelux_0002" });
}

TEST_F(ShowDialogsTest, NewShowNeedsATitleInTheLanguageOfTheProgram)
{
    struct Case {
        const char* language;
        bool archive;
        const char* message;
    } cases[] = {
        { "GERMAN", false, "Bitte geben Sie einen Namen für die Vilmora ein" },
        { "GERMAN", true, "Bitte geben Sie einen Namen für das Kestrovian ein" },
        { "ENGLISH", true, "Please type a Title for this Pellucidor" },
        { "SPAIN", false, "Inserte el título de la presentación de diapositivas" },
    };
    for (const Case& c : cases) {
        vx::SetCurrentLanguage(c.language);
        vx::TNewForm form(c.archive);
        vx::ScriptedPrompter prompter;
        // A title of nothing but spaces counts as missing.
        form.Edit1->setText("   ");
        form.BitBtn1Click();
        // Comparing the whole list also proves that the message came exactly once. The texts hold
        // umlauts and accents, hence the decoding from UTF-8.
        EXPECT_EQ(prompter.messages(), QStringList { QString::fromUtf8(c.message) });
        EXPECT_NE(form.result(), QDialog::Accepted);
        form.Edit1->setText("Holiday");
        form.BitBtn1Click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
}

TEST_F(ShowDialogsTest, ExportSelectionNeedsATick)
{
    vx::TExportForm form;
    form.setShowsRoot(m_root);
    form.FillList();
    EXPECT_EQ(form.CheckListBox->count(), 3);
    vx::ScriptedPrompter prompter;
    form.OpenBitBtnClick();
    EXPECT_EQ(prompter.messages(), QStringList { vx::LangText(10029) });
    // Ticking a row is what counts here, not selecting it. Row 2 in folder order is
    // Brindelux_0003.
    form.CheckListBox->item(2)->setCheckState(Qt::Checked);
    form.OpenBitBtnClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.checkedFolders(), QStringList { "Brindelux_0003" });
}

} // namespace
