#include "composer/TFbackup.h"

#include "common/FileFixtures.h"
#include "common/Language.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"
#include "platform/ScriptedPrompter.h"
#include "show/Backup.h"
#include "show/RestoreHooks.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using vx::test::freshDir;
using vx::test::tree;
using vx::test::writeFile;

// A process id no process can have (beyond the kernel's maximum).
const QString kGone = QStringLiteral("999999999");

// A shows root and a data folder, and beside the root the folders a start
// judges: some stay for the user for good, the others are not the user's to
// be told of.
struct KeptFixture {
    QString base = freshDir("kept-told");
    QString documents = base + "Documents/";
    QString shows = documents + "Brindeluxs/";
    QString data = base + "config/ORBANIX/Vilmorix/";
    QString work(const QString& word) const { return documents + ".vilmorix-restore-" + kGone + '-' + word; }

    KeptFixture()
    {
        writeFile(shows + "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Mine\n");
        writeFile(data + "Generator.ini", "[Settings]\nLanguage=ENGLISH\n");
        writeFile(base + "outside.txt", "a file of the user's a link leads to");
    }

    // A folder named as a restore's work folder whose lock file is a link:
    // it cannot be proven the program's.
    void linkedLock(const QString& word) const
    {
        writeFile(work(word) + "/photo.jpg", "the user's photo");
        ASSERT_TRUE(QFile::link(base + "outside.txt", work(word) + "/.lock"));
    }

    QStringList untoldAtStart() const
    {
        const QStringList kept = vx::FinishInterruptedRestores({ shows }, data);
        vx::ScriptedPrompter prompter;
        vx::TellKeptRestoreFolders(kept);
        return prompter.messages();
    }
};

// The folders a restore leaves for the user for good are told of once, at
// the first start that finds them, in one message in the program's language
// that names each of them; the next start says nothing, and a folder kept
// later is told of on its own. Folders of killed runs (removed), of a restore
// at work, and of the user's under other names are not told of; what stays
// stays byte for byte, and nothing is written into a kept folder.
TEST(KeptFolderMessage, EachKeptFolderIsToldOfOnce)
{
    const QString saved = vx::CurrentLanguage();
    ASSERT_TRUE(vx::LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
    QStringList texts;
    for (const QString& language : { vx::kGerman, vx::kEnglish, vx::kItalian, vx::kSpain, vx::kFrance }) {
        vx::SetCurrentLanguage(language);
        EXPECT_TRUE(vx::LangText(410014).endsWith(':')) << language.toStdString();
        EXPECT_FALSE(texts.contains(vx::LangText(410014))) << language.toStdString();
        texts << vx::LangText(410014);
    }

    for (const QString& language : { vx::kEnglish, vx::kGerman }) {
        vx::SetCurrentLanguage(language);
        const KeptFixture f;
        struct Case {
            const char* what;
            QString folder;
            bool told; // kept for good
        };
        const Case cases[] = {
            { "what a swap could not put back", f.work("kept"), true },
            { "an unreadable record", f.work("unread"), true },
            { "its lock file a link", f.work("linked"), true },
            { "a killed run's, removed", f.work("stale"), false },
            { "a restore at work", QString(), false },
            { "the user's, named otherwise", f.documents + ".vilmorix-restore-notes", false },
        };
        writeFile(f.work("kept") + "/.lock", "");
        writeFile(f.work("kept") + "/kept", "notes.txt\n");
        writeFile(f.work("kept") + "/old/notes.txt", "the user's old notes");
        writeFile(f.work("unread") + "/.lock", "");
        writeFile(f.work("unread") + "/swap", "vilmorix restore 2\n/cut");
        writeFile(f.work("unread") + "/new/Brindelux_0001/Vilmora.ini", "restored");
        f.linkedLock("linked");
        writeFile(f.work("stale") + "/.lock", "");
        writeFile(f.work("stale") + "/new/x", "a killed run's work");
        const QString running = vx::makePrivateFolder(f.documents, ".vilmorix-restore");
        ASSERT_FALSE(running.isEmpty());
        writeFile(f.documents + ".vilmorix-restore-notes/swap", "the user's file named like a record");
        QStringList toldFolders;
        for (const Case& c : cases) {
            if (c.told) {
                toldFolders << vx::withoutTrailingSlash(c.folder);
            }
        }
        toldFolders.sort();
        const auto before = tree(f.documents);

        const QStringList first = f.untoldAtStart();
        ASSERT_EQ(first.size(), 1) << first.join("\n---\n").toStdString();
        EXPECT_EQ(first[0], vx::LangText(410014) + '\n' + toldFolders.join('\n'));
        auto expected = before;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key().startsWith(QFileInfo(f.work("stale")).fileName())) {
                expected.remove(it.key());
            }
        }
        EXPECT_EQ(tree(f.documents), expected);
        for (const Case& c : cases) {
            if (!c.folder.isEmpty()) {
                EXPECT_EQ(QFileInfo::exists(c.folder), c.folder != f.work("stale")) << c.what;
            }
        }

        EXPECT_EQ(f.untoldAtStart(), QStringList()) << "told again at the next start";
        f.linkedLock("later");
        const QStringList third = f.untoldAtStart();
        EXPECT_EQ(third, QStringList({ vx::LangText(410014) + '\n' + f.work("later") }));
        EXPECT_EQ(f.untoldAtStart(), QStringList());
        vx::removePrivateFolder(running);
    }
    vx::SetCurrentLanguage(saved);
    vx::LoadLanguageFile("/nonexistent/Language.ini");
}

// A restore whose swap cannot put back all the user's files keeps its work
// folder for them and says where it is, once; a kept folder the user was
// told of before is not named again.
TEST(KeptFolderMessage, ARestoreThatKeepsItsFolderSaysWhere)
{
    const QString saved = vx::CurrentLanguage();
    ASSERT_TRUE(vx::LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
    vx::SetCurrentLanguage(vx::kEnglish);
    const KeptFixture f;
    f.linkedLock("earlier");
    ASSERT_EQ(f.untoldAtStart().size(), 1);
    const QString source = freshDir("kept-told-source");
    writeFile(source + "shows/Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=From the backup\n");
    writeFile(source + "data/Generator.ini", "[Settings]\nLanguage=ENGLISH\n");
    ASSERT_TRUE(vx::MakeBackup(source + "shows/", source + "data/", source + "b.zip", {}).ok());
    writeFile(f.shows + "notes.txt", "the user's old notes");

    // The shows root is made again in the instant between the swap's renames,
    // with newer notes: the old ones cannot be put back beside them.
    bool made = false;
    vx::SetBeforeSwapRenameHook([&](const QByteArray& from, const QByteArray& to) {
        if (!made && from.endsWith("/new") && QFile::decodeName(to) == vx::withoutTrailingSlash(f.shows)) {
            made = true;
            writeFile(f.shows + "notes.txt", "newer notes");
        }
    });
    vx::TFbackup dialog;
    dialog.FShowsRoot = f.shows;
    dialog.FDataFolder = f.data;
    dialog.ReadProgramSettings = [] {};
    dialog.rbRestoreBackup->setChecked(true);
    vx::ScriptedPrompter prompter;
    prompter.answerFiles({ source + "b.zip" });
    prompter.answerButton(vx::Yes);
    dialog.RestoreBackupClick();
    vx::SetBeforeSwapRenameHook({});
    ASSERT_TRUE(made);

    const QStringList messages = prompter.messages().mid(1); // after the question
    ASSERT_EQ(messages.size(), 2) << messages.join("\n---\n").toStdString();
    const QString prefix = vx::LangText(410014) + '\n';
    ASSERT_TRUE(messages[0].startsWith(prefix)) << messages[0].toStdString();
    const QString kept = messages[0].mid(prefix.size());
    EXPECT_FALSE(kept.contains('\n')) << "more than the restore's own folder: " << kept.toStdString();
    EXPECT_EQ(vx::test::readRaw(kept + "/old/notes.txt"), "the user's old notes");
    EXPECT_EQ(vx::test::readRaw(f.shows + "notes.txt"), "newer notes");
    EXPECT_EQ(f.untoldAtStart(), QStringList());
    vx::SetCurrentLanguage(saved);
    vx::LoadLanguageFile("/nonexistent/Language.ini");
}

} // namespace
