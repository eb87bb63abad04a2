/*
 * Drives the export wizard's dialogs as a user would and checks what a choice on one page leaves
 * in the others and in the export that starts. The choice page, the device page and the format
 * page are wired together by raw pointers, and each export request from the format page lands in
 * one vector that the tests inspect. Next on the choice page can open the device page modally, so
 * a test that goes that way queues a zero-delay timer first and works on the open dialog from
 * inside it. The numbers in the case tables are combo box indices, so reordering a list means
 * updating the tables.
 */
#include "composer/BurnWizard.h"
#include "composer/DVDWizardForm.h"
#include "composer/DocumentOpening.h"
#include "composer/MakeWizzard.h"
#include "composer/UVideoSelect.h"

#include "common/Language.h"
#include "platform/ScriptedPrompter.h"
#include "show/ShowModel.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace vx {
namespace {

class ExportWizardPagesTest : public ::testing::Test {
protected:
    // The language has to be loaded and selected and the model filled before buildPages runs,
    // because the pages take their texts on creation and the format page is given the model's
    // address.
    void SetUp() override
    {
        // Taken before anything changes it, so TearDown has a valid value to restore even when
        // loading the language file fails.
        m_savedLanguage = CurrentLanguage();
        // A failed ASSERT leaves SetUp at once and skips the test body, but TearDown still runs.
        // The page pointers are then still null, and resetting them does no harm.
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
        SetCurrentLanguage(kEnglish);
        model.FShowFolder = test::freshDir("exportwizard");
        std::vector<PictureRow> rows;
        // Five rows of 4 seconds give a show of 20 seconds, which the size estimate of "14 Mb" in
        // a later test depends on. Only paths are entered here; no picture files are written.
        for (int i = 0; i < 5; ++i) {
            PictureRow row;
            row.path = model.FShowFolder + QStringLiteral("/pic%1.jpg").arg(i);
            row.time = QStringLiteral("4 sec");
            rows.push_back(row);
        }
        model.pictures().setRows(rows);
        buildPages();
    }
    void TearDown() override
    {
        // The pages go before the language is switched back, so none of them lives through the
        // change.
        destroyPages();
        SetCurrentLanguage(m_savedLanguage);
        LoadLanguageFile("/nonexistent/Language.ini");
    }

    // The pages read the language when they are made.
    void buildPages()
    {
        // Dropping the old pages first lets a test call this again after switching language. All
        // pointers between the new pages then belong to the same set, so a test must not keep a
        // widget pointer across the call. The recorded exports are left as they are.
        destroyPages();
        format = std::make_unique<TDVDWizardForm>();
        // The format page only borrows the model, which the fixture owns and which has to outlive
        // the page.
        format->model = &model;
        first = std::make_unique<TMakeWizzard>();
        device = std::make_unique<TUVideoSelect>();
        // The links run both ways: the choice page needs the device page to open it, and the
        // device page needs the choice page to close it along with itself. The device page also
        // passes its settings on to the format page.
        first->UVideoSelect = device.get();
        device->MakeWizzard = first.get();
        device->DVDWizardForm = format.get();
        // The connection ends when the format page is deleted, so rebuilding the pages does not
        // record an export twice. The format is copied into the vector and stays readable
        // afterwards.
        QObject::connect(format.get(), &TDVDWizardForm::startExport,
            [this](const ExportFormat& f) { started.push_back(f); });
    }
    void destroyPages()
    {
        // The device page holds pointers to both others, so it goes first, while they still exist.
        device.reset();
        first.reset();
        format.reset();
    }

    // Runs the event loop until the device page's delayed preselection ran.
    void waitForPreselection()
    {
        // Call this only after the device page has been shown: if Timer1 is not running, the loop
        // ends at once. Running into the time limit is not reported here, so the caller's own
        // check of the radio button has to catch it.
        QElapsedTimer clock;
        clock.start();
        while (device->Timer1->isActive() && clock.elapsed() < 120000) { // only against a hang
            // Each pass handles events for at most about 10 ms, then the loop looks at the timer
            // again. Without this call the timer could not fire, since no other event loop need be
            // running.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // Members are destroyed in reverse order, so the model declared first outlives the pages that
    // point to it.
    ShowModel model;
    std::unique_ptr<TDVDWizardForm> format;
    std::unique_ptr<TMakeWizzard> first;
    std::unique_ptr<TUVideoSelect> device;
    // Holds one entry per startExport signal, in the order of arrival. Tests that loop over cases
    // clear it themselves.
    std::vector<ExportFormat> started;

private:
    QString m_savedLanguage;
};

// The three video choices open the device page with their device chosen; the
// preselection is repeated once shortly after showing.
TEST_F(ExportWizardPagesTest, VideoChoicesOpenTheDevicePageWithTheirDevice)
{
    // Pointers to members name a button without needing a page, so the table stays constant and
    // each case is resolved on the fixture's current pages with `->*`.
    struct Case {
        QRadioButton* TMakeWizzard::*choice;
        QRadioButton* TUVideoSelect::*expected;
    };
    const Case cases[] = {
        { &TMakeWizzard::DVDRadioButton, &TUVideoSelect::CDrb },
        { &TMakeWizzard::RbPortable, &TUVideoSelect::MP3Plrb },
        { &TMakeWizzard::rbUTube, &TUVideoSelect::WEBrb },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((first.get()->*c.choice)->objectName().toStdString());
        // Starting from the PC device, which no case expects, makes sure that a match comes from
        // this round's preselection and not from the round before.
        device->PCrb->click();
        (first.get()->*c.choice)->setChecked(true);
        bool shown = false;
        bool preselected = false;
        bool repeated = false;
        // Queued before the call below, because that call does not return until the device page
        // closes. The lambda runs inside the page's modal loop, while the local variables it
        // refers to are still alive.
        QTimer::singleShot(0, device.get(), [&] {
            shown = device->isVisible();
            preselected = (device.get()->*c.expected)->isChecked();
            // A device chosen within the first moment gives way to the
            // repeated preselection.
            device->PCrb->click();
            waitForPreselection();
            repeated = (device.get()->*c.expected)->isChecked();
            // Back closes the device page and so ends the modal loop. Without it the call below
            // would not return. Going back must neither start an export nor finish the choice page
            // with OK.
            device->ZurueckBitBtn->click();
        });
        first->WeiterBitBtnClick();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(preselected);
        EXPECT_TRUE(repeated);
        EXPECT_TRUE(started.empty());
        EXPECT_NE(first->result(), QDialog::Accepted);
    }
}

// The DVD player starts at "CD R R/W" with its list at SVCD, the format
// page's SVCD frame size depending on the norm.
TEST_F(ExportWizardPagesTest, DvdPlayerChoiceGivesSvcdByNorm)
{
    for (const bool pal : { true, false }) {
        SCOPED_TRACE(pal ? "PAL" : "NTSC");
        (pal ? device->PalRadioButton : device->NTSCRadioButton)->setChecked(true);
        first->DVDRadioButton->setChecked(true);
        QString listText;
        // The list text is read while the page is open, then Abort closes it so that the call
        // below returns. The later checks can still read the page, because closing a dialog does
        // not destroy its widgets here.
        QTimer::singleShot(0, device.get(), [&] {
            listText = device->CDcb->currentText();
            device->AbortBitBtn->click();
        });
        first->WeiterBitBtnClick();
        EXPECT_TRUE(device->CDrb->isChecked());
        EXPECT_EQ(device->CDcb->currentIndex(), 1);
        EXPECT_TRUE(listText.startsWith("SVCD"));
        EXPECT_EQ(device->ChosenTarget, "SVCD");
        EXPECT_EQ(format->TargetName, "SVCD");
        EXPECT_EQ(format->checkedTarget(), "SVCD");
        EXPECT_EQ(format->PalRadioButton->isChecked(), pal);
        // The target is SVCD in both rounds and only the frame size follows the norm: index 13 for
        // PAL, 14 for NTSC.
        EXPECT_EQ(format->CbResolution->currentIndex(), pal ? 13 : 14);
    }
}

// The lists each device shows: its format list enabled, one frame-size list
// (or none) with the resolution label, and the burn box for the video CDs.
TEST_F(ExportWizardPagesTest, DeviceSelectionShowsTheMatchingLists)
{
    struct Case {
        QRadioButton* TUVideoSelect::*device;
        QComboBox* TUVideoSelect::*formats;
        int entry;
        QComboBox* TUVideoSelect::*sizes; // nullptr: no size list shows
        bool burnBox;
    };
    // For example, CD entries 0 and 1 show the burn box and no size list, while entry 2 hides the
    // burn box and shows ComboBox4. On the portable device, entry 5 is the one that swaps
    // ComboBox2 for the 3GP list.
    const Case cases[] = {
        { &TUVideoSelect::CDrb, &TUVideoSelect::CDcb, 0, nullptr, true },
        { &TUVideoSelect::CDrb, &TUVideoSelect::CDcb, 1, nullptr, true },
        { &TUVideoSelect::CDrb, &TUVideoSelect::CDcb, 2, &TUVideoSelect::ComboBox4, false },
        { &TUVideoSelect::DVDrb, &TUVideoSelect::DVDcb, 0, &TUVideoSelect::ComboBox3, false },
        { &TUVideoSelect::DVDrb, &TUVideoSelect::DVDcb, 1, nullptr, false },
        { &TUVideoSelect::PCrb, &TUVideoSelect::PCcb, 1, &TUVideoSelect::CbResolution, false },
        { &TUVideoSelect::WEBrb, &TUVideoSelect::WEBcb, 1, &TUVideoSelect::ComboBox1, false },
        { &TUVideoSelect::MP3Plrb, &TUVideoSelect::MP3Plcb, 0, &TUVideoSelect::ComboBox2, false },
        { &TUVideoSelect::MP3Plrb, &TUVideoSelect::MP3Plcb, 5, &TUVideoSelect::Cb3gpResolutions, false },
        { &TUVideoSelect::MP3Plrb, &TUVideoSelect::MP3Plcb, 7, &TUVideoSelect::ComboBox2, false },
        { &TUVideoSelect::MP3Plrb, &TUVideoSelect::MP3Plcb, 1, nullptr, false },
        { &TUVideoSelect::MP3Plrb, &TUVideoSelect::MP3Plcb, 4, nullptr, false },
    };
    for (const Case& c : cases) {
        QComboBox* formats = device.get()->*c.formats;
        SCOPED_TRACE(formats->objectName().toStdString() + " " + std::to_string(c.entry));
        // Both orders: the entry chosen before and after the device.
        for (const bool listFirst : { true, false }) {
            if (listFirst) {
                formats->setCurrentIndex(c.entry);
                device->SelectDevice(device.get()->*c.device);
            } else {
                device->SelectDevice(device.get()->*c.device);
                formats->setCurrentIndex(c.entry);
            }
            // Exactly one format list may be enabled, the one of the selected device, so the loop
            // also checks that the others are disabled.
            for (QComboBox* list : device->formatLists()) {
                EXPECT_EQ(list->isEnabled(), list == formats) << list->objectName().toStdString();
            }
            // With nullptr no list can match, so the loop below then requires all size lists to be
            // hidden.
            QComboBox* expected = c.sizes ? device.get()->*c.sizes : nullptr;
            for (QComboBox* list : device->sizeLists()) {
                // The page itself is not shown in this test, so isVisible would be false for
                // everything. isVisibleTo tells whether the list would appear if the page were
                // shown.
                EXPECT_EQ(list->isVisibleTo(device.get()), list == expected)
                    << list->objectName().toStdString();
            }
            EXPECT_EQ(device->ResolutionLb->isVisibleTo(device.get()), expected != nullptr);
            EXPECT_EQ(device->ChkBurn->isVisibleTo(device.get()), c.burnBox);
        }
    }
}

// Each device entry as the format page receives it: target, frame size (or
// 3GP size) and the norm.
TEST_F(ExportWizardPagesTest, DeviceChoiceReachesTheFormatPage)
{
    struct Case {
        QRadioButton* TUVideoSelect::*device;
        QComboBox* TUVideoSelect::*formats;
        int entry;
        int sizeIndex; // put into the device's frame-size list (or the 3GP list)
        const char* target;
        int resolution; // the format page's resolution index (-1: not looked at)
        int threeGp; // the format page's 3GP index (-1: not looked at)
    };
    // Some rows set a size that must have no effect: CD entry 0 puts 3 into ComboBox4, yet the VCD
    // target keeps its own index 11, whereas entry 2 takes the 3 over. No row sets the norm, so
    // SVCD at 13 and DVD at 4 rely on the device page starting with PAL; under NTSC other tests
    // expect 14 and 6.
    const Case cases[] = {
        { &TUVideoSelect::CDrb, &TUVideoSelect::CDcb, 0, 3, "VCD", 11, -1 },
        { &TUVideoSelect::CDrb, &TUVideoSelect::CDcb, 1, 3, "SVCD", 13, -1 },
        { &TUVideoSelect::CDrb, &TUVideoSelect::CDcb, 2, 3, "DIVX4", 3, -1 },
        { &TUVideoSelect::DVDrb, &TUVideoSelect::DVDcb, 0, 2, "DIVX4", 2, -1 },
        { &TUVideoSelect::DVDrb, &TUVideoSelect::DVDcb, 1, 2, "DVD", 4, -1 },
        { &TUVideoSelect::PCrb, &TUVideoSelect::PCcb, 0, 9, "DIVX4", 9, -1 },
        { &TUVideoSelect::PCrb, &TUVideoSelect::PCcb, 1, 9, "MP4", 9, -1 },
        { &TUVideoSelect::PCrb, &TUVideoSelect::PCcb, 2, 9, "WMV", 9, -1 },
        { &TUVideoSelect::WEBrb, &TUVideoSelect::WEBcb, 0, 10, "SWF", 10, -1 },
        { &TUVideoSelect::WEBrb, &TUVideoSelect::WEBcb, 1, 10, "FLV", 10, -1 },
        { &TUVideoSelect::MP3Plrb, &TUVideoSelect::MP3Plcb, 0, 17, "MP4", 17, -1 },
        { &TUVideoSelect::MP3Plrb, &TUVideoSelect::MP3Plcb, 1, -1, "IPOD", 10, -1 },
        { &TUVideoSelect::MP3Plrb, &TUVideoSelect::MP3Plcb, 2, -1, "MP4", 10, -1 },
        { &TUVideoSelect::MP3Plrb, &TUVideoSelect::MP3Plcb, 3, -1, "MP4", 17, -1 },
        { &TUVideoSelect::MP3Plrb, &TUVideoSelect::MP3Plcb, 4, -1, "IPAD", 16, -1 },
        { &TUVideoSelect::MP3Plrb, &TUVideoSelect::MP3Plcb, 5, 3, "3GP", -1, 3 },
        { &TUVideoSelect::MP3Plrb, &TUVideoSelect::MP3Plcb, 5, 0, "3GP", -1, 0 },
        { &TUVideoSelect::MP3Plrb, &TUVideoSelect::MP3Plcb, 6, -1, "PSP", 15, -1 },
        { &TUVideoSelect::MP3Plrb, &TUVideoSelect::MP3Plcb, 7, 5, "DIVX4", 5, -1 },
    };
    // Pairs each format list with its size list; whatever is left must be the portable device,
    // where entry 5 has the 3GP list. It returns a list even for entries that show none, which is
    // how a row can set a hidden size and check that it is ignored.
    auto sizeListOf = [this](QComboBox* formats, int entry) -> QComboBox* {
        if (formats == device->CDcb) {
            return device->ComboBox4;
        }
        if (formats == device->DVDcb) {
            return device->ComboBox3;
        }
        if (formats == device->PCcb) {
            return device->CbResolution;
        }
        if (formats == device->WEBcb) {
            return device->ComboBox1;
        }
        return entry == 5 ? device->Cb3gpResolutions : device->ComboBox2;
    };
    for (const Case& c : cases) {
        QComboBox* formats = device.get()->*c.formats;
        SCOPED_TRACE(formats->objectName().toStdString() + " " + std::to_string(c.entry));
        device->SelectDevice(device.get()->*c.device);
        formats->setCurrentIndex(c.entry);
        // Rows with -1 leave the size list alone. Passing -1 on to setCurrentIndex would clear the
        // selection instead.
        if (c.sizeIndex >= 0) {
            sizeListOf(formats, c.entry)->setCurrentIndex(c.sizeIndex);
        }
        // No button is pressed between the choice and these checks: the format page has to follow
        // every change on the device page immediately.
        EXPECT_EQ(device->ChosenTarget, c.target);
        // The window title ends with the target the video is made for.
        EXPECT_TRUE(device->windowTitle().endsWith(QStringLiteral(" ") + c.target))
            << device->windowTitle().toStdString();
        EXPECT_EQ(format->TargetName, c.target);
        EXPECT_EQ(format->checkedTarget(), c.target);
        if (c.resolution >= 0) {
            EXPECT_EQ(format->CbResolution->currentIndex(), c.resolution);
        }
        // The 3GP rows look at the 3GP list instead of the general resolution index, and also
        // require that list to be the one on view on the format page.
        if (c.threeGp >= 0) {
            EXPECT_EQ(format->Cb3gpResolutions->currentIndex(), c.threeGp);
            EXPECT_TRUE(format->Cb3gpResolutions->isVisibleTo(format.get()));
        }
    }
}

// The devices with one frame size hide every size list and the label.
TEST_F(ExportWizardPagesTest, FixedSizePortableEntriesShowNoSizeList)
{
    device->SelectDevice(device->MP3Plrb);
    // Entries 0, 5 and 7 are left out because they do offer a size list.
    for (const int entry : { 1, 2, 3, 4, 6 }) {
        SCOPED_TRACE(entry);
        device->MP3Plcb->setCurrentIndex(entry);
        for (QComboBox* list : device->sizeLists()) {
            EXPECT_FALSE(list->isVisibleTo(device.get())) << list->objectName().toStdString();
        }
        EXPECT_FALSE(device->ResolutionLb->isVisibleTo(device.get()));
    }
    // A fixed size is still entered in the hidden list: choosing the IPAD entry moves ComboBox2 to
    // 16, and the format page ends at the same index.
    device->MP3Plcb->setCurrentIndex(4);
    EXPECT_EQ(device->ComboBox2->currentIndex(), 16);
    EXPECT_EQ(format->TargetName, "IPAD");
    EXPECT_EQ(format->CbResolution->currentIndex(), 16);
}

// Next on the device page starts the export with the chosen target, norm,
// frame size and audio bit rate, and closes both wizard pages with OK.
TEST_F(ExportWizardPagesTest, DeviceNextStartsTheExport)
{
    struct Case {
        QRadioButton* TUVideoSelect::*device;
        QComboBox* TUVideoSelect::*formats;
        int entry;
        bool pal;
        int audioIndex;
        const char* target;
        int resolution;
        int audio;
    };
    // No row sets a frame size, so the expected index is what the page itself gives for that
    // choice, such as 4 for DVD entry 0. The audio indices 0 to 4 stand for 96, 128, 192, 256 and
    // 320 kbit/s.
    const Case cases[] = {
        { &TUVideoSelect::CDrb, &TUVideoSelect::CDcb, 0, true, 0, "VCD", 11, 96 },
        { &TUVideoSelect::CDrb, &TUVideoSelect::CDcb, 1, false, 1, "SVCD", 14, 128 },
        { &TUVideoSelect::DVDrb, &TUVideoSelect::DVDcb, 1, false, 2, "DVD", 6, 192 },
        { &TUVideoSelect::DVDrb, &TUVideoSelect::DVDcb, 0, true, 3, "DIVX4", 4, 256 },
        { &TUVideoSelect::PCrb, &TUVideoSelect::PCcb, 2, true, 4, "WMV", 0, 320 },
        { &TUVideoSelect::WEBrb, &TUVideoSelect::WEBcb, 1, false, 1, "FLV", 0, 128 },
        { &TUVideoSelect::MP3Plrb, &TUVideoSelect::MP3Plcb, 6, false, 1, "PSP", 15, 128 },
        { &TUVideoSelect::MP3Plrb, &TUVideoSelect::MP3Plcb, 1, true, 0, "IPOD", 10, 96 },
    };
    for (const Case& c : cases) {
        QComboBox* formats = device.get()->*c.formats;
        SCOPED_TRACE(formats->objectName().toStdString() + " " + std::to_string(c.entry));
        // Cleared for each row, so that the count of one below refers to this row's export alone.
        started.clear();
        // Next hides both pages, so each row has to show them again before it can check that they
        // close. No events are processed between showing and Next, so the delayed preselection
        // cannot replace the device this row selects.
        first->show();
        device->show();
        device->SelectDevice(device.get()->*c.device);
        formats->setCurrentIndex(c.entry);
        (c.pal ? device->PalRadioButton : device->NTSCRadioButton)->setChecked(true);
        device->CbAudioBitrate->setCurrentIndex(c.audioIndex);
        device->WeiterBitBtnClick();
        // ASSERT rather than EXPECT, because the following lines read the first element and must
        // not run on an empty vector.
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].TargetName, c.target);
        EXPECT_EQ(started[0].pal, c.pal);
        EXPECT_EQ(started[0].resolutionIndex, c.resolution);
        EXPECT_EQ(started[0].audioBitrateKbps, c.audio);
        // The flag must be down again once the export has started, so that it does not stay set
        // for later use of the format page.
        EXPECT_FALSE(format->DrivenByDevicePage);
        EXPECT_FALSE(device->isVisible());
        EXPECT_FALSE(first->isVisible());
        EXPECT_EQ(first->result(), QDialog::Accepted);
    }
}

// The whole way through the modal pages: the first page's modal run ends
// with OK once the device page's Next has started the export.
TEST_F(ExportWizardPagesTest, ModalRunThroughBothPagesEndsWithOk)
{
    first->RbPortable->setChecked(true);
    // The timers are nested because two modal loops are. The outer one fires in the choice page's
    // loop, queues the inner one and clicks Next; that click blocks in the device page's loop,
    // where the inner one fires. Queued side by side, both could run before the device page is
    // open.
    QTimer::singleShot(0, first.get(), [this] {
        QTimer::singleShot(0, device.get(), [this] {
            device->MP3Plcb->setCurrentIndex(3);
            device->WeiterBitBtnClick();
        });
        first->WeiterBitBtn->click();
    });
    EXPECT_EQ(first->exec(), QDialog::Accepted);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].TargetName, "MP4");
    // Portable entry 3 has a fixed frame size, so index 17 arrives without a size having been
    // chosen.
    EXPECT_EQ(started[0].resolutionIndex, 17);
}

// Next without a chosen radio button must put up exactly one message and change nothing else: the
// choice page stays open, its result stays Rejected and the device page does not appear.
TEST_F(ExportWizardPagesTest, NoChoiceAsksForOneAndStays)
{
    ScriptedPrompter prompter;
    first->show();
    // Set by hand, so that the check below can tell whether Next has changed the result.
    first->setResult(QDialog::Rejected);
    first->WeiterBitBtnClick();
    EXPECT_EQ(prompter.messages(), QStringList { LangText(10027) });
    // Guards the comparison above, which would also pass if the text were missing and both sides
    // were empty.
    EXPECT_FALSE(LangText(10027).isEmpty());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->result(), QDialog::Rejected);
    EXPECT_FALSE(device->isVisible());
}

// The open-folder choice hands the folder to the desktop (a missing one is
// refused there), closes with OK and starts nothing.
TEST_F(ExportWizardPagesTest, OpenFolderStartsNoExport)
{
    int returnedToStart = 0;
    first->onOpenFolder = [&] { ++returnedToStart; };
    first->FDvdFolder = test::freshDir("exportwizard-videos") + "missing";
    first->rbOpenFolder->setChecked(true);
    first->show();
    // QDialog emits finished when it is closed with a result, so a device page that had opened and
    // closed again during the call would be counted. Checking its visibility afterwards would miss
    // that.
    int devicePageRuns = 0;
    QObject::connect(device.get(), &QDialog::finished, [&] { ++devicePageRuns; });
    first->WeiterBitBtnClick();
    EXPECT_EQ(returnedToStart, 1);
    EXPECT_EQ(first->result(), QDialog::Accepted);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(devicePageRuns, 0);
    EXPECT_TRUE(started.empty());
}

// Replaces the step that opens the folder with a scripted one, so that success, a refusal and a
// missing folder can each be played through without a desktop program.
TEST_F(ExportWizardPagesTest, OpeningTheVideoFolderSaysSoWhenItFails)
{
    ScriptedPrompter prompter;
    const QString videos = test::freshDir("exportwizard-videos-open");
    // Both failing rows have the opener return false; only whether the folder exists decides which
    // message is due. The message shows the path with native separators, while the opener must
    // receive the folder exactly as it was set.
    const struct {
        QString folder;
        bool opens;
        QString message; // empty: nothing said
    } cases[] = {
        { videos, true, QString() },
        { videos, false, NoProgramForDocumentText(kEnglish, QDir::toNativeSeparators(videos)) },
        { videos + "missing/", false,
            DocumentMissingText(kEnglish, QDir::toNativeSeparators(videos + "missing/")) },
    };
    for (const auto& c : cases) {
        prompter.clear();
        QStringList opened;
        // Assigned anew in each round because it refers to that round's list and case.
        first->openDocument = [&](const QString& name) {
            opened << name;
            return c.opens;
        };
        first->FDvdFolder = c.folder;
        first->rbOpenFolder->setChecked(true);
        first->WeiterBitBtnClick();
        EXPECT_EQ(opened, QStringList { c.folder });
        // When nothing is to be said, the expected list has no elements. A list holding one empty
        // string would not equal it.
        EXPECT_EQ(prompter.messages(), c.message.isEmpty() ? QStringList() : QStringList { c.message });
    }
}

// PC, CD-ROM, web page and screen saver belong to the main window: the page
// just closes with OK.
TEST_F(ExportWizardPagesTest, OtherChoicesCloseWithOk)
{
    for (QRadioButton* choice : { first->PCRadioButton, first->CDROMRadioButton, first->HTMLRadioButton,
             first->ScreenSaverRadioButton }) {
        SCOPED_TRACE(choice->objectName().toStdString());
        choice->setChecked(true);
        first->show();
        // Accepted is left over from the round before, so the result is reset to make sure that
        // the OK checked below comes from this choice.
        first->setResult(QDialog::Rejected);
        int devicePageRuns = 0;
        // The counter lives for one round only, so the connection is kept and cut again before the
        // counter goes out of scope.
        auto connection = QObject::connect(device.get(), &QDialog::finished, [&] { ++devicePageRuns; });
        // Should the device page open after all, it is closed again.
        QTimer::singleShot(0, device.get(), [this] {
            if (device->isVisible()) {
                device->reject();
            }
        });
        first->WeiterBitBtnClick();
        // These choices need not run an event loop, so the timer queued above may still be
        // waiting. Handling it here keeps it from firing in a later round.
        QCoreApplication::processEvents();
        QObject::disconnect(connection);
        EXPECT_EQ(first->result(), QDialog::Accepted);
        EXPECT_FALSE(first->isVisible());
        EXPECT_EQ(devicePageRuns, 0);
    }
    EXPECT_TRUE(started.empty());
}

// Each picture stands in for a radio button: clicking it must check that button, and its tooltip
// must repeat the button's caption.
TEST_F(ExportWizardPagesTest, PicturesSelectTheirChoiceAndCarryItsCaption)
{
    // Called directly, so that the page prepares its contents without having to appear on screen.
    first->FormShow();
    // The two lists run in parallel, with picture i belonging to choice i, so they must be kept in
    // the same order and of the same length.
    for (std::size_t i = 0; i < first->pictures().size(); ++i) {
        QToolButton* picture = first->pictures()[i];
        QRadioButton* choice = first->choices()[i];
        SCOPED_TRACE(picture->objectName().toStdString());
        EXPECT_FALSE(choice->text().isEmpty());
        EXPECT_EQ(picture->toolTip(), choice->text());
        EXPECT_FALSE(picture->icon().isNull());
        picture->click();
        EXPECT_TRUE(choice->isChecked());
    }
    // The device pictures choose their device.
    const std::pair<QToolButton*, QRadioButton*> devices[] = {
        { device->AdvOfficeImage1, device->WEBrb },
        { device->AdvOfficeImage2, device->MP3Plrb },
        { device->AdvOfficeImage3, device->PCrb },
        { device->AdvOfficeImage4, device->DVDrb },
        { device->AdvOfficeImage5, device->CDrb },
    };
    for (const auto& [picture, radio] : devices) {
        picture->click();
        EXPECT_TRUE(radio->isChecked()) << picture->objectName().toStdString();
    }
}

// Showing the device page takes the burn box and the free space from the
// format page; the estimate follows each choice.
TEST_F(ExportWizardPagesTest, ShowingTakesBurnBoxAndDiskSpaceFromTheFormatPage)
{
    // Using both values makes sure that in at least one round the box has to change, so a page
    // that ignored the format page would fail.
    for (const bool burn : { false, true }) {
        format->ChkBurn->setChecked(burn);
        device->FormShow();
        EXPECT_EQ(device->ChkBurn->isChecked(), burn);
    }
    EXPECT_FALSE(device->FreeDiskEdit->text().isEmpty());
    // Free space differs between machines, so the text is compared with the format page's and not
    // with a fixed figure.
    EXPECT_EQ(device->FreeDiskEdit->text(), format->FreeDiskEdit->text());

    device->SelectDevice(device->CDrb);
    device->CDcb->setCurrentIndex(0);
    // Five pictures of 4 s as a VCD.
    EXPECT_EQ(device->VilmoraSizeEdit->text(), "14 Mb");
    EXPECT_EQ(device->VilmoraSizeEdit->text(), format->VilmoraSizeEdit->text());

    // The box is toggled by a click, and the two pages are compared with each other, since what
    // matters is that they agree.
    device->ChkBurn->click();
    EXPECT_EQ(format->ChkBurn->isChecked(), device->ChkBurn->isChecked());
}

// The expert button opens the format page modally, so the timer is queued before the click. It
// notes that the page is visible and then rejects it, without which the click would not return.
TEST_F(ExportWizardPagesTest, ExpertSettingsShowTheFormatPage)
{
    bool formatShown = false;
    QTimer::singleShot(0, format.get(), [&] {
        formatShown = format->isVisible();
        format->reject();
    });
    device->AdvGlowButton1->click();
    EXPECT_TRUE(formatShown);
}

// The burn page reports its answer through a callback. Next passes on the state of the check box,
// false included, and closes with OK.
TEST_F(ExportWizardPagesTest, BurnQuestionSetsBurnAfterMake)
{
    TBurnWizard burn;
    std::vector<bool> set;
    burn.setBurnAfterMake = [&](bool value) { set.push_back(value); };
    for (const bool checked : { true, false }) {
        burn.ChkBurn->setChecked(checked);
        burn.show();
        burn.WeiterBitBtn->click();
        EXPECT_EQ(burn.result(), QDialog::Accepted);
    }
    EXPECT_EQ(set, (std::vector<bool> { true, false }));

    burn.show();
    burn.AbortBitBtn->click();
    EXPECT_EQ(burn.result(), QDialog::Rejected);
    // Still two entries after Abort: cancelling must not report an answer, not even false.
    EXPECT_EQ(set.size(), 2u);

    EXPECT_EQ(burn.windowTitle(), LangText(300001));
    EXPECT_EQ(burn.QuestionLB->text(), LangText(300002));
    EXPECT_EQ(burn.ChkBurn->text(), LangText(300003));
}

// A few captions in every language, and no button without a caption.
TEST_F(ExportWizardPagesTest, TextsFollowTheLanguage)
{
    // The language is held by reference, so a row may only name a constant that outlives the
    // table. The archive flag switches the choice page to its other wording.
    struct Case {
        const QString& language;
        bool archive;
        const char* portable;
        const char* openFolder;
        const char* deviceCaption;
        const char* expert;
        const char* cdEntry1;
        const char* internetHint;
        const char* portableDevice;
    };
    // Within a language the archive row differs from the normal one only in the portable caption
    // and the device page's caption. The Spanish, Italian and French rows expect the portable
    // device's name in English.
    const Case cases[] = {
        { kGerman, false, "Vilmora für portables Gerät erstellen",
            "Ordner mit bereits erstellten Videos öffnen", "Video Vilmora erstellen für",
            "Experten Einstellungen", "SVCD - Super Video CD für einen DVD Player",
            "für das Internet, z. B. Videoportale oder Webseite", "Portables Gerät" },
        { kGerman, true, "Kestrovian für portables Gerät erstellen",
            "Ordner mit bereits erstellten Videos öffnen", "Video Kestrovian erstellen für",
            "Experten Einstellungen", "SVCD - Super Video CD für einen DVD Player",
            "für das Internet, z. B. Videoportale oder Webseite", "Portables Gerät" },
        { kEnglish, false, "Brindelux for a portable device",
            "Open Directory including pre-created Video Files", "Create Video Brindelux for",
            "Expert Settings", "SVCD - Super Video CD for a DVD Player",
            "for the Internet, like YouTube, or for your website", "Mobile device" },
        { kEnglish, true, "Pellucidor for a portable device",
            "Open Directory including pre-created Video Files", "Create Video pellucidor for",
            "Expert Settings", "SVCD - Super Video CD for a DVD Player",
            "for the Internet, like YouTube, or for your website", "Mobile device" },
        { kSpain, false, "Crear presentaciones de diapositivas para un dispositivo móvil",
            "Abrir Directory incluyendo archivos de vídeo creados previamente",
            "Crear pase de diapositivas de vídeo de", "Configuración de expertos",
            "SVCD - Super Video CD, un reproductor de DVD", "por la Internet como YouTube o de su sitio web",
            "Mobile device" },
        { kItalian, false, "Creare Brindelux per un dispositivo mobile",
            "Apri Directory compresi i file Video creati in precedenza", "Creare una presentazione video per",
            "Impostazioni avanzate", "SVCD - Super Video CD per un lettore DVD",
            "per Internet come YouTube o per il tuo sito web", "Mobile device" },
        { kFrance, false, "Créer un diaporama pour un appareil mobile",
            "Ouvrir le dossier, y compris déjà publié des fichiers Vidéo", "Créer un diaporama vidéo pour",
            "Réglages avancés", "SVCD - Super Video CD pour un lecteur de DVD",
            "pour l Internet comme Youtube ou pour votre site web", "Mobile device" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString() + (c.archive ? " archive" : ""));
        SetCurrentLanguage(c.language);
        buildPages();
        // Has to be set before FormShow for the captions to reflect it. The device page is given
        // no flag of its own, yet its caption differs in the archive rows too, so it has to learn
        // the mode through its link to the choice page.
        first->FKestrovianMode = c.archive;
        first->FormShow();
        device->FormShow();
        EXPECT_EQ(first->RbPortable->text(), QString::fromUtf8(c.portable));
        EXPECT_EQ(first->rbOpenFolder->text(), QString::fromUtf8(c.openFolder));
        EXPECT_EQ(first->Image7->toolTip(), QString::fromUtf8(c.portable));
        EXPECT_EQ(first->windowTitle(), LangText(6206));
        // The title names the target the video is made for.
        EXPECT_EQ(device->windowTitle(), QString::fromUtf8(c.deviceCaption) + " " + device->ChosenTarget);
        EXPECT_EQ(device->AdvGlowButton1->text(), QString::fromUtf8(c.expert));
        EXPECT_EQ(device->CDcb->itemText(1), QString::fromUtf8(c.cdEntry1));
        EXPECT_EQ(device->CDcb->currentIndex(), 1);
        EXPECT_EQ(device->AdvOfficeImage1->toolTip(), QString::fromUtf8(c.internetHint));
        EXPECT_EQ(device->MP3Plrb->text(), QString::fromUtf8(c.portableDevice));
        // The size lists carry the format page's renamed entries.
        const QStringList entries = TDVDWizardForm::ResolutionEntries();
        for (QComboBox* list : { device->CbResolution, device->ComboBox1, device->ComboBox4 }) {
            // Eighteen entries cover the indices 0 to 17 used in the case tables. ASSERT stops
            // here if a list is shorter, before an entry is compared.
            ASSERT_EQ(list->count(), 18);
            EXPECT_EQ(list->itemText(4), entries[4]);
        }
        EXPECT_EQ(device->ComboBox3->currentIndex(), 4);
        TBurnWizard burn;
        // The pages are of different classes, so the element type has to be spelled out; the
        // braces alone would not give a common pointer type.
        for (QWidget* page : std::initializer_list<QWidget*> { first.get(), device.get(), &burn }) {
            EXPECT_FALSE(page->windowTitle().isEmpty());
            for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
                // Tool buttons are excused because they may carry a picture instead of a text.
                if (!qobject_cast<QToolButton*>(button)) {
                    EXPECT_FALSE(button->text().isEmpty()) << button->objectName().toStdString();
                }
            }
            for (QLabel* label : page->findChildren<QLabel*>()) {
                if (label->pixmap().isNull()) {
                    // A label without a picture must have a text, unless its object name marks it
                    // as a place for an image, which may stay empty.
                    EXPECT_FALSE(label->text().isEmpty() && !label->objectName().contains("Image"))
                        << label->objectName().toStdString();
                }
            }
        }
    }
}

// Pictures of the three pages for looking at the layout (German has the
// longest texts); written only when a folder is given.
TEST_F(ExportWizardPagesTest, Screenshot)
{
    const QString dir = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        // Skipping returns from the test here, so an ordinary run writes no files.
        GTEST_SKIP() << "VILMORIX_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(dir);
    // A stand-in for the edition's side picture.
    QImage side(130, 300, QImage::Format_RGB32);
    QPainter painter(&side);
    QLinearGradient gradient(0, 0, 0, 300);
    gradient.setColorAt(0, QColor(0x2a, 0x5d, 0x9f));
    gradient.setColorAt(1, QColor(0xa8, 0xd0, 0xf0));
    // A new QImage has undefined pixels, so the fill has to cover the whole area.
    painter.fillRect(side.rect(), gradient);
    // Painting has to be finished before the image is saved.
    painter.end();
    const QString sidePath = dir + "/side.png";
    side.save(sidePath);

    for (const QString& language : { kGerman, kEnglish, kFrance }) {
        SetCurrentLanguage(language);
        buildPages();
        // The language goes into the file names so that the rounds do not overwrite each other's
        // pictures.
        const QString suffix = language.toLower();
        first->FSidePicture = sidePath;
        first->RbPortable->setChecked(true);
        first->show();
        // Lets pending layout and paint events run first, so that the picture shows the finished
        // page.
        QCoreApplication::processEvents();
        EXPECT_TRUE(first->grab().save(dir + "/pageA-first-" + suffix + ".png"));
        first->hide();
        device->FSidePicture = sidePath;
        device->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(device->grab().save(dir + "/pageA-device-portable-" + suffix + ".png"));
        // The delayed preselection has to be over before the CD device is selected. Otherwise it
        // could switch back to the portable device before the next picture is taken.
        waitForPreselection();
        device->SelectDevice(device->CDrb);
        QCoreApplication::processEvents();
        EXPECT_TRUE(device->grab().save(dir + "/pageA-device-cd-" + suffix + ".png"));
        device->hide();
        TBurnWizard burn;
        burn.FSidePicture = sidePath;
        burn.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(burn.grab().save(dir + "/pageA-burn-" + suffix + ".png"));
        burn.hide();
    }
    // A page without a side picture, made in French because that was the last language of the
    // loop.
    TMakeWizzard plain;
    plain.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(plain.grab().save(dir + "/pageA-first-nopicture.png"));
}

} // namespace
} // namespace vx
