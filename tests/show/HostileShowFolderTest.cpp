// Show folders are outside input: copied by hand, from a backup or another
// machine, they may hold links to anything, pipes and devices. Nothing of
// that may change a file outside the show, hang the program or make it read
// without end.
#include "common/AtomicFile.h"
#include "common/Language.h"
#include "common/PathUtils.h"
#include "platform/JpegIO.h"
#include "platform/ScriptedPrompter.h"
#include "show/AudioInfo.h"
#include "show/MusicList.h"
#include "show/ShowPictures.h"
#include "show/ShowStore.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace vx {
namespace {

// Ends the whole test program when a step takes longer than it may: a read
// that blocks on a pipe never returns by itself.
class Deadline {
public:
    // Starts the countdown at once on its own thread. The pointer what is copied but not its text,
    // so the text must outlive the object; the callers pass string literals.
    Deadline(int seconds, const char* what)
        : m_thread([this, seconds, what] {
            std::unique_lock lock(m_mutex);
            // The predicate is checked before the first sleep and after every wake-up. A step that
            // finishes before the thread gets this far is therefore noticed, and a spurious
            // wake-up does not end the wait early. The result is false only when the time is up
            // with m_finished still unset.
            if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; })) {
                std::fprintf(stderr, "HANG: %s took longer than %d s\n", what, seconds);
                // _Exit ends the process without destructors or exit handlers. A normal exit could
                // get stuck on the very thread that hangs, and the message above goes to stderr,
                // which is not buffered.
                std::_Exit(3);
            }
        })
    {
    }
    ~Deadline()
    {
        {
            // The flag is set under the mutex. Otherwise the change could fall between the
            // thread's check and its sleep, the notification would be lost and the destructor
            // would wait out the full time.
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        // The thread uses the mutex, the condition and the flag, so it must have ended before they
        // are destroyed. Destroying a thread that is still joinable would also terminate the
        // program.
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    // Must stay the last member. Members are initialised in order of declaration, and the thread
    // uses the three above as soon as it starts.
    std::thread m_thread;
};

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT leaves just this helper, not the calling test. The test is marked as failed
    // but runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

void writePicture(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it is filled before it is written.
    image.fill(QColor(200, 80, 20));
    writeJpeg(image, path, 90);
}

void link(const QString& target, const QString& path)
{
    // symlink does not look at the target, which is how the dangling links can be made. It fails
    // if path already exists.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0)
        << path.toStdString();
}

// What a file outside the show is: content, permissions and times.
struct Outside {
    QByteArray bytes;
    mode_t mode = 0;
    qint64 modifiedNs = 0;
    // The change time also moves when permissions or other metadata are touched, and setting the
    // modification time back moves it too. A write that is covered up afterwards therefore still
    // shows. The access time is left out because reading through a link is allowed.
    qint64 changedNs = 0;

    static Outside of(const QString& path)
    {
        // Zeroed first, so a path that lstat cannot examine gives mode 0, no bytes and zero times
        // instead of random values.
        struct stat info { };
        ::lstat(QFile::encodeName(path).constData(), &info);
        // lstat describes the entry itself and does not follow a link. Content is read for regular
        // files alone, as reading a folder has no meaning and reading a pipe could block. Times
        // become one number of nanoseconds: 2 s and 5 ns give 2000000005.
        return { S_ISREG(info.st_mode) ? readFileSnapshot(path).bytes : QByteArray(), info.st_mode,
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec };
    }
    bool operator==(const Outside&) const = default;
};

// A show whose folder holds, besides one real picture:
//   outside.jpg  -> a read-only picture outside the show
//   folder.jpg   -> a folder outside the show
//   pipe.jpg        a named pipe;  topipe.jpg -> it
//   zero.jpg     -> /dev/zero, endless
//   dangling.jpg -> nothing
//   Options.ini, Settings.ini -> read-only files outside the show
//   Audio.ini lists song.mp3 (-> the pipe), endless.wav (-> /dev/zero) and gone.mp3 (dangling)
class HostileShowFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is global to the program, so TearDown puts it back for the tests that
        // follow. The expected message texts depend on it.
        m_savedLanguage = CurrentLanguage();
        SetCurrentLanguage(kEnglish);
        QDir().mkpath(show);
        QDir().mkpath(outside + "folder.jpg");
        QDir().mkpath(root + "temp/");
        model.folders.showsRoot = showsRoot;
        model.folders.tempFolder = root + "temp/";
        store.hooks.fontFamilies = [] { return QStringList { "Arial" }; };

        writePicture(outside + "picture.jpg", 320, 240);
        // The Secret line is a marker: the saving test looks for it in the show's own copy to
        // prove that the content read through the link was kept.
        writeBytes(outside + "Options.ini", "[Brindelux]\nEffect0=Fade\nTime0=7\nSecret=outside\n");
        writeBytes(outside + "Settings.ini", "[SETTINGS]\nTextOffset=12\nSecret=outside\n");
        for (const char* name : { "picture.jpg", "Options.ini", "Settings.ini" }) {
            // Has to follow the writing above, since a read-only file could not be opened for
            // writing. It also moves the change time, so it must come before the snapshot at the
            // end.
            QFile::setPermissions(outside + name, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        writeBytes(show + "Vilmora.ini", "[VILMORA]\nTitel=Hostile\nTime=5\n");
        // Each line is a file name and a text. The texts differ, so a test can tell from them
        // which rows survived loading.
        writeBytes(show + "Pictures.ini",
            "real.jpg|mine\noutside.jpg|theirs\nfolder.jpg|f\npipe.jpg|p\ntopipe.jpg|tp\nzero.jpg|z\n"
            "dangling.jpg|d\n");
        writePicture(show + "real.jpg", 160, 120);
        link(outside + "picture.jpg", show + "outside.jpg");
        link(outside + "folder.jpg", show + "folder.jpg");
        // Nothing ever opens the other end, so a plain blocking open for reading would wait for
        // ever.
        ASSERT_EQ(::mkfifo(QFile::encodeName(show + "pipe.jpg").constData(), 0600), 0);
        link(show + "pipe.jpg", show + "topipe.jpg");
        link("/dev/zero", show + "zero.jpg");
        link(outside + "nothing.jpg", show + "dangling.jpg");
        link(outside + "Options.ini", show + "Options.ini");
        link(outside + "Settings.ini", show + "Settings.ini");
        writeBytes(show + "Audio.ini", "song.mp3\nendless.wav\ngone.mp3\n");
        link(show + "pipe.jpg", show + "song.mp3");
        link("/dev/zero", show + "endless.wav");
        link(outside + "gone.mp3", show + "gone.mp3");
        // Taken last, when everything outside is in place. A test that adds something outside
        // itself must take it again.
        before = outsideNow();
    }
    void TearDown() override { SetCurrentLanguage(m_savedLanguage); }

    std::map<QString, Outside> outsideNow() const
    {
        std::map<QString, Outside> state;
        // Hidden entries are included so that a leftover temporary file with a leading dot is
        // noticed too. Comparing two of these maps finds added and missing names as well as
        // changed ones. For folder.jpg the folder's own times reveal an entry created or removed
        // directly in it.
        for (const QString& name :
            QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            state[name] = Outside::of(outside + name);
        }
        return state;
    }

    // The paths build on one another and store takes model, so the order of these members matters.
    QString root = test::freshDir("hostile");
    QString showsRoot = root + "shows/";
    QString show = showsRoot + "Brindelux_0001/";
    QString outside = root + "outside/";
    std::map<QString, Outside> before;
    ShowModel model;
    ShowStore store { model };
    ScriptedPrompter prompter;
    QString m_savedLanguage;
};

TEST_F(HostileShowFolderTest, OpeningShowsTheRegularPicturesAndChangesNothingOutside)
{
    {
        // The inner block limits the time to the loading alone. The object needs a name, because
        // an unnamed one would be destroyed at the end of its own statement.
        const Deadline deadline(20, "opening the show");
        ASSERT_TRUE(store.LoadShow(show));
    }
    QStringList texts;
    for (const PictureRow& row : model.pictures().rows()) {
        texts << row.text;
    }
    // Seven pictures are listed. The real one and the link to a regular file stay, in their listed
    // order; the folder, the two pipe names, the device and the dangling link are dropped.
    EXPECT_EQ(texts, QStringList({ "mine", "theirs" }));
    EXPECT_EQ(model.settings().textOffset, 12) << "a link to a file is still read";
    EXPECT_TRUE(QFileInfo::exists(show + "_THUMB_outside.jpg"));
    // exists follows links and isSymLink looks at the name itself, so both checks are needed to
    // show that the thumbnail is a file of the show's own.
    EXPECT_FALSE(QFileInfo(show + "_THUMB_outside.jpg").isSymLink());
    EXPECT_TRUE(outsideNow() == before);
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('\n').toStdString();
}

TEST_F(HostileShowFolderTest, SavingReplacesLinksInsteadOfWritingThroughThem)
{
    // The shows root's settings file is a link out of the shows root as well.
    link(outside + "Settings.ini", showsRoot + "Settings.ini");
    {
        const Deadline deadline(20, "opening and saving the show");
        ASSERT_TRUE(store.LoadShow(show));
        // Nothing is edited here, so the show is marked as changed by hand before saving.
        model.setShowModified(true);
        ASSERT_TRUE(store.SaveShow(false)) << prompter.messages().join('\n').toStdString();
    }
    for (const char* name : { "Options.ini", "Settings.ini", "Vilmora.ini", "Pictures.ini" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(QFileInfo(show + name).isSymLink());
        // isFile follows links and would be true for a link to a regular file, which is why the
        // check above is made as well.
        EXPECT_TRUE(QFileInfo(show + name).isFile());
    }
    // The show's own copy keeps what it read through the link.
    EXPECT_TRUE(readFileSnapshot(show + "Options.ini").bytes.contains("Secret=outside"));
    EXPECT_TRUE(outsideNow() == before);
    EXPECT_TRUE(QFileInfo(show + "outside.jpg").isSymLink()) << "a picture link stays a link";
    EXPECT_FALSE(QFileInfo(showsRoot + "Settings.ini").isSymLink());
    EXPECT_TRUE(readFileSnapshot(showsRoot + "Settings.ini").bytes.contains("Secret=outside"));
}

TEST_F(HostileShowFolderTest, RemovingAPictureRemovesTheLinkOnly)
{
    ASSERT_TRUE(store.LoadShow(show));
    // Row numbers count the loaded rows: real.jpg is 0 and outside.jpg is 1. This makes sure the
    // removal below hits the link.
    ASSERT_EQ(model.pictures().row(1).text, "theirs");
    store.RemovePictureFromShow(1);
    EXPECT_FALSE(QFileInfo(show + "outside.jpg").isSymLink());
    EXPECT_FALSE(QFileInfo::exists(show + "outside.jpg"));
    EXPECT_TRUE(outsideNow() == before) << "the target stays read-only and unchanged";

    // A leftover thumbnail that is a link goes as a link too.
    link(outside + "picture.jpg", show + "_THUMB_gone.jpg");
    // The folder has no gone.jpg, which makes this thumbnail an orphan.
    DeleteOrphanThumbnails(show);
    EXPECT_FALSE(QFileInfo(show + "_THUMB_gone.jpg").isSymLink());
    EXPECT_TRUE(outsideNow() == before);
}

TEST_F(HostileShowFolderTest, ThumbnailsAndPictureFactsSkipEverythingButRegularFiles)
{
    for (const char* name : { "folder.jpg", "pipe.jpg", "topipe.jpg", "zero.jpg", "dangling.jpg" }) {
        SCOPED_TRACE(name);
        const Deadline deadline(10, name);
        // These calls go straight to the picture functions without loading the show, so each must
        // refuse such a file by itself and not rely on the filtering done by LoadShow.
        const PictureFacts made
            = MakeThumbnailFile(show + name, show + "_THUMB_" + name, model.folders.tempFolder);
        EXPECT_FALSE(made.ok);
        EXPECT_FALSE(QFileInfo::exists(show + "_THUMB_" + name));
        EXPECT_FALSE(ReadPictureFacts(show + name).ok);
        EXPECT_TRUE(JpegToBmp(show + name).isNull());
    }
    // A thumbnail name that is a link is replaced, never written through.
    link(outside + "picture.jpg", show + "_THUMB_real.jpg");
    const PictureFacts real
        = MakeThumbnailFile(show + "real.jpg", show + "_THUMB_real.jpg", model.folders.tempFolder);
    EXPECT_TRUE(real.ok) << real.error.toStdString();
    EXPECT_FALSE(QFileInfo(show + "_THUMB_real.jpg").isSymLink());
    // The picture outside is 240 high. A height of 70 shows that the name now leads to the new
    // thumbnail.
    EXPECT_EQ(readJpegHeader(show + "_THUMB_real.jpg").size().height(), 70);
    const PictureFacts linked
        = MakeThumbnailFile(show + "outside.jpg", show + "_THUMB_outside.jpg", model.folders.tempFolder);
    // A link to a regular picture is a valid source; it is the kind of file behind the name that
    // decides.
    EXPECT_TRUE(linked.ok) << linked.error.toStdString();
    EXPECT_TRUE(outsideNow() == before);
}

TEST_F(HostileShowFolderTest, MusicThatIsNoRegularFileIsNeverRead)
{
    for (const char* name : { "song.mp3", "endless.wav", "gone.mp3", "pipe.jpg" }) {
        SCOPED_TRACE(name);
        const Deadline deadline(10, name);
        // Covers a link to a pipe, a link to an endless device, a dangling link and the pipe
        // itself, under both music and picture extensions.
        const AudioInfo info = AudioInfo::Analyse(show + name);
        EXPECT_FALSE(info.valid);
        EXPECT_EQ(info.durationMs, 0);
    }
    EXPECT_TRUE(outsideNow() == before);
}

TEST_F(HostileShowFolderTest, DeletingMusicRemovesTheLinkOnly)
{
    writeBytes(outside + "song.mp3", "not really music");
    QFile::setPermissions(outside + "song.mp3", QFile::ReadOwner | QFile::ReadGroup);
    // The new file and its permissions came after the snapshot in SetUp, so it is taken again;
    // otherwise the comparison at the end would fail.
    before = outsideNow();
    link(outside + "song.mp3", show + "linked.mp3");
    // The show is not loaded here. The folder and the single music row are set by hand to give the
    // list just what it needs.
    model.FShowFolder = withoutTrailingSlash(show);
    model.audio().setRows({ AudioRow { "linked.mp3", {}, {}, {}, show + "linked.mp3", {} } });
    MusicList list(model);
    // The answer has to be in place before the deletion asks for it.
    prompter.answerButton(Yes);
    {
        const Deadline deadline(10, "deleting music");
        list.DeleteAudioBitBtnClick({ 0 });
    }
    EXPECT_EQ(model.audio().count(), 0);
    EXPECT_FALSE(QFileInfo(show + "linked.mp3").isSymLink());
    EXPECT_TRUE(outsideNow() == before) << "the target keeps its content and stays read-only";
    EXPECT_FALSE(QFileInfo(show + "Audio.ini").isSymLink());
}

// A pipe, a device or a folder named like a photo is named for what it is
// when it is added to a show, at once and without a trace; only a name that
// leads nowhere is a missing file.
TEST_F(HostileShowFolderTest, AddingAPipeOrADeviceSaysItIsNoPictureFile)
{
    const char* const notAPicture = "This is not a picture file.";
    const char* const missing = "The file does not exist.";
    const struct {
        const char* file;
        const char* reason;
    } cases[] = { { "pipe.jpg", notAPicture }, { "topipe.jpg", notAPicture }, { "zero.jpg", notAPicture },
        { "folder.jpg", notAPicture }, { "dangling.jpg", missing }, { "never.jpg", missing } };
    model.FShowTitle = "New";
    store.FAddingRows = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        prompter.clear();
        {
            const Deadline deadline(10, c.file);
            EXPECT_EQ(store.AddPictureToShow(show + c.file, -1), -1);
        }
        // The whole list is compared, so a second message or a missing one fails too.
        EXPECT_EQ(prompter.messages(),
            QStringList(QStringLiteral("The picture cannot be added to the show.\n\n") + show + c.file
                + QStringLiteral("\n") + QString::fromUtf8(c.reason)));
        // No show folder is set before the first attempt, and a refused picture must not cause one
        // to be created. The listing after the loop checks the same on disk.
        EXPECT_TRUE(model.FShowFolder.isEmpty());
    }
    EXPECT_EQ(QDir(showsRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList({ "Brindelux_0001" }));

    SetCurrentLanguage(kGerman);
    prompter.clear();
    // The reason inside the message must follow the language as well as the sentence around it.
    EXPECT_EQ(store.AddPictureToShow(show + "zero.jpg", -1), -1);
    EXPECT_EQ(prompter.messages(),
        QStringList(QStringLiteral("Das Bild kann nicht in die Vorführung aufgenommen werden.\n\n") + show
            + QStringLiteral("zero.jpg\nDies ist keine Bilddatei.")));
    EXPECT_TRUE(outsideNow() == before);
}

TEST_F(HostileShowFolderTest, AShowFileThatIsAPipeCountsAsMissing)
{
    struct Case {
        const char* file;
        bool opens; // Pictures.ini is needed; the others fall back to defaults
    } cases[] = { { "Vilmora.ini", true }, { "Options.ini", true }, { "Settings.ini", true },
        { "Pictures.ini", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The content is read through the link where there is one. The file is put back as a
        // regular one after its round, so each round has a single pipe among these four files.
        const QString saved = readFileSnapshot(show + c.file).bytes;
        // mkfifo fails on an existing name, so that goes first. For a link, remove takes away the
        // link and leaves its target.
        QFile::remove(show + c.file);
        ASSERT_EQ(::mkfifo(QFile::encodeName(show + c.file).constData(), 0600), 0);
        prompter.clear();
        {
            const Deadline deadline(10, c.file);
            EXPECT_EQ(store.LoadShow(show), c.opens);
        }
        // Falling back to defaults is silent, while a show that cannot be opened must say so.
        EXPECT_EQ(prompter.messages().isEmpty(), c.opens);
        // The pipe must go before the file is written back: opening it for writing would block, as
        // nobody reads from it.
        QFile::remove(show + c.file);
        writeBytes(show + c.file, saved.toUtf8());
    }
    EXPECT_TRUE(outsideNow() == before);
}

TEST(ShowPicturesShapes, AnExtremelyWidePictureGetsABoundedThumbnail)
{
    const QString dir = test::freshDir("wide");
    // Scaled to a height of 70, 60000 x 2 would become 2100000 wide, and 2 x 60000 would come to
    // about 0.002, which rounds to nothing. The width must therefore be held between 1 and 4096.
    for (const QSize size : { QSize(60000, 2), QSize(2, 60000) }) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(dir + "p.png"));
        const PictureFacts facts = MakeThumbnailFile(dir + "p.png", dir + "t.jpg", dir);
        ASSERT_TRUE(facts.ok) << facts.error.toStdString();
        // The facts report the size of the source picture, not that of the thumbnail.
        EXPECT_EQ(QSize(facts.width, facts.height), size);
        const QSize thumbnail = readJpegHeader(dir + "t.jpg").size();
        EXPECT_EQ(thumbnail.height(), 70);
        EXPECT_GE(thumbnail.width(), 1);
        EXPECT_LE(thumbnail.width(), 4096);
    }
}

} // namespace
} // namespace vx
