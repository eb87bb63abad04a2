/*
 * Tests how a show folder is loaded, saved, left and changed, using real files below a fresh
 * temporary folder. The fixture ties one model and one store to recording hooks and a scripted
 * prompter, so a test can check the rows, the files on disk, the hook calls and the messages
 * together. Most tests build a folder with makeShow, load it, change the model or the files, call
 * the store and then look at the result. Where the stored form matters, reopen loads the folder
 * into a second model that shares no rows or settings with the first. Language and folder paths
 * have to be set before the first load, which SetUp does.
 */
#include "show/ShowStore.h"

#include "common/IniFile.h"
#include "common/Language.h"
#include "common/PathUtils.h"
#include "common/SysTools.h"
#include "platform/JpegIO.h"
#include "platform/ScriptedPrompter.h"
#include "show/ShowPictures.h"
#include "show/WindowsShowFiles.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace vx {
namespace {

// Fills the image from a generator with a fixed seed, so each run gets the same pixels. The 32-bit
// product wraps on purpose, and the shift by 8 takes the upper 24 bits as the colour. Noise
// compresses badly, which gives a JPEG with plenty of picture data to cut off.
QImage noisePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 134775813u + 1u;
            image.setPixel(x, y, seed >> 8);
        }
    }
    return image;
}

// Makes the parent folder first, so callers can name folders such as "in/" that do not exist yet.
// An existing picture at the path is replaced, which tests use to change a size after makeShow.
void writePicture(const QString& path, int width, int height)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    writeJpeg(image, path, 90);
}

// A JPEG whose header promises width x height pixels.
QByteArray jpegDeclaring(int width, int height)
{
    // A small real picture is encoded and only its size fields are patched. In the frame header
    // the marker takes 2 bytes, the length 2 and the precision 1, so the height starts at offset 5
    // and the width at 7, high byte first. 40000 is 0x9C40 and becomes 0x9C, 0x40.
    QByteArray bytes = encodeJpeg(noisePicture(16, 16), 90);
    const qsizetype sof = bytes.indexOf("\xFF\xC0");
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xFF);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xFF);
    return bytes;
}

// Gives each test its own folder tree, model and store. The hooks write into plain members, which
// a test reads afterwards or resets when only the later calls count.
class ShowStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedLanguage = CurrentLanguage();
        // The texts are loaded before the language is chosen, and both come before any load
        // because default names such as "Random" are compared in English.
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
        SetCurrentLanguage(kEnglish);
        QDir().mkpath(showsRoot);
        QDir().mkpath(root + "temp/");
        model.folders.showsRoot = showsRoot;
        model.folders.tempFolder = root + "temp/";
        model.folders.programFolder = root + "program/";
        model.folders.workFolder = root + "work/";
        store.hooks.reloadAudioList = [this] { reloadAudio(model); };
        // A fixed list keeps the font numbers independent of the fonts installed: 0 is Arial, 1
        // DejaVu Sans and 2 Liberation Serif.
        store.hooks.fontFamilies = [] { return QStringList { "Arial", "DejaVu Sans", "Liberation Serif" }; };
        store.hooks.showCaption = [this](bool withTitle, const QString& title) {
            captions << (withTitle ? "Product : " + title : QStringLiteral("Product"));
        };
        store.hooks.writeProgramSettings = [this] { ++programSettingsWritten; };
        store.hooks.progress = [this](int done, int total) { progress << qMakePair(done, total); };
        store.hooks.progressFinished = [this] { ++progressFinished; };
        store.hooks.statusText = [this](const QString& text) { status = text; };
    }
    void TearDown() override
    {
        SetCurrentLanguage(m_savedLanguage);
        LoadLanguageFile("/nonexistent/Language.ini");
    }

    // What the music list does on a reload, as far as these tests need it.
    static void reloadAudio(ShowModel& target)
    {
        // Reads the list from the folder the model names at the moment of the call, so the result
        // depends on when the store calls the hook. Without an Audio.ini the table is emptied, and
        // rows of an earlier show do not linger.
        std::vector<AudioRow> rows;
        const QString list = target.FShowFolder + "/Audio.ini";
        if (QFileInfo::exists(list)) {
            for (const QString& line : readLineFile(list)) {
                rows.push_back({ line, {}, {}, {}, target.FShowFolder + "/" + line, {} });
            }
        }
        target.audio().setRows(rows);
    }

    // A show folder below the shows root. Pictures named in the lines are
    // made (400 x 300) unless they exist already.
    QString makeShow(const QString& name, const QByteArray& title, const QStringList& lines)
    {
        // Writes only Vilmora.ini and Pictures.ini; a test that needs options or settings adds
        // them itself. The time of 6 differs from the 4 that applies without a file, so a test can
        // tell a value that was read from a default.
        const QString folder = showsRoot + name;
        QDir().mkpath(folder);
        test::writeRaw(folder + "/Vilmora.ini", "[VILMORA]\nTitel=" + title + "\nTime=6\n");
        test::writeRaw(folder + "/Pictures.ini", lines.join('\n').toUtf8() + "\n");
        for (const QString& line : lines) {
            const QString picture = NthWord(1, line, "|");
            // Only plain names get a picture. Lines such as "../outside.jpg" stay in the list but
            // write nothing outside the folder.
            if (isPlainFileName(picture) && !QFileInfo::exists(folder + "/" + picture)) {
                writePicture(folder + "/" + picture, 400, 300);
            }
        }
        return folder;
    }

    QStringList captionsOf(const ShowModel& m) const
    {
        QStringList result;
        for (const PictureRow& row : m.pictures().rows()) {
            result << row.text;
        }
        return result;
    }

    // Opens the folder in a model of its own, as the next start of the program would.
    struct Reopened {
        // The model is declared first because the store is constructed with a reference to it and
        // must be destroyed before it.
        ShowModel model;
        ShowStore store { model };
    };
    std::unique_ptr<Reopened> reopen(const QString& folder) const
    {
        // The pair lives on the heap because the store and the audio hook both point at its model.
        // Returning the unique_ptr moves only the pointer, so that address stays valid.
        auto other = std::make_unique<Reopened>();
        other->model.folders = model.folders;
        other->store.hooks.reloadAudioList = [m = &other->model] { reloadAudio(*m); };
        other->store.hooks.fontFamilies = store.hooks.fontFamilies;
        EXPECT_TRUE(other->store.LoadShow(folder));
        return other;
    }

    // The order of the members matters: showsRoot is built from root, and the store from the model
    // declared before it.
    QString root = test::freshDir("showstore");
    QString showsRoot = root + "shows/";
    ShowModel model;
    ShowStore store { model };
    ScriptedPrompter prompter;
    QStringList captions;
    int programSettingsWritten = 0;
    QList<QPair<int, int>> progress;
    int progressFinished = 0;
    QString status;
    QString m_savedLanguage;
};

// ---------------------------------------------------------------------------
// Loading

TEST_F(ShowStoreTest, LoadsRowsSettingsAndFontOfAShow)
{
    const QString folder = makeShow("Brindelux_0001", "Holiday",
        { "beach.jpg|At the sea", "gone.jpg|lost", "hill.jpg", "../outside.jpg|evil", "/etc/hostname|x" });
    QFile::remove(folder + "/gone.jpg");
    writePicture(folder + "/beach.jpg", 500, 400);
    writePicture(folder + "/hill.jpg", 768, 1024);
    writePicture(showsRoot + "outside.jpg", 100, 100);
    test::writeRaw(folder + "/_THUMB_beach.bmp", "stale");
    test::writeRaw(folder + "/Options.ini",
        "[Brindelux]\nEffect0=Fade\nTime0=7\nEffect1=Blinds\nTime1=9\nFont=1\nFontSize=18\nBold=1\n");
    test::writeRaw(folder + "/Settings.ini",
        "[SETTINGS]\nStopVilmoraAtEnd=FALSE\nFullscreen=FALSE\nManuell=FALSE\nPictureTextVisible=TRUE\n"
        "BKGColor=255\nTextColor=0\nEffect=12\nTextOffset=30\n");
    model.setShowModified(true);

    // The folder is passed with a trailing slash, yet FShowFolder and the row paths are expected
    // without a doubled or trailing one.
    ASSERT_TRUE(store.LoadShow(folder + "/"));

    const PictureTable& rows = model.pictures();
    ASSERT_EQ(rows.count(), 2);
    const PictureRow& beach = rows.row(0);
    EXPECT_EQ(beach.fileName, "Beach");
    EXPECT_EQ(beach.path, folder + "/beach.jpg");
    EXPECT_EQ(beach.text, "At the sea");
    EXPECT_EQ(beach.effect, "Fade");
    EXPECT_EQ(beach.time, "7 sec");
    // The rating goes by the sum of the sides: 500 + 400 = 900 gives 90, and 768 + 1024 = 1792
    // gives 100 for the hill.
    EXPECT_EQ(beach.quality, 90);
    // Thumbnails are 70 high: 500 * 70 / 400 = 87.5, which rounds to 88.
    EXPECT_EQ(beach.thumb.size(), QSize(88, 70));
    EXPECT_EQ(beach.fileDate, FileDateText(beach.path));
    EXPECT_EQ(beach.date, beach.fileDate);
    // The options of a row are those of its own line, also after a line that gave no row.
    const PictureRow& hill = rows.row(1);
    EXPECT_EQ(hill.fileName, "Hill");
    EXPECT_EQ(hill.text, "");
    EXPECT_EQ(hill.effect, "Random");
    EXPECT_EQ(hill.time, "4 sec");
    EXPECT_EQ(hill.quality, 100);

    const ShowSettings& s = model.settings();
    EXPECT_EQ(s.title, "Holiday");
    // The file stores the opposite: StopVilmoraAtEnd=FALSE means that the show plays endlessly.
    EXPECT_TRUE(s.endlessPlay);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_FALSE(s.manual);
    EXPECT_TRUE(s.captionsVisible);
    // Settings.ini has no key for this one, so the default applies.
    EXPECT_FALSE(s.fileNamesVisible);
    EXPECT_EQ(s.backgroundColor, 255u);
    EXPECT_EQ(s.textColor, 0u);
    EXPECT_EQ(s.textOffset, 30);
    // Font=1 in Options.ini is a position in the list from the fontFamilies hook.
    EXPECT_EQ(s.fontName, "DejaVu Sans");
    EXPECT_EQ(s.fontSize, 18);
    EXPECT_TRUE(s.fontBold);
    EXPECT_EQ(model.FEffect, 12);
    EXPECT_EQ(model.FShowTitle, "Holiday");
    EXPECT_EQ(model.FDefaultTime, "6");
    EXPECT_EQ(model.FShowFolder, folder);
    EXPECT_FALSE(model.showModified());

    EXPECT_TRUE(QFileInfo::exists(folder + "/_THUMB_beach.jpg"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/_THUMB_hill.jpg"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/_THUMB_beach.bmp"));
    // Names that leave the show folder are skipped like missing pictures.
    EXPECT_FALSE(QFileInfo::exists(showsRoot + "_THUMB_outside.jpg"));
    EXPECT_FALSE(QFileInfo::exists("/etc/_THUMB_hostname"));

    EXPECT_EQ(captions.last(), "Product : Holiday");
    EXPECT_EQ(programSettingsWritten, 1);
    // Progress counts lines and not rows, so five lines end at 4 of 4 although only two rows were
    // made.
    EXPECT_EQ(progress.last(), qMakePair(4, 4));
    EXPECT_EQ(progressFinished, 1);
    EXPECT_EQ(status, "Complete");
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// A missing Vilmora.ini is no failure: the load returns true, resets title, default time and the
// modified flag, and leaves rows and folder alone. The time falls from 6 to 4. A Vilmora.ini that
// exists but cannot be read makes the load fail instead, as a later test shows.
TEST_F(ShowStoreTest, AFolderWithoutVilmoraIniOnlyEmptiesTheTitle)
{
    const QString folder = makeShow("Brindelux_0001", "Holiday", { "a.jpg|x" });
    ASSERT_TRUE(store.LoadShow(folder));
    model.setShowModified(true);

    ASSERT_TRUE(store.LoadShow("del"));
    EXPECT_EQ(model.pictures().count(), 1);
    EXPECT_EQ(model.FShowFolder, folder);
    EXPECT_EQ(model.FShowTitle, "");
    EXPECT_EQ(model.settings().title, "");
    EXPECT_EQ(model.FDefaultTime, "4");
    EXPECT_FALSE(model.showModified());
    EXPECT_EQ(captions.last(), "Product");
}

// Checks that rows, captions, ratings and thumbnails stay matched to their lines when some lines
// drop out. The periods 11, 7 and 3 share no factor, so the special cases overlap in varying ways.
TEST_F(ShowStoreTest, AShowOfManyPicturesOpensInTheOrderOfItsList)
{
    // More pictures than cores, each of its own width: some missing, some
    // named in another case than in the list, some without a thumbnail yet.
    constexpr int kLines = 60;
    QStringList lines;
    for (int i = 0; i < kLines; ++i) {
        lines << QStringLiteral("pic%1.jpg|caption %1").arg(i);
    }
    const QString folder = makeShow("Brindelux_0002", "Many", lines);
    QStringList expectedPaths;
    for (int i = 0; i < kLines; ++i) {
        const QString path = folder + QStringLiteral("/pic%1.jpg").arg(i);
        if (i % 11 == 5) {
            QFile::remove(path);
            continue;
        }
        QString onDisk = path;
        if (i % 7 == 2) {
            onDisk = folder + QStringLiteral("/PIC%1.JPG").arg(i);
            QFile::remove(path);
        }
        writePicture(onDisk, 100 + 10 * i, 300);
        // Two of three pictures have their thumbnail already, and the load has to make the others,
        // so both ways are compared in one run.
        if (i % 3 != 0) {
            ASSERT_TRUE(MakeThumbnailFile(onDisk, ShowThumbnailName(onDisk), root + "temp/").ok);
        }
        expectedPaths << onDisk;
    }

    ASSERT_TRUE(store.LoadShow(folder));

    ASSERT_EQ(model.pictures().count(), expectedPaths.size());
    for (int r = 0; r < model.pictures().count(); ++r) {
        const PictureRow& row = model.pictures().row(r);
        // The line number is taken back out of the file name. Cutting off three characters works
        // for "pic" as well as for "PIC".
        const int i = QFileInfo(row.path).baseName().mid(3).toInt();
        EXPECT_EQ(row.path, expectedPaths[r]);
        EXPECT_EQ(row.text, QStringLiteral("caption %1").arg(i));
        EXPECT_EQ(row.quality, QualityBySum(100 + 10 * i + 300)) << i;
        EXPECT_EQ(row.thumb.size(), JpegToBmp(ShowThumbnailName(row.path)).size()) << i;
    }
    // One call with 0 comes before the work and one follows for each line, missing pictures
    // included: 61 calls, in ascending order.
    QList<QPair<int, int>> expectedProgress { { 0, kLines - 1 } };
    for (int i = 0; i < kLines; ++i) {
        expectedProgress << qMakePair(i, kLines - 1);
    }
    EXPECT_EQ(progress, expectedProgress);
    EXPECT_EQ(status, "Complete");
}

// A load that fails must return false, name the file in one message and change nothing in the
// model, unsaved edits included. This means the new show has to be read completely before the open
// one is replaced.
TEST_F(ShowStoreTest, AShowThatCannotBeOpenedLeavesTheOpenShowAsItWas)
{
    const QString open = makeShow("Brindelux_0001", "Holiday", { "a.jpg|first", "b.jpg|second" });
    ASSERT_TRUE(store.LoadShow(open));
    ShowSettings edited = model.settings();
    edited.textOffset = 99;
    model.setSettings(edited);
    model.setShowModified(true);

    struct Case {
        const char* file;
        bool asFolder; // a folder in the file's place cannot be read
    };
    // A missing Options.ini or Settings.ini is not in the table because shows load without them.
    // Only Pictures.ini has to exist; the other three fail when something is there that cannot be
    // read.
    for (const Case c : { Case { "Pictures.ini", false }, Case { "Pictures.ini", true },
             Case { "Options.ini", true }, Case { "Settings.ini", true }, Case { "Vilmora.ini", true } }) {
        SCOPED_TRACE(c.file);
        prompter.clear();
        const QString broken = makeShow("Brindelux_0002", "Broken", { "c.jpg|third" });
        QFile::remove(broken + "/" + c.file);
        if (c.asFolder) {
            QDir().mkpath(broken + "/" + c.file);
        }
        EXPECT_FALSE(store.LoadShow(broken));
        EXPECT_EQ(captionsOf(model), QStringList({ "first", "second" }));
        EXPECT_EQ(model.FShowFolder, open);
        EXPECT_EQ(model.FShowTitle, "Holiday");
        EXPECT_EQ(model.settings(), edited);
        EXPECT_TRUE(model.showModified());
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_TRUE(prompter.messages().first().contains(broken + "/" + c.file));
        // The next round builds the same folder again and could not write a list where a folder
        // still stands.
        QDir(broken).removeRecursively();
    }
    // And the show still open is saved whole, not as an empty one.
    ASSERT_TRUE(store.SaveShow(false));
    // Had a failed load emptied the rows or switched the folder, this save would have written the
    // loss to disk.
    EXPECT_EQ(test::readRaw(open + "/Pictures.ini"), "a.jpg|first\nb.jpg|second\n");
}

TEST_F(ShowStoreTest, AShowMadeOnWindowsLoadsWithItsCaptions)
{
    // German has to be set before the load, since the effects are expected under their German
    // names.
    SetCurrentLanguage(kGerman);
    const QString folder = showsRoot + "Vilmora_0003";
    QDir().mkpath(folder);
    test::writeWindowsShowFiles(folder);
    writePicture(folder + "/BILD1.JPG", 400, 300);
    writePicture(folder + "/BILD2.JPG", 400, 300);

    ASSERT_TRUE(store.LoadShow(folder));
    ASSERT_EQ(model.pictures().count(), 2);
    const PictureRow& first = model.pictures().row(0);
    EXPECT_EQ(first.path, folder + "/BILD1.JPG");
    EXPECT_EQ(first.fileName, "Bild1");
    EXPECT_EQ(first.text, "Straße am Fluß – schön");
    EXPECT_EQ(first.effect, "Überblenden");
    EXPECT_EQ(first.time, "5 sec");
    EXPECT_EQ(model.pictures().row(1).text, "€ 10");
    EXPECT_EQ(model.pictures().row(1).effect, "Zufall");
    EXPECT_EQ(model.FShowTitle, "Grüße");
    EXPECT_FALSE(model.settings().fullscreen);

    model.setShowModified(true);
    ASSERT_TRUE(store.SaveShow(false));
    // The save has to write into the files as they are spelled on disk. Under these spellings it
    // would create second files that differ only in case, and a later load could pick the older
    // one.
    for (const char* duplicate : { "Vilmora.ini", "Pictures.ini", "Options.ini", "Settings.ini" }) {
        EXPECT_FALSE(test::everyEntry(folder).contains(duplicate)) << duplicate;
    }
    EXPECT_EQ(captionsOf(reopen(folder)->model), QStringList({ "Straße am Fluß – schön", "€ 10" }));
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(ShowStoreTest, AnUntitledShowIsSavedToANewFolderWithItsFiles)
{
    // The number 4 is taken and 1 to 3 are free. The new show gets 5, so numbering goes on after
    // the existing folder and does not fill gaps.
    makeShow("Brindelux_0004", "Other", { "x.jpg|" });
    // This title marks a show as untitled. Capitals and the trailing blank make no difference:
    // another test uses "SPECIALDUMMY" with the same effect.
    const QString source = makeShow("del", "specialdummy ", { "a.jpg|First", "b.jpg|Second" });
    test::writeRaw(source + "/song.mp3", "music");
    test::writeRaw(source + "/Audio.ini", "song.mp3\n");
    ASSERT_TRUE(store.LoadShow(source));
    // Taken after the load, because loading itself adds thumbnails to the source folder.
    const QStringList sourceEntries = test::everyEntry(source);
    const QByteArray sourceList = test::readRaw(source + "/Pictures.ini");
    EXPECT_EQ(model.FShowTitle, "");
    const QString target = showsRoot + "Brindelux_0005";
    // The model already names the new folder after the load, but nothing exists there until a save
    // succeeds. Until then the rows still point into the source folder.
    EXPECT_EQ(model.FShowFolder, target);
    EXPECT_EQ(model.FShowNumber, 5);
    // The music list exists only in the source folder, so one row here proves that the reload hook
    // ran before FShowFolder was switched to the new folder.
    ASSERT_EQ(model.audio().count(), 1);

    // Without a title nothing is written.
    model.setShowModified(true);
    // The refused save comes back false with one message, keeps the modified flag and does not
    // even create the folder, so the user can enter a title and save again.
    EXPECT_FALSE(store.SaveShow(false));
    EXPECT_EQ(prompter.messages(), QStringList({ LangText(10001) }));
    EXPECT_FALSE(LangText(10001).isEmpty());
    EXPECT_TRUE(model.showModified());
    EXPECT_FALSE(QFileInfo::exists(target));

    ShowSettings s = model.settings();
    s.title = "My show";
    model.setSettings(s);
    ASSERT_TRUE(store.SaveShow(false));
    for (const char* file : { "a.jpg", "b.jpg", "_THUMB_a.jpg", "_THUMB_b.jpg", "song.mp3", "Audio.ini",
             "Pictures.ini", "Options.ini", "Settings.ini", "Vilmora.ini" }) {
        EXPECT_TRUE(QFileInfo::exists(target + "/" + file)) << file;
    }
    // After the copy, picture and audio rows must point at the new files, or later edits and
    // removals would work on the source folder.
    EXPECT_EQ(model.pictures().row(0).path, target + "/a.jpg");
    EXPECT_EQ(model.audio().row(0).path, target + "/song.mp3");
    // The folder it came from is left as it was.
    EXPECT_EQ(test::everyEntry(source), sourceEntries);
    EXPECT_EQ(test::readRaw(source + "/Pictures.ini"), sourceList);
    EXPECT_EQ(test::readRaw(source + "/Vilmora.ini"), "[VILMORA]\nTitel=specialdummy \nTime=6\n");

    const auto reopened = reopen(target);
    EXPECT_EQ(reopened->model.FShowTitle, "My show");
    EXPECT_EQ(captionsOf(reopened->model), QStringList({ "First", "Second" }));
    EXPECT_EQ(reopened->model.audio().count(), 1);
}

TEST_F(ShowStoreTest, RemovingFromAnUntitledShowLeavesItsSourceFolder)
{
    // After this load the row's path lies in the source folder while FShowFolder names the new
    // one. Removal has to tell the two apart by full path, because both hold an a.jpg.
    const QString source = makeShow("del", "SPECIALDUMMY", { "a.jpg|First" });
    ASSERT_TRUE(store.LoadShow(source));
    store.FAddingRows = true;
    // A new picture of the same name lands in the new folder ...
    writePicture(root + "in/a.jpg", 200, 100);
    ASSERT_EQ(store.AddPictureToShow(root + "in/a.jpg", -1), 1);
    // ... and removing the old row deletes neither it nor the source's copy.
    store.RemovePictureFromShow(0);
    EXPECT_TRUE(QFileInfo::exists(source + "/a.jpg"));
    EXPECT_TRUE(QFileInfo::exists(model.FShowFolder + "/a.jpg"));
}

// Saving a show that has neither pictures nor music deletes its folder and still counts as
// success. Music listed on disk or present as a row is enough to keep it, and then an empty
// picture list is written.
TEST_F(ShowStoreTest, SavingAShowWithoutPicturesDeletesItOnlyWithoutMusic)
{
    enum class Music { None, Listed, InGrid };
    struct Case {
        const char* name;
        Music music;
        bool kept;
    };
    int number = 1;
    for (const Case c : { Case { "no music", Music::None, false }, Case { "Audio.ini", Music::Listed, true },
             Case { "music row", Music::InGrid, true } }) {
        SCOPED_TRACE(c.name);
        const QString folder = makeShow("Brindelux_000" + QString::number(number++), "Trip", { "a.jpg|x" });
        ASSERT_TRUE(store.LoadShow(folder));
        if (c.music == Music::Listed) {
            // Written after the load, so the audio table is still empty and only a look at the
            // disk can find the music.
            test::writeRaw(folder + "/Audio.ini", "song.mp3\n");
        } else if (c.music == Music::InGrid) {
            // The reverse case: there is a row in the table but no Audio.ini in the folder.
            model.audio().appendRow({ "song", {}, {}, {}, folder + "/song.mp3", {} });
        }
        store.RemovePictureFromShow(0);
        EXPECT_FALSE(QFileInfo::exists(folder + "/a.jpg"));
        EXPECT_TRUE(store.SaveShow(false));
        EXPECT_EQ(QFileInfo::exists(folder), c.kept);
        if (c.kept) {
            EXPECT_EQ(test::readRaw(folder + "/Pictures.ini"), "");
        }
        EXPECT_FALSE(model.showModified());
    }
}

TEST_F(ShowStoreTest, TheTitleComesFromTheBoxUnlessItWasEmptied)
{
    const QString folder = makeShow("Brindelux_0001", "Trip", { "a.jpg|x" });
    ASSERT_TRUE(store.LoadShow(folder));
    // Opens the ini file anew on each call, so it reports what is on disk after the latest save.
    const auto savedTitle
        = [&] { return TIniFile(folder + "/Vilmora.ini").ReadString("VILMORA", "Titel", ""); };

    ShowSettings s = model.settings();
    // Blanks alone count as an emptied box. The save then succeeds with the title the show had
    // before.
    s.title = "  ";
    model.setSettings(s);
    ASSERT_TRUE(store.SaveShow(false));
    EXPECT_EQ(savedTitle(), "Trip");

    s.title = "Trip 2";
    model.setSettings(s);
    ASSERT_TRUE(store.SaveShow(false));
    EXPECT_EQ(savedTitle(), "Trip 2");
    EXPECT_EQ(model.FShowTitle, "Trip 2");
    EXPECT_EQ(captions.last(), "Product : Trip 2");
}

TEST_F(ShowStoreTest, CaptionsWithBarsAndLineBreaksSurviveAndPlainOnesKeepTheirBytes)
{
    const QString folder = makeShow("Brindelux_0001", "Trip", { "a.jpg|plain caption", "b.jpg|x" });
    ASSERT_TRUE(store.LoadShow(folder));
    // The caption holds a bar, a real line break and a typed backslash followed by n. Only the
    // first bar of a line separates name and caption, so later ones stay as they are. The break is
    // stored as the characters \r\n and the typed backslash is doubled, since otherwise it would
    // read back as a line break.
    model.pictures().setField(1, GText, "one | two\r\nthree\\n");
    ASSERT_TRUE(store.SaveShow(false));
    EXPECT_EQ(
        test::readRaw(folder + "/Pictures.ini"), "a.jpg|plain caption\nb.jpg|one | two\\r\\nthree\\\\n\n");
    EXPECT_EQ(captionsOf(reopen(folder)->model), QStringList({ "plain caption", "one | two\r\nthree\\n" }));
}

TEST_F(ShowStoreTest, EveryShowSettingRoundTripsAndTheProgramsOwnStay)
{
    const QString folder = makeShow("Brindelux_0001", "Trip", { "a.jpg|x" });
    ASSERT_TRUE(store.LoadShow(folder));
    ShowSettings saved = model.settings();
    saved.endlessPlay = true;
    saved.fullscreen = true;
    saved.manual = false;
    saved.captionsVisible = true;
    saved.fileNamesVisible = true;
    saved.backgroundColor = 0x00102030;
    // This colour has its top bit set and lies above the largest signed 32-bit number, so it is
    // lost if the value passes through a signed conversion with range checks.
    saved.textColor = 0x80000008;
    saved.textOffset = 77;
    saved.fontName = "Liberation Serif";
    saved.fontSize = 22;
    saved.fontBold = true;
    model.setSettings(saved);
    model.FEffect = 5;
    ASSERT_TRUE(store.SaveShow(false));
    // Liberation Serif is stored as its position 2 in the font list. The fallback of -9 is no
    // possible position, so a missing key cannot pass for a value.
    EXPECT_EQ(TIniFile(folder + "/Options.ini").ReadInteger("Brindelux", "Font", -9), 2);

    // Other values in the model; branding, burn mode and power options are
    // no settings of a show file and stay as the program has them.
    ShowSettings other;
    other.branding = false;
    other.burnMode = 1;
    other.shutPC = true;
    other.shutdownAction = 2;
    model.setSettings(other);
    model.FEffect = 0;
    ASSERT_TRUE(store.LoadShow(folder));
    ShowSettings expected = saved;
    expected.branding = false;
    expected.burnMode = 1;
    expected.shutPC = true;
    expected.shutdownAction = 2;
    // The whole structure is compared, so a new field has to be either stored with the show or
    // added to the fields that keep the program's value.
    EXPECT_EQ(model.settings(), expected);
    EXPECT_EQ(model.FEffect, 5);
}

// Pictures.ini alone decides how many rows a show has. Keys for rows beyond its end stay in
// Options.ini and are ignored on the next load.
TEST_F(ShowStoreTest, OptionsOfRemovedRowsStayInTheFile)
{
    QStringList lines;
    for (int i = 0; i < 10; ++i) {
        lines << QString("p%1.jpg|").arg(i);
    }
    const QString folder = makeShow("Brindelux_0001", "Ten", lines);
    ASSERT_TRUE(store.LoadShow(folder));
    ASSERT_TRUE(store.SaveShow(false));
    // The higher row goes first. Removing row 8 first would move row 9 into its place, and the
    // second call would find no row 9.
    store.RemovePictureFromShow(9);
    store.RemovePictureFromShow(8);
    ASSERT_TRUE(store.SaveShow(false));
    const TIniFile ini(folder + "/Options.ini");
    for (const char* key : { "Effect8", "Effect9", "Time8", "Time9" }) {
        EXPECT_TRUE(ini.ValueExists("Brindelux", key)) << key;
    }
    EXPECT_EQ(readLineFile(folder + "/Pictures.ini").size(), 8);
    EXPECT_EQ(reopen(folder)->model.pictures().count(), 8);
}

// A save goes on after a failed file, collects the names and reports them in one message. It
// returns false and leaves the show marked as modified, so it can be saved again.
TEST_F(ShowStoreTest, AFailedWriteIsReportedAndTheRestIsStillWritten)
{
    const QString folder = makeShow("Brindelux_0001", "Trip", { "a.jpg|old" });
    ASSERT_TRUE(store.LoadShow(folder));
    model.pictures().setField(0, GText, "new");
    model.setShowModified(true);
    // Folders in the place of two files make their writes fail, also for root.
    for (const char* file : { "Options.ini", "Settings.ini" }) {
        QFile::remove(folder + "/" + file);
        QDir().mkpath(folder + "/" + file);
    }
    EXPECT_FALSE(store.SaveShow(false));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().contains(folder + "/Options.ini"));
    EXPECT_TRUE(prompter.messages().first().contains(folder + "/Settings.ini"));
    EXPECT_TRUE(model.showModified());
    // The picture list decides what the show keeps: it is written all the same.
    EXPECT_EQ(test::readRaw(folder + "/Pictures.ini"), "a.jpg|new\n");
    // The copy of the settings beside the show folders is written too, although the one inside the
    // folder failed.
    EXPECT_TRUE(QFileInfo::exists(showsRoot + "Settings.ini"));
}

TEST_F(ShowStoreTest, AFailedSaveLeavesTheOldFilesReadable)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may write into a write-protected folder";
    }
    const QString folder = makeShow("Brindelux_0001", "Trip", { "a.jpg|old" });
    ASSERT_TRUE(store.LoadShow(folder));
    // A first good save puts all the files in place, so the next one can fail only because of the
    // permissions.
    ASSERT_TRUE(store.SaveShow(false));
    model.pictures().setField(0, GText, "new");
    // Without write permission no file can be created or renamed in the folder, but existing files
    // could still be overwritten in place. Failing here with the old caption intact shows that a
    // save first writes a new file and then swaps it in.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(store.SaveShow(false));
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(model.showModified());
    // Write permission has to come back before the folder is opened again and before a later run
    // can clear it away.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(captionsOf(reopen(folder)->model), QStringList({ "old" }));
}

TEST_F(ShowStoreTest, SavingWithThePlayerRunsItWithTheShowsIndex)
{
    const QString program = model.folders.programFolder + "vilmora/";
    QDir().mkpath(program);
    // A small helper takes the player's place and records how it was started. The variable with
    // the record's path is set before the save, because the child process inherits the environment
    // of that moment.
    ASSERT_TRUE(QFile::copy(test::helperDir() + "record_args", program + "Vilmora-Player"));
    const QString record = root + "record.bin";
    qputenv("VX_RECORD_FILE", record.toUtf8());
    makeShow("Brindelux_0002", "First", { "x.jpg|" });
    const QString folder = makeShow("Brindelux_0003", "Second", { "a.jpg|" });
    ASSERT_TRUE(store.LoadShow(folder));

    const bool saved = store.SaveShow(true);
    // Removed before the assertions, so a failed save does not leave the variable set for later
    // tests.
    qunsetenv("VX_RECORD_FILE");
    ASSERT_TRUE(saved);
    const QList<QByteArray> parts = test::readRaw(record).split('\0');
    ASSERT_GE(parts.size(), 2);
    // Canonical paths are compared, so a trailing slash or a symbolic link in the temporary path
    // makes no difference.
    EXPECT_EQ(
        QFileInfo(QString::fromUtf8(parts[0])).canonicalFilePath(), QFileInfo(showsRoot).canonicalFilePath());
    // The player gets the position among the shows, counted from 0, and not the folder's number:
    // Brindelux_0002 is 0 and Brindelux_0003 is 1.
    EXPECT_EQ(parts[1], "1");
}

// ---------------------------------------------------------------------------
// Leaving

TEST_F(ShowStoreTest, LeavingSavesAChangedShowAndDeletesADiscardedOne)
{
    // One show is left three times. Leaving does not empty the model, so each step goes on with
    // the rows of the one before.
    const QString folder = makeShow("Brindelux_0001", "Trip", { "a.jpg|old" });

    ASSERT_TRUE(store.LoadShow(folder));
    model.pictures().setField(0, GText, "unsaved");
    store.LeaveCurrentShow();
    EXPECT_EQ(test::readRaw(folder + "/Pictures.ini"), "a.jpg|old\n") << "not modified: nothing written";

    model.setShowModified(true);
    // Reset because the load has already written the program settings once.
    programSettingsWritten = 0;
    store.LeaveCurrentShow();
    EXPECT_EQ(test::readRaw(folder + "/Pictures.ini"), "a.jpg|unsaved\n");
    EXPECT_EQ(programSettingsWritten, 1);
    EXPECT_FALSE(model.showModified());

    model.setShowModified(true);
    // Discarding wins over the modified flag: the folder is deleted and the pending change is not
    // saved.
    model.FDiscardShow = true;
    store.LeaveCurrentShow();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// The folder is named in the model directly, without a load. Deleting is limited to folders below
// the shows root, so a wrong path costs a message and no files.
TEST_F(ShowStoreTest, ADiscardedShowOutsideTheShowsRootIsNotDeleted)
{
    const QString outside = root + "elsewhere";
    QDir().mkpath(outside);
    test::writeRaw(outside + "/keep.jpg", "x");
    model.FShowFolder = outside;
    model.FDiscardShow = true;
    store.LeaveCurrentShow();
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.jpg"));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().contains(outside));
}

// ---------------------------------------------------------------------------
// Adding and removing pictures

TEST_F(ShowStoreTest, AddingCopiesUnderAUniqueNameAndMakesTheRow)
{
    // No show is open here, so the first picture creates the folder, takes the first number and
    // writes Vilmora.ini with this title and time. Rows do not take over the 5: they start with "4
    // sec".
    model.FShowTitle = "New";
    model.FDefaultTime = "5";
    store.FAddingRows = true;
    const QString in = root + "in/";
    writePicture(in + "sunset.jpg", 768, 1024);
    writePicture(in + "my.photo.jpg", 1024, 768);
    QFile::setPermissions(in + "sunset.jpg", QFile::ReadOwner);

    EXPECT_EQ(store.AddPictureToShow(in + "sunset.jpg", -1), 0);
    const QString folder = showsRoot + "Brindelux_0001";
    EXPECT_EQ(model.FShowFolder, folder);
    EXPECT_EQ(TIniFile(folder + "/Vilmora.ini").ReadString("VILMORA", "Titel", ""), "New");
    EXPECT_EQ(TIniFile(folder + "/Vilmora.ini").ReadString("VILMORA", "Time", ""), "5");
    EXPECT_EQ(store.AddPictureToShow(in + "sunset.jpg", -1), 1);
    // The second dot checks that a copy's number goes before the last extension only, giving
    // my.photo_1.jpg and not my_1.photo.jpg.
    EXPECT_EQ(store.AddPictureToShow(in + "my.photo.jpg", -1), 2);
    // A position past the end is no error; the row is appended and its real index returned.
    EXPECT_EQ(store.AddPictureToShow(in + "my.photo.jpg", 7), 3);

    QStringList paths;
    for (const PictureRow& row : model.pictures().rows()) {
        paths << QFileInfo(row.path).fileName();
    }
    EXPECT_EQ(paths, QStringList({ "sunset.jpg", "sunset_1.jpg", "my.photo.jpg", "my.photo_1.jpg" }));
    const PictureRow& row = model.pictures().row(0);
    EXPECT_EQ(row.fileName, "Sunset");
    EXPECT_EQ(row.effect, "Random");
    EXPECT_EQ(row.time, "4 sec");
    EXPECT_EQ(row.text, "");
    EXPECT_EQ(row.thumb.size(), QSize(52, 70)); // 52.5 rounds half to even
    EXPECT_EQ(row.fileDate, FileDateText(row.path));
    EXPECT_FALSE(row.date.isEmpty());
    EXPECT_TRUE(QFileInfo(row.path).isWritable()) << "a read-only source gives a writable copy";
    EXPECT_TRUE(QFileInfo::exists(folder + "/_THUMB_my.photo_1.jpg"));

    // Inserted at a position before the last row, appended otherwise.
    EXPECT_EQ(store.AddPictureToShow(in + "sunset.jpg", 0), 0);
    EXPECT_EQ(QFileInfo(model.pictures().row(0).path).fileName(), "sunset_2.jpg");
    // There are five rows now, so 4 is the last one. Only positions before the last row insert,
    // and this picture is appended as row 5.
    EXPECT_EQ(store.AddPictureToShow(in + "sunset.jpg", 4), 5);
    // Without FAddingRows the picture is copied but gets no row.
    store.FAddingRows = false;
    // The file name is sunset_4.jpg because the append just above took number 3. The result is -1
    // although the copy was made, so -1 alone does not mean that nothing was written.
    EXPECT_EQ(store.AddPictureToShow(in + "sunset.jpg", -1), -1);
    EXPECT_EQ(model.pictures().count(), 6);
    EXPECT_TRUE(QFileInfo::exists(folder + "/sunset_4.jpg"));
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// A picture whose name takes (nearly) every byte a file name may have joins a
// show like any other: its thumbnail gets a name that fits, a second copy a
// number that fits, and the next open finds both thumbnails again instead of
// making them anew. An ordinary name keeps the plain thumbnail name that
// stored shows and the programs reading them know.
TEST_F(ShowStoreTest, APictureOfAnyNameTheDiskAllowsJoinsTheShowAndKeepsItsThumbnail)
{
    model.FShowTitle = "Long names";
    store.FAddingRows = true;
    const QString in = root + "in/";
    const QString longest = QString(251, u'p') + ".jpg"; // 255 bytes
    // File systems limit names in bytes, not characters. Each of the 125 letters takes 2 bytes in
    // UTF-8, which makes 250 plus 4 for the extension. In the third name 248 bytes plus the 7 of
    // "_THUMB_" give exactly 255.
    const QStringList names { longest, QString(125, QChar(0xFC)) + ".JPG", // 254 bytes
        QString(244, u'q') + ".jpg", // 248 bytes: "_THUMB_" still fits
        "sunset.jpg" };
    for (int i = 0; i < names.size(); ++i) {
        writePicture(in + names[i], 400, 300);
        ASSERT_EQ(store.AddPictureToShow(in + names[i], -1), i)
            << prompter.messages().join('\n').toStdString();
    }
    ASSERT_EQ(store.AddPictureToShow(in + longest, -1), 4) << prompter.messages().join('\n').toStdString();
    EXPECT_TRUE(prompter.messages().isEmpty());
    const QString folder = model.FShowFolder + '/';
    // "_1.jpg" needs 6 bytes, so the stem is cut from 251 to 249 letters to stay at 255.
    const QStringList expected = names + QStringList { QString(249, u'p') + "_1.jpg" };
    QStringList stored;
    for (const PictureRow& row : model.pictures().rows()) {
        stored << QFileInfo(row.path).fileName();
        EXPECT_EQ(row.thumb.size(), QSize(93, 70));
    }
    EXPECT_EQ(stored, expected);
    EXPECT_TRUE(QFileInfo::exists(folder + "_THUMB_sunset.jpg"));
    EXPECT_TRUE(QFileInfo::exists(folder + "_THUMB_" + names[2]));
    ASSERT_TRUE(store.SaveShow(false));

    // Each thumbnail gets a look a new one would not have: the reopened rows
    // show that look only when their thumbnails were found.
    for (const QString& name : expected) {
        const QString thumbnail = ShowThumbnailName(folder + name);
        ASSERT_TRUE(QFileInfo::exists(thumbnail)) << name.left(8).toStdString();
        // A 400 x 300 picture gives a thumbnail 93 wide, so a width of 20 can only come from the
        // marked file.
        QImage mark(20, 70, QImage::Format_RGB32);
        mark.fill(Qt::red);
        writeJpeg(mark, thumbnail, 90);
    }
    const QStringList before = test::everyEntry(folder);
    const auto reopened = reopen(folder.chopped(1));
    stored.clear();
    for (const PictureRow& row : reopened->model.pictures().rows()) {
        stored << QFileInfo(row.path).fileName();
        EXPECT_EQ(row.thumb.size(), QSize(20, 70)) << row.path.section('/', -1).left(8).toStdString();
    }
    EXPECT_EQ(stored, expected);
    // The file list has to match as well: a thumbnail made under another name would leave the
    // marked one behind or add an entry.
    EXPECT_EQ(test::everyEntry(folder), before) << "no thumbnail removed as an orphan, none made again";

    // Removed and cleaned up, a long name's thumbnail goes with its picture.
    reopened->store.RemovePictureFromShow(0);
    // Removing a row leaves its thumbnail on disk, and this call clears those without a picture.
    // The two long names differ only near their ends, so their shortened thumbnail names must
    // still differ, or this would take the copy's thumbnail too.
    DeleteOrphanThumbnails(folder);
    EXPECT_FALSE(QFileInfo::exists(folder + longest));
    EXPECT_FALSE(QFileInfo::exists(ShowThumbnailName(folder + longest)));
    EXPECT_TRUE(QFileInfo::exists(ShowThumbnailName(folder + expected[4])));
}

// One rule for adding and loading (and refreshing a changed picture): width plus height.
TEST_F(ShowStoreTest, PicturesAreRatedByWidthPlusHeightWhenAddedAndWhenLoaded)
{
    struct Case {
        int width;
        int height;
        int added;
        int loaded;
    };
    // The sums are 1792, 900, 1792, 700 and 1120. Width and height count alike, so turning 768 x
    // 1024 on its side does not change the rating.
    const Case cases[] = { { 768, 1024, 100, 100 }, { 500, 400, 90, 90 }, { 1024, 768, 100, 100 },
        { 400, 300, 50, 50 }, { 640, 480, 90, 90 } };
    model.FShowTitle = "Ratings";
    store.FAddingRows = true;
    for (const Case& c : cases) {
        const QString source = root + QString("in/%1x%2.jpg").arg(c.width).arg(c.height);
        writePicture(source, c.width, c.height);
        store.AddPictureToShow(source, -1);
    }
    ASSERT_TRUE(store.SaveShow(false));
    const auto reopened = reopen(model.FShowFolder);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(model.pictures().row(i).quality, cases[i].added);
        EXPECT_EQ(reopened->model.pictures().row(i).quality, cases[i].loaded);
    }
}

// A picture that fails must not leave a folder, file, thumbnail or row behind. Each bad file is
// tried as the start of a new show and then in an open one, since the first way also has to undo
// the folder.
TEST_F(ShowStoreTest, APictureThatCannotBeReadLeavesNoTrace)
{
    const QByteArray good = encodeJpeg(noisePicture(400, 300), 90);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool create;
    };
    const Case cases[] = {
        { "corrupt.jpg", "this is no picture at all", true },
        { "truncated.jpg", good.left(good.size() * 6 / 10), true },
        { "empty.jpg", "", true },
        { "huge.jpg", jpegDeclaring(40000, 40000), true },
        { "missing.jpg", "", false },
    };
    store.FAddingRows = true;
    model.FShowTitle = "Trip";
    const QString open = makeShow("Brindelux_0001", "Trip", { "a.jpg|x" });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = root + "in/" + c.name;
        if (c.create) {
            test::writeFile(source, c.bytes);
        }
        // As the first picture of a new show: not even the folder stays.
        model.clearShow();
        prompter.clear();
        EXPECT_EQ(store.AddPictureToShow(source, -1), -1);
        EXPECT_TRUE(model.FShowFolder.isEmpty());
        EXPECT_EQ(test::everyEntry(showsRoot), QStringList({ "Brindelux_0001" }));
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_TRUE(prompter.messages().first().contains(source));

        // Into an open show: its folder and rows stay as they were.
        ASSERT_TRUE(store.LoadShow(open));
        // Taken after the load, which may have added thumbnails of its own.
        const QStringList before = test::everyEntry(open);
        EXPECT_EQ(store.AddPictureToShow(source, -1), -1);
        EXPECT_EQ(test::everyEntry(open), before);
        EXPECT_EQ(model.pictures().count(), 1);
    }
}

TEST_F(ShowStoreTest, RemovingKeepsAPictureAnotherRowShowsAndItsThumbnail)
{
    const QString folder = makeShow("Brindelux_0001", "Trip", { "a.jpg|x", "b.jpg|y" });
    ASSERT_TRUE(store.LoadShow(folder));
    // The rows are now a, b, a, with two of them showing the same file. Removing row 0 leaves b, a
    // and keeps the file; removing row 1 then takes the last user of a.jpg, and the file goes
    // while its thumbnail stays.
    model.pictures().appendRow(model.pictures().row(0));
    int counted = 0;
    int removing = 0;
    store.hooks.pictureCountChanged = [&] { ++counted; };
    store.hooks.pictureRemoving = [&] { ++removing; };

    store.RemovePictureFromShow(0);
    EXPECT_TRUE(QFileInfo::exists(folder + "/a.jpg"));
    store.RemovePictureFromShow(1);
    EXPECT_FALSE(QFileInfo::exists(folder + "/a.jpg"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/_THUMB_a.jpg"));
    EXPECT_EQ(model.pictures().count(), 1);
    EXPECT_TRUE(model.showModified());
    EXPECT_EQ(removing, 2);
    EXPECT_EQ(counted, 2);

    // An index past the end is ignored: no row and no file is touched.
    store.RemovePictureFromShow(5);
    EXPECT_EQ(model.pictures().count(), 1);
    EXPECT_TRUE(QFileInfo::exists(folder + "/b.jpg"));
}

// A thumbnail can outlive its picture, and a new picture may get the freed name. Adding therefore
// has to make the thumbnail anew even when one of that name exists.
TEST_F(ShowStoreTest, APictureAddedAgainAfterRemovalGetsARowAndAFreshThumbnail)
{
    model.FShowTitle = "Trip";
    store.FAddingRows = true;
    writePicture(root + "in/sunset.jpg", 768, 1024);
    ASSERT_EQ(store.AddPictureToShow(root + "in/sunset.jpg", -1), 0);
    store.RemovePictureFromShow(0);
    // The thumbnail of the removed picture is still there under the same name.
    ASSERT_TRUE(QFileInfo::exists(model.FShowFolder + "/_THUMB_sunset.jpg"));

    writePicture(root + "other/sunset.jpg", 1024, 768);
    ASSERT_EQ(store.AddPictureToShow(root + "other/sunset.jpg", -1), 0);
    // The second picture lies on its side: 1024 * 70 / 768 is 93. The old thumbnail was 52 wide,
    // so reusing it would show here and in the file checked next.
    EXPECT_EQ(model.pictures().row(0).thumb.size(), QSize(93, 70));
    EXPECT_EQ(readJpegHeader(model.FShowFolder + "/_THUMB_sunset.jpg").size(), QSize(93, 70));
}

// A named pipe that lies where an untitled show's thumbnail was is never
// opened when the show is saved: opening it would wait for a writer for good.
TEST_F(ShowStoreTest, SavingAnUntitledShowNeverOpensAPipeNamedLikeItsThumbnail)
{
    const QString source = makeShow("pipe", "", { "a.jpg|First" });
    ASSERT_TRUE(store.LoadShow(source));
    const QByteArray pipe = QFile::encodeName(source + "/_THUMB_a.jpg");
    // The load has made this thumbnail, and removing it frees the name for the pipe.
    ASSERT_TRUE(QFile::remove(source + "/_THUMB_a.jpg"));
    ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
    // The writer's open returns once a reader has opened the pipe; it then
    // ends the pipe at once, so that a reader that opened it is not stuck.
    std::atomic<bool> openedByTheSave { false };
    std::atomic<bool> testReads { false };
    std::thread writer([&] {
        // Blocks until somebody opens the pipe for reading. The flag tells who it was: while
        // testReads is false, it can only have been the save.
        const int fd = ::open(pipe.constData(), O_WRONLY);
        if (fd >= 0) {
            openedByTheSave = !testReads;
            ::close(fd);
        }
    });
    ShowSettings s = model.settings();
    s.title = "My show";
    model.setSettings(s);
    model.setShowModified(true);
    // The result is not looked at, since this test is only about whether the pipe was opened.
    store.SaveShow(false);
    // Frees the writer when the save never opened the pipe.
    testReads = true;
    // Opening for reading without blocking returns at once even if no writer is there, so this
    // cannot hang. It comes after the flag is set, so a writer woken by it does not blame the
    // save.
    const int reader = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK);
    // The reading end stays open until the thread has ended. If the thread reached its open only
    // after an early close, it would wait forever, and so would this join.
    writer.join();
    if (reader >= 0) {
        ::close(reader);
    }
    EXPECT_FALSE(openedByTheSave);
}

} // namespace
} // namespace vx
