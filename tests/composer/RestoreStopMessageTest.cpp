/*
 * Drives the composer's restore dialog into a swap that stops at one chosen rename, and checks
 * what the user is told and that the files can still be brought into place. One backup serves
 * every combination of language and blocked path, while each combination gets its own fresh shows
 * and data folders. A hook plants an obstacle just before the chosen rename, the dialog reports
 * the stop, and the test then clears the obstacle and lets the interrupted restore finish.
 */
#include "composer/TFbackup.h"

#include "common/FileFixtures.h"
#include "common/Language.h"
#include "common/PathUtils.h"
#include "platform/ScriptedPrompter.h"
#include "show/Backup.h"
#include "show/RestoreHooks.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using vx::test::freshDir;
using vx::test::writeFile;

// A restore whose swap stops part-way says, in the program's language, which
// part is stuck and where the user's files are until the next start finishes
// it, instead of "Settings can not be restored"; the folder it names holds them.
TEST(RestoreStopMessage, ASwapThatStopsSaysWhichPartAndWhereTheFilesWait)
{
    struct Case {
        const char* blocked; // relative to the shows' parent folder: the rename onto it fails once
        bool asFile;
        int text;
        const char* waiting; // a file found in the folder the message names
    };
    // Each row pairs a blocked rename target with its text number and a file that must lie in the
    // folder that text names. Blocking the whole shows folder, for example, must lead the user to
    // a folder holding old/notes.txt.
    const Case cases[] = {
        { "Brindeluxs", true, 410011, "old/notes.txt" },
        { "Brindeluxs/notes.txt", false, 410012, "notes.txt" },
        { "data/Extra.ini", false, 410013, "Extra.ini" },
    };
    const QString saved = vx::CurrentLanguage();
    ASSERT_TRUE(vx::LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
    const QString source = freshDir("stop-source");
    writeFile(source + "shows/Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=From the backup\n");
    writeFile(source + "data/Extra.ini", "[Extra]\n");
    const QString backup = source + "b.zip";
    ASSERT_TRUE(vx::MakeBackup(source + "shows/", source + "data/", backup, {}).ok());

    for (const QString& language : { vx::kEnglish, vx::kGerman, QStringLiteral("FRANCE") }) {
        vx::SetCurrentLanguage(language);
        for (const Case& c : cases) {
            const QString base = freshDir("stop");
            writeFile(base + "Brindeluxs/Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Mine\n");
            writeFile(base + "Brindeluxs/notes.txt", "the user's notes");
            writeFile(base + "data/Generator.ini", "[Settings]\n");
            const QString obstacle = base + c.blocked;
            bool blocked = false;
            // The hook captures locals of this loop pass by reference, so it has to be taken out
            // again before the pass ends. The flag plants the obstacle only once, which lets the
            // test remove it for good later.
            vx::SetBeforeSwapRenameHook([&](const QByteArray&, const QByteArray& to) {
                if (!blocked && QFile::decodeName(to) == obstacle) {
                    blocked = true;
                    // The obstacle is of the other kind than what is being moved: a plain file
                    // stops a folder, and a folder with something in it stops a file.
                    writeFile(c.asFile ? obstacle : obstacle + "/in-the-way", "in the way");
                }
            });
            vx::TFbackup dialog;
            dialog.FShowsRoot = base + "Brindeluxs/";
            dialog.FDataFolder = base + "data/";
            int settingsRead = 0;
            dialog.ReadProgramSettings = [&] { ++settingsRead; };
            dialog.rbRestoreBackup->setChecked(true);
            vx::ScriptedPrompter prompter;
            // Answers are queued before the click: first the backup to open, then Yes to the
            // question.
            prompter.answerFiles({ backup });
            prompter.answerButton(vx::Yes);
            dialog.RestoreBackupClick();
            vx::SetBeforeSwapRenameHook({});
            ASSERT_TRUE(blocked) << c.blocked;

            const QStringList messages = prompter.messages().mid(1); // after the question
            ASSERT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
            QString pattern = QRegularExpression::escape(vx::LangText(c.text));
            // The escaped text holds its place holders as "\%1" and "\%2".
            pattern.replace(c.text == 410013 ? "\\%1" : "\\%2", "(/.+)");
            // The folder to capture is replaced first. In 410011 and 410012 it is %2, and %1 is
            // the shows folder; in 410013 it is %1, so this second replacement finds nothing left
            // to do.
            pattern.replace("\\%1", QRegularExpression::escape(base + "Brindeluxs"));
            const QRegularExpressionMatch said = QRegularExpression("^" + pattern + "$").match(messages[0]);
            ASSERT_TRUE(said.hasMatch()) << messages[0].toStdString();
            EXPECT_TRUE(QFileInfo::exists(said.captured(1) + "/" + c.waiting))
                << language.toStdString() << ": the message names " << said.captured(1).toStdString();
            EXPECT_EQ(messages[1],
                language == vx::kGerman ? "Das Backup konnte nicht wieder zurück gespielt werden"
                                        : "Restore unsuccessfull");
            // A restore that did not complete must not make the program read its settings again.
            EXPECT_EQ(settingsRead, 0);
            // The rename can only succeed once its target is free, so the obstacle goes before the
            // restore is finished. Afterwards the user's notes, which the backup lacks, and
            // Extra.ini, which only the backup has, must both be there.
            ASSERT_TRUE(vx::deleteTree(obstacle));
            EXPECT_EQ(vx::FinishInterruptedRestores(), QStringList());
            EXPECT_EQ(vx::test::readRaw(base + "Brindeluxs/notes.txt"), "the user's notes");
            EXPECT_EQ(vx::test::readRaw(base + "data/Extra.ini"), "[Extra]\n");
        }
    }
    vx::SetCurrentLanguage(saved);
    vx::LoadLanguageFile("/nonexistent/Language.ini");
}

} // namespace
