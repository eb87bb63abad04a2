/*
 * Drives the backup and import windows through the main form and checks the messages, the files on
 * disk and the state of the open show. The form's hooks are replaced, so a menu action that would
 * open a modal dialog ends in a callback which sets the dialog's controls, clicks its button and
 * returns a result. A ScriptedPrompter must get its answers before the action is triggered, and
 * its recorded messages are compared afterwards. Some import tests skip the menu and show the
 * dialog directly. Folders come from freshDir, and snapshots of whole trees show whether a refused
 * run touched anything.
 */
#include "common/FileFixtures.h"
#include "common/Language.h"
#include "common/PathUtils.h"
#include "common/RunLock.h"
#include "composer/MainForm.h"
#include "composer/StartupSequence.h"
#include "composer/TFImport.h"
#include "composer/TFbackup.h"
#include "platform/JpegIO.h"
#include "platform/ScriptedPrompter.h"
#include "show/Backup.h"
#include "show/ShowPictures.h"
#include "show/ShowStore.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

using vx::test::freshDir;
using vx::test::writeFile;

class BackupImportFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the assertion, because TearDown runs even when SetUp fails and needs the
        // language to put back.
        m_savedLanguage = vx::CurrentLanguage();
        m_root = freshDir("backupform");
        ASSERT_TRUE(vx::LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
    }
    void TearDown() override
    {
        // The form goes first, while the language it was built with is still current and m_context
        // is still alive.
        m_form.reset();
        vx::SetCurrentLanguage(m_savedLanguage);
        vx::LoadLanguageFile("/nonexistent/Language.ini");
    }

    // Sets the language before building the form, so the captions can follow it. A second call in
    // one test replaces the form, which makes references and dialog pointers from the earlier call
    // invalid. The folders under m_root stay the same.
    vx::TMainForm& make(const QString& language)
    {
        vx::SetCurrentLanguage(language);
        m_context.identity = vx::ProgramIdentity::fromInvocation("/opt/vilmorix");
        m_context.dataFolder = m_root + "data/";
        m_context.edition = vx::ConfigureEdition(language, false, false, m_root, "1.0");
        m_form = std::make_unique<vx::TMainForm>(m_context);
        m_form->Terminate = [](int) {};
        m_form->ShowAdvertisement = [](const QString&) {};
        // Stands in for the modal loop: the dialog is noted and the current m_answerDialog decides
        // the result. Without one the dialog counts as cancelled. The lambda reads the member at
        // call time, so a test can change the answer between two actions.
        m_form->ExecModal = [this](QDialog* dialog) {
            m_shownDialogs << dialog;
            return m_answerDialog ? m_answerDialog(dialog) : int(QDialog::Rejected);
        };
        m_form->SetProgramIdentity(m_context.edition);
        return *m_form;
    }

    // A show with one picture, saved in the shows root.
    QString makeShow(vx::TMainForm& form, const QString& title)
    {
        const QString pictures = freshDir("pictures");
        QImage image(160, 100, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, so it is filled before it is written as a JPEG.
        image.fill(Qt::darkCyan);
        vx::writeJpeg(image, pictures + "lake.jpg", 90);
        form.CreateNewShow(title);
        form.store().FAddingRows = true;
        EXPECT_EQ(form.store().AddPictureToShow(pictures + "lake.jpg", -1), 0);
        form.store().FAddingRows = false;
        form.model().markModified();
        EXPECT_TRUE(form.store().SaveShow(false));
        // The show is saved but stays open in the form. Callers keep this folder to check later
        // whether the form still holds the show.
        return form.model().FShowFolder;
    }

    // Writes a picture of the widget when the environment variable names a folder, and otherwise
    // does nothing, so ordinary runs leave no files.
    void saveShot(QWidget& w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
        if (dir.isEmpty()) {
            return;
        }
        QDir().mkpath(dir);
        EXPECT_TRUE(w.grab().save(dir + "/" + name + ".png"));
    }

    // The backup window, once the menu opens it, makes a backup or restores one.
    void chooseInBackupWindow(bool restore)
    {
        // The flag is captured by value because the callback runs after this function has
        // returned. The result is read after the click, since the click is what settles it.
        m_answerDialog = [restore](QDialog* dialog) {
            auto* backup = qobject_cast<vx::TFbackup*>(dialog);
            backup->rbRestoreBackup->setChecked(restore);
            backup->rbMakeBackup->setChecked(!restore);
            backup->btnWeiterBitBtn->click();
            return backup->result();
        };
    }

    // Declared before m_form, so it is also destroyed after it.
    vx::StartupContext m_context;
    std::unique_ptr<vx::TMainForm> m_form;
    QString m_root;
    QString m_savedLanguage;
    // Pointers for counting and type checks, not ownership. The list is not emptied between
    // actions, so a size of 1 means one dialog since the test began.
    QList<QDialog*> m_shownDialogs;
    std::function<int(QDialog*)> m_answerDialog;
};

// Walks five languages with a new form for each, and takes the dialog from idle to busy and back.
// The waiting text is German for GERMAN and "Please wait..." for the other four.
TEST_F(BackupImportFormTest, BackupDialogSpeaksTheProgramLanguage)
{
    const struct {
        const char* language;
        const char* make;
        const char* restore;
        const char* question;
        const char* wait;
    } cases[] = {
        { "GERMAN", "Komplett Backup erstellen", "Komplett Backup wieder einlesen",
            "Was möchten Sie erstellen?", "Bitte warten..." },
        { "ENGLISH", "Create complete backup", "Restore complete backup", "What do you want to create?",
            "Please wait..." },
        { "ITALIAN", "Crea Backup completo", "Ripristino Backup completo", "Cosa vuoi creare?",
            "Please wait..." },
        { "SPAIN", "Crear copia de Seguridad completa", "Restaurar Copia de Seguridad completa",
            "Qué se quiere crear?", "Please wait..." },
        { "FRANCE", "Créer une Sauvegarde complète", "Restauration complète de Sauvegarde",
            "Que voulez-vous créer?", "Please wait..." },
    };
    for (const auto& c : cases) {
        vx::TMainForm& form = make(c.language);
        vx::TFbackup* dialog = form.Fbackup();
        // The installed side picture (the test edition's folder holds none).
        dialog->FSidePicture = QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR)
            + (QString(c.language) == "GERMAN" ? "recom_GR/" : "recom_EN/") + "wizard.jpg";
        // isVisible() is true only when the parents are visible too, so the window must be shown
        // before the checks on its parts mean anything.
        dialog->show();
        EXPECT_TRUE(dialog->SideImage->isVisible());
        EXPECT_EQ(dialog->rbMakeBackup->text(), QString::fromUtf8(c.make));
        EXPECT_EQ(dialog->rbRestoreBackup->text(), QString::fromUtf8(c.restore));
        EXPECT_EQ(dialog->lbl1->text(), QString::fromUtf8(c.question));
        EXPECT_TRUE(dialog->rbMakeBackup->isChecked());
        EXPECT_FALSE(dialog->lblpleasewait->isVisible());
        EXPECT_FALSE(dialog->QProgressBar1->isVisible());
        dialog->ShowBusy();
        EXPECT_EQ(dialog->lblpleasewait->text(), QString::fromUtf8(c.wait));
        EXPECT_FALSE(dialog->btnWeiterBitBtn->isEnabled());
        if (QString(c.language) == "GERMAN" || QString(c.language) == "ENGLISH") {
            // A part-filled bar for the screenshot; no check depends on the value.
            dialog->QProgressBar1->setValue(40);
            saveShot(*dialog, QString("BackupForm_busy_") + c.language);
            dialog->ShowIdle();
            saveShot(*dialog, QString("BackupForm_") + c.language);
        }
        dialog->ShowIdle();
        EXPECT_TRUE(dialog->btnWeiterBitBtn->isEnabled());
        dialog->hide();
    }
}

// Three menu runs build on each other: the first makes the backup file, the second declines to
// restore it and the third restores it. The prompter is new for each run, so its messages start
// from nothing.
TEST_F(BackupImportFormTest, MenuBackupAndRestoreReleaseTheOpenShowWithoutLosingIt)
{
    vx::TMainForm& form = make("ENGLISH");
    const QString showFolder = makeShow(form, "Lakes");
    ASSERT_TRUE(QFileInfo::exists(showFolder + "/Vilmora.ini"));
    const QString backups = freshDir("backups");

    // Backup from the menu.
    {
        vx::ScriptedPrompter prompter;
        prompter.answerSaveFile(backups + "Trip.zip");
        m_answerDialog = [](QDialog* dialog) {
            auto* backup = qobject_cast<vx::TFbackup*>(dialog);
            EXPECT_NE(backup, nullptr);
            // A fixed clock makes the file name predictable. "Trip.zip" becomes
            // "Trip_Brindelix_Backup_2012_7_3_14-05-09.zip": month and day without leading zeros,
            // hour, minute and second with them.
            backup->Now = [] { return QDateTime(QDate(2012, 7, 3), QTime(14, 5, 9)); };
            backup->btnWeiterBitBtn->click();
            return backup->result();
        };
        form.ProgrammKomplettsicherung1->trigger();
        ASSERT_EQ(m_shownDialogs.size(), 1);
        EXPECT_EQ(prompter.messages(), QStringList({ "Backup successfully created" }));
        EXPECT_EQ(prompter.shown().at(0).caption, QString()); // no file suggested
        EXPECT_TRUE(QFileInfo::exists(backups + "Trip_Brindelix_Backup_2012_7_3_14-05-09.zip"));
    }

    // Answering No changes nothing.
    form.OpenShow(QFileInfo(showFolder).fileName());
    {
        vx::ScriptedPrompter prompter;
        prompter.answerFiles({ backups + "Trip_Brindelix_Backup_2012_7_3_14-05-09.zip" });
        prompter.answerButton(vx::No);
        // This callback stays in place for the run that answers Yes further down, which brings
        // only a new prompter.
        m_answerDialog = [](QDialog* dialog) {
            auto* backup = qobject_cast<vx::TFbackup*>(dialog);
            backup->rbRestoreBackup->setChecked(true);
            backup->btnWeiterBitBtn->click();
            return backup->result();
        };
        form.ProgrammKomplettsicherung1->trigger();
        EXPECT_EQ(prompter.messages(),
            QStringList(
                { "Really restore this Backup? If you want to restore, all current Brindeluxs will be "
                  "overwritten." }));
        EXPECT_EQ(form.model().FShowFolder, showFolder);
    }

    // Restoring while the show is open: the show is let go, and leaving it later keeps the restored show.
    form.model().FDiscardShow = true; // as after deleting pictures down to none
    {
        vx::ScriptedPrompter prompter;
        prompter.answerFiles({ backups + "Trip_Brindelix_Backup_2012_7_3_14-05-09.zip" });
        prompter.answerButton(vx::Yes);
        form.ProgrammKomplettsicherung1->trigger();
        EXPECT_EQ(prompter.messages().last(), "Restore successfull");
    }
    // Checked before LeaveCurrentShow, so it is the restore itself that must have emptied the
    // folder name and taken back the discard flag raised above.
    EXPECT_TRUE(form.model().FShowFolder.isEmpty());
    EXPECT_FALSE(form.model().FDiscardShow);
    EXPECT_FALSE(form.BrindeluxPageControl->isVisible());
    form.LeaveCurrentShow();
    EXPECT_TRUE(QFileInfo::exists(showFolder + "/Vilmora.ini"));
    EXPECT_TRUE(QFileInfo::exists(showFolder + "/Pictures.ini"));
}

// Covers two obstacles: a user's file standing where a backed-up folder should go, and a disk
// without enough room. The second half needs a small disk and is skipped where none can be made,
// after the first half has run.
TEST_F(BackupImportFormTest, BackupAndRestoreNameWhatStandsInTheirWay)
{
    vx::TMainForm& form = make("ENGLISH");
    const QString shows = form.model().folders.showsRoot;
    writeFile(shows + "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Trip\n");
    writeFile(shows + "Brindelux_0001/a\\b.jpg", "a backslash is part of the name");
    writeFile(shows + "my-notes.txt/Vilmora.ini", "[VILMORA]\nTitel=Notes\n");
    const QString backups = freshDir("backups");
    {
        // The stamped name of the backup is not known in advance, so each backup goes into a
        // folder of its own, where it is the single entry.
        const QString earlier = freshDir("earlier");
        vx::ScriptedPrompter prompter;
        prompter.answerSaveFile(earlier + "Trip.zip");
        chooseInBackupWindow(false);
        form.ProgrammKomplettsicherung1->trigger();
        EXPECT_EQ(prompter.messages(), QStringList({ "Backup successfully created" }));
        ASSERT_EQ(vx::test::everyEntry(earlier).size(), 1);

        // The user now keeps a file under the name of the backed-up show folder: the file stays.
        vx::deleteTree(shows + "my-notes.txt");
        writeFile(shows + "my-notes.txt", "the user's notes");
        // Taken away so that its return below proves the restore wrote it. The backslash must come
        // back as part of one file name and not as a folder "a" holding "b.jpg".
        QFile::remove(shows + "Brindelux_0001/a\\b.jpg");
        prompter.answerFiles({ earlier + vx::test::everyEntry(earlier).first() });
        prompter.answerButton(vx::Yes);
        chooseInBackupWindow(true);
        form.ProgrammKomplettsicherung1->trigger();
        // The prompter is the one that served the backup: message 0 reports that success and
        // message 1 asks whether to restore. What follows is the list of entries left out and then
        // the success of the rest.
        const QStringList messages = prompter.messages().mid(2);
        EXPECT_EQ(messages, QStringList({ vx::LangText(410010) + "\nmy-notes.txt/", "Restore successfull" }));
        EXPECT_EQ(vx::test::readRaw(shows + "my-notes.txt"), "the user's notes");
        EXPECT_EQ(vx::test::readRaw(shows + "Brindelux_0001/a\\b.jpg"), "a backslash is part of the name");
    }

    vx::test::SmallDisk disk;
    VX_SKIP_WITHOUT_SMALL_DISK(disk);
    // Both parts of the backup get six megabytes, the shows here and the settings below, so that
    // either of them alone is too large for the small disk.
    writeFile(shows + "Brindelux_0001/Notes.txt", QByteArray(6 * 1024 * 1024, 'n'));
    const QString data = form.model().folders.appDataFolder;
    writeFile(data + "Extra.bin", QByteArray(6 * 1024 * 1024, 'e'));
    QString backup;
    {
        vx::ScriptedPrompter prompter;
        prompter.answerSaveFile(backups + "Trip.zip");
        chooseInBackupWindow(false);
        form.ProgrammKomplettsicherung1->trigger();
        EXPECT_EQ(prompter.messages(), QStringList({ "Backup successfully created" }));
        ASSERT_EQ(vx::test::everyEntry(backups).size(), 1);
        backup = backups + vx::test::everyEntry(backups).first();
    }
    // Restored with one of its parts onto a disk too small for it: the
    // message names what that part needs, what is free and where.
    const QString disksFolder = QFileInfo(disk.path()).canonicalFilePath();
    // Escaping has to come before the place holders are replaced, or the brackets of the inserted
    // groups would be escaped as well. Group 1 catches the space needed and group 2 the space
    // free, each with one decimal; the folder must match literally.
    QString pattern = QRegularExpression::escape(vx::LangText(410004));
    // The escaped text holds its place holders as "\%1", "\%2" and "\%3".
    pattern.replace("\\%1", "([0-9]+\\.[0-9])")
        .replace("\\%2", "([0-9]+\\.[0-9])")
        .replace("\\%3", QRegularExpression::escape(disksFolder));
    const QRegularExpression said("^" + pattern + "$");
    // The first round puts the shows on the small disk and leaves the settings in their usual
    // place; the second does the reverse.
    for (const bool settingsOnTheDisk : { false, true }) {
        SCOPED_TRACE(settingsOnTheDisk ? "the settings" : "the shows");
        form.model().folders.showsRoot = settingsOnTheDisk ? shows : disk.path() + "Brindeluxs/";
        form.model().folders.appDataFolder = settingsOnTheDisk ? disk.path() + "data/" : data;
        writeFile(form.model().folders.showsRoot + "Brindelux_0001/Vilmora.ini", "old");
        writeFile(form.model().folders.appDataFolder + "Generator.ini", "[Settings]\nold\n");
        // Taken after the old files are written, so they belong to what must survive. In the
        // second round the shows would fit and the settings would not, and the unchanged shows
        // tree proves that nothing is restored by halves.
        const auto onTheDisk = vx::test::tree(disk.path());
        const auto shown = vx::test::tree(shows);
        vx::ScriptedPrompter prompter;
        prompter.answerFiles({ backup });
        prompter.answerButton(vx::Yes);
        chooseInBackupWindow(true);
        form.ProgrammKomplettsicherung1->trigger();
        const QString last = prompter.messages().last();
        const QRegularExpressionMatch figures = said.match(last);
        ASSERT_TRUE(figures.hasMatch()) << last.toStdString();
        // Six megabytes of the part with the margin; what the disk has free.
        EXPECT_EQ(figures.captured(1).left(2), "7.") << last.toStdString();
        // Bytes are divided by 1048576: 3250000 free bytes are 3.099, which the message would give
        // as 3.1. Rounding to one decimal costs at most 0.05, and the rest of the tolerance allows
        // for small changes in the free space.
        EXPECT_NEAR(figures.captured(2).toDouble(), double(disk.freeBytes()) / (1 << 20), 0.15)
            << last.toStdString();
        EXPECT_EQ(vx::test::tree(disk.path()), onTheDisk);
        EXPECT_EQ(vx::test::tree(shows), shown);
        // Each round makes one of these two folders. Removing both gives the next round its room
        // back and keeps old entries out of its snapshot.
        vx::deleteTree(disk.path() + "Brindeluxs");
        vx::deleteTree(disk.path() + "data");
    }
}

TEST_F(BackupImportFormTest, ADamagedBackupIsReportedAndKeepsTheOpenShow)
{
    vx::TMainForm& form = make("GERMAN");
    const QString showFolder = makeShow(form, "Seen");
    const QString damaged = freshDir("backups") + "kaputt.zip";
    // The first four bytes are the signature of a ZIP entry, but no archive follows. The file has
    // to fail while it is being read and not merely for its first bytes.
    vx::test::writeRaw(damaged, "PK\x03\x04 not really");
    vx::ScriptedPrompter prompter;
    prompter.answerFiles({ damaged });
    prompter.answerButton(vx::Yes);
    m_answerDialog = [](QDialog* dialog) {
        auto* backup = qobject_cast<vx::TFbackup*>(dialog);
        backup->rbRestoreBackup->setChecked(true);
        backup->btnWeiterBitBtn->click();
        return backup->result();
    };
    form.ProgrammKomplettsicherung1->trigger();
    // The expected text is English although the form runs in German.
    EXPECT_EQ(prompter.messages().last(), "File Error, Backup can not be restored.");
    EXPECT_EQ(form.model().FShowFolder, showFolder);
    EXPECT_TRUE(QFileInfo::exists(showFolder + "/Vilmora.ini"));
}

// A volume with shows as the Windows program left them.
QString windowsVolume()
{
    const QString volume = freshDir("volume");
    // FC and DF are the single-byte codes for ü and ß in the Windows code page. The literal is
    // split after \xDF because the following "e" is a hexadecimal digit and would otherwise be
    // read as part of the escape.
    writeFile(volume + "VILMORA/Vilmora_0001/VILMORA.INI",
        "[VILMORA]\r\nTitel=Gr\xFC\xDF"
        "e aus Wien\r\n");
    writeFile(volume + "VILMORA/Vilmora_0001/Pictures.ini", "a.jpg\r\n");
    writeFile(volume + "VILMORA/Vilmora_0001/a.jpg", QByteArray(1000, 'a'));
    writeFile(volume + "Brindelux/Brindelux_0003/Vilmora.ini", "[VILMORA]\r\nTitel=Lakes\r\n");
    // This folder has an ini file like the others, but its name does not begin with one of the
    // show prefixes. The import list must leave it out, which is why two entries are expected and
    // not three.
    writeFile(volume + "Brindelux/Model_2011/Vilmora.ini", "[VILMORA]\r\nTitel=Model\r\n");
    return volume;
}

TEST_F(BackupImportFormTest, ImportListsCopiesTrashesAndOpensTheLastShow)
{
    for (const QString language : { "GERMAN", "ENGLISH" }) {
        SCOPED_TRACE(language.toStdString());
        vx::TMainForm& form = make(language);
        const QString volume = windowsVolume();
        const QString empty = freshDir("empty-volume");
        const QString shows = form.model().folders.showsRoot;
        // Sets the starting number: the two imported shows must become 0098 and 0099. In the
        // English round they carry the prefix "Brindelux_" and still count on from this "Vilmora_"
        // folder.
        QDir().mkpath(shows + "Vilmora_0097");
        vx::TFImport* dialog = form.FImport();
        dialog->Volumes = [&] {
            return std::vector<vx::ImportVolume> { { "Stick", volume }, { "Leer", empty } };
        };
        QString loaded;
        // Notes the folder instead of opening the show, so the test can see which of the imported
        // shows was handed on.
        dialog->LoadImportedShow = [&loaded](const QString& folder) { loaded = folder; };
        dialog->show();
        EXPECT_EQ(dialog->windowTitle(), vx::LangText(200001));
        ASSERT_EQ(dialog->OpenListBox->count(), 2);
        // An entry is the folder name, a space and the title from the ini file. The umlauts prove
        // that the title was decoded from its single-byte form.
        EXPECT_EQ(dialog->OpenListBox->item(0)->text(), QString::fromUtf8("Vilmora_0001 Grüße aus Wien"));
        EXPECT_EQ(dialog->OpenListBox->item(1)->text(), "Brindelux_0003 Lakes");
        EXPECT_TRUE(dialog->ImportBtn->isEnabled());
        EXPECT_FALSE(dialog->ChkDeleteFolders->isChecked());
        dialog->OpenListBox->item(0)->setCheckState(Qt::Checked);
        saveShot(*dialog, "ImportForm_" + language);

        // Going to the empty volume must clear the list and disable the button. Coming back fills
        // the list anew, so the ticks are set again below.
        dialog->DriveComboBox1->setCurrentIndex(1);
        EXPECT_EQ(dialog->OpenListBox->count(), 0);
        EXPECT_FALSE(dialog->ImportBtn->isEnabled());
        dialog->DriveComboBox1->setCurrentIndex(0);

        for (int i = 0; i < 2; ++i) {
            dialog->OpenListBox->item(i)->setCheckState(Qt::Checked);
        }
        dialog->ChkDeleteFolders->setChecked(true);
        vx::ScriptedPrompter prompter;
        dialog->ImportBtn->click();
        EXPECT_EQ(prompter.messages(), QStringList({ vx::LangText(200008) }));
        const QString prefix = language == "GERMAN" ? "Vilmora_" : "Brindelux_";
        EXPECT_EQ(loaded, shows + prefix + "0099");
        // The picture belongs to the first entry, which therefore got 0098. The second got 0099,
        // and as the last one it is the show to be loaded.
        EXPECT_TRUE(QFileInfo::exists(shows + prefix + "0098/a.jpg"));
        // The volume holds no Settings.ini, so the import must have made this one.
        EXPECT_TRUE(QFileInfo::exists(shows + prefix + "0099/Settings.ini"));
        EXPECT_FALSE(QFileInfo::exists(volume + "VILMORA/Vilmora_0001"));
        EXPECT_EQ(dialog->OpenListBox->count(), 0); // both went to the trash
        EXPECT_EQ(dialog->ProgressBar1->value(), 0);
        dialog->hide();
    }
}

// Tries the handler directly with the question answered No, then the menu action with Yes, while
// the video counts as running both times. No dialog may open before the Yes. With no
// m_answerDialog set, the dialog is then cancelled and imports nothing.
TEST_F(BackupImportFormTest, ImportMenuAsksFirstWhileAVideoIsMade)
{
    vx::TMainForm& form = make("ENGLISH");
    bool asked = false;
    form.VideoExportRunning = [] { return true; };
    form.ConfirmAbortVideo = [&asked] {
        asked = true;
        return false;
    };
    form.Vilmoraimportieren1Click();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(m_shownDialogs.isEmpty());
    form.ConfirmAbortVideo = [] { return true; };
    form.Importieren1->trigger();
    ASSERT_EQ(m_shownDialogs.size(), 1);
    EXPECT_NE(qobject_cast<vx::TFImport*>(m_shownDialogs.first()), nullptr);
}

// The paths whose entries were made, removed or changed between two trees.
QStringList changedEntries(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    QStringList changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // The key is looked up separately because value() gives an empty array for a missing one.
        // Without that, the removal of an empty file would look like no change.
        if (!after.contains(it.key()) || after.value(it.key()) != it.value()) {
            changed << it.key();
        }
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key())) {
            changed << it.key();
        }
    }
    return changed;
}

// While another run of the program holds the shows (it backs them up,
// restores into them or imports into them), a backup, a restore and an
// import started from their windows say exactly what that run does, change
// nothing on disk and keep the open show.
TEST_F(BackupImportFormTest, ARunThatFindsTheShowsHeldSaysWhatHoldsThemAndChangesNothing)
{
    const vx::RunKind kinds[] = { vx::RunKind::Backup, vx::RunKind::Restore, vx::RunKind::Import };
    for (const QString language : { "GERMAN", "ENGLISH", "ITALIAN", "SPAIN", "FRANCE" }) {
        // First makes sure that the three texts are present and differ in each language; otherwise
        // the message checks below could not tell one holder from another. The form made
        // afterwards sets the language back to English.
        vx::SetCurrentLanguage(language);
        QStringList texts;
        for (const vx::RunKind kind : kinds) {
            EXPECT_FALSE(vx::BusyText(kind).isEmpty()) << language.toStdString();
            EXPECT_FALSE(texts.contains(vx::BusyText(kind))) << language.toStdString();
            texts << vx::BusyText(kind);
        }
    }

    vx::TMainForm& form = make("ENGLISH");
    const QString showFolder = makeShow(form, "Lakes");
    const QString shows = form.model().folders.showsRoot;
    const QString data = form.model().folders.appDataFolder;
    // The parent of the shows folder, so that entries made beside it are noticed too. The slash at
    // the end must go first: for "/x/Shows/" absolutePath() gives "/x/Shows", and for "/x/Shows"
    // it gives "/x".
    const QString documents = QFileInfo(vx::withoutTrailingSlash(shows)).absolutePath() + '/';
    const QString backups = freshDir("backups");
    // Made directly and before any lock is held, because the restore needs a readable file to get
    // as far as the refusal.
    ASSERT_TRUE(vx::MakeBackup(shows, data, backups + "made.zip", {}).ok());
    const QString volume = windowsVolume();
    vx::TFImport* importForm = form.FImport();
    importForm->Volumes = [&] { return std::vector<vx::ImportVolume> { { "Stick", volume } }; };

    // Every entry of the folders a backup, a restore or an import could
    // change, but the program's error log, which records the refusal.
    const auto disk = [&] {
        QMap<QString, QByteArray> entries;
        for (const QString& folder : { documents, data, backups, volume }) {
            const auto below = vx::test::tree(folder);
            for (auto it = below.cbegin(); it != below.cend(); ++it) {
                // The folder is put before the relative path, so entries of the same name in two
                // folders do not overwrite each other in the map.
                entries[folder + it.key()] = it.value();
            }
        }
        entries.remove(data + "ErrorLog.txt");
        return entries;
    };
    enum class Action { Backup, Restore, Import };
    const struct {
        const char* what;
        Action action;
    } actions[]
        = { { "backup", Action::Backup }, { "restore", Action::Restore }, { "import", Action::Import } };
    for (const vx::RunKind holder : kinds) {
        // The lock belongs to its open file: one taken here stands for another run's.
        const vx::RunLock held = vx::RunLock::take(vx::realFolder(shows), holder);
        // The lock has to be held for the whole round. If taking it failed, the actions below
        // would really run and change the folders.
        ASSERT_EQ(held.state(), vx::RunLock::State::Taken) << held.why().toStdString();
        for (const auto& a : actions) {
            SCOPED_TRACE(std::string(a.what) + " while another run holds the shows for "
                + vx::BusyText(holder).toStdString());
            // A new snapshot for each action, so that a change is charged to the action that made
            // it.
            const auto before = disk();
            vx::ScriptedPrompter prompter;
            QStringList expected;
            switch (a.action) {
            case Action::Backup:
            case Action::Restore: {
                const bool restore = a.action == Action::Restore;
                if (restore) {
                    prompter.answerFiles({ backups + "made.zip" });
                    prompter.answerButton(vx::Yes);
                    // A restore asks its question first and is refused after the Yes, so two
                    // messages are expected. A backup and an import get the refusal alone.
                    expected << "Really restore this Backup? If you want to restore, all current Brindeluxs "
                                "will be overwritten.";
                } else {
                    prompter.answerSaveFile(backups + "Trip.zip");
                }
                chooseInBackupWindow(restore);
                form.ProgrammKomplettsicherung1->trigger();
                break;
            }
            case Action::Import:
                m_answerDialog = [](QDialog* dialog) {
                    auto* importer = qobject_cast<vx::TFImport*>(dialog);
                    // The callback replaces the modal loop, so it has to show the window itself to
                    // have the list filled before the entries are ticked.
                    importer->show();
                    for (int i = 0; i < importer->OpenListBox->count(); ++i) {
                        importer->OpenListBox->item(i)->setCheckState(Qt::Checked);
                    }
                    importer->ImportBtn->click();
                    importer->hide();
                    return int(QDialog::Accepted);
                };
                form.Importieren1->trigger();
                break;
            }
            // The text follows the run that holds the shows and not the action refused: a backup
            // attempted during a restore must report the restore.
            expected << vx::BusyText(holder);
            EXPECT_EQ(prompter.messages(), expected);
            EXPECT_EQ(changedEntries(before, disk()), QStringList());
            EXPECT_EQ(form.model().FShowFolder, showFolder);
            EXPECT_EQ(form.model().FShowTitle, "Lakes");
        }
    }
}

} // namespace

namespace {

// Leaves the dialog's own loading in place, so the imported show really opens in the form and its
// title and pictures can be read from the model.
TEST_F(BackupImportFormTest, AnImportedWindowsShowOpensWithItsTitleAndOnlyItsOwnPictures)
{
    vx::TMainForm& form = make("GERMAN");
    const QString volume = freshDir("volume");
    const QString source = volume + "vilmora/Vilmora_0002/";
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QDir().mkpath(source);
    vx::writeJpeg(image, source + "BILD1.JPG", 90);
    writeFile(source + "VILMORA.INI",
        "[VILMORA]\r\nTitel=Gr\xFC\xDF"
        "e aus Wien\r\nTime=5\r\n");
    // A list line naming a file outside the show is not a picture of it.
    writeFile(source + "PICTURES.INI", "BILD1.JPG|Am See\r\n../../outside.jpg|evil\r\n");
    // From the source folder "../../outside.jpg" leads to this file. It is a valid picture, so the
    // list line must be dropped for where it points and not because the file is missing or
    // unreadable.
    writeFile(volume + "outside.jpg", vx::test::readRaw(source + "BILD1.JPG"));
    vx::TFImport* dialog = form.FImport();
    dialog->Volumes = [&] { return std::vector<vx::ImportVolume> { { "Stick", volume } }; };
    dialog->show();
    ASSERT_EQ(dialog->OpenListBox->count(), 1);
    dialog->OpenListBox->item(0)->setCheckState(Qt::Checked);
    // Asked for before the import, since afterwards the number is taken and the next name would be
    // another one.
    const QString expected = vx::NextShowFolderName(form.model().folders.showsRoot, "GERMAN");
    vx::ScriptedPrompter prompter;
    dialog->ImportBtn->click();
    dialog->hide();
    EXPECT_EQ(prompter.messages().last(), vx::LangText(200008));
    EXPECT_EQ(form.model().FShowFolder, expected);
    EXPECT_EQ(form.model().FShowTitle, QString::fromUtf8("Grüße aus Wien"));
    // Of the two list lines one remains. Its text is what follows the bar in "BILD1.JPG|Am See".
    ASSERT_EQ(form.model().pictures().count(), 1);
    EXPECT_EQ(form.model().pictures().row(0).text, "Am See");
    EXPECT_TRUE(QFileInfo::exists(source)); // not ticked for deleting
}

TEST_F(BackupImportFormTest, AShowThatCameOverWithoutSomeFilesKeepsItsSourceAndSaysWhich)
{
    vx::TMainForm& form = make("ENGLISH");
    const QString volume = freshDir("volume");
    const QString source = volume + "Vilmora/Vilmora_0001/";
    writeFile(source + "Vilmora.ini", "[VILMORA]\r\nTitel=Trip\r\n");
    writeFile(source + "a.jpg", "photo");
    // Makes b.jpg a link to a.jpg. The import does not bring links over, which gives a show that
    // arrives with one entry missing.
    ASSERT_TRUE(QFile::link(source + "a.jpg", source + "b.jpg"));
    vx::TFImport* dialog = form.FImport();
    dialog->Volumes = [&] { return std::vector<vx::ImportVolume> { { "Stick", volume } }; };
    dialog->LoadImportedShow = [](const QString&) {};
    dialog->show();
    ASSERT_EQ(dialog->OpenListBox->count(), 1);
    dialog->OpenListBox->item(0)->setCheckState(Qt::Checked);
    // Deleting is asked for on purpose: the source must stay all the same, because the copy is not
    // complete.
    dialog->ChkDeleteFolders->setChecked(true);
    vx::ScriptedPrompter prompter;
    dialog->ImportBtn->click();
    // The entry left behind is named first, with its full path in the source, and the closing
    // message still follows.
    EXPECT_EQ(prompter.messages(),
        QStringList({ vx::LangText(410001) + "\n" + source + "b.jpg", vx::LangText(200008) }));
    EXPECT_TRUE(QFileInfo::exists(source + "a.jpg")) << "the source must not go to the trash";
    dialog->hide();
}

} // namespace
