#include "common/FileFixtures.h"
#include "common/Language.h"
#include "common/PrivateFolders.h"
#include "composer/AnweisungForm.h"
#include "composer/DVDForm.h"
#include "composer/MainForm.h"
#include "composer/StartupSequence.h"
#include "platform/JpegIO.h"
#include "platform/ScriptedPrompter.h"
#include "show/ShowStore.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"
#include "support/WaitForState.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPushButton>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using vx::test::everyEntry;
using vx::test::freshDir;
using vx::test::writeFile;

// The built program gets SIGTERM, as at a logout: it ends as its close does
// (the window's place and the program settings written, exit code 0) and
// leaves no temporary folder. Once its window was there, its start removed
// the temporary folder of a run that is gone and kept that of one that still
// holds it.
TEST(EndSignal, SigtermEndsTheProgramAsItsCloseAndLeavesNoTemporaryFolder)
{
    const QString root = freshDir("sigterm");
    const QString tmp = root + "tmp/";
    const QString ended = "vilmorix-999999999-AbCdEf";
    const QString running = "vilmorix-999999999-GhIjKl";
    writeFile(tmp + ended + "/.lock", vx::thisMachine() + '\n');
    writeFile(tmp + running + "/.lock", vx::thisMachine() + '\n');
    const int held = ::open(QFile::encodeName(tmp + running + "/.lock").constData(), O_RDWR | O_CLOEXEC);
    ASSERT_TRUE(vx::takeOwnerLock(held));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const QString name : { "appdata", "work", "documents", "desktop", "system" }) {
        env.insert("VILMORIX_" + name.toUpper() + "_DIR", root + name + "/");
    }
    env.insert("TMPDIR", root + "tmp");
    env.insert("LANG", "en_US.UTF-8");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(root);
    program.start(QStringLiteral(VILMORIX_EXE), {});
    ASSERT_TRUE(program.waitForStarted());
    // Its temporary folder is made by the main window, after the handler is
    // in place; the sweep of the start clears the ended run's once the window is there.
    const QString own = QStringLiteral("vilmorix-%1-").arg(program.processId());
    ASSERT_TRUE(vx::test::processEventsUntil([&] {
        return (!everyEntry(tmp).filter(own).isEmpty() && everyEntry(tmp).filter(ended).isEmpty())
            || program.state() == QProcess::NotRunning;
    })) << "the folder of an ended run stays";
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    EXPECT_EQ(everyEntry(tmp).filter(running), QStringList({ running }));

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the signal ended it as a kill does";
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(everyEntry(tmp), QStringList({ running }));
    const QString data = root + "appdata/ORBANIX/Vilmorix/";
    EXPECT_TRUE(vx::test::readRaw(data + "WindowPos.ini").contains("MainForm"))
        << "the window's place was not saved";
    EXPECT_TRUE(QFileInfo::exists(data + "Generator.ini")) << "the program settings were not saved";
    // It saved its settings on a file system with unnamed files: it noted no
    // place at all, and the next start has none of this run to look into.
    EXPECT_FALSE(QFileInfo::exists(root + "work/state/places")) << "the run noted places";
    EXPECT_FALSE(QFileInfo::exists(root + "work/private-places")) << "the run noted places";
    ::close(held);
}

// A main window made as the start makes it, in English, in a fresh folder;
// the language is set back when it goes.
struct EnglishMainWindow {
    explicit EnglishMainWindow(const QString& name)
        : base(freshDir(name))
    {
        languageLoaded = vx::LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini");
        vx::SetCurrentLanguage(vx::kEnglish);
        context.identity = vx::ProgramIdentity::fromInvocation("/opt/vilmorix");
        context.dataFolder = base + "data/";
        context.edition = vx::ConfigureEdition(vx::kEnglish, false, false, base, "1.0");
        form = std::make_unique<vx::TMainForm>(context);
    }
    ~EnglishMainWindow()
    {
        form.reset();
        vx::SetCurrentLanguage(saved);
        vx::LoadLanguageFile("/nonexistent/Language.ini");
    }

    QString saved = vx::CurrentLanguage();
    QString base;
    bool languageLoaded = false;
    vx::StartupContext context;
    std::unique_ptr<vx::TMainForm> form;
};

// In the program: the end for SIGTERM saves the open show and the settings
// as a close does, asks nothing (not even about a running video) and shows
// no window; while a long step runs (the busy cursor is up) it waits for it.
TEST(EndSignal, TheEndSavesTheShowAsksNothingAndWaitsForABusyStep)
{
    EnglishMainWindow window("endsignal");
    ASSERT_TRUE(window.languageLoaded);
    const QString& base = window.base;
    const vx::StartupContext& context = window.context;
    std::unique_ptr<vx::TMainForm>& form = window.form;
    int terminated = -1;
    int advertisements = 0;
    int settingsWritten = 0;
    int asked = 0;
    form->Terminate = [&](int code) { terminated = code; };
    form->ShowAdvertisement = [&](const QString&) { ++advertisements; };
    form->ExecModal = [](QDialog*) { return int(QDialog::Rejected); };
    form->SetProgramIdentity(context.edition);
    const auto write = form->WriteProgramSettings;
    form->WriteProgramSettings = [&] {
        ++settingsWritten;
        write();
    };
    form->VideoExportRunning = [] { return true; };
    form->ConfirmAbortVideo = [&] { return ++asked, false; };

    // A show with a picture, changed and not saved yet.
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    vx::writeJpeg(image, base + "lake.jpg", 90);
    form->CreateNewShow("Lakes");
    form->store().FAddingRows = true;
    ASSERT_EQ(form->store().AddPictureToShow(base + "lake.jpg", -1), 0);
    form->store().FAddingRows = false;
    form->model().markModified();
    const QString show = form->model().FShowFolder;
    settingsWritten = 0;
    vx::ScriptedPrompter prompter;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    form->EndForSignal();
    EXPECT_EQ(terminated, -1) << "a long step was cut off";
    QApplication::restoreOverrideCursor();
    ASSERT_TRUE(vx::test::processEventsUntil([&] { return terminated != -1; }));

    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(advertisements, 0);
    EXPECT_GE(settingsWritten, 1);
    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_TRUE(vx::test::readRaw(show + "/Vilmora.ini").contains("Lakes")) << "the show was not saved";
    EXPECT_TRUE(QFileInfo::exists(show + "/lake.jpg"));
}

// Counts the times a window is shown.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget* watched) { watched->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        shown += event->type() == QEvent::Show ? 1 : 0;
        return false;
    }
};

// SIGTERM while a video is made (the busy cursor stays up for the whole run,
// longer than a logout waits): the video is given up as the close's "abort"
// answer gives it up, without a question or a result window, its partial
// files go with its run, and the program ends once the run has stopped.
TEST(EndSignal, AVideoBeingMadeIsGivenUpAndTheEndFollows)
{
    EnglishMainWindow window("endsignal-video");
    ASSERT_TRUE(window.languageLoaded);
    const QString& base = window.base;
    const vx::StartupContext& context = window.context;
    std::unique_ptr<vx::TMainForm>& form = window.form;
    int terminated = -1;
    form->Terminate = [&](int code) { terminated = code; };
    form->ShowAdvertisement = [](const QString&) {};
    form->ExecModal = [](QDialog*) { return int(QDialog::Rejected); };
    form->SetProgramIdentity(context.edition);
    ShowCounter resultWindow(form->AnweisungForm);

    // A show long enough that its run is still busy when the end comes.
    vx::ShowModel::Snapshot show;
    for (int i = 0; i < 10; ++i) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(QColor(20 * i, 120, 200));
        vx::PictureRow row;
        row.path = base + QStringLiteral("show/picture%1.jpg").arg(i + 1);
        QDir().mkpath(base + "show");
        ASSERT_TRUE(image.save(row.path, "JPG"));
        row.time = QStringLiteral("10 sec");
        show.pictures.push_back(row);
    }
    show.folders.dvdFolder = base + "dvd/";
    show.folders.encoderFolder = base + "dvd/encoder/";
    show.folders.workFolder = base + "work/";
    QDir().mkpath(show.folders.encoderFolder);
    QDir().mkpath(show.folders.workFolder);
    show.showFolder = base + "show";
    show.showTitle = "Lakes";
    show.defaultTime = "10";
    vx::ScriptedPrompter prompter;
    bool runEnded = false;
    QObject::connect(form->DVDForm, &vx::TDVDForm::finished, [&] { runEnded = true; });
    form->DVDForm->MakeVideo(show, vx::ExportFormat {});
    // Once its encoder has started, the run shows its abort button.
    ASSERT_TRUE(
        vx::test::processEventsUntil([&] { return !form->DVDForm->AbortBitBtn->isHidden() || runEnded; }));
    ASSERT_FALSE(runEnded) << "the run ended before the end came";

    form->EndForSignal();
    ASSERT_TRUE(vx::test::processEventsUntil([&] { return terminated != -1; }));

    EXPECT_EQ(terminated, 0);
    EXPECT_FALSE(form->DVDForm->isRunning());
    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_EQ(resultWindow.shown, 0) << "a result window waits for the user";
    const QStringList left = everyEntry(base + "dvd/");
    if (left != QStringList({ "encoder" })) {
        // On a busy machine the encoder can finish the whole video between the
        // abort button showing and the end: that video is kept as it was
        // published, never a part of one.
        ASSERT_FALSE(form->DVDForm->VideoFile.isEmpty())
            << "a partial video stays: " << left.join(", ").toStdString();
        EXPECT_EQ(left, QStringList({ "encoder", QFileInfo(form->DVDForm->VideoFile).fileName() }));
    }
}

} // namespace
