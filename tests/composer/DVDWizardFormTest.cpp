/*
 * Tests the wizard page that turns a chosen target into an export. SelectTarget() or a click on a
 * radio button applies the presets, exportFormat() gathers the controls into an ExportFormat, and
 * WeiterBitBtnClick() hands that on through the startExport signal, after its questions and after
 * writing the picture list. The fixture gives the page five pictures in a fresh folder and
 * collects each emitted format in started, so a test can tell whether an export began and with
 * what. Tests that expect a question create a ScriptedPrompter and queue the answers before the
 * click.
 */
#include "composer/DVDWizardForm.h"

#include "common/Language.h"
#include "composer/FormatHelpForm.h"
#include "show/ShowFiles.h"
#include "show/ShowModel.h"
#include "platform/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "video/EncodingBackends.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <optional>

namespace vx {
namespace {

class DVDWizardFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedLanguage = CurrentLanguage();
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
        SetCurrentLanguage(kEnglish);
        model.FShowFolder = test::freshDir("dvdwizard");
        setPictures(5, "4 sec");
        form = std::make_unique<TDVDWizardForm>();
        // The page holds a plain pointer. The model must outlive it, which TearDown ensures by
        // resetting the form while the fixture's members still exist.
        form->model = &model;
        // The lambda writes into the fixture, so the connection must not outlast it; it ends when
        // the form is destroyed.
        QObject::connect(form.get(), &TDVDWizardForm::startExport,
            [this](const ExportFormat& format) { started.push_back(format); });
    }
    void TearDown() override
    {
        form.reset();
        SetCurrentLanguage(m_savedLanguage);
        LoadLanguageFile("/nonexistent/Language.ini");
    }

    // Replaces all rows at once; a count of 0 leaves an empty list. The rows only name pic0.jpg,
    // pic1.jpg and so on, and no picture file is written, so a test built on them must not need
    // the images. The time is text such as "4 sec".
    void setPictures(int count, const QString& time)
    {
        std::vector<PictureRow> rows;
        for (int i = 0; i < count; ++i) {
            PictureRow row;
            row.path = model.FShowFolder + QStringLiteral("/pic%1.jpg").arg(i);
            row.time = time;
            row.text = QStringLiteral("Caption %1").arg(i);
            rows.push_back(row);
        }
        model.pictures().setRows(rows);
    }

    ShowModel model;
    std::unique_ptr<TDVDWizardForm> form;
    std::vector<ExportFormat> started;

private:
    QString m_savedLanguage;
};

// Each target as the device page selects it: its presets and the export
// format Next hands on.
TEST_F(DVDWizardFormTest, TargetPresetsReachTheExportFormat)
{
    struct Case {
        const char* target;
        bool pal;
        int resolution; // expected resolution index (-1: unchanged from 7)
        int format; // grpFormats
        bool burnEnabled;
        bool qualityEnabled;
        bool threeGpShown;
        bool resolutionEnabled;
    };
    const Case cases[] = {
        { "VCD", true, 11, 0, true, false, false, false },
        { "VCD", false, 12, 0, true, false, false, false },
        { "SVCD", true, 13, 1, true, false, false, false },
        { "SVCD", false, 14, 1, true, false, false, false },
        { "DVD", true, 4, 2, false, true, false, false },
        { "DVD", false, 6, 2, false, true, false, false },
        { "DIVX4", true, -1, 4, false, true, false, true },
        { "FLV", true, -1, 5, false, true, false, true },
        { "MP4", false, -1, 8, false, true, false, true },
        { "3GP", true, -1, 3, false, true, true, true },
        { "WMV", true, -1, 13, false, true, false, true },
        { "PSP", true, 15, 9, false, true, false, false },
        { "PSP", false, 15, 9, false, true, false, false },
        { "IPOD", true, 10, 6, false, true, false, false },
        { "IPAD", true, 16, 6, false, true, false, false },
        { "SWF", true, -1, 12, false, true, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + (c.pal ? " PAL" : " NTSC"));
        // No preset in the table leads to 7, so starting there separates a preset that sets the
        // resolution from one that leaves it: VCD with PAL must move to 11, FLV must stay at 7.
        // The form is reused for all cases, so this also wipes what the former case left.
        form->CbResolution->setCurrentIndex(7);
        (c.pal ? form->PalRadioButton : form->NTSCRadioButton)->setChecked(true);
        // The flag is up only while the target is selected, and down again before the results are
        // read.
        form->DrivenByDevicePage = true;
        form->SelectTarget(c.target);
        form->DrivenByDevicePage = false;
        EXPECT_EQ(form->TargetName, c.target);
        EXPECT_EQ(form->checkedTarget(), c.target);
        EXPECT_EQ(form->grpFormats->currentIndex(), c.format);
        EXPECT_EQ(form->CbResolution->currentIndex(), c.resolution < 0 ? 7 : c.resolution);
        EXPECT_EQ(form->ChkBurn->isEnabled(), c.burnEnabled);
        EXPECT_EQ(form->CbCodecQual->isEnabled(), c.qualityEnabled);
        EXPECT_EQ(form->CbResolution->isEnabled(), c.resolutionEnabled);
        // The form is not shown here, so isVisible() would be false in every case. isVisibleTo()
        // asks whether the list would appear if the form did.
        EXPECT_EQ(form->Cb3gpResolutions->isVisibleTo(form.get()), c.threeGpShown);
        EXPECT_FALSE(form->CbCodecs->isEnabled());
        EXPECT_FALSE(form->BtnCodecSettings->isEnabled());

        const ExportFormat format = form->exportFormat();
        EXPECT_EQ(format.TargetName, c.target);
        EXPECT_EQ(format.pal, c.pal);
        EXPECT_EQ(format.resolutionIndex, c.resolution < 0 ? 7 : c.resolution);
        EXPECT_EQ(format.burnEnabled, c.burnEnabled);
        // None of the targets in the table is the AVI choice DIVX, so no compressor may reach the
        // format.
        EXPECT_TRUE(format.compressor.isEmpty());
    }
}

TEST_F(DVDWizardFormTest, NormClickReappliesThePresets)
{
    form->SelectTarget("DVD");
    // click() emits clicked() as a user's click does, which setChecked() would not. The DVD preset
    // must follow the norm both ways: 6 for NTSC, 4 for PAL, the numbers of the table above.
    form->NTSCRadioButton->click();
    EXPECT_EQ(form->CbResolution->currentIndex(), 6);
    form->PalRadioButton->click();
    EXPECT_EQ(form->CbResolution->currentIndex(), 4);
}

TEST_F(DVDWizardFormTest, PspPresetIgnoresTheFormerList)
{
    form->SelectTarget("DIVX4");
    // DIVX4 leaves the resolution free, so 0 stands as a user's own choice that the PSP preset has
    // to replace with 15.
    form->CbResolution->setCurrentIndex(0);
    form->PSPRadioButton->click();
    EXPECT_EQ(form->CbResolution->currentIndex(), 15);
    EXPECT_EQ(form->grpFormats->currentText(), "PSP");
    EXPECT_EQ(form->exportFormat().TargetName, "PSP");
}

// The other choices of the page, each reaching its field of the format.
TEST_F(DVDWizardFormTest, PageChoicesReachTheExportFormat)
{
    // Entry 0 of the list is "No Compression", so one less than the count is the number of real
    // compressors. It depends on the machine and may be 0; the cases below then leave entry 1
    // alone.
    const int compressors = form->CbCodecs->count() - 1;
    struct Case {
        const char* name;
        // choose acts on a page as a user would, and check looks at the format that comes out.
        // Both run on a page made for that case, so the order of the cases does not matter.
        std::function<void(TDVDWizardForm&)> choose;
        std::function<void(const ExportFormat&)> check;
    };
    const Case cases[] = {
        { "3GP size list",
            [](TDVDWizardForm& f) {
                f.SelectTarget("3GP");
                f.Cb3gpResolutions->setCurrentIndex(0);
            },
            [](const ExportFormat& e) {
                EXPECT_EQ(e.TargetName, "3GP");
                EXPECT_EQ(e.threeGpIndex, 0);
            } },
        { "free resolution",
            [](TDVDWizardForm& f) {
                f.SelectTarget("MP4");
                f.CbResolution->setCurrentIndex(17);
            },
            [](const ExportFormat& e) { EXPECT_EQ(e.resolutionIndex, 17); } },
        { "audio bit rate",
            [](TDVDWizardForm& f) {
                f.SelectTarget("FLV");
                f.audioBitrateKbps = 256;
            },
            [](const ExportFormat& e) { EXPECT_EQ(e.audioBitrateKbps, 256); } },
        { "AVI uncompressed",
            [](TDVDWizardForm& f) {
                f.RbHDVideo->click();
                f.CbCodecs->setCurrentIndex(0);
            },
            [](const ExportFormat& e) {
                EXPECT_EQ(e.TargetName, "DIVX");
                EXPECT_TRUE(e.compressor.isEmpty());
                // 10000 is the top of the quality scale and belongs to index 0, where the click on
                // RbHDVideo puts the quality.
                EXPECT_EQ(e.aviQuality, 10000);
                EXPECT_FALSE(e.burnEnabled);
            } },
        { "AVI quality low",
            [](TDVDWizardForm& f) {
                f.RbHDVideo->click();
                // Has to follow the click, which sets the quality back to index 0, as
                // AviChoiceEnablesTheCodecControls expects. Index 4 stands for 4000.
                f.CbCodecQual->setCurrentIndex(4);
            },
            [](const ExportFormat& e) { EXPECT_EQ(e.aviQuality, 4000); } },
        { "AVI with compressor",
            [compressors](TDVDWizardForm& f) {
                f.RbHDVideo->click();
                if (compressors > 0) {
                    f.CbCodecs->setCurrentIndex(1);
                }
            },
            [compressors](const ExportFormat& e) {
                if (compressors > 0) {
                    EXPECT_EQ(e.compressor.size(), 4);
                    // Entry 1 of the list is the first compressor, since entry 0 is taken by "No
                    // Compression": list index and compressor index differ by one.
                    EXPECT_EQ(e.compressor, AviCompressors().front().fourCC);
                }
            } },
        { "compressor only for the AVI choice",
            [compressors](TDVDWizardForm& f) {
                if (compressors > 0) {
                    f.CbCodecs->setCurrentIndex(1);
                }
                // The codec is picked before the target, so it is a leftover of the AVI choice
                // that must not travel along with DIVX4.
                f.SelectTarget("DIVX4");
            },
            [](const ExportFormat& e) {
                EXPECT_EQ(e.TargetName, "DIVX4");
                EXPECT_TRUE(e.compressor.isEmpty());
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This page has no model: gathering the choices has to work without one.
        TDVDWizardForm page;
        c.choose(page);
        c.check(page.exportFormat());
    }
    struct QualityCase {
        int index;
        int quality;
    };
    // Index -1 is what a combo box reports when nothing is selected, and it counts as the best
    // quality. The steps are uneven: 1000 between the first entries, 2000 from index 2 on.
    for (const QualityCase q : { QualityCase { -1, 10000 }, QualityCase { 0, 10000 }, QualityCase { 1, 9000 },
             QualityCase { 2, 8000 }, QualityCase { 3, 6000 }, QualityCase { 4, 4000 } }) {
        EXPECT_EQ(CodecQuality(q.index), q.quality) << q.index;
    }
}

TEST_F(DVDWizardFormTest, AviChoiceEnablesTheCodecControls)
{
    form->SelectTarget("VCD");
    // Set to something other than 0 first, so that the reset by the click shows in the last check.
    form->CbCodecQual->setCurrentIndex(3);
    form->RbHDVideo->click();
    EXPECT_EQ(form->TargetName, "DIVX");
    EXPECT_FALSE(form->ChkBurn->isEnabled());
    EXPECT_TRUE(form->CbCodecs->isEnabled());
    EXPECT_TRUE(form->CbResolution->isEnabled());
    EXPECT_TRUE(form->BtnCodecSettings->isEnabled());
    EXPECT_TRUE(form->BtnFindCodecs->isEnabled());
    EXPECT_TRUE(form->CbCodecQual->isEnabled());
    EXPECT_EQ(form->CbCodecQual->currentIndex(), 0);
}

TEST_F(DVDWizardFormTest, CodecList)
{
    EXPECT_EQ(form->CbCodecs->itemText(0), "No Compression");
    // Starts at 1 because entry 0 is words; the others are four character codes.
    for (int i = 1; i < form->CbCodecs->count(); ++i) {
        EXPECT_EQ(form->CbCodecs->itemText(i).size(), 4) << i;
    }
    // A still valid index survives a refill.
    form->CbCodecs->setCurrentIndex(form->CbCodecs->count() - 1);
    // The last index is the first to fall out of range if the refill came back shorter.
    form->FillCodecList();
    EXPECT_EQ(form->CbCodecs->currentIndex(), form->CbCodecs->count() - 1);

    struct Case {
        const char* name;
        bool usable;
    };
    // The table mixes full names with bare codes and upper with lower case. Close names may
    // differ: "Canon MJPEG" is refused while "MJPG" is accepted. An empty name counts as usable.
    const Case cases[] = { { "XVID - Xvid MPEG-4", true }, { "DC-Crossfading Renderer", false },
        { "Canon MJPEG", false }, { "lead codec", false }, { "FunBox", false }, { "xeb", false },
        { "Nero Digital", false }, { "cvid", false }, { "IV32", false }, { "iv41", false }, { "IV50", false },
        { "IYUV", false }, { "MSVC", false }, { "MJPG", true }, { "", true } };
    for (const Case& c : cases) {
        EXPECT_EQ(TDVDWizardForm::IsUsableCodec(c.name), c.usable) << c.name;
    }
}

TEST_F(DVDWizardFormTest, DiskspaceShowsTheEstimate)
{
    form->SelectTarget("VCD");
    // The figure belongs to the fixture's five pictures of 4 sec each and has to be worked out
    // anew if those change.
    EXPECT_EQ(form->VilmoraSizeEdit->text(), "14 Mb");
    EXPECT_TRUE(form->DiskspaceOk());
    // Only the sign is checked, since the size is that of the real drive under the test.
    EXPECT_GT(form->DriveTotalMB, 0);

    form->CbResolution->setCurrentIndex(4);
    form->CbCodecQual->setCurrentIndex(0);
    form->SelectTarget("DVD");
    EXPECT_EQ(form->VilmoraSizeEdit->text(), "8 Mb");

    // No pictures: no estimate, never too big.
    setPictures(0, "4 sec");
    // The rows were swapped without telling the page, so the estimate is asked for again by hand.
    form->Diskspace();
    EXPECT_EQ(form->VilmoraSizeEdit->text(), "ca. 1 Mb");
    EXPECT_TRUE(form->DiskspaceOk());
}

// More than the disk holds only shows in the estimate: Next still starts.
TEST_F(DVDWizardFormTest, TooLittleDiskSpace)
{
    // 200 pictures of 100000000000 seconds make 20000000000000 seconds, more than a disk can hold.
    // One such time is already beyond a 32 bit integer, so the estimate has to be worked out in a
    // wider type.
    setPictures(200, "100000000000 sec");
    form->RbHDVideo->click();
    form->CbCodecs->setCurrentIndex(0);
    form->Diskspace();
    EXPECT_FALSE(form->DiskspaceOk()) << form->VilmoraSizeEdit->text().toStdString();

    // The user is warned before anything is written, and may go on.
    ScriptedPrompter prompter;
    // Answers are used in the order they are queued, which must be the order of the questions:
    // compression first, then space.
    prompter.answerButton(Ok); // no compression
    prompter.answerButton(No); // too little space: stop
    form->WeiterBitBtnClick();
    EXPECT_TRUE(started.empty());
    // A refusal has to come before the picture list is written, so the show folder stays as it
    // was.
    EXPECT_FALSE(QFileInfo::exists(model.FShowFolder + "/Pictures.ini"));
    ASSERT_EQ(prompter.shown().size(), 2u);
    EXPECT_TRUE(prompter.shown()[1].text.contains(form->FreeDiskEdit->text()));

    // The first two answers are used up. The second click asks both questions again, so it needs a
    // new pair.
    prompter.answerButton(Ok);
    prompter.answerButton(Yes); // make it anyway
    form->WeiterBitBtnClick();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].TargetName, "DIVX");
}

TEST_F(DVDWizardFormTest, NextWithoutTarget)
{
    ScriptedPrompter prompter;
    int saved = 0;
    form->saveSettingsAndShow = [&] { ++saved; };
    form->SelectTarget("NONE"); // no button carries this name: all unchecked
    form->WeiterBitBtnClick();
    // The settings are saved once even though no export follows.
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(prompter.messages(), QStringList { LangText(10027) });
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(QFileInfo::exists(model.FShowFolder + "/Pictures.ini"));
}

TEST_F(DVDWizardFormTest, NextStartsTheCheckedTarget)
{
    ScriptedPrompter prompter;
    // Checked before the target is selected: SVCD permits burning, so the check must survive its
    // preset and reach both burnEnabled and burnAfterMake().
    form->ChkBurn->setChecked(true);
    form->SelectTarget("SVCD");
    form->WeiterBitBtnClick();
    // Stops the test here if nothing was emitted, because started[0] on an empty vector would be
    // undefined.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].TargetName, "SVCD");
    EXPECT_EQ(started[0].resolutionIndex, 13);
    EXPECT_TRUE(started[0].burnEnabled);
    EXPECT_TRUE(form->burnAfterMake());
    EXPECT_TRUE(prompter.messages().isEmpty());
    // Reads back what Next left on disk. Entries carry the bare file name without the folder, and
    // index 2 is the third row, pic2.jpg.
    const PicturesFile list = PicturesFile::load(model.FShowFolder);
    ASSERT_EQ(list.lines.size(), 5u);
    EXPECT_EQ(list.lines[2].fileName, "pic2.jpg");
    EXPECT_EQ(list.lines[2].caption, "Caption 2");
}

TEST_F(DVDWizardFormTest, UncompressedAviAsksFirst)
{
    struct Case {
        PromptButton answer;
        bool starts;
    };
    for (const Case c : { Case { Cancel, false }, Case { Ok, true } }) {
        // The fixture's list lives through both passes, so the first must leave nothing behind for
        // the second to count. The prompter is new in each pass for the same reason.
        started.clear();
        ScriptedPrompter prompter;
        int wizardClosed = 0;
        form->closeWizard = [&] { ++wizardClosed; };
        form->RbHDVideo->click();
        form->CbCodecs->setCurrentIndex(0);
        prompter.answerButton(c.answer);
        form->WeiterBitBtnClick();
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_EQ(prompter.shown()[0].text,
            "Note: Without Compression, Audio will not be added and the video file will grow extremely large!");
        EXPECT_EQ(prompter.shown()[0].caption, "");
        EXPECT_EQ(prompter.shown()[0].icon, PromptIcon::Question);
        EXPECT_EQ(prompter.shown()[0].buttons, unsigned(Ok | Cancel));
        EXPECT_EQ(started.size(), c.starts ? 1u : 0u);
        // Exactly one of the two happens: Cancel closes the wizard and starts nothing, Ok starts
        // the export and leaves the wizard alone.
        EXPECT_EQ(wizardClosed, c.starts ? 0 : 1);
        if (c.starts) {
            EXPECT_EQ(started[0].TargetName, "DIVX");
            EXPECT_TRUE(started[0].compressor.isEmpty());
        }
    }
}

TEST_F(DVDWizardFormTest, SettingsRoundTrip)
{
    ProgramSettings settings;
    // Entry 0 is the one codec choice that exists on every machine, so the round trip does not
    // depend on installed compressors.
    settings.cbCodecs = 0;
    settings.cbCodecQual = 3;
    settings.cbResolution = 9;
    settings.dvdWizardFormChkBurn = false;
    form->LoadSettings(settings);
    EXPECT_EQ(form->CbCodecQual->currentIndex(), 3);
    EXPECT_EQ(form->CbResolution->currentIndex(), 9);
    EXPECT_FALSE(form->ChkBurn->isChecked());
    ProgramSettings back;
    // Filled with values unlike those expected, 0 against 3 and true against false, so the
    // comparison fails if StoreSettings() does not write them.
    back.cbCodecQual = 0;
    back.dvdWizardFormChkBurn = true;
    form->StoreSettings(back);
    EXPECT_EQ(back, settings);
}

// Showing the page on its own applies the checked target, keeps the quality
// and refreshes the free space.
TEST_F(DVDWizardFormTest, ShowingThePage)
{
    form->SelectTarget("WMV");
    form->CbResolution->setCurrentIndex(2);
    form->CbCodecQual->setCurrentIndex(3);
    form->FormShow();
    EXPECT_EQ(form->TargetName, "WMV");
    EXPECT_EQ(form->grpFormats->currentText(), "WMV");
    // WMV leaves the resolution free, so showing the page keeps index 2. PSP has a fixed one, so
    // below the same call turns 0 back into 15.
    EXPECT_EQ(form->CbResolution->currentIndex(), 2);
    EXPECT_EQ(form->CbCodecQual->currentIndex(), 3);
    EXPECT_EQ(form->CbCodecQual->currentText(), "Medium");
    EXPECT_TRUE(form->FreeDiskEdit->text().endsWith(" Mb"));

    form->SelectTarget("PSP");
    form->CbResolution->setCurrentIndex(0);
    form->FormShow();
    EXPECT_EQ(form->CbResolution->currentIndex(), 15);
}

TEST_F(DVDWizardFormTest, LanguageTexts)
{
    struct Case {
        const QString& language;
        const char* quality0;
        const char* aviStart;
        const char* resolution0;
    };
    const Case cases[] = {
        { kGerman, "Höchste", "HD/SD Vilmora", "HD 1080p 1920 x 1080 – Beste Auflösung für HD" },
        { kEnglish, "Highest", "Create HD/SD Brindelux", "HD 1080p 1920 x 1080 - best for HD Video" },
        { kSpain, "Más alto", "Crear HD / SD", "HD 1080p 1920 x 1080 – los mejores para HD" },
        { kItalian, "Più alto", "Crea HD / SD", "HD 1080p 1920 x 1080 – migliore per HD" },
        { kFrance, "Plus haut", "Créer HD / SD", "HD 1080p 1920 x 1080 - meilleur pour HD" },
    };
    for (const Case& c : cases) {
        // Comes before the page is built, and each language gets a new page, so no text of the
        // former language can linger.
        SetCurrentLanguage(c.language);
        TDVDWizardForm page;
        page.FormShow();
        SCOPED_TRACE(c.language.toStdString());
        EXPECT_EQ(page.CbCodecQual->itemText(0), QString::fromUtf8(c.quality0));
        EXPECT_TRUE(page.RbHDVideo->text().startsWith(QString::fromUtf8(c.aviStart)));
        EXPECT_EQ(page.CbResolution->itemText(0), QString::fromUtf8(c.resolution0));
        EXPECT_FALSE(page.windowTitle().isEmpty());
        // Goes through whatever buttons the page has, so one added later without a text fails too,
        // under its object name.
        for (QAbstractButton* b : page.findChildren<QAbstractButton*>()) {
            EXPECT_FALSE(b->text().isEmpty()) << b->objectName().toStdString();
        }
    }
}

TEST_F(DVDWizardFormTest, FormatHelpTexts)
{
    struct Case {
        const QString& language;
        bool archive;
        int label;
        const char* text;
    };
    const Case cases[] = {
        { kGerman, false, 2, "Vilmora erstellen für" },
        { kGerman, true, 29, "Kestrovian für eine DVD (DivX)" },
        { kEnglish, false, 12, "Copy Brindelux to USB Stick" },
        { kEnglish, true, 2, "Create Pellucidor for" },
        { kSpain, false, 30, "Video DVD (Nero Vision)" },
        { kItalian, true, 11, "Pellucidor per CDROM" },
        { kFrance, false, 1, "Lecteur" },
    };
    for (const Case& c : cases) {
        SetCurrentLanguage(c.language);
        TFFormathelp help;
        // Set before FormShow(), because the mode decides which texts the labels get.
        help.FKestrovianMode = c.archive;
        help.FormShow();
        EXPECT_EQ(help.label(c.label)->text(), QString::fromUtf8(c.text)) << c.language.toStdString();
        for (QLabel* label : help.Labels) {
            EXPECT_FALSE(label->text().isEmpty());
        }
        EXPECT_EQ(help.windowTitle(), LangText(6001));
    }
}

TEST_F(DVDWizardFormTest, Screenshot)
{
    const QString dir = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    // Pictures are made only on request. Without the folder the test reports itself as skipped,
    // not as passed.
    if (dir.isEmpty()) {
        GTEST_SKIP() << "VILMORIX_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(dir);
    form->SelectTarget("DVD");
    form->show();
    EXPECT_TRUE(form->grab().save(dir + "/DVDWizardForm.png"));
    form->SelectTarget("3GP");
    // The same form again: 3GP is the target that brings up its own size list, so the page looks
    // different.
    EXPECT_TRUE(form->grab().save(dir + "/DVDWizardForm3gp.png"));
    form->close();
    TFFormathelp help;
    help.show();
    EXPECT_TRUE(help.grab().save(dir + "/FormatHelp.png"));
    help.close();

    // The German texts are the longest.
    SetCurrentLanguage(kGerman);
    TDVDWizardForm german;
    german.model = &model;
    german.RbHDVideoClick();
    german.show();
    EXPECT_TRUE(german.grab().save(dir + "/DVDWizardFormGerman.png"));
    german.close();
}

} // namespace
} // namespace vx
