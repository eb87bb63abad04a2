/*
 * Drives the result dialog, both alone and behind the export window, and checks its texts, its
 * buttons, the copy to a device and the hand-over between the two windows. The fixtures build the
 * forms over a fresh folder and replace their hooks with lambdas that record into fixture members.
 * A modal showing blocks its caller, so a ModalWatch has to be in place before the call; it
 * records the dialog from inside the modal loop and then rejects it. Folder choices and questions
 * are answered through a ScriptedPrompter, and the previous language is put back after each test.
 */
#include "composer/AnweisungForm.h"

#include "common/Language.h"
#include "composer/DVDForm.h"
#include "composer/DocumentOpening.h"
#include "composer/VideoPreviewForm.h"
#include "platform/FolderDialog.h"
#include "platform/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace vx {
namespace {

// What the dialog showed while it was up.
struct Seen {
    QString headline;
    QString explanation;
    bool nero = false;
    bool folder = false;
    bool link = false;
    bool path = false;
    QString pathText;
    bool portals = false; // all three portal buttons
    bool anyPortal = false;
    bool copyToUsb = false;
    bool okHasFocus = false;
};

// isVisible() is true only while the dialog itself is up, so this has to run during a showing;
// afterwards every visibility flag would read false.
Seen capture(const TAnweisungForm& d)
{
    Seen s;
    s.headline = d.MakeLabel->text();
    s.explanation = d.MakeSubLabel->text();
    s.nero = d.NeroBitBtn->isVisible();
    s.folder = d.BtnShowFolder->isVisible();
    s.link = d.btncopyLink->isVisible();
    s.path = d.Edit1->isVisible();
    s.pathText = d.Edit1->text();
    s.portals = d.btnUTube->isVisible() && d.btnmyvideo->isVisible() && d.btnclipfish->isVisible();
    // Kept beside portals because a false there would also be met by one or two leftover buttons;
    // only both flags false means that none is left.
    s.anyPortal = d.btnUTube->isVisible() || d.btnmyvideo->isVisible() || d.btnclipfish->isVisible();
    s.copyToUsb = d.BtnCopyToUSB->isVisible();
    // focusWidget() names the child that gets the focus once the window is active, so the answer
    // does not depend on the test window being activated.
    s.okHasFocus = d.focusWidget() == d.NextTipBitBtn;
    return s;
}

// Records each showing of the dialog and closes it again, so that a modal
// showing returns. whileShown runs while it is up.
class ModalWatch : public QObject {
public:
    // Must be built before the dialog is shown, and must be destroyed before the dialog, to which
    // it keeps a reference.
    explicit ModalWatch(TAnweisungForm& dialog)
        : m_dialog(dialog)
    {
        dialog.installEventFilter(this);
    }
    ~ModalWatch() override { m_dialog.removeEventFilter(this); }

    // One entry for each showing, so the size also tells whether the dialog came up at all or came
    // up twice.
    std::vector<Seen> seen;
    std::function<void(TAnweisungForm&)> whileShown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Show) {
            // The Show event reaches the filter before the dialog handles it and before the modal
            // loop runs. The zero timer fires from that loop, when the controls have been set up
            // and a reject can end the showing.
            QTimer::singleShot(0, &m_dialog, [this] {
                seen.push_back(capture(m_dialog));
                if (whileShown) {
                    whileShown(m_dialog);
                }
                // whileShown may have closed the dialog already. A reject after that would
                // overwrite the result code, and exec() could no longer return Accepted for a
                // click on OK.
                if (m_dialog.isVisible()) {
                    m_dialog.reject();
                }
            });
        }
        // The event is passed on, so the dialog's own handling of the showing still takes place.
        return false;
    }

private:
    TAnweisungForm& m_dialog;
};

class AnweisungFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedLanguage = CurrentLanguage();
        // The expected texts come from LangText numbers, so the tests need the real language file;
        // without it they stop here.
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
        SetCurrentLanguage(kEnglish);
        // Paths are made by appending names directly to root, which therefore has to end with a
        // slash.
        root = test::freshDir("anweisung");
        dialog = std::make_unique<TAnweisungForm>();
        dialog->FDvdFolder = root + "DVD Brindelux/";
        dialog->FCdRomFolder = root + "CDROM-Brindelux/";
        dialog->FBurnHelpFile = root + "help_EN/vcd.html";
        // Records the name and reports success, so no program is started and the targets need not
        // exist.
        dialog->openDocument = [this](const QString& name) {
            opened.push_back(name);
            return true;
        };
        dialog->showMainPage = [this](int page) { pages.push_back(page); };
    }
    void TearDown() override
    {
        // Destroyed by hand because opened and pages are declared after the dialog and would
        // otherwise go before it, while its hooks still refer to them.
        dialog.reset();
        SetCurrentLanguage(m_savedLanguage);
        LoadLanguageFile("/nonexistent/Language.ini");
    }

    QString root;
    std::unique_ptr<TAnweisungForm> dialog;
    QStringList opened;
    // Both forms report their page requests here, in the order in which they are made.
    std::vector<int> pages;

private:
    QString m_savedLanguage;
};

// The export window with its hooks, closing a run that ended as given.
class VideoResultTest : public AnweisungFormTest {
protected:
    void SetUp() override
    {
        AnweisungFormTest::SetUp();
        form = std::make_unique<TDVDForm>();
        // The fixture stays the owner of the dialog; the window only gets its address.
        form->AnweisungForm = dialog.get();
        form->showMainPage = [this](int page) { pages.push_back(page); };
        form->relayoutMainWindow = [this] { ++relayouts; };
        // The hooks read the members at the time of the call, so a test can change the answers
        // after SetUp.
        form->videoPortalChosen = [this] { return portalChosen; };
        form->burnBoxEnabled = [this] { return burnBoxEnabled; };
        // Showing the dialog calls this hook, and the close button in turn shows the dialog. The
        // visibility check breaks that circle: once the window is hidden, the hook does nothing.
        dialog->closeExportWindow = [this] {
            if (form->isVisible()) {
                form->CloseBitBtnClick();
            }
        };
    }
    void TearDown() override
    {
        // The window goes first, since it holds the address of the dialog that the base class
        // destroys next.
        form.reset();
        AnweisungFormTest::TearDown();
    }

    std::unique_ptr<TDVDForm> form;
    bool portalChosen = false;
    bool burnBoxEnabled = false;
    int relayouts = 0;
};

// The result of each kind of video: which dialog, if any, the close button
// leads to, and what it offers.
TEST_F(VideoResultTest, CloseButtonFillsTheDialogByResult)
{
    const QString video = root + "DVD Brindelux/Holiday.mpg";
    // The folder is set with a closing slash but the texts show it without one. The texts before
    // it end in a blank as well, so two blanks stand in front of the path.
    const QString p = " " + root + "DVD Brindelux"; // the location in the texts, with its leading blank
    const QString english = "Video Brindelux complete";
    const QString shortText = "Location in Filesystem: " + p;
    const QString longText
        = "Burn the Video File on CD, Format: Data CD or Data DVD or copy the File to your USB "
          "Flash Drive or by LAN on another PC or DivX Player.  Location in Filesystem: "
        + p;
    // The defaults describe a completed run in English whose dialog appears and offers nothing, so
    // a row names only what differs from that.
    struct Case {
        const char* name;
        QString target;
        bool failed = false;
        bool portal = false;
        bool burnBox = false;
        bool burned = false;
        bool kestrovian = false;
        QString language = kEnglish;
        bool shown = true;
        QString headline;
        QString explanation;
        bool nero = false;
        bool folderAndLink = false; // folder button, link button and the path field
        bool portals = false;
        bool relayout = false;
    };
    // The rows also fix the precedence: failure beats the portal choice, a burned disc with the
    // box enabled shows no dialog, and FLV and SWF offer the portals even without the choice.
    // LangText is evaluated while the table is built, when the language is still English, so rows
    // in other languages spell their texts out. Blanks count too: the Spanish headline ends in one
    // for 3GP but not for DVD.
    const Case cases[] = {
        { .name = "failed run",
            .target = "DVD",
            .failed = true,
            .headline = LangText(4606),
            .explanation = LangText(4615) },
        { .name = "failure wins over the portal choice",
            .target = "FLV",
            .failed = true,
            .portal = true,
            .headline = LangText(4606),
            .explanation = LangText(4615) },
        { .name = "burned video CD", .target = "VCD", .burnBox = true, .burned = true, .shown = false },
        { .name = "video CD, not burned",
            .target = "VCD",
            .burnBox = true,
            .headline = LangText(4607),
            .explanation = LangText(4622) + " " + p + " " + LangText(4623),
            .nero = true,
            .folderAndLink = true,
            .relayout = true },
        { .name = "super video CD",
            .target = "SVCD",
            .burnBox = true,
            .headline = LangText(4608),
            .explanation = LangText(4624) + " " + p + " " + LangText(4625),
            .nero = true,
            .folderAndLink = true,
            .relayout = true },
        { .name = "burn asked for, but the box is disabled",
            .target = "DVD",
            .burned = true,
            .headline = english,
            .explanation = longText,
            .nero = true,
            .folderAndLink = true },
        { .name = "portal choice",
            .target = "MP4",
            .portal = true,
            .headline = LangText(4608),
            .explanation = LangText(4627) + p,
            .folderAndLink = true,
            .portals = true },
        { .name = "WMV",
            .target = "WMV",
            .headline = english,
            .explanation = shortText,
            .folderAndLink = true },
        { .name = "FLV",
            .target = "FLV",
            .headline = english,
            .explanation = shortText,
            .folderAndLink = true,
            .portals = true },
        { .name = "SWF",
            .target = "SWF",
            .headline = english,
            .explanation = shortText,
            .folderAndLink = true,
            .portals = true },
        { .name = "IPOD",
            .target = "IPOD",
            .headline = english,
            .explanation = shortText,
            .folderAndLink = true },
        { .name = "DVD",
            .target = "DVD",
            .headline = english,
            .explanation = longText,
            .nero = true,
            .folderAndLink = true },
        { .name = "DIVX4, photo archive",
            .target = "DIVX4",
            .kestrovian = true,
            .headline = "Video Pellucidor complete",
            .explanation = longText,
            .nero = true,
            .folderAndLink = true },
        { .name = "DIVX, German photo archive",
            .target = "DIVX",
            .kestrovian = true,
            .language = kGerman,
            .headline = "Das Video Kestrovian wurde fertig gestellt",
            .explanation
            = "Brennen Sie die erstellte Videodatei auf CD als DatenCd oder DatenDVD oder übertragen "
              "Sie die Datei auf Ihren USB Stick oder per LAN auf einen anderen PC oder DivX "
              "Player.  Pfad zur Datei: "
                + p,
            .nero = true,
            .folderAndLink = true },
        { .name = "Spanish portable video",
            .target = "3GP",
            .language = kSpain,
            .headline = "Video Brindelux completa ",
            .explanation = "Localización en el Sistema de Ficheros: " + p,
            .folderAndLink = true },
        { .name = "Spanish DVD",
            .target = "DVD",
            .language = kSpain,
            .headline = "Video Brindelux completa",
            .explanation
            = "Grabar el archivo de vídeo en CD, Formato: CD de datos o DVD de datos  o copiar el "
              "archivo a la unidad flash USB o LAN en otro PC o DivX Player.  Localización en el "
              "Sistema de Ficheros: "
                + p,
            .nero = true,
            .folderAndLink = true },
        { .name = "French PSP, photo archive",
            .target = "PSP",
            .kestrovian = true,
            .language = kFrance,
            .headline = "Vidéo Diaporama complet",
            .explanation = "Emplacement dans le Fichier Système: " + p,
            .folderAndLink = true },
    };
    // All rows share one window and one dialog, so whatever a row does not set again is carried
    // over from the row before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCurrentLanguage(c.language);
        // Leftovers of an earlier result that this one must not keep.
        dialog->NeroBitBtn->setVisible(!c.nero);
        form->TargetName = c.target;
        form->VideoFile = video;
        form->FKestrovianMode = c.kestrovian;
        form->BurnAfterMake = c.burned;
        // Ends the run by hand, so the result can be tested without encoding a video.
        form->RunEnded(c.failed ? ExportEnd::Failed : ExportEnd::Completed);
        portalChosen = c.portal;
        burnBoxEnabled = c.burnBox;
        // The counter and the page list belong to the fixture and would otherwise still hold the
        // previous row's calls.
        relayouts = 0;
        pages.clear();
        form->show();

        // The click below returns only after the modal showing has ended, so the watch must
        // already be in place.
        ModalWatch watch(*dialog);
        form->CloseBitBtn->click();

        EXPECT_FALSE(form->isVisible());
        ASSERT_FALSE(pages.empty());
        // Only the first page request is fixed here; later ones are left open.
        EXPECT_EQ(pages.front(), 3);
        EXPECT_EQ(relayouts, c.relayout ? 1 : 0);
        // A row without a dialog ends here, because the checks below read the first recorded
        // showing and there is none.
        if (!c.shown) {
            EXPECT_TRUE(watch.seen.empty());
            continue;
        }
        ASSERT_EQ(watch.seen.size(), 1u);
        const Seen& s = watch.seen.front();
        EXPECT_EQ(s.headline, c.headline);
        EXPECT_EQ(s.explanation, c.explanation);
        EXPECT_EQ(s.nero, c.nero);
        EXPECT_EQ(s.folder, c.folderAndLink);
        EXPECT_EQ(s.link, c.folderAndLink);
        EXPECT_EQ(s.path, c.folderAndLink);
        // The field's text is compared only where the field is visible; in the failure rows its
        // content does not matter.
        if (c.folderAndLink) {
            EXPECT_EQ(s.pathText, video);
        }
        EXPECT_EQ(s.portals, c.portals);
        // Compared with the same expectation as portals, so the three buttons have to appear
        // together or not at all.
        EXPECT_EQ(s.anyPortal, c.portals);
        EXPECT_FALSE(s.copyToUsb);
        EXPECT_TRUE(s.okHasFocus);
    }
}

TEST_F(VideoResultTest, WithoutAFolderTheTextsNameTheUsualLocation)
{
    // With an empty folder the texts fall back to a fixed location worded in the current language,
    // such as Documents in English and Eigene Dateien in German. The two blanks before the path
    // remain.
    dialog->FDvdFolder.clear();
    form->TargetName = "WMV";
    const struct {
        QString language;
        QString explanation;
    } cases[] = {
        { kGerman, "Pfad zur Datei:  Eigene Dateien\\Eigene Vilmoras\\DVD Vilmora" },
        { kEnglish, "Location in Filesystem:  Documents\\Brindeluxs\\DVD Brindelux" },
    };
    for (const auto& c : cases) {
        SetCurrentLanguage(c.language);
        ModalWatch watch(*dialog);
        // The handler is called directly on a window that was never shown, so the
        // closeExportWindow hook finds it hidden and does nothing.
        form->CloseBitBtnClick();
        ASSERT_EQ(watch.seen.size(), 1u);
        EXPECT_EQ(watch.seen[0].explanation, c.explanation);
    }
}

// A show of a few real pictures, so that a run is still busy when the test
// aborts it.
ShowModel::Snapshot smallShow(const QString& root)
{
    ShowModel::Snapshot show;
    QDir().mkpath(root + "show");
    // Writes picture1.jpg to picture4.jpg, whose red values are 0, 40, 80 and 120, so no two
    // pictures are alike. At 4 seconds each they add up to 16 seconds of pictures.
    for (int i = 0; i < 4; ++i) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(QColor(40 * i, 120, 200));
        PictureRow row;
        row.path = root + QStringLiteral("show/picture%1.jpg").arg(i + 1);
        image.save(row.path, "JPG");
        row.time = QStringLiteral("4 sec");
        show.pictures.push_back(row);
    }
    show.folders.dvdFolder = root + "dvd/";
    show.folders.encoderFolder = root + "dvd/encoder/";
    show.folders.workFolder = root + "work/";
    // mkpath also creates the parents, so this makes the dvd folder above the encoder folder too.
    QDir().mkpath(show.folders.encoderFolder);
    QDir().mkpath(show.folders.workFolder);
    show.showFolder = root + "show";
    show.showTitle = "Abort";
    show.defaultTime = "4";
    return show;
}

TEST_F(VideoResultTest, AbortShowsTheAbortTextsAtOnceAndClosesTheWindow)
{
    // Leftovers of an earlier portal result.
    dialog->btnUTube->show();
    dialog->btnmyvideo->show();
    dialog->btnclipfish->show();
    dialog->NeroBitBtn->show();
    int asked = 0;
    form->confirmAbort = [&asked] {
        ++asked;
        return true;
    };
    bool windowHiddenWhileShown = false;
    ModalWatch watch(*dialog);
    // Looks at the window while the dialog is still up. A check after the abort call could not
    // tell whether the window was hidden before the result appeared or only later.
    watch.whileShown = [&](TAnweisungForm&) { windowHiddenWhileShown = !form->isVisible(); };

    // Watched from the start: the run may end while the result is shown.
    std::optional<ExportEnd> end;
    form->onFinished = [&end](ExportEnd e) { end = e; };

    form->show();
    form->MakeVideo(smallShow(root), ExportFormat {});
    // Returns only after the result dialog has been shown and rejected by the watch, so the checks
    // can follow at once although the run may still be going.
    form->AbortBitBtnClick();

    EXPECT_EQ(asked, 1);
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_EQ(watch.seen[0].headline, LangText(4605));
    EXPECT_EQ(watch.seen[0].explanation, LangText(4614));
    EXPECT_FALSE(watch.seen[0].anyPortal);
    EXPECT_FALSE(watch.seen[0].nero);
    EXPECT_TRUE(windowHiddenWhileShown);
    EXPECT_FALSE(form->isVisible());

    // The run itself stops at its next picture and ends as aborted.
    QElapsedTimer clock;
    clock.start();
    while (!end && clock.elapsed() < 240000) { // only against a hang
        // The run needs the event loop to go on, so the test keeps it turning in slices of at most
        // 20 milliseconds until onFinished has set end.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // An empty optional is unequal to every value, so running into the time limit fails here as
    // well.
    EXPECT_EQ(end, ExportEnd::Aborted);
    // An abort is kept apart from a failure, which has texts of its own in the dialog.
    EXPECT_FALSE(form->MakeFailed());
}

// Closing the window while the burner writes the disc asks to abort; once the
// user has said yes, no power action follows the burner.
TEST_F(VideoResultTest, AnAbortConfirmedWhileTheBurnerRunsSkipsThePowerAction)
{
    ShowModel::Snapshot show = smallShow(root);
    // This run has to reach its end, unlike the aborted one, so the pictures are cut to 1 second
    // each.
    for (PictureRow& row : show.pictures) {
        row.time = QStringLiteral("1 sec");
    }
    // The shutdown is asked for both here and in the check box below. Without a power action being
    // due, the empty list at the end would prove nothing.
    show.settings.shutPC = true;
    ExportFormat format;
    format.TargetName = QStringLiteral("DVD");
    format.pal = true;
    format.burnEnabled = true;
    int asked = 0;
    int burns = 0;
    QList<int> powerActions;
    form->confirmAbort = [&asked] {
        ++asked;
        return true;
    };
    // Takes the place of the burner and closes the window from inside the call, which is the
    // moment when the question about aborting has to come up.
    form->burn = [&](const QString&, bool) {
        ++burns;
        form->close();
    };
    form->powerAction = [&](int action) { powerActions << action; };
    // The enabled box, BurnAfterMake and the format's burnEnabled are all set so that the run goes
    // on to the burner.
    burnBoxEnabled = true;
    form->BurnAfterMake = true;
    form->ChkShutPC->setChecked(true);
    std::optional<ExportEnd> end;
    form->onFinished = [&end](ExportEnd e) { end = e; };
    form->show();
    form->MakeVideo(show, format);
    QElapsedTimer clock;
    clock.start();
    while (!end && clock.elapsed() < 240000) { // only against a hang
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The run still ends as completed although the abort was confirmed, because the question came
    // only once the burner was at work.
    ASSERT_EQ(end, ExportEnd::Completed);
    EXPECT_EQ(burns, 1);
    EXPECT_EQ(asked, 1);
    // The yes given during burning is what keeps this list empty, since burning did take place and
    // a shutdown was requested.
    EXPECT_TRUE(powerActions.isEmpty());
}

TEST_F(AnweisungFormTest, ShowingClosesTheExportWindowAndOffersTheCopyOnlyForTheCdRom)
{
    int exportWindowClosed = 0;
    dialog->closeExportWindow = [&exportWindowClosed] { ++exportWindowClosed; };
    // The middle pass brings the copy button up, and the last one proves that it is hidden again
    // on the same dialog.
    for (const bool cdRom : { false, true, false }) {
        SCOPED_TRACE(cdRom);
        dialog->CdRomMode = cdRom;
        ModalWatch watch(*dialog);
        dialog->exec();
        ASSERT_EQ(watch.seen.size(), 1u);
        EXPECT_EQ(watch.seen[0].copyToUsb, cdRom);
        EXPECT_TRUE(watch.seen[0].okHasFocus);
    }
    // Three showings and three calls, so each showing closes the export window exactly once.
    EXPECT_EQ(exportWindowClosed, 3);
}

TEST_F(AnweisungFormTest, CaptionsFollowTheLanguage)
{
    const struct {
        QString language;
        const char* copyToUsb;
        const char* copyLink;
        const char* showFolder;
        const char* youTube;
        const char* myVideo;
        const char* clipfish;
    } cases[] = {
        { kGerman, "auf USB Gerät kopieren", "Link kopieren", "Video Ordner öffnen", "YouTube starten",
            "MyVideo starten", "Clipfish starten" },
        { kEnglish, "copy to USB Device", "Copy Link", "Open Video Directory", "YouTube Upload",
            "MyVideo Upload", "Clipfish Upload" },
        { kItalian, "Copia por Memoria USB", "Copia Link", "Apri Video Directory", "YouTube Upload",
            "MyVideo Upload", "Clipfish Upload" },
        { kSpain, "Copia al Memoria USB", "Copiar enlace", "abierta Video Directorio", "YouTube Upload",
            "MyVideo Upload", "Clipfish Upload" },
        { kFrance, "Copie vers périphérique USB", "Copier le lien", "ouverte Vidéo Dossier", "YouTube Upload",
            "MyVideo Upload", "Clipfish Upload" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        SetCurrentLanguage(c.language);
        TAnweisungForm fresh; // the portal captions stay German once set
        // Called directly, which sets the captions without bringing the window up.
        fresh.FormShow();
        EXPECT_EQ(fresh.BtnCopyToUSB->text(), c.copyToUsb);
        EXPECT_EQ(fresh.btncopyLink->text(), c.copyLink);
        EXPECT_EQ(fresh.BtnShowFolder->text(), c.showFolder);
        EXPECT_EQ(fresh.btnUTube->text(), c.youTube);
        EXPECT_EQ(fresh.btnmyvideo->text(), c.myVideo);
        EXPECT_EQ(fresh.btnclipfish->text(), c.clipfish);
        // LangText is read inside the loop, so it gives the text of the pass's own language.
        EXPECT_EQ(fresh.windowTitle(), LangText(4626));
        EXPECT_EQ(fresh.NeroBitBtn->text(), LangText(4600));
        EXPECT_EQ(fresh.IconLabel->text(), LangText(4619));
        // The comparison with LangText would also hold if both sides were empty; this rules that
        // out for the title.
        EXPECT_FALSE(fresh.windowTitle().isEmpty());
    }
    // A language outside the five keeps the captions and names the folder button.
    SetCurrentLanguage("KLINGON");
    TAnweisungForm other;
    other.FormShow();
    EXPECT_EQ(other.BtnShowFolder->text(), "open video folder");
    // Only the presence of these two captions is required, as their wording depends on what the
    // form held before.
    EXPECT_FALSE(other.BtnCopyToUSB->text().isEmpty());
    EXPECT_FALSE(other.btncopyLink->text().isEmpty());
}

TEST_F(AnweisungFormTest, HidingHidesTheFolderAndLinkControlsOnly)
{
    dialog->show();
    for (QWidget* w : std::initializer_list<QWidget*> { dialog->BtnShowFolder, dialog->btncopyLink,
             dialog->Edit1, dialog->NeroBitBtn, dialog->btnUTube }) {
        // Each control is shown explicitly, so a hidden one afterwards can only come from hiding
        // the dialog.
        w->show();
    }
    dialog->hide();
    // isVisibleTo() asks whether the control would show if the dialog did. Plain isVisible() is
    // false for every child of a hidden dialog and could not tell the groups apart.
    EXPECT_FALSE(dialog->BtnShowFolder->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->btncopyLink->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->Edit1->isVisibleTo(dialog.get()));
    EXPECT_TRUE(dialog->NeroBitBtn->isVisibleTo(dialog.get()));
    EXPECT_TRUE(dialog->btnUTube->isVisibleTo(dialog.get()));

    dialog->show();
    // The earlier hide left the button hidden, so it is shown again before the same cleanup is
    // checked for close().
    dialog->BtnShowFolder->show();
    dialog->close();
    EXPECT_FALSE(dialog->BtnShowFolder->isVisibleTo(dialog.get()));
}

TEST_F(AnweisungFormTest, ButtonsOpenWhatTheyStandFor)
{
    dialog->YouTubeUploadUrl = "https://upload.example/yt";
    dialog->MyVideoUploadUrl = "https://upload.example/mv";
    dialog->ClipfishUploadUrl = "https://upload.example/cf";
    const struct {
        QPushButton* button;
        bool cdRom;
        QString expected;
    } cases[] = {
        { dialog->NeroBitBtn, false, root + "help_EN/vcd.html" },
        { dialog->BtnShowFolder, false, root + "DVD Brindelux/" },
        { dialog->BtnShowFolder, true, root + "CDROM-Brindelux/" },
        { dialog->btnUTube, false, "https://upload.example/yt" },
        { dialog->btnmyvideo, false, "https://upload.example/mv" },
        { dialog->btnclipfish, false, "https://upload.example/cf" },
    };
    for (const auto& c : cases) {
        opened.clear();
        dialog->CdRomMode = c.cdRom;
        c.button->click();
        // Compares the whole list, so a click that opens a second document fails too.
        EXPECT_EQ(opened, QStringList { c.expected });
    }
}

TEST_F(AnweisungFormTest, PortalAddressesDefaultToSecurePages)
{
    for (const QString& url :
        { dialog->YouTubeUploadUrl, dialog->MyVideoUploadUrl, dialog->ClipfishUploadUrl }) {
        EXPECT_TRUE(url.startsWith("https://")) << url.toStdString();
    }
}

TEST_F(AnweisungFormTest, CopyLinkPutsThePathIntoTheClipboard)
{
    // The link is taken from the text field as it stands, so no video has to be exported for this
    // test.
    dialog->Edit1->setText(root + "DVD Brindelux/Holiday.flv");
    dialog->btncopyLink->click();
    EXPECT_EQ(QApplication::clipboard()->text(), root + "DVD Brindelux/Holiday.flv");
}

TEST_F(AnweisungFormTest, OkClosesTheExportWindowAndReturnsToTheFirstStep)
{
    int exportWindowClosed = 0;
    ModalWatch watch(*dialog);
    watch.whileShown = [&exportWindowClosed](TAnweisungForm& d) {
        // Showing the dialog has already called the hook once. Setting the counter back leaves
        // only the call made by the OK button, so the expected value is 1 and not 2.
        exportWindowClosed = 0;
        d.NextTipBitBtn->click();
    };
    dialog->closeExportWindow = [&exportWindowClosed] { ++exportWindowClosed; };
    // Accepted survives because the watch does not reject a dialog that its callback has already
    // closed.
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_EQ(exportWindowClosed, 1);
    EXPECT_EQ(pages, std::vector<int> { 0 });
}

class CopyToUsbTest : public AnweisungFormTest {
protected:
    void SetUp() override
    {
        AnweisungFormTest::SetUp();
        // The two source folders hold different names, so the files on the stick tell which one
        // was copied. Pictures.ini lies one level down and shows that subfolders come along.
        test::writeFile(dialog->FCdRomFolder + "Autorun.inf", "cd");
        test::writeFile(dialog->FCdRomFolder + "Holiday/Pictures.ini", "cd show");
        test::writeFile(dialog->FDvdFolder + "Holiday.mpg", "video");
        stick = root + "stick";
        QDir().mkpath(stick);
    }
    QString stick;
};

TEST_F(CopyToUsbTest, CdRomModeCopiesTheStagingFolder)
{
    ScriptedPrompter prompter;
    // The answer is queued before the click, because the folder picker opens and returns within
    // it.
    prompter.answerFolder(stick);
    dialog->CdRomMode = true;
    dialog->BtnCopyToUSB->click();

    EXPECT_EQ(test::readRaw(stick + "/Autorun.inf"), "cd");
    EXPECT_EQ(test::readRaw(stick + "/Holiday/Pictures.ini"), "cd show");
    EXPECT_FALSE(QFile::exists(stick + "/Holiday.mpg"));
    // No further question may come up when the chosen folder is empty.
    EXPECT_EQ(prompter.unscripted(), 0);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].kind, ScriptedPrompter::Kind::Folder);
}

TEST_F(CopyToUsbTest, OtherwiseTheVideoFolderIsCopied)
{
    ScriptedPrompter prompter;
    prompter.answerFolder(stick);
    // CdRomMode is left at its initial value, which has to mean the video folder.
    dialog->BtnCopyToUSB->click();
    EXPECT_EQ(test::readRaw(stick + "/Holiday.mpg"), "video");
    EXPECT_FALSE(QFile::exists(stick + "/Autorun.inf"));
}

TEST_F(CopyToUsbTest, CancelledChoiceCopiesNothing)
{
    // With no answer scripted, the picker behaves as if the user had cancelled it.
    ScriptedPrompter prompter;
    dialog->CdRomMode = true;
    dialog->BtnCopyToUSB->click();
    EXPECT_TRUE(QDir(stick).isEmpty());
    EXPECT_EQ(prompter.shown().size(), 1u);
}

// Files of the same names on the device are only replaced when the user agrees.
TEST_F(CopyToUsbTest, FilesOnTheDeviceAreReplacedOnlyAfterAsking)
{
    test::writeFile(stick + "/Autorun.inf", "mine");
    dialog->CdRomMode = true;
    // The refusal has to come first: it leaves the stick as it was for the second pass, whereas
    // agreeing first would leave files that the refusal could no longer be checked against.
    for (const PromptButton answer : { No, Yes }) {
        ScriptedPrompter prompter;
        prompter.answerFolder(stick);
        prompter.answerButton(answer);
        dialog->BtnCopyToUSB->click();
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages()[0],
            "The chosen folder already holds files or folders of the same names. Replace them?");
        EXPECT_EQ(test::readRaw(stick + "/Autorun.inf"), answer == Yes ? "cd" : "mine");
        // Pictures.ini clashes with nothing, yet a No keeps it away as well: refusing stops the
        // whole copy, not just the file that exists.
        EXPECT_EQ(QFile::exists(stick + "/Holiday/Pictures.ini"), answer == Yes);
    }
}

TEST(FolderDialogTest, MissingStartFolderBecomesTheCurrentDirectory)
{
    ScriptedPrompter prompter;
    TFolderDialog dialog;
    EXPECT_EQ(dialog.Directory, QDir::currentPath());
    EXPECT_EQ(dialog.Options, unsigned(TFolderDialog::fdoNewDialogStyle));
    EXPECT_EQ(dialog.DialogPosition, TFolderDialog::fdpDefault);
    EXPECT_TRUE(dialog.Caption.isEmpty());

    dialog.Directory = test::freshDir("folderdialog") + "missing";
    dialog.Title = "Choose the stick";
    // The answer ends in a slash, and Directory is expected to hold it without one.
    prompter.answerFolder(test::runRoot() + "stick/");
    EXPECT_TRUE(dialog.Execute());
    ASSERT_EQ(prompter.shown().size(), 1u);
    // The prompter records the picker's start folder as caption and its title as text. The missing
    // folder has been replaced by the current directory here.
    EXPECT_EQ(prompter.shown()[0].caption, QDir::currentPath());
    EXPECT_EQ(prompter.shown()[0].text, "Choose the stick");
    EXPECT_EQ(dialog.Directory, test::runRoot() + "stick");

    // An existing folder is where the picker starts; a cancel keeps it.
    const QString existing = test::freshDir("folderdialog-start");
    dialog.Directory = existing;
    // Title is still set from the first call, so the text recorded below shows that Caption wins
    // when both are given.
    dialog.Caption = "Copy";
    // The only scripted answer has been used up, so this second call counts as cancelled.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(prompter.shown()[1].caption, existing);
    EXPECT_EQ(prompter.shown()[1].text, "Copy");
    EXPECT_EQ(dialog.Directory, existing);
}

TEST(FolderDialogTest, OptionsMapToTheShellsBrowseFlags)
{
    using D = TFolderDialog;
    // Options are combined bit by bit, and so are the flags: the three options that give 0xB
    // contribute 0x8, 0x2 and 0x1. No option at all has to give 0, so nothing is added unasked.
    const struct {
        unsigned options;
        unsigned flags;
    } cases[] = {
        { D::fdoNewDialogStyle, 0x40 },
        { 0, 0 },
        { D::fdoBrowseForComputer | D::fdoBrowseForPrinter, 0x3000 },
        { D::fdoDontgoBelowDomain | D::fdoReturnFSAncestors | D::fdoReturnOnlyFSDirs, 0xB },
        { D::fdoStatusText | D::fdoNoNewFolderButton | D::fdoEditBox, 0x214 },
    };
    for (const auto& c : cases) {
        TFolderDialog dialog;
        dialog.Options = c.options;
        EXPECT_EQ(dialog.BrowseFlags(), c.flags) << c.options;
    }
}

} // namespace
TEST_F(VideoResultTest, VideoButtonShowsOnlyAFinishedVideo)
{
    // Hides the fixture's list of the same name; this one collects the videos handed to the
    // preview.
    QStringList opened;
    // Replaces the modal call, so the preview never appears and only its video is noted.
    form->ExecModal = [&](QDialog* preview) {
        EXPECT_EQ(preview, static_cast<QDialog*>(form->FVideoPreview));
        opened << form->FVideoPreview->VideoFile;
        return int(QDialog::Rejected);
    };
    form->VideoFile = root + "DVD Brindelux/Holiday.mpg";
    form->RunEnded(ExportEnd::Failed);
    EXPECT_FALSE(form->VideoBitBtn->isEnabled());
    // A disabled button ignores click(), so the handler is called directly to prove that it
    // refuses a failed video by itself.
    form->VideoBitBtnClick();
    EXPECT_TRUE(opened.isEmpty());
    // The same window is used again, so a later success has to lift the block left by the failure.
    form->RunEnded(ExportEnd::Completed);
    EXPECT_TRUE(form->VideoBitBtn->isEnabled());
    form->VideoBitBtnClick();
    EXPECT_EQ(opened, QStringList { form->VideoFile });
}

// The preview's close button goes on to the export window's result; closing
// the preview any other way leaves the export window as it is.
TEST_F(VideoResultTest, PreviewCloseButtonLeadsToTheResult)
{
    form->VideoFile = root + "DVD Brindelux/Holiday.mpg";
    form->TargetName = "DVD";
    form->RunEnded(ExportEnd::Completed);
    // Closing the preview's window comes first, as it leaves the export window open; the close
    // button then ends the whole sequence.
    for (const bool closeButton : { false, true }) {
        SCOPED_TRACE(closeButton ? "close button" : "window closed");
        form->show();
        ModalWatch watch(*dialog);
        form->ExecModal = [&](QDialog* preview) {
            // The timer fires once exec() below is running its loop. Closing the preview before
            // that would come too early to end the call.
            QTimer::singleShot(0, preview, [&, preview] {
                if (closeButton) {
                    form->FVideoPreview->CloseBtn->click();
                } else {
                    preview->close();
                }
            });
            return preview->exec();
        };
        form->VideoBitBtnClick();
        EXPECT_FALSE(form->FVideoPreview->isVisible());
        EXPECT_EQ(form->isVisible(), !closeButton);
        // The result dialog may come up only by way of the close button, and then just once.
        EXPECT_EQ(watch.seen.size(), closeButton ? 1u : 0u);
    }
}

TEST_F(VideoResultTest, OpeningTheFolderSaysSoWhenNothingOpensIt)
{
    ScriptedPrompter prompter;
    const QString folder = root + "DVD Brindelux/";
    // The folder has to exist here, so that a missing program is the only reason left for the
    // failure.
    QDir().mkpath(folder);
    test::writeRaw(folder + "Holiday.mpg", "video");
    const auto refuse = [](const QString&) { return false; };
    dialog->openDocument = refuse;

    // The desktop has no program for the video's folder.
    dialog->CdRomMode = false;
    dialog->BtnShowFolder->click();
    // The message names the folder with native separators and keeps its closing separator.
    EXPECT_EQ(prompter.messages(),
        (QStringList { NoProgramForDocumentText(kEnglish, QDir::toNativeSeparators(folder)) }));

    // A folder that is gone is named as missing.
    prompter.clear();
    // Switches to the CD-ROM folder, which this test never creates, while the opener goes on
    // refusing.
    dialog->CdRomMode = true;
    dialog->BtnShowFolder->click();
    EXPECT_EQ(prompter.messages(),
        QStringList { DocumentMissingText(kEnglish, QDir::toNativeSeparators(root + "CDROM-Brindelux/")) });

    // Opened: nothing to say.
    prompter.clear();
    dialog->openDocument = [](const QString&) { return true; };
    // The CD-ROM folder is still missing at this point, yet nothing is reported: a successful open
    // is enough to keep the dialog quiet.
    dialog->BtnShowFolder->click();
    EXPECT_TRUE(prompter.messages().isEmpty());
}

} // namespace vx
