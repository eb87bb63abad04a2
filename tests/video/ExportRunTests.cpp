/*
 * Runs whole video exports on small generated shows and checks what they leave on disk and report
 * back. A fixture paints the pictures and fills a show snapshot, which goes with a PAL DVD format
 * into a run; the tests then read the key frames, transition frames, log or DVD folder. Some tests
 * call the conversion step alone, while others go through the full run, with a recorder hooked to
 * its callbacks before it starts. The endings checked in the full runs are abort and failure,
 * where frames and videos must be gone and no completion action may follow.
 */
#include "common/ErrorLog.h"
#include "common/RandomGen.h"
#include "effects/TransitionNames.h"
#include "platform/JpegIO.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"
#include "video/KeyFrames.h"
#include "video/VideoExport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>

using namespace vx;

namespace {

// A show of `count` patterned 640 x 480 pictures with captions, blue
// background, white captions 20 pixels above the bottom edge, branding on.
struct ShowFixture {
    // Used as a plain prefix for the paths below, so it has to end in a slash.
    QString root;
    ShowModel::Snapshot show;

    explicit ShowFixture(const QString& name, int count = 5)
    {
        root = test::freshDir(name);
        QDir().mkpath(root + QStringLiteral("show"));
        for (int i = 0; i < count; ++i) {
            QImage image(640, 480, QImage::Format_RGB32);
            image.fill(QColor(200, 40 * i, 20));
            QPainter painter(&image);
            // Twelve bars, each shifted down by picture number and wrapped after seven steps, so
            // that neighbouring pictures differ: the first bar starts at row 0 in picture 1 and at
            // row 30 in picture 2. No bar reaches below row 239, which leaves the lower half in
            // the plain fill colour.
            for (int k = 0; k < 12; ++k) {
                painter.fillRect(
                    QRect(50 * k, 30 * ((k + i) % 7), 40, 60), QColor(20 * k, 255 - 20 * k, 30 * i));
            }
            painter.end();
            PictureRow row;
            row.path = root + QStringLiteral("show/picture%1.jpg").arg(i + 1);
            writeJpeg(image, row.path, 90);
            row.text = QStringLiteral("Caption %1").arg(i + 1);
            row.time = QStringLiteral("4 sec");
            // Random effects, one drawing from the program's generator in every frame, and none.
            static const QString effects[] = { QStringLiteral("Random"), EnglishEffectName(77),
                EnglishEffectName(124), EnglishEffectName(65), QStringLiteral("deactivated") };
            // Five pictures get each effect once; in a show of eight, picture 6 starts again with
            // "Random".
            row.effect = effects[i % 5];
            show.pictures.push_back(row);
        }
        show.folders.dvdFolder = root + QStringLiteral("dvd/");
        show.folders.encoderFolder = root + QStringLiteral("dvd/encoder/");
        show.folders.workFolder = root + QStringLiteral("work/");
        show.showFolder = root + QStringLiteral("show");
        show.showTitle = QStringLiteral("Holiday");
        show.defaultTime = QStringLiteral("4");
        show.settings.backgroundColor = rgbColor(0, 0, 255);
        show.settings.textColor = rgbColor(255, 255, 255);
        show.settings.captionsVisible = true;
        show.settings.fontName = QStringLiteral("DejaVu Sans");
        show.settings.textOffset = 20;
        show.settings.branding = true;
    }

    QString encoder() const { return show.folders.encoderFolder; }
};

// Sorted by name, so that the lists of two folders holding the same frames can be compared entry
// by entry.
QStringList jpegs(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.jpg") }, QDir::Files, QDir::Name);
}

// Empty lines are dropped, so an index into the result counts only lines with text. A file that
// cannot be opened gives an empty list, which callers must check for before indexing.
QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Records what a run reports, and the completion actions it takes.
struct Recorder {
    QStringList status;
    QStringList memo;
    int beeps = 0;
    int burns = 0;
    int powerActions = 0;
    // Called after the line has been stored, so a line at which a test aborts is still found in
    // the status list.
    std::function<void(const QString&)> onStatus;

    // The callbacks keep this object's address: it must stay where it is, and not be replaced by a
    // copy, for as long as the run may report. A test that wants its own callback has to set it
    // after this call, or it is overwritten here.
    void attach(VideoExport& run)
    {
        run.callbacks.status = [this](const QString& s) {
            status << s;
            if (onStatus) {
                onStatus(s);
            }
        };
        run.callbacks.memo = [this](const QString& s) { memo << s; };
        run.callbacks.beep = [this] { ++beeps; };
        run.callbacks.burn = [this](const QString&, bool) { ++burns; };
        run.callbacks.powerAction = [this](int) { ++powerActions; };
    }
    bool anyCompletionAction() const { return beeps + burns + powerActions > 0; }
};

// Burning is not switched on here; tests that expect the burner to be called set burnEnabled
// themselves. The key frame test relies on this format giving frames of 720 x 576.
ExportFormat dvdPal()
{
    ExportFormat format;
    format.TargetName = QStringLiteral("DVD");
    format.pal = true;
    format.resolutionIndex = 4;
    return format;
}

} // namespace

TEST(ExportRun, KeyFramesHaveTheNamesSizeBackgroundAndCaptions)
{
    ShowFixture fixture(QStringLiteral("export-keyframes"));
    VideoExport run(fixture.show, dvdPal());
    ASSERT_TRUE(run.ConvertPicturesForVideo());

    const QString folder = fixture.encoder();
    for (int k = 0; k <= 6; ++k) { // blank start frame, five pictures, end picture
        SCOPED_TRACE(k);
        const QString path = folder + KeyFrameFileName(k);
        ASSERT_TRUE(QFile::exists(path));
        EXPECT_EQ(readJpegHeader(path).size(), QSize(720, 576));
    }
    EXPECT_FALSE(QFile::exists(folder + KeyFrameFileName(7)));

    // Has to agree with the style the run uses, or the band computed from it lies on the wrong
    // rows. The font and the offset of 20 repeat the fixture's settings; the fixture sets no font
    // size, so 18 must match what the run takes by itself.
    KeyFrameStyle style;
    style.frame = { 720, 576 };
    style.captions = true;
    style.fontName = QStringLiteral("DejaVu Sans");
    style.fontSize = 18;
    style.textOffset = 20;
    const QRect band = CaptionBand(style);
    // Leaves room around pure blue (0, 0, 255), since JPEG does not give colours back exactly.
    auto isBlue = [](QColor c) { return c.blue() > 220 && c.red() < 35 && c.green() < 35; };

    const QImage blank = decodeJpeg(folder + KeyFrameFileName(0));
    EXPECT_TRUE(isBlue(blank.pixelColor(360, 288)));

    const QImage first = decodeJpeg(folder + KeyFrameFileName(1));
    // A DVD shows its frames at 4:3: a 640 x 480 picture fills the whole
    // frame, with no background above or below it.
    EXPECT_FALSE(isBlue(first.pixelColor(360, 2)));
    // Picture 1 is filled with (200, 0, 20). Column 360 of 720 shows its column 320, where the
    // only bar covers rows 180 to 239, so the rows probed here show the plain fill, whose red of
    // 200 is far beyond the limit of 35.
    EXPECT_FALSE(isBlue(first.pixelColor(360, 30)));
    EXPECT_FALSE(isBlue(first.pixelColor(360, 573)));
    // The band is background except for the caption's white pixels.
    int white = 0;
    // Two rows at each edge of the band are left out. White pixels can only come from the caption:
    // nothing painted in picture 1 has more blue than 20, and the background has no red or green.
    for (int y = band.top() + 2; y <= band.bottom() - 2; ++y) {
        for (int x = 0; x < 720; ++x) {
            const QColor c = first.pixelColor(x, y);
            white += c.red() > 200 && c.green() > 200 && c.blue() > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 50);
    // Three pixels in from either side, where a short centred caption does not reach and the
    // background must show.
    EXPECT_TRUE(isBlue(first.pixelColor(3, band.center().y())));
    EXPECT_TRUE(isBlue(first.pixelColor(716, band.center().y())));
}

// Each pair of neighbouring key frames gets 20 transition frames. With branding the five pictures,
// the blank start and the end picture make 7 key frames and 6 pairs, so 7 + 20 * 6 = 127 files;
// without the end picture it is 6 + 20 * 5 = 106.
TEST(ExportRun, TransitionFramesPerPairIntoTheEndPictureOrNot)
{
    struct Case {
        bool branding;
        int keyFrames;
        int pairs;
    };
    for (const Case c : { Case { true, 7, 6 }, Case { false, 6, 5 } }) {
        SCOPED_TRACE(c.branding);
        ShowFixture fixture(QStringLiteral("export-transitions"));
        fixture.show.settings.branding = c.branding;
        VideoExport run(fixture.show, dvdPal());
        ASSERT_TRUE(run.ConvertPicturesForVideo());
        const QStringList files = jpegs(fixture.encoder());
        EXPECT_EQ(files.size(), c.keyFrames + 20 * c.pairs);
        for (int p = 0; p < c.pairs; ++p) {
            for (int counter = 1; counter <= 20; ++counter) {
                ASSERT_TRUE(files.contains(TransitionFrameFileName(p, counter, false)))
                    << p << " " << counter;
            }
        }
        // Pairs count from 0, so this name would belong to a pair after the last one.
        EXPECT_FALSE(files.contains(TransitionFrameFileName(c.pairs, 1, false)));
        EXPECT_FALSE(files.contains(QStringLiteral("Temp.jpg")));
    }
}

TEST(ExportRun, ParallelFramesAreIdenticalToASerialRun)
{
    ShowFixture fixture(QStringLiteral("export-parallel"));
    QByteArrayList results[2];
    int index = 0;
    for (const int threads : { 1, 4 }) {
        ShowModel::Snapshot show = fixture.show;
        show.folders.encoderFolder = fixture.root + QStringLiteral("enc%1/").arg(threads);
        // Seeded anew before each run, because some effects draw random numbers: without it the
        // second run would carry on where the first stopped, and its frames would differ whatever
        // the thread count.
        SetRandSeed(77);
        VideoExport run(show, dvdPal());
        run.threads = threads;
        ASSERT_TRUE(run.ConvertPicturesForVideo());
        for (const QString& name : jpegs(show.folders.encoderFolder)) {
            QFile file(show.folders.encoderFolder + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Two entries per file, name and then content, so the comparison also catches a frame
            // stored under another name. The 127 frames give 254 entries.
            results[index] << name.toUtf8() << file.readAll();
        }
        ++index;
    }
    EXPECT_EQ(results[0].size(), 2 * (7 + 6 * 20));
    EXPECT_TRUE(results[0] == results[1]);
}

// The abort is called from inside the status callback, which puts it at a known point of the run.
// With four threads the limit is as strict as with one: the status line of the next picture must
// not appear. Burning and shutdown are both asked for, so a completion action would show up if the
// abort let one through.
TEST(ExportRun, AbortStopsEveryStagePromptlyWithoutCompletion)
{
    struct Case {
        const char* abortAt; // the status line at which the user aborts
        int threads;
        const char* neverShown; // a later status line
    };
    const Case cases[] = {
        { "Converting Picture 2 of 8", 1, "Converting Picture 3 of 8" },
        { "Converting Picture 2 of 8", 4, "Converting Picture 3 of 8" },
        { "Calculating slides: Picture 3 of 8", 1, "Calculating slides: Picture 4 of 8" },
        { "Calculating slides: Picture 3 of 8", 4, "Calculating slides: Picture 4 of 8" },
        { "Add pictures to video", 4, "" }, // the encoder is told to stop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.abortAt);
        SCOPED_TRACE(c.threads);
        ShowFixture fixture(QStringLiteral("export-abort"), 8);
        fixture.show.settings.shutPC = true;
        ExportFormat format = dvdPal();
        format.burnEnabled = true;
        VideoExport run(fixture.show, format);
        run.threads = c.threads;
        run.BurnAfterMake = true;
        Recorder recorder;
        recorder.attach(run);
        recorder.onStatus = [&run, &c](const QString& s) {
            if (s == QString::fromLatin1(c.abortAt)) {
                run.AbortBitBtnClick();
            }
        };
        EXPECT_EQ(run.MakeVideo(), ExportEnd::Aborted);
        EXPECT_TRUE(run.Finished());
        // An abort counts as finished but not as failed; a missing picture sets both.
        EXPECT_FALSE(run.MakeFailed());
        EXPECT_FALSE(recorder.anyCompletionAction());
        EXPECT_TRUE(recorder.status.contains(QString::fromLatin1(c.abortAt)));
        // An empty text means that the case has no later status line to look for.
        if (*c.neverShown) {
            EXPECT_FALSE(recorder.status.contains(QString::fromLatin1(c.neverShown)));
        }
        EXPECT_TRUE(jpegs(fixture.encoder()).isEmpty());
        // Only files are listed, so the encoder folder, which lies inside the DVD folder, does not
        // count.
        EXPECT_TRUE(QDir(fixture.show.folders.dvdFolder).entryList(QDir::Files).isEmpty());
    }
}

TEST(ExportRun, AbortFromAnotherThreadEndsAStartedRun)
{
    ShowFixture fixture(QStringLiteral("export-abort-thread"), 8);
    VideoExport run(fixture.show, dvdPal());
    std::atomic<int> ends { 0 };
    std::atomic<bool> converting { false };
    run.callbacks.status = [&](const QString& s) {
        if (s.startsWith(QStringLiteral("Converting Picture"))) {
            converting = true;
        }
    };
    run.callbacks.finished = [&](ExportEnd end) {
        EXPECT_EQ(end, ExportEnd::Aborted);
        ++ends;
    };
    run.start();
    // Without this wait the abort could arrive before the run has begun converting, and the test
    // would not show that work under way is stopped.
    while (!converting.load()) {
        std::this_thread::yield();
    }
    run.AbortBitBtnClick();
    // Must come before the checks and before the locals go out of scope, since the callbacks refer
    // to them. The counter then shows that the end was reported exactly once.
    run.wait();
    EXPECT_EQ(ends.load(), 1);
    EXPECT_EQ(run.end(), ExportEnd::Aborted);
}

TEST(ExportRun, MissingPictureFailsTheRunWithoutCompletion)
{
    ShowFixture fixture(QStringLiteral("export-missing"));
    // Index 2 is the third picture, hence picture3.jpg in the failure text.
    const QString missing = fixture.show.pictures[2].path;
    QFile::remove(missing);
    VideoExport run(fixture.show, dvdPal());
    run.BurnAfterMake = true;
    run.ChkShutPC = true;
    Recorder recorder;
    recorder.attach(run);
    EXPECT_EQ(run.MakeVideo(), ExportEnd::Failed);
    EXPECT_TRUE(run.MakeFailed());
    EXPECT_TRUE(run.Finished());
    EXPECT_FALSE(recorder.anyCompletionAction());
    EXPECT_TRUE(run.failureText().contains(QStringLiteral("picture3.jpg")));
    EXPECT_TRUE(jpegs(fixture.encoder()).isEmpty());
    EXPECT_TRUE(QDir(fixture.show.folders.dvdFolder).entryList(QDir::Files).isEmpty());
    // The filter holds the full path of the removed picture, so entries about other files are not
    // counted. Exactly one is expected: the failure must be logged, and not repeated.
    EXPECT_TRUE(ProgramErrorLog()
                    .entries()
                    .filter(QStringLiteral("LoadFileException(DVDForm.ConvertPicture): ") + missing)
                    .size()
        == 1);
}

TEST(ExportRun, ExportLogIsStartedAfreshInTheWorkFolderForEachProductMode)
{
    for (const bool archive : { false, true }) {
        SCOPED_TRACE(archive);
        ShowFixture fixture(QStringLiteral("export-log"), 1);
        fixture.show.photoArchiveMode = archive;
        const QString path = fixture.show.folders.workFolder + (archive ? "Kestrovian.log" : "Vilmora.log");
        // The fixture only names the work folder, and opening a file does not create the folders
        // above it.
        QDir().mkpath(fixture.show.folders.workFolder);
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an old run\n");
        old.close();
        QFile::remove(fixture.show.pictures[0].path); // the run fails after its first steps
        VideoExport run(fixture.show, dvdPal());
        EXPECT_EQ(run.exportLogPath(), path);
        run.MakeVideo();
        const QStringList lines = readLines(path);
        // Stops the test if the log is short or unreadable, as the lines below are reached by
        // index. BEGIN as the first line shows that the old text was replaced and not added to.
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines[0], QStringLiteral("BEGIN"));
        EXPECT_EQ(lines[1], QStringLiteral("MODE: PAL DVD"));
        EXPECT_EQ(lines[3], QStringLiteral("START: Convert pictures for video"));
        EXPECT_TRUE(lines.filter(QStringLiteral("Bild konvertiert: Temp.jpg")).size() == 1);
    }
}

namespace {

// A small show whose video comes out in seconds.
ShowFixture shortShow(const QString& name)
{
    ShowFixture fixture(name, 2);
    // One second per picture and no transition effect keep the video short, for tests that have to
    // get past the encoder.
    for (PictureRow& row : fixture.show.pictures) {
        row.time = QStringLiteral("1 sec");
        row.effect = QStringLiteral("deactivated");
    }
    return fixture;
}

} // namespace

TEST(ExportRun, AnAbortWhileTheBurnerRunsKeepsTheComputerOn)
{
    ShowFixture fixture = shortShow(QStringLiteral("export-abort-burn"));
    fixture.show.settings.shutPC = true;
    ExportFormat format = dvdPal();
    format.burnEnabled = true;
    VideoExport run(fixture.show, format);
    run.BurnAfterMake = true;
    run.ChkShutPC = true;
    Recorder recorder;
    recorder.attach(run);
    // The user confirms the abort while the burner still writes the disc.
    run.callbacks.burn = [&](const QString&, bool) {
        ++recorder.burns;
        run.AbortBitBtnClick();
    };
    run.MakeVideo();
    EXPECT_EQ(recorder.burns, 1);
    // The shutdown must be decided after the burner returns: a choice made before it would miss
    // this abort and switch the computer off.
    EXPECT_EQ(recorder.powerActions, 0);
}

TEST(ExportRun, AFullDiskFailsTheRunAndLeavesNoVideo)
{
    test::SmallDisk disk;
    VX_SKIP_WITHOUT_SMALL_DISK(disk);
    ShowFixture fixture = shortShow(QStringLiteral("export-full-disk"));
    // Only the DVD folder moves to the small disk. The encoder folder stays under the fixture's
    // root, so its frames do not use up the little space left for the video.
    fixture.show.folders.dvdFolder = disk.path() + QStringLiteral("dvd/");
    QDir().mkpath(fixture.show.folders.dvdFolder);
    // Comes after the folder is made, which itself needs space on the disk.
    disk.fillLeaving(32 * 1024);
    VideoExport run(fixture.show, dvdPal());
    run.BurnAfterMake = true;
    run.ChkShutPC = true;
    Recorder recorder;
    recorder.attach(run);
    EXPECT_EQ(run.MakeVideo(), ExportEnd::Failed);
    EXPECT_TRUE(run.MakeFailed());
    EXPECT_FALSE(recorder.anyCompletionAction());
    // Hidden files are listed too, so a partial video left under a hidden name would also fail the
    // test.
    EXPECT_EQ(QDir(fixture.show.folders.dvdFolder).entryList(QDir::Files | QDir::Hidden), QStringList())
        << "no half-written video under the final name";
}
