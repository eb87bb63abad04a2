/*
 * Runs MusicList against real files in a fresh folder for each test and checks that the model's
 * rows, Audio.ini and the files in the show folder stay in step. The fixture fills the folder,
 * queues prompt answers in a ScriptedPrompter, calls a button handler or ReloadAudioList, then
 * compares the three. Adding, deleting and moving rewrite Audio.ini, while a reload reads it back
 * into rows and may delete unlisted files. For that reason files and list have to be in place
 * before a reload. The last tests cover the show time and disc size texts, which are worked out
 * from picture rows and folder contents.
 */
#include "show/MusicList.h"

#include "common/AtomicFile.h"
#include "common/Folders.h"
#include "common/IniFile.h"
#include "common/Language.h"
#include "common/PathUtils.h"
#include "platform/ScriptedPrompter.h"
#include "show/AudioFixtures.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vx {
namespace {

// Shared state is the ShowModel, the MusicList built on it and the prompter that stands in for the
// user. The hooks store what MusicList sends to the window, so a test can read the texts and count
// the calls without any widgets.
class MusicListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is global to the process, so the value found here is kept for TearDown;
        // otherwise a test that switches to German would change the texts seen by later tests.
        m_savedLanguage = CurrentLanguage();
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
        SetCurrentLanguage(kEnglish);
        // The model holds the folder without its final slash, while `show` keeps the slash so that
        // tests can append a file name directly. Comparisons with FShowFolder therefore need the
        // slashless form.
        model.FShowFolder = withoutTrailingSlash(show);
        list.hooks.audioTrackText = [this](const QString& text) { trackText = text; };
        list.hooks.audioTimeText = [this](const QString& text) { timeText = text; };
        list.hooks.showInfo = [this](const ShowInfoTexts& texts) { info = texts; };
        list.hooks.selectFirstRow = [this] { ++firstRowSelected; };
        list.hooks.closePlayer = [this] { ++playerClosed; };
    }
    void TearDown() override
    {
        SetCurrentLanguage(m_savedLanguage);
        LoadLanguageFile("/nonexistent/Language.ini");
    }

    // Returns void because the fatal ASSERT macros return from the function they stand in. A
    // failure here ends only this helper; the calling test runs on unless it checks for fatal
    // failures itself.
    static void copy(const QString& from, const QString& to)
    {
        ASSERT_FALSE(from.isEmpty());
        QDir().mkpath(QFileInfo(to).path());
        // QFile::copy refuses to overwrite an existing file, so an earlier copy of the same name
        // has to go first.
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
    }
    // Puts a file outside the show folder, as the user's original would be. The path is returned
    // even when the copy failed, because the assertion leaves only copy().
    QString source(const QString& name, const QString& from)
    {
        copy(from, sources + name);
        return sources + name;
    }
    QString inShow(const QString& name, const QString& from)
    {
        copy(from, show + name);
        return show + name;
    }
    void writeAudioIni(const QStringList& lines) { writeLineFile(show + "Audio.ini", lines); }
    // A show whose Audio.ini lists the lines, each a good file of its kind,
    // loaded into the model.
    void loadShow(const QStringList& lines)
    {
        for (const QString& name : lines) {
            // A name listed twice gets one file: { "a.mp3", "b.wav", "a.mp3", "c.wma" } makes
            // three files but four lines in Audio.ini. A file the test put there beforehand is
            // kept as it is.
            if (!QFileInfo::exists(show + name)) {
                inShow(name,
                    name.endsWith(".wav") ? test::goodWav()
                                          : (name.endsWith(".wma") ? test::goodWma() : test::goodMp3()));
            }
        }
        // The list must be written before the reload, which deletes MP3 and WAV files of the show
        // folder that Audio.ini does not name.
        writeAudioIni(lines);
        list.ReloadAudioList();
    }
    QStringList audioIni() const { return readLineFile(show + "Audio.ini"); }
    // Reduces the rows to bare names, the form Audio.ini uses, so both can be compared directly.
    // The folder part is lost here; a test that cares about it has to look at row.path.
    QStringList rowNames() const
    {
        QStringList names;
        for (const AudioRow& row : model.audio().rows()) {
            names << QFileInfo(row.path).fileName();
        }
        return names;
    }
    QStringList showFiles() const
    {
        // Hidden entries are included so that a temporary file left behind would show up, and
        // folders so that one standing in a file's place is seen too.
        QStringList names
            = QDir(show).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        // The plain sort compares by character code, which puts capitals first: "Audio.ini",
        // "E.mp3", "c.wma". Expected lists have to be written in that order.
        names.sort();
        return names;
    }
    void add(const QStringList& files)
    {
        // The answer has to be queued before the click, since the file dialog is asked for and
        // answered inside OpenAudioBitBtnClick.
        prompter.answerFiles(files);
        list.OpenAudioBitBtnClick();
    }

    // Members are initialised in the order of declaration: show and sources are built from root,
    // and list takes the model, so these lines cannot be reordered freely.
    QString root = test::freshDir("music");
    QString show = root + "show/";
    QString sources = root + "sources/";
    ShowModel model;
    MusicList list { model };
    ScriptedPrompter prompter;
    QString trackText;
    QString timeText;
    ShowInfoTexts info;
    int firstRowSelected = 0;
    int playerClosed = 0;

private:
    QString m_savedLanguage;
};

// ---------------------------------------------------------------------------
// Adding

TEST_F(MusicListTest, AddsCheckedFilesAsCopiesInTheShowFolder)
{
    VX_REQUIRE_FFMPEG();
    const QString mp3 = source("Intro.mp3", test::goodMp3());
    const QString wav = source("Rain.wav", test::goodWav());
    // The title tag differs from the file name on purpose; with equal texts the test could not
    // tell which of the two the row shows.
    const QString wma = source("Night.wma",
        test::tone("titled.wma", 3,
            test::wmaOptions()
                + QStringList { "-metadata", "title=Night Song", "-metadata", "artist=Nobody" }));

    add({ mp3, wav, wma });

    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(" | ").toStdString();
    // The prompter records file dialogs as well as messages. One entry here, with no messages,
    // means that the file dialog was all the user saw.
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, LangText(1003));
    EXPECT_EQ(prompter.shown()[0].caption, Folders::instance().documentsDir());
    EXPECT_EQ(rowNames(), QStringList({ "Intro.mp3", "Rain.wav", "Night.wma" }));
    EXPECT_EQ(audioIni(), rowNames());
    // Compares the bytes to show that the file is copied as it is and not converted.
    EXPECT_EQ(test::fileBytes(show + "Rain.wav"), test::fileBytes(wav));
    EXPECT_TRUE(QFileInfo::exists(mp3)); // the original stays where it was
    EXPECT_EQ(model.audio().row(0).path, show + "Intro.mp3");

    const auto& rows = model.audio().rows();
    EXPECT_EQ(rows[0].title, "Intro");
    EXPECT_EQ(rows[1].title, "Rain");
    EXPECT_EQ(rows[2].title, "Night Song"); // a WMA's title tag wins over its name
    EXPECT_EQ(rows[2].artist, "Nobody");
    for (const AudioRow& row : rows) {
        EXPECT_EQ(row.duration, "3 sec");
    }
    // Three songs of 3 seconds give 9. The "ca." belongs to totals above zero; an empty or silent
    // list shows a plain "0 sec".
    EXPECT_EQ(timeText, "ca. 9 sec");
    EXPECT_EQ(trackText, "3");
    EXPECT_EQ(firstRowSelected, 1);
    EXPECT_EQ(model.FAudioPath, sources);
    EXPECT_TRUE(model.showModified());
    EXPECT_FALSE(list.FMusicChanged); // the reload at the end has caught up

    // The next dialog opens where the last file came from; new files go last.
    add({ source("Outro.mp3", test::goodMp3()) });
    // The caption recorded for a file dialog is the folder it opens in, here the one remembered in
    // FAudioPath after the first adding.
    EXPECT_EQ(prompter.shown().back().caption, sources);
    EXPECT_EQ(audioIni(), QStringList({ "Intro.mp3", "Rain.wav", "Night.wma", "Outro.mp3" }));
}

// A WAV file without one sample is taken like any other of its format: it
// plays for no time. One of another format gets the format message.
TEST_F(MusicListTest, AWavHoldingOnlyItsHeaderIsTakenAsASongOfNoLength)
{
    const QString empty = sources + "Silence.wav";
    // Both headers declare 44100 Hz and differ only in the channel count, so the refusal of the
    // second file can come only from its being mono. The bytes are written directly, which is why
    // this test needs no ffmpeg.
    test::writeBytes(empty, test::headerOnlyWav(2, 44100));
    const QString mono = sources + "Mono.wav";
    test::writeBytes(mono, test::headerOnlyWav(1, 44100));

    add({ empty });
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(" | ").toStdString();
    EXPECT_EQ(rowNames(), QStringList({ "Silence.wav" }));
    EXPECT_EQ(audioIni(), rowNames());
    ASSERT_EQ(model.audio().count(), 1);
    EXPECT_EQ(model.audio().row(0).duration, "0 sec");
    EXPECT_EQ(timeText, "0 sec");

    // The same on a reload of the show.
    list.ReloadAudioList();
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(" | ").toStdString();
    EXPECT_EQ(rowNames(), QStringList({ "Silence.wav" }));
    EXPECT_EQ(model.audio().row(0).duration, "0 sec");

    add({ mono });
    // The refused file adds its message and nothing else; the row taken earlier stays.
    EXPECT_EQ(prompter.messages(), QStringList({ MusicList::FormatMessage("Mono.wav") }));
    EXPECT_EQ(rowNames(), QStringList({ "Silence.wav" }));
}

TEST_F(MusicListTest, AnUntitledShowKeepsItsEarlierMusicWhenMoreIsAdded)
{
    VX_REQUIRE_FFMPEG();
    // The rows still name the folder the show was opened from; its own
    // folder does not exist yet.
    const QString earlier = root + "opened/Intro.mp3";
    copy(test::goodMp3(), earlier);
    // The row is set by hand because a reload builds rows from the show folder, and this one must
    // point into another folder.
    model.audio().setRows({ AudioRow { "Intro", {}, {}, {}, earlier, {} } });

    add({ source("Rain.wav", test::goodWav()) });

    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(" | ").toStdString();
    // Audio.ini holds bare names that are looked up in the show folder, and a missing file gets no
    // row. Intro.mp3 can keep its place only if adding Rain.wav also copied the earlier song into
    // the new folder.
    EXPECT_EQ(audioIni(), QStringList({ "Intro.mp3", "Rain.wav" }));
    EXPECT_EQ(rowNames(), QStringList({ "Intro.mp3", "Rain.wav" }));
    EXPECT_TRUE(QFileInfo::exists(earlier)); // the other show keeps its file
}

TEST_F(MusicListTest, CopyNameJoinsWordsAndDropsTheBlankBeforeMp3)
{
    VX_REQUIRE_FFMPEG();
    // "My Song .MP3" loses the blank before its ending, gets the ending in small letters and has
    // its other blank turned into an underscore. Blanks are replaced one for one, so two in a row
    // give two underscores. Before ".wav" the blank is not dropped: "Rain .wav" becomes
    // "Rain_.wav".
    const struct {
        QString in;
        QString out;
    } cases[] = {
        { "My Song .MP3", "My_Song.mp3" },
        { "Live .Mp3", "Live.mp3" },
        { "a b  c.wav", "a_b__c.wav" },
        { "Rain .wav", "Rain_.wav" },
        { "plain.mp3", "plain.mp3" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MusicList::AudioCopyName(c.in), c.out) << c.in.toStdString();
    }

    add({ source("My Song .MP3", test::goodMp3()) });
    EXPECT_EQ(audioIni(), QStringList({ "My_Song.mp3" }));
    EXPECT_TRUE(QFileInfo::exists(show + "My_Song.mp3"));
}

TEST_F(MusicListTest, ARefusedFileEndsTheAddingBeforeAnythingIsCopied)
{
    VX_REQUIRE_FFMPEG();
    loadShow({ "keep.mp3" });
    // Loading is done, so the flag is cleared here; any later true would come from a refused
    // adding.
    model.setShowModified(false);

    QByteArray letter;
    for (int i = 0; i < 100; ++i) {
        letter += "Not music at all.\n";
    }
    const QByteArray mp3 = test::fileBytes(test::goodMp3());
    test::writeBytes(sources + "letter.mp3", letter);
    test::writeBytes(sources + "letter.wma", letter);
    // Keeps the leading tag and only 100 bytes after it, so the file still begins like an MP3 but
    // has hardly any sound data. It gets the format message.
    test::writeBytes(sources + "cut.mp3", mp3.left(test::id3v2Length(mp3) + 100));
    // Differs from the cut file in that all the sound data is there, only after 100 extra bytes.
    // That earns the message about a broken MP3 instead of the one about the format.
    test::writeBytes(sources + "gap.mp3", test::withGapBeforeFirstFrame(mp3, 100));
    test::writeBytes(sources + "locked.wma", test::withContentEncryption(test::fileBytes(test::goodWma())));
    copy(test::tone("loud48k.mp3", 3, test::mp3Options(2, 48000)), sources + "loud48k.mp3");
    copy(test::tone("mono.wav", 3, test::wavOptions(1, 44100)), sources + "mono.wav");
    copy(test::tone("surround.wav", 3, test::wavOptions(6, 44100)), sources + "surround.wav");

    // The format message names the bare file, while the messages for a broken MP3 and for a
    // protected WMA carry the full path.
    const struct {
        QString name;
        QString message;
    } cases[] = {
        { "loud48k.mp3", MusicList::FormatMessage("loud48k.mp3") },
        { "mono.wav", MusicList::FormatMessage("mono.wav") },
        { "surround.wav", MusicList::FormatMessage("surround.wav") },
        { "letter.mp3", MusicList::FormatMessage("letter.mp3") },
        { "cut.mp3", MusicList::FormatMessage("cut.mp3") },
        { "letter.wma", MusicList::FormatMessage("letter.wma") },
        { "gap.mp3", MusicList::BrokenMp3Message(sources + "gap.mp3") },
        { "locked.wma", MusicList::DrmMessage(sources + "locked.wma") },
    };
    const QString good = source("fine.mp3", test::goodMp3());
    for (const auto& c : cases) {
        prompter.clear();
        // The refused file stands between two good ones. If checking and copying went file by
        // file, fine.mp3 would already be in the show folder when the refusal comes; the whole
        // selection is therefore checked before the first copy.
        add({ good, sources + c.name, source("later.wav", test::goodWav()) });
        EXPECT_EQ(prompter.messages(), QStringList({ c.message })) << c.name.toStdString();
        EXPECT_EQ(showFiles(), QStringList({ "Audio.ini", "keep.mp3" })) << c.name.toStdString();
        EXPECT_EQ(audioIni(), QStringList({ "keep.mp3" }));
        EXPECT_EQ(rowNames(), QStringList({ "keep.mp3" }));
        EXPECT_FALSE(model.showModified());
        EXPECT_FALSE(list.FMusicChanged);
    }
    EXPECT_EQ(MusicList::FormatMessage("x.mp3"),
        LangText(10012) + " x.mp3 " + LangText(10013) + "\n\n" + LangText(10014) + "\n\n" + LangText(10015));
}

TEST_F(MusicListTest, LimitHoldsForEveryCountAboveIt)
{
    VX_REQUIRE_FFMPEG();
    // QFile::link does not create missing folders, so the show folder has to exist first.
    QDir().mkpath(show);
    QStringList names;
    for (int i = 0; i < 299; ++i) {
        // Padding to three digits gives t000.wma to t298.wma, distinct names of equal length.
        names << QStringLiteral("t%1.wma").arg(i, 3, 10, QLatin1Char('0'));
        // Links let all 299 rows use a single sound file instead of 299 copies.
        ASSERT_TRUE(QFile::link(test::goodWma(), show + names.back()));
    }
    writeAudioIni(names);
    list.ReloadAudioList();
    ASSERT_EQ(model.audio().count(), 299);

    // One selection may pass the limit.
    add({ source("a.mp3", test::goodMp3()), source("b.wav", test::goodWav()) });
    EXPECT_TRUE(prompter.messages().isEmpty());
    // The limit is tested once, before the dialog opens: 299 is below 300, so both chosen files
    // are taken and the count becomes 301.
    EXPECT_EQ(model.audio().count(), 301);

    const QString limit = "You have reached the maximum of 300 Audio Files, sorry!";
    // The first pass removes nothing (-1) and tries at 301 rows. The second deletes row 300, the
    // last of the 301 counted from zero, and tries at exactly 300. Both have to be refused, so a
    // test for equality with 300 would not do.
    for (const int rowToRemove : { -1, 300 }) {
        if (rowToRemove >= 0) {
            prompter.answerButton(Yes);
            list.DeleteAudioBitBtnClick({ rowToRemove });
            ASSERT_EQ(model.audio().count(), 300);
        }
        prompter.clear();
        list.OpenAudioBitBtnClick();
        EXPECT_EQ(prompter.messages(), QStringList({ limit })) << model.audio().count();
        // The single prompt is the limit message; a second one would mean that the dialog had
        // opened after it.
        EXPECT_EQ(prompter.shown().size(), 1u) << "no file dialog";
    }
}

TEST_F(MusicListTest, CopyingAFileOfTheShowOntoItselfKeepsIt)
{
    VX_REQUIRE_FFMPEG();
    loadShow({ "song.mp3" });
    const QString song = show + "song.mp3";

    // Source and target are the same path here. A copy that cleared its target first would destroy
    // the only file, so the bytes are compared afterwards.
    add({ song });
    EXPECT_EQ(test::fileBytes(song), test::fileBytes(test::goodMp3()));
    // The same song may stand in the list more than once; each adding gives a row of its own even
    // though there is one file.
    EXPECT_EQ(rowNames(), QStringList({ "song.mp3", "song.mp3" }));

    // The file stays while the other row still plays it.
    prompter.answerButton(Yes);
    list.DeleteAudioBitBtnClick({ 0 });
    EXPECT_TRUE(QFileInfo::exists(song));
    EXPECT_EQ(audioIni(), QStringList({ "song.mp3" }));
}

TEST_F(MusicListTest, ACopyThatFailsIsReportedAndEndsTheCopying)
{
    VX_REQUIRE_FFMPEG();
    QDir().mkpath(show + "b.mp3"); // a folder where the copy would go
    add({ source("a.mp3", test::goodMp3()), source("b.mp3", test::goodMp3()),
        source("c.wav", test::goodWav()) });
    // All three files pass the check, so the failure comes during copying: a.mp3 is already there,
    // b.mp3 meets the folder, and c.wav is not tried. What was copied before the failure stays in
    // the list.
    ASSERT_EQ(prompter.messages().size(), 1);
    // Only the beginning is compared, because the text after the path is left open here.
    EXPECT_TRUE(prompter.messages()[0].startsWith("File Error\n" + show + "b.mp3"))
        << prompter.messages()[0].toStdString();
    EXPECT_EQ(rowNames(), QStringList({ "a.mp3" }));
    EXPECT_EQ(audioIni(), QStringList({ "a.mp3" }));
    EXPECT_FALSE(QFileInfo::exists(show + "c.wav"));
    EXPECT_EQ(showFiles(), QStringList({ "Audio.ini", "a.mp3", "b.mp3" })); // no temporary file left
}

TEST_F(MusicListTest, MessagesFollowTheLanguage)
{
    SetCurrentLanguage(kGerman);
    // The flag changes the German wording only in what the show is called: "einer Vilmora" for
    // false, "einem Kestrovian" for true.
    EXPECT_EQ(
        MusicList::LimitMessage(false), "Maximal 300 Audio-Dateien sind in einer Vilmora möglich, sorry!");
    EXPECT_EQ(
        MusicList::LimitMessage(true), "Maximal 300 Audio-Dateien sind in einem Kestrovian möglich, sorry!");
    EXPECT_EQ(MusicList::DrmMessage("/m/x.wma"),
        "Die Datei /m/x.wma ist DRM geschützt, diese Datei kann hier nicht benutzt werden, sorry!");
    SetCurrentLanguage(kItalian);
    EXPECT_EQ(MusicList::LimitMessage(false), "È stato raggiunto il massimo di 300 file audio, mi spiace!");
    EXPECT_EQ(MusicList::DrmMessage("/m/x.wma"),
        "The File /m/x.wma è protetti DRM, questi file non possono essere utilizzati qui, mi spiace!");
    SetCurrentLanguage(kSpain);
    EXPECT_EQ(MusicList::LimitMessage(true), "Has llegado al máximo de 300 archivos de audio, lo siento!");
    SetCurrentLanguage(kFrance);
    EXPECT_EQ(MusicList::DrmMessage("/m/x.wma"),
        "The File /m/x.wma est protégé DRM, ces fichiers ne peuvent pas être utilisées ici, désolé!");
    EXPECT_EQ(MusicList::BrokenMp3Message("/m/x.mp3"),
        "The File /m/x.mp3 seems to be broken, please repair with a mp3 repair tool or use another mp3!");
}

// ---------------------------------------------------------------------------
// Reloading

TEST_F(MusicListTest, ReloadDeletesUnlistedMp3AndWavButNeverWma)
{
    VX_REQUIRE_FFMPEG();
    inShow("a.mp3", test::goodMp3());
    inShow("b.wav", test::goodWav());
    inShow("D.MP3", test::goodMp3());
    inShow("c.wma", test::goodWma());
    inShow("x.wma", test::goodWma());
    inShow("E.mp3", test::goodMp3()); // listed in another case
    // The list differs from the folder in three ways: "e.MP3" matches E.mp3 only when case is
    // ignored, missing.mp3 has no file, and a.mp3, b.wav, D.MP3 and x.wma are not named at all.
    writeAudioIni({ "c.wma", "e.MP3", "missing.mp3" });
    list.FMusicChanged = true;

    list.ReloadAudioList();

    EXPECT_TRUE(prompter.messages().isEmpty()); // a missing file is skipped silently
    // D.MP3 is gone too, so the ending is matched regardless of case when unlisted files are
    // deleted. E.mp3 survives because its line was recognised in spite of the different case.
    EXPECT_EQ(showFiles(), QStringList({ "Audio.ini", "E.mp3", "c.wma", "x.wma" }));
    EXPECT_EQ(rowNames(), QStringList({ "c.wma", "E.mp3" }));
    // The reload writes the list back with the names found on disk, so "e.MP3" has become "E.mp3"
    // and the line without a file is dropped.
    EXPECT_EQ(audioIni(), QStringList({ "c.wma", "E.mp3" }));
    EXPECT_EQ(trackText, "2");
    EXPECT_EQ(timeText, "ca. 6 sec");
    EXPECT_FALSE(list.FMusicChanged);
}

TEST_F(MusicListTest, ReloadWithoutAudioIniListsTheFolderSorted)
{
    VX_REQUIRE_FFMPEG();
    inShow("b.mp3", test::goodMp3());
    inShow("A.mp3", test::goodMp3());
    inShow("c.wav", test::goodWav());
    inShow("d.mp3", test::tone("loud48k.mp3", 3, test::mp3Options(2, 48000)));
    inShow("x.wma", test::goodWma());

    // With no Audio.ini there is nothing to call a file unlisted, so the reload takes the MP3 and
    // WAV files from the folder and writes a new list. The WMA file is left out of it but stays on
    // disk.
    list.ReloadAudioList();

    // Here a file of the wrong format stays listed, and is reported.
    EXPECT_EQ(rowNames(), QStringList({ "A.mp3", "b.mp3", "c.wav", "d.mp3" }));
    EXPECT_EQ(audioIni(), rowNames());
    EXPECT_EQ(prompter.messages(), QStringList({ MusicList::FormatMessage("d.mp3") }));
    EXPECT_TRUE(QFileInfo::exists(show + "x.wma"));
}

TEST_F(MusicListTest, AListedFileThatFailsTheCheckIsReportedAndKept)
{
    VX_REQUIRE_FFMPEG();
    inShow("good.mp3", test::goodMp3());
    inShow("loud.mp3", test::tone("loud48k.mp3", 3, test::mp3Options(2, 48000)));
    writeAudioIni({ "loud.mp3", "good.mp3" });

    // Two rounds are needed. If the first reload dropped loud.mp3 from Audio.ini, only the second
    // would treat the file as unlisted and delete it.
    for (int reload = 0; reload < 2; ++reload) {
        prompter.clear();
        list.ReloadAudioList();
        EXPECT_EQ(prompter.messages(), QStringList({ MusicList::FormatMessage("loud.mp3") }));
        EXPECT_EQ(rowNames(), QStringList({ "good.mp3" }));
        EXPECT_TRUE(QFileInfo::exists(show + "loud.mp3"));
        EXPECT_TRUE(audioIni().contains("loud.mp3"));
    }
    // Nor does a later change of the list drop it.
    prompter.answerButton(Yes);
    // Row 0 is good.mp3, the only row there is. Deleting it rewrites Audio.ini, and the line of
    // the file that has no row must survive that.
    list.DeleteAudioBitBtnClick({ 0 });
    EXPECT_EQ(audioIni(), QStringList({ "loud.mp3" }));
    list.ReloadAudioList();
    EXPECT_TRUE(QFileInfo::exists(show + "loud.mp3"));
}

TEST_F(MusicListTest, LinesThatAreNoPlainNamesAreIgnored)
{
    VX_REQUIRE_FFMPEG();
    const QString outside = root + "outside.mp3";
    // The files behind the bad lines really exist, so their lines are ignored because of how they
    // are written and not because nothing is found.
    copy(test::goodMp3(), outside);
    copy(test::goodMp3(), show + "sub/inner.mp3");
    inShow("good.mp3", test::goodMp3());
    // Each line but the last holds a path separator of either kind or is the parent folder itself.
    // Taken as names, they would lead out of the show folder or below it, and deleting a row could
    // then remove files there.
    writeAudioIni({ "../outside.mp3", outside, "sub/inner.mp3", "sub\\inner.mp3", "..", "good.mp3" });

    list.ReloadAudioList();
    EXPECT_EQ(rowNames(), QStringList({ "good.mp3" }));
    EXPECT_EQ(audioIni(), QStringList({ "good.mp3" }));

    prompter.answerButton(Yes);
    list.DeleteAudioBitBtnClick({ 0 });
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(show + "sub/inner.mp3"));
    EXPECT_FALSE(QFileInfo::exists(show + "good.mp3"));
}

TEST_F(MusicListTest, AnUnreadableListLeavesRowsAndFilesAlone)
{
    VX_REQUIRE_FFMPEG();
    loadShow({ "a.mp3" });
    QFile::remove(show + "Audio.ini");
    // A folder of that name exists but cannot be read, which is not the same as a missing list.
    // Treating it as empty would delete a.mp3 as unlisted, and treating it as missing would
    // rebuild the list.
    QDir().mkpath(show + "Audio.ini"); // cannot be read as a file

    list.ReloadAudioList();
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(rowNames(), QStringList({ "a.mp3" }));
    EXPECT_TRUE(QFileInfo::exists(show + "a.mp3"));
}

TEST_F(MusicListTest, RefreshReloadsOnlyAfterAChange)
{
    VX_REQUIRE_FFMPEG();
    loadShow({ "a.mp3" });
    inShow("b.wav", test::goodWav());
    // The list is changed behind MusicList's back, so FMusicChanged is still false from the reload
    // in loadShow. The first refresh closes the player but leaves the rows alone.
    writeAudioIni({ "a.mp3", "b.wav" });

    list.RefreshMusicList();
    EXPECT_EQ(playerClosed, 1);
    EXPECT_EQ(rowNames(), QStringList({ "a.mp3" }));

    list.FMusicChanged = true;
    list.RefreshMusicList();
    EXPECT_EQ(rowNames(), QStringList({ "a.mp3", "b.wav" }));
    EXPECT_EQ(trackText, "2");
}

TEST_F(MusicListTest, RipperGetsTheShowFolderAndTheListIsReloaded)
{
    VX_REQUIRE_FFMPEG();
    model.folders.programFolder = root + "program/";
    model.folders.appDataFolder = root + "data/";
    QDir().mkpath(model.folders.appDataFolder);
    // There is no Audio.ini in this show, so the reload finds the ripped file by listing the
    // folder.
    inShow("ripped.wav", test::goodWav());

    list.StartRipper(); // no ripper installed here: reported, and the list still reloaded

    // The folder is written to Ripper.ini even though no ripper can be started; the single message
    // reports that.
    EXPECT_EQ(TIniFile(model.folders.appDataFolder + "Ripper.ini").ReadString("SETTINGS", "VilmoraDir", ""),
        model.FShowFolder);
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(rowNames(), QStringList({ "ripped.wav" }));
}

// ---------------------------------------------------------------------------
// Removing, moving, choosing

TEST_F(MusicListTest, RemoveAsksAndDeletesOnlyFilesNoOtherRowPlays)
{
    VX_REQUIRE_FFMPEG();
    loadShow({ "a.mp3", "b.wav", "a.mp3", "c.wma" });
    model.setShowModified(false);

    // An empty selection gets a message and no question, so no answer is queued for it.
    list.DeleteAudioBitBtnClick({});
    EXPECT_EQ(prompter.messages(), QStringList({ LangText(10018) }));

    prompter.clear();
    prompter.answerButton(No);
    list.DeleteAudioBitBtnClick({ 0, 1 });
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, LangText(1006) + "?");
    EXPECT_TRUE(prompter.shown()[0].caption.isEmpty());
    EXPECT_EQ(prompter.shown()[0].buttons, unsigned(Yes | No));
    EXPECT_EQ(prompter.shown()[0].icon, PromptIcon::Question);
    EXPECT_EQ(model.audio().count(), 4);
    // The player is closed only once the user has said yes; a refusal must not interrupt it.
    EXPECT_EQ(playerClosed, 0);

    prompter.answerButton(Yes);
    // The rows come unsorted and with a duplicate. Removing them one after another as given would
    // turn a, b, a, c into a, a, c, then a, c, and then drop c as well. Expected is that rows 0
    // and 1 go once each.
    list.DeleteAudioBitBtnClick({ 1, 0, 1 });
    EXPECT_EQ(rowNames(), QStringList({ "a.mp3", "c.wma" }));
    EXPECT_EQ(audioIni(), QStringList({ "a.mp3", "c.wma" }));
    EXPECT_TRUE(QFileInfo::exists(show + "a.mp3")); // still played by the other row
    EXPECT_FALSE(QFileInfo::exists(show + "b.wav"));
    EXPECT_EQ(playerClosed, 1);
    EXPECT_EQ(trackText, "2");
    EXPECT_TRUE(list.FMusicChanged);
    EXPECT_TRUE(model.showModified());

    // A row of a file outside the show folder loses its row, never the file.
    const QString elsewhere = root + "elsewhere/own.mp3";
    copy(test::goodMp3(), elsewhere);
    model.audio().appendRow({ "own", {}, {}, {}, elsewhere, {} });
    prompter.answerButton(Yes);
    list.DeleteAudioBitBtnClick({ 2 });
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
    EXPECT_EQ(model.audio().count(), 2);
}

TEST_F(MusicListTest, MovingARowRewritesTheOrder)
{
    VX_REQUIRE_FFMPEG();
    loadShow({ "a.mp3", "b.mp3", "c.mp3" });

    // The second number is the place the row has afterwards: moving 0 to 2 turns a, b, c into b,
    // c, a, and moving 2 to 1 then gives b, a, c.
    list.MoveAudioRow(0, 2);
    EXPECT_EQ(rowNames(), QStringList({ "b.mp3", "c.mp3", "a.mp3" }));
    EXPECT_EQ(audioIni(), rowNames());
    list.MoveAudioRow(2, 1);
    EXPECT_EQ(audioIni(), QStringList({ "b.mp3", "a.mp3", "c.mp3" }));
}

TEST_F(MusicListTest, InformationAndPlayingTakeTheLastSelectedRow)
{
    model.audio().setRows({ { "a", {}, {}, {}, "/s/a.mp3", {} }, { "b", {}, {}, {}, "/s/b.mp3", {} },
        { "c", {}, {}, {}, "/s/c.mp3", {} } });
    // Last means the highest row number, not the last entry of the selection: { 0, 2, 1 } gives
    // row 2. The paths need not exist, as only the row's text is returned.
    EXPECT_EQ(list.SelectedAudioFile({ 0, 2, 1 }), "/s/c.mp3");
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_TRUE(list.SelectedAudioFile({}).isEmpty());
    // A row number beyond the list is treated like an empty selection, with the same message and
    // an empty result.
    EXPECT_TRUE(list.SelectedAudioFile({ 7 }).isEmpty());
    EXPECT_EQ(prompter.messages(), QStringList({ LangText(10023), LangText(10023) }));
}

// ---------------------------------------------------------------------------
// Show information

class CountingDiskspace : public DiskspaceEstimate {
public:
    void Diskspace() override { ++calls; }
    int calls = 0;
};

TEST_F(MusicListTest, ShowTimeCountsEachPictureWithItsTransition)
{
    // A readable time counts one second more for the transition, so 7 gives 8, and a negative one
    // counts as 0 before that. An empty time counts 5 in all. An unreadable one counts 3 in all
    // and is rewritten as "3 sec". So "abc" and "5 SEC" give 3 + 6 = 9.
    const struct {
        QStringList times;
        QString label;
        QStringList after;
    } cases[] = {
        { { "7 sec" }, "ca. 8 sec", { "7 sec" } },
        { { "4 sec", "4 sec", "" }, "ca. 15 sec", { "4 sec", "4 sec", "" } }, // empty: 5 s
        { { "", " sec" }, "ca. 10 sec", { "", " sec" } },
        // Times of old files: the total is counted wide and never turns negative.
        { { "2147483647 sec", "2147483647 sec" }, "ca. 4294967296 sec",
            { "2147483647 sec", "2147483647 sec" } },
        { { "-9 sec" }, "ca. 1 sec", { "-9 sec" } },
        { { "99999999999 sec" }, "ca. 3 sec", { "3 sec" } },
        { { "abc", "5 SEC" }, "ca. 9 sec", { "3 sec", "5 SEC" } },
        { { "2.5 sec", "10" }, "ca. 14 sec", { "3 sec", "10" } },
        { {}, "0 sec", {} },
    };
    for (const auto& c : cases) {
        std::vector<PictureRow> rows;
        for (const QString& time : c.times) {
            PictureRow row;
            row.time = time;
            rows.push_back(row);
        }
        model.pictures().setRows(rows);
        // ShowInfo is static but not free of side effects: it writes the replaced times back into
        // the picture rows, which is why they are read again below.
        const ShowInfoTexts texts = MusicList::ShowInfo(model.pictures(), model.FShowFolder);
        EXPECT_EQ(texts.showTime, c.label) << c.times.join(",").toStdString();
        EXPECT_EQ(texts.picNr, QString::number(c.times.size()));
        QStringList after;
        for (const PictureRow& row : model.pictures().rows()) {
            after << row.time;
        }
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(MusicListTest, ShowInfoCountsTheShowFolderForTheCd)
{
    auto sized = [this](const QString& name, qint64 bytes) {
        QFile file(show + name);
        // Resizing sets the length without writing the contents, which is enough as only sizes are
        // counted.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(bytes));
    };
    const qint64 mib = 1024 * 1024;
    QDir().mkpath(show);
    sized("photo.jpg", 3 * mib);
    sized("song.MP3", mib / 2);
    sized("take.wav", mib / 2 + 100);
    sized("Pictures.ini", 50);
    sized("notes.txt", 20 * mib); // never burnt to the disc
    sized("_THUMB_photo.png", 20 * mib);
    model.pictures().setRows({ PictureRow {}, PictureRow {} });

    CountingDiskspace diskspace;
    list.diskspace = &diskspace;
    list.UpdateShowInfo();
    EXPECT_EQ(info.cdSize, "ca. 6 Mb"); // 4 MiB and a little, cut, plus 2
    EXPECT_EQ(info.picNr, "2");
    EXPECT_EQ(info.zielfenster, LangText(594) + " 2 " + LangText(595));
    EXPECT_EQ(diskspace.calls, 1);

    model.FShowFolder = root + "not-made-yet";
    // A folder that does not exist counts as nothing, which leaves the fixed 2 that is added to
    // every size.
    EXPECT_EQ(MusicList::ShowInfo(model.pictures(), model.FShowFolder).cdSize, "ca. 2 Mb");
}

TEST_F(MusicListTest, EmptyMusicListShowsNoTime)
{
    // Neither the show folder nor Audio.ini has been made at this point; that gives an empty list
    // and its texts.
    list.ReloadAudioList();
    EXPECT_EQ(timeText, "0 sec");
    EXPECT_EQ(trackText, "0");
    EXPECT_EQ(MusicList::AudioTimeText(143), "ca. 143 sec");
}

} // namespace
} // namespace vx
