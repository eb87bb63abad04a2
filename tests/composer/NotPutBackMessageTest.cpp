#include "composer/StartupSequence.h"
#include "composer/TFbackup.h"

#include "common/FileFixtures.h"
#include "common/Folders.h"
#include "common/Language.h"
#include "common/NotedPlaces.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"
#include "platform/ScriptedPrompter.h"
#include "show/Backup.h"
#include "show/RestoreHooks.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using vx::test::freshDir;
using vx::test::readRaw;
using vx::test::tree;
using vx::test::writeFile;

// A shows root with the user's notes beside a show, its data folder, and a
// backup of other shows.
struct NotPutBackFixture {
    QString base = freshDir("not-put-back");
    QString documents = base + "Documents/";
    QString shows = documents + "Brindeluxs/";
    QString data = base + "config/ORBANIX/Vilmorix/";
    QString backup = base + "b.zip";

    NotPutBackFixture()
    {
        writeFile(shows + "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Mine\n");
        writeFile(shows + "notes.txt", "the user's old notes");
        writeFile(data + "Generator.ini", "[Settings]\nLanguage=ENGLISH\n");
        const QString source = base + "source/";
        writeFile(source + "shows/Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=From the backup\n");
        writeFile(source + "data/Generator.ini", "[Settings]\nLanguage=ENGLISH\n");
        EXPECT_TRUE(vx::MakeBackup(source + "shows/", source + "data/", backup, {}).ok());
    }

    // The shows root is made again, with newer notes, at the swap's rename
    // of the restored shows into place (something saved there while the
    // root was missing): the old notes cannot be put back beside them.
    void madeAgainMidSwap(bool* made) const
    {
        vx::SetBeforeSwapRenameHook([this, made](const QByteArray& from, const QByteArray& to) {
            if (!*made && from.endsWith("/new") && QFile::decodeName(to) == vx::withoutTrailingSlash(shows)) {
                *made = true;
                writeFile(shows + "notes.txt", "newer notes");
            }
        });
    }

    // The visible folder beside the shows root that holds what was not put back.
    bool isNotPutBackFolder(const QString& folder) const
    {
        static const QString dated = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}( \\([0-9]+\\))?";
        return QRegularExpression(
            "^" + QRegularExpression::escape(documents + "Brindeluxs - not put back ") + dated + "$")
            .match(folder)
            .hasMatch();
    }

    // What a start tells of the restores it finished.
    static QStringList toldAtStart()
    {
        vx::ScriptedPrompter prompter;
        vx::TellNotPutBackFolders(vx::FinishInterruptedWork());
        return prompter.messages();
    }

    // A restore from the backup window, answered yes; the messages after the question.
    QStringList restoreFromTheWindow() const
    {
        vx::TFbackup dialog;
        dialog.FShowsRoot = shows;
        dialog.FDataFolder = data;
        dialog.ReadProgramSettings = [] {};
        dialog.rbRestoreBackup->setChecked(true);
        vx::ScriptedPrompter prompter;
        prompter.answerFiles({ backup });
        prompter.answerButton(vx::Yes);
        dialog.RestoreBackupClick();
        return prompter.messages().mid(1);
    }
};

class NotPutBackMessage : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = vx::CurrentLanguage();
        ASSERT_TRUE(vx::LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
    }
    void TearDown() override
    {
        vx::SetBeforeSwapRenameHook({});
        vx::SetCurrentLanguage(m_saved);
        vx::LoadLanguageFile("/nonexistent/Language.ini");
    }
    QString m_saved;
};

// A restore that cannot put one of the user's files back puts it into a
// plainly named folder beside the shows root and says so once, in the
// program's language, naming that folder. The next start does not tell it
// again. Whatever the user then does in that folder (takes files out, puts
// files in that read like the program's own), no later start or restore
// looks into it or touches it, nor names it again.
TEST_F(NotPutBackMessage, ARestoreThatCannotPutAFileBackNamesTheFolderOnce)
{
    QStringList texts;
    for (const QString& language : { vx::kGerman, vx::kEnglish, vx::kItalian, vx::kSpain, vx::kFrance }) {
        vx::SetCurrentLanguage(language);
        EXPECT_TRUE(vx::LangText(410014).endsWith(':')) << language.toStdString();
        EXPECT_FALSE(texts.contains(vx::LangText(410014))) << language.toStdString();
        texts << vx::LangText(410014);
    }

    for (const QString& language : { vx::kEnglish, vx::kGerman }) {
        SCOPED_TRACE(language.toStdString());
        vx::SetCurrentLanguage(language);
        const NotPutBackFixture f;
        bool made = false;
        f.madeAgainMidSwap(&made);
        const QStringList messages = f.restoreFromTheWindow();
        vx::SetBeforeSwapRenameHook({});
        ASSERT_TRUE(made);

        ASSERT_EQ(messages.size(), 2) << messages.join("\n---\n").toStdString();
        const QString prefix = vx::LangText(410014) + '\n';
        ASSERT_TRUE(messages[0].startsWith(prefix)) << messages[0].toStdString();
        const QString folder = messages[0].mid(prefix.size());
        EXPECT_TRUE(f.isNotPutBackFolder(folder)) << folder.toStdString();
        EXPECT_EQ(vx::test::everyEntry(folder), QStringList({ "notes.txt" }));
        EXPECT_EQ(readRaw(folder + "/notes.txt"), "the user's old notes");
        EXPECT_EQ(readRaw(f.shows + "notes.txt"), "newer notes");
        EXPECT_EQ(readRaw(f.shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=From the backup\n");
        EXPECT_EQ(messages[1],
            language == vx::kGerman ? "Das Backup wurde erfolgreich zurück gespielt!"
                                    : "Restore successfull");
        EXPECT_EQ(f.toldAtStart(), QStringList()) << "told again at the next start";

        // The user takes the notes out and leaves files that read like the
        // program's own records, locks and work folders.
        ASSERT_TRUE(QFile::remove(folder + "/notes.txt"));
        writeFile(folder + "/.lock", vx::thisMachine() + '\n');
        writeFile(folder + "/swap", "vilmorix restore 3\n");
        writeFile(folder + "/kept", "notes.txt\n");
        writeFile(folder + "/.vilmorix-restore-999999999-AbCdEf/.lock", vx::thisMachine() + '\n');
        writeFile(folder + "/.vilmorix-restore-999999999-AbCdEf/new/Brindelux_0001/Vilmora.ini", "restored");
        const auto theUsers = tree(folder);

        EXPECT_EQ(f.toldAtStart(), QStringList());
        vx::SweepSettings sweep;
        sweep.fixedPlaces.push_back(vx::temporaryFoldersPlace());
        vx::sweepNotedPlaces(sweep);
        const QStringList again = f.restoreFromTheWindow();
        EXPECT_EQ(again.size(), 1) << again.join("\n---\n").toStdString();
        EXPECT_EQ(tree(folder), theUsers);
    }
}

// A restore cut off mid-swap is finished by the next start, which tells of
// the folder of what it could not put back once the window is there: one
// message in the program's language naming it; the start after says
// nothing. A later one's folder is told of on its own. A folder beside the
// shows named as a restore's work folder of an earlier version, with what
// that version read as its instructions, is neither told of nor touched.
TEST_F(NotPutBackMessage, TheStartThatFinishesACutRestoreNamesItsFolderOnce)
{
    const QString helper = vx::test::helperDir() + "restore_loop";
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << helper.toStdString();
    // Killed right before the second rename: the old root is aside, the restored one not in.
    const auto cutRestore = [&helper](const NotPutBackFixture& f) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VILMORIX_TEST_STOP_BEFORE_RENAME", "2");
        child.setProcessEnvironment(env);
        child.start(helper, { f.shows, f.data, f.backup });
        EXPECT_TRUE(child.waitForFinished(-1));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
        EXPECT_FALSE(QFileInfo::exists(f.shows)) << "the kill came elsewhere than mid-swap";
        // Saved there while the root was missing.
        writeFile(f.shows + "notes.txt", "newer notes");
    };

    for (const QString& language : { vx::kEnglish, vx::kGerman }) {
        SCOPED_TRACE(language.toStdString());
        vx::SetCurrentLanguage(language);
        const NotPutBackFixture f;
        const QString earlier = f.documents + ".vilmorix-restore-999999999-AbCdEf/";
        writeFile(earlier + ".lock", "");
        writeFile(earlier + "swap", "vilmorix restore 2\n" + QFile::encodeName(f.shows) + '\n');
        writeFile(earlier + "kept", "notes.txt\n");
        writeFile(earlier + "old/notes.txt", "an earlier version's copy");
        const auto earlierTree = tree(earlier);

        cutRestore(f);
        const QStringList first = f.toldAtStart();
        ASSERT_EQ(first.size(), 1) << first.join("\n---\n").toStdString();
        const QString prefix = vx::LangText(410014) + '\n';
        ASSERT_TRUE(first[0].startsWith(prefix)) << first[0].toStdString();
        const QString folder = first[0].mid(prefix.size());
        EXPECT_TRUE(f.isNotPutBackFolder(folder)) << folder.toStdString();
        EXPECT_EQ(readRaw(folder + "/notes.txt"), "the user's old notes");
        EXPECT_EQ(readRaw(f.shows + "notes.txt"), "newer notes");
        EXPECT_EQ(readRaw(f.shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=From the backup\n");
        EXPECT_EQ(f.toldAtStart(), QStringList()) << "told again at the next start";

        writeFile(f.shows + "notes.txt", "the user's old notes");
        const auto firstTree = tree(folder);
        cutRestore(f);
        const QStringList later = f.toldAtStart();
        ASSERT_EQ(later.size(), 1) << later.join("\n---\n").toStdString();
        ASSERT_TRUE(later[0].startsWith(prefix)) << later[0].toStdString();
        const QString laterFolder = later[0].mid(prefix.size());
        EXPECT_NE(laterFolder, folder);
        EXPECT_TRUE(f.isNotPutBackFolder(laterFolder)) << laterFolder.toStdString();
        EXPECT_EQ(readRaw(laterFolder + "/notes.txt"), "the user's old notes");
        EXPECT_EQ(tree(folder), firstTree);
        EXPECT_EQ(f.toldAtStart(), QStringList());

        EXPECT_EQ(tree(earlier), earlierTree);
        EXPECT_EQ(vx::test::everyEntry(f.documents).filter(".vilmorix"),
            QStringList({ ".vilmorix-restore-999999999-AbCdEf" }))
            << "a work folder of the cut restores is left";
    }
}

// A restore begins by finishing an earlier one that was cut off mid-swap
// (another window of the program ran it, or the start could not finish it),
// which may fill a visible folder of what it could not put back; the record
// of that earlier restore then goes. When the restore itself then ends early
// (the chosen file is no backup), the folder is named all the same: no later
// start or restore will ever name it.
TEST_F(NotPutBackMessage, ARestoreThatEndsEarlyStillNamesTheFolderOfTheOneItFinished)
{
    vx::SetCurrentLanguage(vx::kEnglish);
    const NotPutBackFixture f;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VILMORIX_TEST_STOP_BEFORE_RENAME", "2");
    child.setProcessEnvironment(env);
    child.start(vx::test::helperDir() + "restore_loop", { f.shows, f.data, f.backup });
    ASSERT_TRUE(child.waitForFinished(-1));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
    ASSERT_FALSE(QFileInfo::exists(f.shows)) << "the kill came elsewhere than mid-swap";
    writeFile(f.shows + "notes.txt", "newer notes"); // saved while the root was missing

    const QString damaged = f.base + "damaged.zip";
    writeFile(damaged, "PK\x03\x04 not a whole zip");
    vx::TFbackup dialog;
    dialog.FShowsRoot = f.shows;
    dialog.FDataFolder = f.data;
    dialog.ReadProgramSettings = [] {};
    dialog.rbRestoreBackup->setChecked(true);
    QStringList messages;
    {
        vx::ScriptedPrompter prompter;
        prompter.answerFiles({ damaged });
        prompter.answerButton(vx::Yes);
        dialog.RestoreBackupClick();
        messages = prompter.messages().mid(1);
    }

    // The earlier restore was finished: the old notes are in a visible folder.
    QStringList visible;
    for (const QString& name : vx::test::everyEntry(f.documents)) {
        if (f.isNotPutBackFolder(f.documents + name)) {
            visible << f.documents + name;
        }
    }
    ASSERT_EQ(visible.size(), 1);
    EXPECT_EQ(readRaw(visible.first() + "/notes.txt"), "the user's old notes");
    EXPECT_EQ(readRaw(f.shows + "notes.txt"), "newer notes");

    // Named once: by this restore, or else by the next start.
    const QString prefix = vx::LangText(410014) + '\n';
    const QRegularExpression naming("^" + QRegularExpression::escape(prefix));
    const QStringList named = messages.filter(naming) + f.toldAtStart().filter(naming);
    EXPECT_EQ(named, QStringList({ prefix + visible.first() }))
        << "the restore said: " << messages.join("\n---\n").toStdString();
}

} // namespace
