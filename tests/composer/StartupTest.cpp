/*
 * Checks start-up from the single steps up to the whole program. The first tests call the steps
 * directly: seeding the data folder, reading its files, choosing and storing the language, and the
 * order of the forms behind the splash. Others start the built or installed program as a child
 * process, with its folders redirected by environment variables, and read the report it writes.
 * The last ones cover what earlier runs left behind: a restore cut off in mid-swap is finished,
 * and abandoned import folders are swept away while the main window is already shown.
 */
#include "MainWindowFixture.h"

#include "common/AtomicFile.h"
#include "common/FileError.h"
#include "common/FileFixtures.h"
#include "common/Folders.h"
#include "common/IniFile.h"
#include "common/Language.h"
#include "common/NotedPlaces.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"
#include "composer/LanguageChange.h"
#include "composer/LanguageForm.h"
#include "composer/StartupFiles.h"
#include "composer/StartupSequence.h"
#include "platform/ScriptedPrompter.h"
#include "show/Backup.h"
#include "show/ShowFolderNames.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"
#include "support/WaitForState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Puts the process-wide language back after each test, because reading the start-up files changes
// it. Loading a path that does not exist takes the place of the test's own language file.
class StartupFilesTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = vx::CurrentLanguage(); }
    void TearDown() override
    {
        vx::SetCurrentLanguage(m_saved);
        vx::LoadLanguageFile("/nonexistent/Language.ini");
    }
    QString m_saved;
};

TEST_F(StartupFilesTest, SeedingCopiesTheInstalledFilesAndPicksTheLanguageOfTheLocale)
{
    const QString program = vx::test::freshDir("program");
    vx::test::writeRaw(program + "Language.ini", "[ENGLISH]\n1=One\n");
    vx::test::writeRaw(program + "ver.ini", "2.5\n");
    // The two subfolders do not exist yet, so seeding has to create the whole path before it can
    // copy into it.
    const QString data = vx::test::freshDir("data") + "ORBANIX/Vilmorix/";
    vx::SeedDataFolder(data, program);
    EXPECT_EQ(vx::test::readRaw(data + "ver.ini"), "2.5\n");
    EXPECT_TRUE(QFileInfo::exists(data + "Language.ini"));
    // Only the number of entries is checked, because which language is picked depends on the
    // locale the tests run under. The mapping itself is covered by LocaleToLanguage.
    EXPECT_EQ(vx::readLineFile(data + "LanguageIsSet.ini").size(), 1);

    // Files the user already has are never replaced.
    vx::test::writeRaw(data + "ver.ini", "mine\n");
    vx::test::writeRaw(data + "LanguageIsSet.ini", "FRANCE\n");
    vx::SeedDataFolder(data, program);
    EXPECT_EQ(vx::test::readRaw(data + "ver.ini"), "mine\n");
    EXPECT_EQ(vx::test::readRaw(data + "LanguageIsSet.ini"), "FRANCE\n");
}

TEST_F(StartupFilesTest, LocaleToLanguage)
{
    // The language part of the locale decides and the country is ignored: de_AT gives GERMAN just
    // as de_DE does. Locales without a match, such as nl_NL or plain C, fall back to ENGLISH.
    const std::pair<const char*, const char*> cases[] = {
        { "de_DE", "GERMAN" },
        { "de_AT", "GERMAN" },
        { "it_IT", "ITALIAN" },
        { "es_ES", "SPAIN" },
        { "fr_CA", "FRANCE" },
        { "en_GB", "ENGLISH" },
        { "C", "ENGLISH" },
        { "nl_NL", "ENGLISH" },
    };
    for (const auto& [locale, language] : cases) {
        EXPECT_EQ(vx::LanguageForLocale(locale), QString::fromLatin1(language)) << locale;
    }
}

TEST_F(StartupFilesTest, TextsAddedSinceTheCopyWasMadeComeFromTheInstalledFile)
{
    const QString data = vx::test::freshDir("data-old");
    const QString installed = vx::test::freshDir("installed");
    vx::test::writeRaw(data + "LanguageIsSet.ini", "ENGLISH\n");
    vx::test::writeRaw(data + "Language.ini", "[ENGLISH]\n7=Seven (edited)\n");
    vx::test::writeRaw(data + "ver.ini", "1\n");
    // Text 7 is in both files and the user's edited wording must win; text 8 is only in the
    // installed file and must be filled in from there.
    vx::test::writeRaw(installed + "Language.ini", "[ENGLISH]\n7=Seven\n8=Eight\n");
    vx::ScriptedPrompter prompter;
    ASSERT_TRUE(vx::ReadStartupFiles(data, installed).ok);
    EXPECT_EQ(vx::LangText(7), "Seven (edited)");
    EXPECT_EQ(vx::LangText(8), "Eight");
}

TEST_F(StartupFilesTest, ReadsTheThreeFiles)
{
    const QString data = vx::test::freshDir("data");
    // Line ends and outer spaces must not become part of the values. Here SPAIN is followed by a
    // carriage return, and the version has a space on both sides and a second line that must be
    // ignored.
    vx::test::writeRaw(data + "LanguageIsSet.ini", "SPAIN\r\n");
    vx::test::writeRaw(data + "Language.ini", "[SPAIN]\n7=Siete\n");
    vx::test::writeRaw(data + "ver.ini", " 4.2 \r\nsecond line\r\n");
    vx::ScriptedPrompter prompter;
    const vx::StartupFiles files = vx::ReadStartupFiles(data);
    EXPECT_TRUE(files.ok);
    EXPECT_EQ(files.language, "SPAIN");
    EXPECT_EQ(files.version, "4.2");
    EXPECT_EQ(vx::CurrentLanguage(), "SPAIN");
    EXPECT_EQ(vx::LangText(7), "Siete");
    // With all three files present, start-up must not bother the user with anything.
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(StartupFilesTest, MissingFilesGiveTheirMessages)
{
    // One file is missing in each row. Without LanguageIsSet.ini or ver.ini the reading fails,
    // while a missing Language.ini is reported but lets the start go on.
    struct Case {
        bool languageIsSet, languageIni, ver;
        bool ok;
        QStringList messages; // with "<data>" for the data folder
    } cases[] = {
        { false, true, true, false, { "<data>LanguageIsSet.ini not found!" } },
        { true, true, false, false, { "<data>ver.ini not found!" } },
        { true, false, true, true, { "<data>Language.ini not found!" } },
    };
    for (const Case& c : cases) {
        const QString data = vx::test::freshDir("data");
        if (c.languageIsSet) {
            vx::test::writeRaw(data + "LanguageIsSet.ini", "GERMAN\n");
        }
        if (c.languageIni) {
            vx::test::writeRaw(data + "Language.ini", "[GERMAN]\n1=Eins\n");
        }
        if (c.ver) {
            vx::test::writeRaw(data + "ver.ini", "1.0\n");
        }
        vx::ScriptedPrompter prompter;
        EXPECT_EQ(vx::ReadStartupFiles(data).ok, c.ok);
        QStringList expected = c.messages;
        // The messages name the full path, and the folder is only made inside the loop, so the
        // place holder is filled in here.
        expected.replaceInStrings("<data>", data);
        EXPECT_EQ(prompter.messages(), expected);
        // Without a language file the text must be empty, so a text loaded by an earlier case must
        // not show through.
        if (!c.languageIni) {
            EXPECT_EQ(vx::LangText(1), QString());
        }
    }
}

TEST(StartupSequence, FormTableKeepsTheOrderAndEndsTheSplashAt26Of28)
{
    const auto& table = vx::StartupFormTable();
    ASSERT_EQ(table.size(), 34u);
    EXPECT_STREQ(table.front().objectName, "VistaBugForm");
    EXPECT_STREQ(table[5].objectName, "MainForm");
    EXPECT_STREQ(table.back().objectName, "SaveWizzard");
    int progress = 1; // the splash starts at 1 when it is shown
    for (const auto& entry : table) {
        // The steps have to add up to 25, which takes the bar from 1 to 26. An entry outside the
        // splash group must have step 0, so a form added or moved in the table may need the steps
        // balanced again.
        progress += entry.progressStep;
        EXPECT_TRUE(entry.group == vx::StartupGroup::WithSplash || entry.progressStep == 0)
            << entry.objectName;
    }
    EXPECT_EQ(progress, 26);
    EXPECT_LE(progress, vx::TLanguageForm::kProgressMaximum);
}

TEST(LanguageForm, RefusesToCloseAndShowsThePictureOfTheModeAndLanguage)
{
    const QString saved = vx::CurrentLanguage();
    // At most one picture is shown. Archive mode has its own picture; otherwise German has one and
    // Italian gets the one in SplashPicEN.
    struct Case {
        bool archive;
        const char* language;
        bool pic, picEn, foto;
    } cases[] = {
        { false, "GERMAN", true, false, false },
        { false, "ITALIAN", false, true, false },
        { true, "GERMAN", false, false, true },
    };
    for (const Case& c : cases) {
        vx::SetCurrentLanguage(c.language);
        vx::TLanguageForm splash(c.archive, vx::test::freshDir("program"));
        EXPECT_EQ(splash.FDataSubfolder, c.archive ? "ORBANIX/Kestrovian/" : "ORBANIX/Vilmorix/");
        splash.FSplashMode = true;
        splash.show();
        EXPECT_EQ(splash.SplashPic->isVisible(), c.pic) << c.language;
        EXPECT_EQ(splash.SplashPicEN->isVisible(), c.picEn) << c.language;
        EXPECT_EQ(splash.FotoImg->isVisible(), c.foto) << c.language;
        EXPECT_TRUE(splash.QProgressBar1->isVisible());
        // In splash mode a request to close is refused, so the window must still be visible
        // afterwards.
        splash.close();
        EXPECT_TRUE(splash.isVisible());
    }
    vx::TLanguageForm quiet(false, vx::test::freshDir("program"));
    quiet.show(); // without the splash mode it hides itself
    EXPECT_FALSE(quiet.isVisible());
    vx::SetCurrentLanguage(saved);
}

TEST(LanguageChange, TagsAndStoredChoice)
{
    // Tags 1 to 5 stand for the languages. The values just outside that range, 0 and 6, must give
    // an empty name instead of a neighbouring language.
    const std::pair<int, const char*> tags[] = { { 1, "GERMAN" }, { 2, "ENGLISH" }, { 3, "FRANCE" },
        { 4, "ITALIAN" }, { 5, "SPAIN" }, { 0, "" }, { 6, "" } };
    for (const auto& [tag, id] : tags) {
        EXPECT_EQ(vx::LanguageIdForTag(tag), QString::fromLatin1(id)) << tag;
    }

    const QString data = vx::test::freshDir("data");
    vx::test::writeRaw(data + "Generator.ini", "[SETTINGS]\r\nLanguage=GERMAN\r\nOther=1\r\n");
    vx::test::writeRaw(data + "LanguageIsSet.ini", "GERMAN\r\n");
    // The choice is kept in two files and both must change. In Generator.ini only the Language key
    // is replaced and Other stays as it was, while LanguageIsSet.ini is written anew as one line
    // with a plain line feed.
    vx::StoreLanguageChoice(data, "SPAIN");
    EXPECT_EQ(vx::TIniFile(data + "Generator.ini").ReadString("SETTINGS", "Language", ""), "SPAIN");
    EXPECT_EQ(vx::TIniFile(data + "Generator.ini").ReadString("SETTINGS", "Other", ""), "1");
    EXPECT_EQ(vx::test::readRaw(data + "LanguageIsSet.ini"), "SPAIN\n");

    // A choice that cannot be written, here because the folder is missing, must reach the caller
    // as an exception and not be lost silently.
    EXPECT_THROW(vx::StoreLanguageChoice(data + "missing/", "FRANCE"), vx::FileError);
}

TEST(PlayerLanguageFile, HoldsTheLanguageThePlayerTextsAndTheMode)
{
    const QString saved = vx::CurrentLanguage();
    const QString data = vx::test::freshDir("data");
    vx::test::writeRaw(data + "Language.ini",
        "[FRANCE]\n100001=Un\n100002=Deux\n100003=Trois\n100004=Quatre\n100005=Cinq\n100006=Six "
        "$PRG_NAME$\n");
    ASSERT_TRUE(vx::LoadLanguageFile(data + "Language.ini"));
    vx::SetCurrentLanguage("FRANCE");
    const QString root = vx::test::freshDir("root");
    // The player gets a file of its own with a single PLAYER section: the current language, its
    // texts 100001 to 100006, and the mode as TRUE or FALSE. The place holder for the program name
    // is already filled in, so the last text reads "Six Brindelix".
    vx::WritePlayerLanguageFile(root, true);
    EXPECT_EQ(vx::test::readRaw(root + "Language.ini"),
        "[PLAYER]\nLanguage=FRANCE\n100001=Un\n100002=Deux\n100003=Trois\n100004=Quatre\n100005=Cinq\n"
        "100006=Six Brindelix\nFIsKeVi=TRUE\n");
    // Writing to the same folder again must replace the mode, not keep the value of the first
    // call.
    vx::WritePlayerLanguageFile(root, false);
    EXPECT_EQ(vx::TIniFile(root + "Language.ini").ReadString("PLAYER", "FIsKeVi", ""), "FALSE");
    vx::SetCurrentLanguage(saved);
    vx::LoadLanguageFile("/nonexistent/Language.ini");
}

// Starts the built program under another name, with every folder in a test
// folder, and reads what start-up settled.
class ProgramRun : public ::testing::Test {
protected:
    // Runs the program once in a fresh folder and returns the report it wrote. A given language is
    // stored beforehand, as if the user had chosen it earlier; an empty one leaves the data folder
    // missing, which makes this a first start.
    vx::TIniFile run(const QString& exeName, const QString& language)
    {
        const QString root = vx::test::freshDir("run");
        const QString bin = root + "bin/";
        QDir().mkpath(bin);
        // A link gives the same program another name, and that name is what selects mode and
        // edition.
        EXPECT_TRUE(QFile::link(QStringLiteral(VILMORIX_EXE), bin + exeName));
        const QString appData = root + "appdata/";
        if (!language.isEmpty()) {
            // This must be the subfolder the program itself will choose, or the prepared language
            // would never be read. A name containing "kestrovian", in upper or lower case, leads
            // to Kestrovian/, any other to Vilmorix/.
            const QString data = appData + "ORBANIX/"
                + (exeName.toLower().contains("kestrovian") ? "Kestrovian/" : "Vilmorix/");
            QDir().mkpath(data);
            vx::test::writeRaw(data + "LanguageIsSet.ini", language.toUtf8() + "\n");
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Qt's offscreen platform lets the program open its windows on a machine without a
        // display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VILMORIX_APPDATA_DIR", appData);
        env.insert("VILMORIX_WORK_DIR", root + "work/");
        env.insert("VILMORIX_DOCUMENTS_DIR", root + "documents/");
        env.insert("VILMORIX_DESKTOP_DIR", root + "desktop/");
        env.insert("VILMORIX_SYSTEM_DIR", root + "system/");
        env.insert("VILMORIX_STARTUP_REPORT", root + "report.ini");
        // A fixed German locale makes a first start predictable. The runs with a stored English or
        // French language also show that the stored choice wins over the locale.
        env.insert("LANG", "de_DE.UTF-8");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(root);
        process.start(bin + exeName, {});
        EXPECT_TRUE(process.waitForFinished(30000)) << exeName.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        // The folder is new for each run, so tests can only build the expected data path after
        // run() has returned.
        m_appData = appData;
        return vx::TIniFile(root + "report.ini");
    }
    QString m_appData;
};

TEST_F(ProgramRun, NameSelectsModeEditionAndLanguageMenu)
{
    // The names differ in what they switch: "kestrovian" turns on archive mode and its own data
    // folder, "ubrin-show" changes the company but keeps the data folder, and "Vilmora-Generator"
    // runs without the language menu.
    struct Case {
        const char* exe;
        const char* language;
        bool archive;
        const char* product;
        const char* company;
        bool languageMenu;
        const char* dataSub;
    } cases[] = {
        { "vilmorix", "GERMAN", false, "Vilmorix", "ORBANIX", true, "ORBANIX/Vilmorix/" },
        { "kestrovian", "ENGLISH", true, "Kestrovix", "ORBANIX", true, "ORBANIX/Kestrovian/" },
        { "ubrin-show", "GERMAN", false, "Vilmorix", "UBRIN", true, "ORBANIX/Vilmorix/" },
        { "Vilmora-Generator", "FRANCE", false, "Brindelix", "ORBANIX", false, "ORBANIX/Vilmorix/" },
    };
    for (const Case& c : cases) {
        const vx::TIniFile report = run(c.exe, c.language);
        const QString s = "STARTUP";
        // The default is the opposite of the expected value, here and for the other yes or no
        // entries, so a key missing from the report fails the test instead of passing by luck.
        EXPECT_EQ(report.ReadBool(s, "PhotoArchiveMode", !c.archive), c.archive) << c.exe;
        EXPECT_EQ(report.ReadString(s, "ProductName", "?"), c.product) << c.exe;
        EXPECT_EQ(report.ReadString(s, "CompanyName", "?"), c.company) << c.exe;
        EXPECT_EQ(report.ReadBool(s, "LanguageMenuVisible", !c.languageMenu), c.languageMenu) << c.exe;
        EXPECT_EQ(report.ReadString(s, "DataFolder", ""), m_appData + c.dataSub) << c.exe;
        EXPECT_EQ(report.ReadString(s, "Language", ""), c.language) << c.exe;
        EXPECT_EQ(report.ReadString(s, "ApplicationName", ""), "Vilmorix") << c.exe;
        EXPECT_EQ(report.ReadString(s, "Version", ""), "1.0") << c.exe;
        EXPECT_TRUE(report.ReadBool(s, "MainFormVisible", false)) << c.exe;
        // The same end value that the steps of the form table add up to, this time measured in the
        // running program.
        EXPECT_EQ(report.ReadInteger(s, "SplashProgress", 0), 26) << c.exe;
        EXPECT_FALSE(report.ReadBool(s, "SplashVisible", true)) << c.exe;
    }
}

TEST_F(ProgramRun, FirstStartSeedsTheDataFolderInTheLanguageOfTheLocale)
{
    // With no stored language the locale set by run() decides, and de_DE gives GERMAN.
    const vx::TIniFile report = run("vilmorix", QString());
    EXPECT_EQ(report.ReadString("STARTUP", "Language", ""), "GERMAN");
    EXPECT_TRUE(QFileInfo::exists(m_appData + "ORBANIX/Vilmorix/Language.ini"));
    EXPECT_TRUE(QFileInfo::exists(m_appData + "ORBANIX/Vilmorix/ver.ini"));
}

// `cmake --install` into a prefix outside the source and build trees: the
// program started from there finds its content under <prefix>/share/vilmorix
// and deploys the player built here, never a script.
TEST(InstalledProgram, RunsFromItsPrefixAndDeploysTheBuiltPlayer)
{
    const QString root = vx::test::freshDir("installed");
    const QString prefix = root + "prefix/";
    QProcess install;
    // Merging the channels puts errors of the install step into the text printed when it fails.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(VILMORIX_CMAKE),
        { "--install", QStringLiteral(VILMORIX_BUILD_DIR), "--prefix", prefix });
    ASSERT_TRUE(install.waitForFinished(-1));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    const QString content = prefix + "share/vilmorix/";
    const QString installedPlayer = content + "vilmora/Vilmora-Player";
    // An ELF program starts with the byte 0x7F, written in octal, and the letters ELF. A script
    // would start with other bytes, so being executable is not enough to pass.
    const auto isBuiltProgram = [](const QString& path) {
        return QFileInfo(path).isExecutable() && vx::test::readRaw(path).startsWith("\177ELF");
    };
    ASSERT_TRUE(isBuiltProgram(installedPlayer)) << installedPlayer.toStdString();
    EXPECT_TRUE(QFileInfo::exists(content + "Language.ini"));
    EXPECT_TRUE(QFileInfo::exists(content + "vilmora/Vilmora_0001/Vilmora.ini"));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A value inherited from the caller's environment could point the program at another content
    // folder; without it the program has to find the content from its own place in the prefix.
    env.remove("VILMORIX_PROGRAM_DIR");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Each name gives both a variable and a folder: WORK, for instance, sets VILMORIX_WORK_DIR to
    // work/ below the test's root.
    for (const char* name : { "APPDATA", "WORK", "DOCUMENTS", "DESKTOP", "SYSTEM" }) {
        const QString folder = root + QString::fromLatin1(name).toLower() + '/';
        QDir().mkpath(folder);
        env.insert(QStringLiteral("VILMORIX_%1_DIR").arg(QLatin1String(name)), folder);
    }
    env.insert("VILMORIX_STARTUP_REPORT", root + "report.ini");
    env.insert("LANG", "de_DE.UTF-8");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(root);
    program.start(prefix + "bin/vilmorix", {});
    ASSERT_TRUE(program.waitForFinished(-1));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(vx::TIniFile(root + "report.ini").ReadBool("STARTUP", "MainFormVisible", false));
    // The folder has its German name because the program starts for the first time under a German
    // locale.
    const QString deployed = root + "documents/Eigene Vilmoras/Vilmora-Player";
    EXPECT_TRUE(isBuiltProgram(deployed)) << deployed.toStdString();
    // Byte for byte the same as the installed player, so a stale or different program in its place
    // would be noticed.
    EXPECT_EQ(vx::test::readRaw(deployed), vx::test::readRaw(installedPlayer));
    EXPECT_TRUE(QFileInfo::exists(root + "documents/Eigene Vilmoras/Vilmora_0001/Vilmora.ini"));
}

} // namespace

namespace {

// A restore killed between the two renames of its swap leaves no shows root
// at all; the start puts the restored one in place before anything else.
TEST(StartupSequence, TheStartFinishesARestoreThatWasCutOffMidSwap)
{
    const QString helper = vx::test::helperDir() + "restore_loop";
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << helper.toStdString();
    const QString documents = vx::Folders::instance().documentsDir();
    // Uses the documents folder that this process itself is set up with, because
    // FinishInterruptedWork() is called without a path and has to find the cut-off restore on its
    // own.
    const QString shows = vx::MakeShowFolders(documents, vx::kEnglish, {}, {}, {}, {}).showsRoot;
    const QString data = vx::test::freshDir("startup-data");
    const QString made = vx::test::freshDir("startup-backup");
    const QString backup = vx::test::freshDir("startup-file") + "b.zip";
    vx::test::writeFile(made + "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Restored\n");
    ASSERT_TRUE(vx::MakeBackup(made, data, backup, {}).ok());
    vx::test::writeFile(shows + "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Old\n");
    // This file is not in the backup. It shows later that the user's own files next to the shows
    // are carried over into the restored root.
    vx::test::writeFile(shows + "mine.txt", "kept");

    // The restore runs in a separate process because it has to die in the middle, without any
    // chance to tidy up after itself.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VILMORIX_TEST_STOP_BEFORE_RENAME", "2"); // the old root is aside, the new one not in
    child.setProcessEnvironment(env);
    child.start(helper, { shows, data, backup });
    ASSERT_TRUE(child.waitForFinished(60000));
    // These two checks make sure the scene is the intended one: the helper was killed instead of
    // ending normally, and the shows root is gone at that moment. Otherwise the recovery below
    // could pass without having had anything to do.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_FALSE(QFileInfo::exists(shows)) << "the kill came elsewhere than mid-swap";

    EXPECT_EQ(vx::FinishInterruptedWork(), QStringList()) << "nothing was left to put back";
    EXPECT_EQ(vx::test::readRaw(shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=Restored\n");
    EXPECT_EQ(vx::test::readRaw(shows + "mine.txt"), "kept");
    // Finishing the swap also has to remove its working copies, which carry ".vilmorix" in their
    // names.
    EXPECT_EQ(vx::test::everyEntry(documents).filter(".vilmorix").size(), 0) << "a hidden copy is left";
    // The documents folder is not private to this test, so the shows root is removed again.
    vx::deleteTree(shows);
}

} // namespace

namespace {

// Holds the sweep's visit of every place until the test opens it. A start
// that waited for its sweep would wait for ever: past the watchdog's limit
// the gate opens by itself, and the test fails instead of hanging.
struct PlaceGate {
    // Guards both open and arrived, which the sweep's visits and the test may touch from different
    // threads.
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int arrived = 0; // visits that reached the gate

    // Counts the visit before waiting, so the test can see that a place is being held. Once the
    // gate is open, later visits are counted and go straight through.
    void pass()
    {
        std::unique_lock lock(mutex);
        ++arrived;
        changed.notify_all();
        // Waiting gives up the lock, so release() and arrivedSoFar() can get in meanwhile. The
        // result is false only if the time ran out with the gate still shut; opening it then
        // spares the remaining places a wait of their own.
        if (!changed.wait_for(
                lock, std::chrono::milliseconds(vx::test::kWatchdogMs), [this] { return open; })) {
            open = true;
            changed.notify_all();
        }
    }
    // Harmless when called twice, which happens when the test opens the gate itself and the scope
    // guard does so again at the end.
    void release()
    {
        std::lock_guard guard(mutex);
        open = true;
        changed.notify_all();
    }
    int arrivedSoFar()
    {
        std::lock_guard guard(mutex);
        return arrived;
    }
};

class StartMainWindow : public vx::test::MainWindowFixture {
protected:
    StartMainWindow()
        : MainWindowFixture("start-main")
    {
    }
};

// The start shows the main window without waiting for the sweep of the
// places killed runs noted: while the places hold the sweep up, the window
// is there and nothing is cleared yet; once they answer, the sweep goes
// through every noted place and the temporary folder, clears what the dead
// run left and drops its note.
TEST_F(StartMainWindow, TheWindowIsThereWhileTheSweepIsHeldUp)
{
    const QString notes = vx::Folders::instance().stateDir() + "places/";
    const QByteArray prefix = ".vilmorix-import";
    // The note starts with a heading line, followed by an M record with this machine's name. Each
    // place then adds a D record with the prefix of the folder names and the parent folder, each
    // ended by a zero byte.
    QByteArray note = QByteArray("vilmorix places 3\n") + 'M' + vx::thisMachine() + '\0' + '\0';
    QStringList left;
    for (int i = 0; i < 12; ++i) {
        const QString parent = vx::test::freshDir("noted");
        // The number here is also the one in the note's file name, which ties the leftover folders
        // to the run that is supposed to have made them.
        const QString folder = parent + prefix + QStringLiteral("-999999999-Left%1").arg(i);
        vx::test::writeFile(folder + "/.lock", vx::thisMachine() + '\n');
        vx::test::writeFile(folder + "/show/Vilmora.ini", "a killed import's show");
        // The note names the parent and the prefix, not the leftover folder itself, so the sweep
        // has to look for matching folders there.
        note += 'D' + prefix + '\0' + QFile::encodeName(vx::withoutTrailingSlash(parent)) + '\0';
        left << folder;
    }
    vx::test::writeFile(notes + "999999999-dead", note);

    // Shared with the hook below, so the gate still exists if a visit outlives the test's own
    // scope.
    const auto gate = std::make_shared<PlaceGate>();
    // Opens the gate on every way out, including a failed ASSERT, so that no visit is left waiting
    // at it.
    const auto opened = qScopeGuard([gate] { gate->release(); });
    vx::TMainForm& form = makeWindowNotShown();
    ASSERT_FALSE(form.isVisible());
    // The settings must be in the context before the start, which sets the sweep going. With a
    // limit of a day, no place is given up for being slow while the gate holds it.
    m_context.sweepSettings.perPlace = std::chrono::hours(24); // only the gate holds a place up
    m_context.sweepSettings.beforePlace = [gate](const QByteArray&) { gate->pass(); };
    vx::StartMainForm(m_context);
    EXPECT_TRUE(form.isVisible());
    ASSERT_NE(m_context.sweep, nullptr);
    // Waits until a visit has really reached the gate. Without this, the checks that follow could
    // pass simply because the sweep had not begun. Had the start waited for the sweep, the gate
    // would have opened by itself and the sweep could already be finished here.
    ASSERT_TRUE(vx::test::processEventsUntil([&] { return gate->arrivedSoFar() > 0; }));
    EXPECT_FALSE(m_context.sweep->finished());
    for (const QString& folder : std::as_const(left)) {
        EXPECT_TRUE(QFileInfo::exists(folder)) << folder.toStdString();
    }

    gate->release();
    ASSERT_TRUE(vx::test::processEventsUntil([&] { return m_context.sweep->finished(); }));
    // Twelve noted places and the temporary folder make 13 visits, so no place is skipped or
    // visited twice.
    EXPECT_EQ(gate->arrivedSoFar(), 1 + left.size()) << "the temporary folder and each noted place";
    for (const QString& folder : std::as_const(left)) {
        EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    }
    // The note may go only when its places have been dealt with, since it is what leads the sweep
    // to them.
    EXPECT_FALSE(QFileInfo::exists(notes + "999999999-dead")) << "the dead run's note stays";
}

} // namespace
