// The player program itself, started as the program and its outputs start it,
// with VILMORA_PLAYER_RECORD telling what it showed when.

#include "PlayerFixtures.h"

#include "common/Language.h"
#include "effects/TransitionNames.h"
#include "platform/CompanionPrograms.h"
#include "show/OutputStaging.h"
#include "show/ShowFolderNames.h"
#include "show/ShowList.h"
#include "show/ShowModel.h"
#include "show/ShowStore.h"
#include "show/Workspace.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vx {
namespace {

// Starts the player executable as a child process, lets it write a timed record of what it did,
// and compares that record with the show files prepared beforehand. runPlayer decides when the
// process is over, readRecord turns the record into events, and texts, timeOf and countOf query
// them. The plain tests write their shows root by hand; the PlayerOutputsTest fixture has the
// program's own code deploy one, and its tests start the copies that end up in the outputs. A run
// gets a record in a fresh folder, because lines of an earlier run would satisfy the checks too
// early.
const QString kPlayer = QStringLiteral(VILMORA_PLAYER_EXE);

// One line of the record: a time in milliseconds and what happened then. Differences between two
// times are what the tests use.
struct Event {
    qint64 ms;
    QString text;
};

// Keeps the order of the file, which the checks on the last event and on sequences rely on. It is
// also called while the player is still writing, so the result can be a record that is not
// complete yet.
std::vector<Event> readRecord(const QString& file)
{
    std::vector<Event> events;
    for (const QString& line : QString::fromUtf8(test::readRaw(file)).split('\n', Qt::SkipEmptyParts)) {
        // The first blank separates time and text, and the text keeps its own blanks: "950 picture
        // 0 a.jpg effect 119" gives 950 and "picture 0 a.jpg effect 119". A line without a blank
        // gives -1 here; left(-1) and mid(0) then both yield the whole line.
        const qsizetype blank = line.indexOf(' ');
        events.push_back({ line.left(blank).toLongLong(), line.mid(blank + 1) });
    }
    return events;
}

// Compares the beginning of the text, so a prefix must be chosen with care: "show" would also
// collect "shown 0", which is why callers ask for "show " with the blank.
QStringList texts(const std::vector<Event>& events, const QString& prefix)
{
    QStringList out;
    for (const Event& e : events) {
        if (e.text.startsWith(prefix)) {
            out << e.text;
        }
    }
    return out;
}

// Looks for the whole text and takes its first occurrence, which matters for lines that repeat,
// such as "music one.wav".
qint64 timeOf(const std::vector<Event>& events, const QString& text)
{
    for (const Event& e : events) {
        if (e.text == text) {
            return e.ms;
        }
    }
    // This failure does not stop the test: the caller goes on calculating with -1, so a missing
    // line can bring further failures after this one.
    ADD_FAILURE() << "not recorded: " << text.toStdString();
    return -1;
}

// Runs a player until it ends by itself or, with `until`, until the record
// holds what `until` waits for (then it is ended). Returns its exit code;
// what it wrote to stderr goes into `errors` when given.
int runPlayer(const QString& program, const QStringList& arguments, const QString& folder,
    const QString& record, const std::function<bool(const std::vector<Event>&)>& until = {},
    int timeoutMs = 600000, QString* errors = nullptr)
{
    QProcess player;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for the child alone, on top of a copy of the current environment; whatever a test has
    // put there with qputenv before the call is passed on too.
    env.insert("VILMORA_PLAYER_RECORD", record);
    // With Qt's offscreen platform and SDL's dummy audio driver the player needs neither a display
    // nor a sound device.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    player.setProcessEnvironment(env);
    player.setWorkingDirectory(folder);
    player.start(program, arguments);
    // -1 sets no time limit, so false means that the program could not be started, not that the
    // machine was slow.
    if (!player.waitForStarted(-1)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return -1;
    }
    QElapsedTimer clock;
    clock.start();
    // Called on both ways out and after the process has ended, so that the last lines written to
    // stderr are included.
    const auto keepErrors = [&] {
        if (errors) {
            *errors = QString::fromUtf8(player.readAllStandardError());
        }
    };
    // The 50 ms are the wait and the polling interval in one: the loop ends as soon as the player
    // does, and otherwise the record is read anew about twenty times a second.
    while (!player.waitForFinished(50)) {
        if (clock.elapsed() > timeoutMs || (until && until(readRecord(record)))) {
            // kill gives the player no chance to finish its record, so a test that passes `until`
            // cannot expect an "end" line.
            player.kill();
            player.waitForFinished(5000);
            keepErrors();
            // Being stopped because `until` was satisfied counts as success. Without `until` the
            // time limit is the one reason to get here, and that gives -1.
            return until && clock.elapsed() <= timeoutMs ? 0 : -1;
        }
    }
    keepErrors();
    // After a crash exitCode() means nothing; -1 keeps it apart from the player's own codes, such
    // as the 1 for nothing played.
    return player.exitStatus() == QProcess::NormalExit ? player.exitCode() : -1;
}

// Unlike texts, this compares the whole line, so "picture 0 a.jpg effect 119" does not count the
// same picture with another effect.
int countOf(const std::vector<Event>& events, const QString& text)
{
    return int(std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.text == text; }));
}

TEST(PlayerProgramTest, PlaysAShowOfFourPicturesWithMusicAsItsFilesSay)
{
    const QString root = test::freshDir("root");
    const QString folder = root + "Brindelux_0001/";
    test::FixtureShow show;
    // Four ways to name a transition: "Fade", expected as 119, an English name, a German name, and
    // "Random", for which the player picks a number itself. The fourth entry of a picture is its
    // time in seconds, kept short as the test waits for the whole show.
    show.pictures = { { "a.jpg", "One", "Fade", "1", Qt::red },
        { "b.jpg", "Two", EnglishEffectName(7), "2", Qt::green },
        { "c.jpg", "Three", GermanEffectName(66), "1", Qt::blue },
        { "d.jpg", "Four", "Random", "1", Qt::yellow } };
    show.music = { "one.wav", "two.wav" };
    test::writeShow(folder, show);
    const auto before = test::folderState(root);
    // The record lies outside the shows root; inside it, the comparison of the folder state at the
    // end would see a new file.
    const QString record = test::freshDir("record") + "record.txt";

    // No `until` here: the player has to reach the end of the show and leave by itself with 0.
    ASSERT_EQ(runPlayer(kPlayer, { "0" }, root, record), 0);
    const std::vector<Event> events = readRecord(record);
    ASSERT_EQ(texts(events, "start").value(0), "start [0] root " + root + " shows 1 screensaver 0");
    const QStringList pictures = texts(events, "picture");
    // Fatal on purpose, since the lines below index the list up to 3.
    ASSERT_EQ(pictures.size(), 4) << pictures.join('\n').toStdString();
    EXPECT_EQ(pictures[0], "picture 0 a.jpg effect 119");
    EXPECT_EQ(pictures[1], "picture 1 b.jpg effect 7");
    EXPECT_EQ(pictures[2], "picture 2 c.jpg effect 66");
    // The number cannot be foreseen, so it is taken from the record, checked against the range 1
    // to 176 and then used to expect the matching transition line.
    const QRegularExpressionMatch random
        = QRegularExpression("^picture 3 d.jpg effect (\\d+)$").match(pictures[3]);
    ASSERT_TRUE(random.hasMatch()) << pictures[3].toStdString();
    const int randomEffect = random.captured(1).toInt();
    EXPECT_TRUE(randomEffect >= 1 && randomEffect <= 176);
    // The control ran each of these transitions.
    EXPECT_EQ(texts(events, "transition"),
        QStringList({ "transition 119", "transition 7", "transition 66",
            "transition " + QString::number(randomEffect) }));
    // The music list in order, from the start again after its end (each
    // tone lasts 2 s, the show about 9 s).
    EXPECT_EQ(
        texts(events, "music").mid(0, 3), QStringList({ "music one.wav", "music two.wav", "music one.wav" }));
    // The music must have begun by the time the first picture stands complete, not after it.
    EXPECT_LE(timeOf(events, "music one.wav"), timeOf(events, "shown 0"));
    EXPECT_TRUE(texts(events, "skipped").isEmpty()) << texts(events, "skipped").join('\n').toStdString();

    // Each transition takes at least about as long as in the video (0.8 s);
    // then the picture stays for its seconds before the next one comes. How
    // much longer a loaded machine lets them take is not the player's doing;
    // the engine's tests check the holds step by step.
    const int seconds[] = { 1, 2, 1, 1 };
    for (int i = 0; i < 4; ++i) {
        const qint64 start = timeOf(events, pictures[i]);
        const qint64 shown = timeOf(events, QStringLiteral("shown %1").arg(i));
        // 600 ms leaves room below the 0.8 s of a transition, as the times are taken by a running
        // program and not by a fixed clock.
        EXPECT_GE(shown - start, 600) << i;
        // The last picture has no successor; the "end" line closes its interval instead.
        const qint64 next = i < 3 ? timeOf(events, pictures[i + 1]) : timeOf(events, "end");
        // Only a lower limit, with 50 ms of tolerance: picture 1 has two seconds, so at least 1950
        // ms must lie between "shown 1" and the line of picture 2.
        EXPECT_GE(next - shown, seconds[i] * 1000 - 50) << i;
    }
    EXPECT_EQ(events.back().text, "end");
    // Playing must not change, add or remove a file in the shows root.
    EXPECT_EQ(test::folderState(root), before);
}

TEST(PlayerProgramTest, ABadShowPlaysWhatItCanAndSaysWhatWasSkipped)
{
    const QString root = test::freshDir("root");
    const QString folder = root + "Vilmora_0001/";
    test::FixtureShow show;
    show.pictures = { { "a.jpg", "", "Fade", "0" }, { "gone.jpg", "", "Fade", "0" },
        { "broken.jpg", "", "Fade", "0" }, { "d.jpg", "", "Fade", "0" } };
    show.music = { "lost.mp3" };
    // These two stay in the show's lists while the player has to report them as not found.
    show.missing = { "gone.jpg", "lost.mp3" };
    test::writeShow(folder, show);
    // Replaces the picture written by writeShow: the file exists under its name but cannot be
    // decoded, a different failure from a missing one.
    test::writeFile(folder + "broken.jpg", "not a picture at all");
    // The length is given because the bytes contain a zero, at which a conversion from a plain C
    // string would stop. The 12 are the eleven bytes written out and the literal's closing zero.
    test::writeFile(folder + "Options.ini", QByteArray("\xff\xfe\x00garbage[", 12));
    // The language file lies in the shows root, so the messages below are expected in German
    // although the player is started from elsewhere with just the show's folder.
    test::writeFile(root + "Language.ini", "[PLAYER]\nLanguage=GERMAN\n");
    const auto before = test::folderState(root);
    const QString record = test::freshDir("record") + "record.txt";

    // Every picture now counts four seconds and the show has the maker's
    // picture at its end (the stored values are lost); it is ended once
    // that one comes.
    QString errors;
    ASSERT_EQ(runPlayer(
                  kPlayer, { folder }, test::freshDir("elsewhere"), record,
                  [](const std::vector<Event>& e) { return countOf(e, "picture 3 <end> effect 119") == 1; },
                  60000, &errors),
        0);
    const std::vector<Event> events = readRecord(record);
    const QStringList pictures = texts(events, "picture");
    ASSERT_EQ(pictures.size(), 3) << pictures.join('\n').toStdString();
    EXPECT_TRUE(pictures[0].startsWith("picture 0 a.jpg effect "));
    // gone.jpg is dropped from the list and gets no number, while broken.jpg keeps number 1 and is
    // passed over when its turn comes. So d.jpg is picture 2, the closing picture is 3, and three
    // picture lines remain.
    EXPECT_TRUE(pictures[1].startsWith("picture 2 d.jpg effect "));
    const QStringList skipped = texts(events, "skipped");
    // The order counts too: first the unreadable options, then the missing picture and the missing
    // music, and last broken.jpg, which fails only once it is read as a picture.
    ASSERT_EQ(skipped.size(), 4) << skipped.join('\n').toStdString();
    const QString options = folder
        + QString::fromUtf8(
            "Options.ini kann nicht gelesen werden (die Datei enthält Binärdaten statt Text), es "
            "gelten die Vorgaben.");
    EXPECT_EQ(skipped[0], "skipped " + options);
    EXPECT_EQ(skipped[1], QString::fromUtf8("skipped Bild nicht gefunden, übersprungen: gone.jpg"));
    EXPECT_EQ(skipped[2], QString::fromUtf8("skipped Musikdatei nicht gefunden, übersprungen: lost.mp3"));
    EXPECT_TRUE(skipped[3].startsWith(
        QString::fromUtf8("skipped Bild kann nicht gelesen werden, übersprungen: broken.jpg")))
        << skipped[3].toStdString();
    // The same lines on stderr.
    EXPECT_TRUE(errors.contains(options)) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QString::fromUtf8("Bild nicht gefunden, übersprungen: gone.jpg")))
        << errors.toStdString();
    EXPECT_EQ(test::folderState(root), before);
}

// A folder with nothing to play: the screen saver says so and ends as the
// player started on it ends, by itself, with the exit code of nothing played.
TEST(PlayerProgramTest, NothingToPlayIsSaidAndEndsTheScreenSaverAsAnyStart)
{
    // The root holds a file but no show, so the count of shows in the start line is 0 without the
    // folder being empty.
    const QString root = test::freshDir("root");
    test::writeFile(root + "Notes.txt", "no shows here");
    struct Case {
        const char* what;
        QStringList arguments;
        QString start;
    };
    // The start line repeats the arguments in brackets, and its last number tells whether the
    // player runs as a screen saver.
    const Case cases[] = {
        { "normal start", {}, "start [] root " + root + " shows 0 screensaver 0" },
        { "screen saver", { "/s", root }, "start [/s " + root + "] root " + root + " shows 0 screensaver 1" },
    };
    for (const Case& c : cases) {
        // A new record for each case, or the second run could be judged by lines of the first.
        const QString record = test::freshDir("record") + "record.txt";
        QString errors;
        EXPECT_EQ(runPlayer(kPlayer, c.arguments, root, record, {}, 60000, &errors), 1) << c.what;
        const std::vector<Event> events = readRecord(record);
        EXPECT_EQ(texts(events, "start"), QStringList { c.start }) << c.what;
        EXPECT_EQ(countOf(events, "nothing to play"), 1) << c.what;
        EXPECT_TRUE(texts(events, "picture").isEmpty()) << c.what;
        EXPECT_TRUE(errors.contains("There is nothing to play.")) << c.what << ": " << errors.toStdString();
    }
}

// A program folder whose player template is the player built here, and a
// shows root deployed from it with a short show of our own.
class PlayerOutputsTest : public ::testing::Test {
protected:
    // The order matters: the templates must lie in the program folder before MakeShowFolders and
    // DeployWorkspace work from it, and the short show can be written only once the shows root is
    // known.
    void SetUp() override
    {
        const QString templates = QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "vilmora/";
        const QString own = program + "vilmora/";
        for (const char* name : { "Autorun.inf", "Brindelux-Autorun.inf", "Settings.ini" }) {
            test::writeFile(own + name, test::readRaw(templates + name));
        }
        for (const QString& name : test::everyEntry(templates + "Vilmora_0001")) {
            test::writeFile(own + "Vilmora_0001/" + name, test::readRaw(templates + "Vilmora_0001/" + name));
        }
        // QFile::copy takes the permissions along, so the template stays executable. A failure
        // here is fatal and keeps the test body from running.
        ASSERT_TRUE(QFile::copy(kPlayer, own + "Vilmora-Player"));
        folders = MakeShowFolders(documents, kEnglish, program, work, QString(), QString());
        DeployWorkspace(folders, kEnglish, false, desktop);
        root = folders.showsRoot;
        test::FixtureShow show;
        show.title = "Short";
        show.pictures = { { "a.jpg", "", "Fade", "0" }, { "b.jpg", "", "Fade", "0" } };
        // Lands beside the show that came with the deployment, so the root holds two shows and
        // this one has index 1, counted from 0.
        test::writeShow(root + "Brindelux_0002/", show);
    }

    // The folders are made when the fixture object is built, before SetUp runs. GoogleTest builds
    // a new object for each test, so the tests do not see each other's files.
    QString program = test::freshDir("program");
    QString documents = test::freshDir("documents");
    QString desktop = test::freshDir("desktop");
    QString work = test::freshDir("work");
    QString system = test::freshDir("system");
    QString record = test::freshDir("record") + "record.txt";
    ShowFolders folders;
    QString root;
};

// The show output saves the open show with the player started: the shows
// root is deployed again and its player plays the show.
TEST_F(PlayerOutputsTest, TheShowOnThisComputerStartsTheDeployedPlayerWithTheShowsIndex)
{
    ShowModel model;
    model.folders = folders;
    ShowStore store(model);
    ASSERT_TRUE(store.LoadShow(root + "Brindelux_0002/"));
    // Checked first, because the "[1]" expected in the start line below rests on it.
    ASSERT_EQ(PlayerShowIndex(root, model.FShowFolder), 1);
    // Here SaveShow starts the player, not runPlayer, so the variable has to be put into the
    // test's own environment, from which the child inherits it.
    qputenv("VILMORA_PLAYER_RECORD", record.toUtf8());
    const bool saved = store.SaveShow(true);
    // Removed before the result is asserted; a failing assertion leaves the test at once, and the
    // variable would stay for the tests after it.
    qunsetenv("VILMORA_PLAYER_RECORD");
    ASSERT_TRUE(saved);
    const QString player = PlayerProgramName(CurrentLanguage(), false);
    EXPECT_EQ(test::readRaw(root + player), test::readRaw(kPlayer));
    // Read as soon as SaveShow has returned, and "end" is expected in it: the test requires the
    // save to last until the player is done.
    const std::vector<Event> events = readRecord(record);
    EXPECT_EQ(texts(events, "start"), QStringList { "start [1] root " + root + " shows 1 screensaver 0" });
    // The 0 counts within the shows being played, of which there is one; the index 1 in the start
    // line counts the shows in the root.
    EXPECT_EQ(texts(events, "show "), QStringList { "show 0 Brindelux_0002" });
    // The show was saved with the maker's picture at its end, as the program
    // makes every show.
    EXPECT_EQ(texts(events, "picture"),
        QStringList(
            { "picture 0 a.jpg effect 119", "picture 1 b.jpg effect 119", "picture 2 <end> effect 119" }));
    EXPECT_EQ(events.back().text, "end");
}

TEST_F(PlayerOutputsTest, TheDesktopShortcutStartsThePlayerOnEveryShow)
{
    const QString link = QString::fromUtf8(test::readRaw(desktop + "Brindelux-Player.desktop"));
    // MultilineOption lets ^ and $ match at each line of the file. Without a match captured(1) is
    // empty and the assertion below fails.
    const QString exec
        = QRegularExpression("^Exec=\"(.*)\"$", QRegularExpression::MultilineOption).match(link).captured(1);
    const QString path
        = QRegularExpression("^Path=(.*)$", QRegularExpression::MultilineOption).match(link).captured(1);
    ASSERT_EQ(exec, root + "Brindelux-Player");
    // Path comes without a closing slash, while the folder names used here end with one.
    ASSERT_EQ(path + '/', root);
    // The first picture is enough to show that the shortcut works; playing both shows to their end
    // would only take time.
    ASSERT_EQ(runPlayer(exec, {}, path, record,
                  [](const std::vector<Event>& e) { return !texts(e, "picture").isEmpty(); }),
        0);
    EXPECT_EQ(texts(readRecord(record), "start"),
        QStringList { "start [] root " + root + " shows 2 screensaver 0" });
}

TEST_F(PlayerOutputsTest, TheCdRomStartsItsPlayerOnTheShowsItHolds)
{
    const CdRomStaging cd = StageCdRom(root, kEnglish, false, { "Brindelux_0002" });
    ASSERT_TRUE(cd.made) << cd.error.toStdString();
    // The player on the disc is a copy, and it must have kept the permission to be run.
    ASSERT_TRUE(QFileInfo(cd.folder + "Brindelux-Player").isExecutable());
    // As the disc's autorun starts it, without arguments.
    ASSERT_EQ(runPlayer(cd.folder + "Brindelux-Player", {}, cd.folder, record), 0);
    const std::vector<Event> events = readRecord(record);
    EXPECT_EQ(
        texts(events, "start"), QStringList { "start [] root " + cd.folder + " shows 1 screensaver 0" });
    EXPECT_EQ(texts(events, "show "), QStringList { "show 0 Brindelux_0002" });
    // Two and not three: this show was written directly by the fixture and has not been through a
    // save, which would add the maker's picture.
    EXPECT_EQ(texts(events, "picture").size(), 2);
    EXPECT_EQ(events.back().text, "end");
}

TEST_F(PlayerOutputsTest, TheScreenSaverPlaysItsShowInALoop)
{
    const ScreensaverStaging saver
        = StageScreensaver(root, documents, system, kEnglish, false, { "Brindelux_0002" });
    ASSERT_TRUE(saver.made) << saver.error.toStdString();
    const QString installed = system + "system/" + ScreensaverFileName(kEnglish, false);
    ASSERT_TRUE(QFileInfo(installed).isExecutable());
    // Leads the player to the test's documents folder; runPlayer copies the environment, so the
    // child sees it. The installed program lies in the system folder, and its shows have to be
    // found in the documents.
    qputenv("VILMORIX_DOCUMENTS_DIR", documents.toUtf8());
    // The first picture coming a second time proves that the show went round; a looping show has
    // no end of its own to wait for.
    const int exit = runPlayer(installed, { "/s" }, system, record,
        [](const std::vector<Event>& e) { return countOf(e, "picture 0 a.jpg effect 119") >= 2; });
    qunsetenv("VILMORIX_DOCUMENTS_DIR");
    ASSERT_EQ(exit, 0);
    const std::vector<Event> events = readRecord(record);
    EXPECT_EQ(
        texts(events, "start"), QStringList { "start [/s] root " + saver.folder + " shows 1 screensaver 1" });
    // Only the first three lines are compared, since the number of pictures recorded before the
    // player is stopped is not fixed.
    EXPECT_EQ(texts(events, "picture").mid(0, 3),
        QStringList(
            { "picture 0 a.jpg effect 119", "picture 1 b.jpg effect 119", "picture 0 a.jpg effect 119" }));
}

} // namespace
} // namespace vx
