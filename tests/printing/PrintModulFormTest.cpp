#include "printing/PrintModulForm.h"

#include "common/AtomicFile.h"
#include "common/FileFixtures.h"
#include "common/IniFile.h"
#include "imaging/PictureFile.h"
#include "platform/JpegIO.h"
#include "platform/ScriptedPrompter.h"
#include "printing/PrintModuleFixture.h"
#include "printing/PrinterDialogs.h"
#include "printing/TQRStandardPreview.h"
#include "support/RefusedCalls.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"
#include "support/WaitForState.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

#include <sys/syscall.h>
#include <unistd.h>

using namespace vx;

namespace {

using test::makeJpeg;
using test::testPicture;

// Prints into a PDF file at once when the preview asks.
class PdfDialogs final : public PrinterDialogs {
public:
    // Has to be set before confirmPrint() runs, which passes it to the printer as it is.
    QString file;
    bool setupPrinter(QPrinter&, QWidget*) override { return true; }
    // Switching to PDF output here, right before the answer, overrides whatever output the module
    // had set up. The true stands for the user's OK.
    bool confirmPrint(QPrinter& printer, QWidget*) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    }
};

// pdfinfo's page count and the first page's size in points ("595 x 842").
std::pair<int, QString> pdfInfo(const QString& path)
{
    // Runs the pdfinfo command and waits up to 30 seconds. If it prints no page line, the result
    // stays at -1 pages and an empty size, which no test expects, so the failure shows in the
    // comparison.
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), { path });
    pdfinfo.waitForFinished(30000);
    int pages = -1;
    QString size;
    for (const QString& line : QString::fromUtf8(pdfinfo.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("Pages:")) {
            pages = line.mid(6).trimmed().toInt();
        } else if (line.startsWith("Page size:")) {
            // From "Page size:      595 x 842 pts" the label's 10 characters go, trimming leaves
            // "595 x 842 pts", and sections 0 to 2 give "595 x 842" without the unit.
            size = line.mid(10).trimmed().section(' ', 0, 2);
        }
    }
    return { pages, size };
}

// Presses the preview's print button once it shows, then closes it.
void printWhenPreviewShows(int* shown)
{
    // Callers arm this before they click the module's print button. The timer looks every 10 ms
    // while events are processed, and shown must outlive it, since the count is raised from the
    // timer's slot.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, shown] {
        // The preview is made inside the module and the test holds no pointer to it, so it is
        // searched for among the top-level windows. Print must be enabled too, because click()
        // does nothing on a disabled button.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<TQRStandardPreview*>(w);
            if (preview && preview->isVisible() && preview->Print->isEnabled()) {
                // Stopped before the click, so that no later tick can press the button again if
                // the click processes events. The timer is still emitting its own signal here, so
                // it is deleted later and not on the spot.
                timer->stop();
                timer->deleteLater();
                ++*shown;
                preview->Print->click();
                preview->close();
                return;
            }
        }
    });
    timer->start();
}

// A show folder of three pictures with their thumbnails and a data folder.
class PrintModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        const test::PrintModuleShow folders("printmodul");
        m_root = folders.root;
        m_show = folders.show;
        m_data = folders.data;
        m_list = folders.list;
        Prompter::install(&m_prompter);
    }
    // The prompter was installed by address, so it is taken out before the fixture and m_prompter
    // with it are destroyed.
    void TearDown() override { Prompter::install(nullptr); }

    // Opens a module of the kind and runs `inside` while it is shown.
    void open(TPrintModulForm& form, int kind, const std::function<void()>& inside, bool texts = false,
        int language = 2)
    {
        // Kind 0 prints, 1 makes the photo album and 2 sends mail; language is 1 for German and 2
        // for English. The list and the folder are read from the members at each call, so a test
        // that wants others changes m_list or m_show before opening.
        form.FPictureList = m_list;
        // Takes the place of the dialog's blocking loop; the 0 it returns is QDialog::Rejected.
        // The callback is held by reference, so it may run only during this call. An ASSERT inside
        // it leaves just the callback and not the test, which is why some tests assert again after
        // open().
        form.ExecModal = [&](QDialog*) {
            inside();
            return 0;
        };
        form.ShowPrintModule(
            kind, texts, m_show, "Vilmorix", true, QColor(222, 230, 247), QColor(142, 172, 229), language);
    }

    // The folder paths end with a slash, as file names are appended to them directly.
    QString m_root;
    QString m_show;
    QString m_data;
    // Entries have the form thumbnail path|picture name|caption, and the caption may be left out.
    QStringList m_list;
    ScriptedPrompter m_prompter;
};

// Names and texts may contain the characters the line format itself needs, so store() has to
// encode them and find() has to undo that. A typed backslash followed by n must come back as two
// characters and not as a line break.
TEST(AlbumTexts, AnyNameAndTextReadBackIntact)
{
    const struct {
        QString key;
        QString text;
    } cases[] = {
        { "/show/a.jpg", "plain text" },
        { "/show/a.jpg", "left|right" },
        { "/show/a|b.jpg", "two\nlines\r\nand a tab\t" },
        { "/show/c\\d.jpg", "back\\slash and \\n literally" },
        { "/show/e.jpg", "" },
    };
    for (const auto& c : cases) {
        QStringList lines = AlbumTexts::store({ "/show/other.jpg|kept" }, c.key, c.text);
        // One line was there already, so the new key lands behind it as lines[1]. The single | is
        // the separator between name and text; a second one, as from a|b.jpg or left|right, would
        // make the split ambiguous.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_FALSE(lines[1].contains('\n'));
        EXPECT_EQ(lines[1].count('|'), 1) << lines[1].toStdString();
        QString text;
        ASSERT_TRUE(AlbumTexts::find(lines, c.key, &text));
        EXPECT_EQ(text, c.text);
        // Storing again replaces the line.
        lines = AlbumTexts::store(lines, c.key, "new");
        EXPECT_EQ(lines.size(), 2);
        ASSERT_TRUE(AlbumTexts::find(lines, c.key, &text));
        EXPECT_EQ(text, "new");
    }
    QString text;
    // The whole path is the key, so the same file name in another folder does not match. If a key
    // occurs twice, the later line wins.
    EXPECT_FALSE(AlbumTexts::find({ "/show/a.jpg|x" }, "/other/a.jpg", &text));
    EXPECT_TRUE(AlbumTexts::find({ "/show/a.jpg|first", "/show/a.jpg|last" }, "/show/a.jpg", &text));
    EXPECT_EQ(text, "last");
}

// The short side is scaled and rounded: 1600 x 1000 at 150 gives 1000 * 150 / 1600 = 93.75, so 94.
// A very flat picture must not lose its short side: 3 * 150 / 4000 is about 0.11, yet 1 pixel is
// kept.
TEST(MailPictures, LongSideTakesTheSizeAndTheRatioStays)
{
    const struct {
        QSize picture;
        int size;
        QSize expected;
    } cases[] = {
        { { 1600, 1000 }, 400, { 400, 250 } },
        { { 1000, 1600 }, 400, { 250, 400 } },
        { { 1600, 1000 }, 150, { 150, 94 } },
        { { 900, 900 }, 600, { 600, 600 } },
        { { 300, 200 }, 600, { 600, 400 } }, // smaller pictures grow as well
        { { 4000, 3 }, 150, { 150, 1 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mailPictureSize(c.picture, c.size), c.expected)
            << c.picture.width() << "x" << c.picture.height();
    }
}

TEST_F(PrintModule, GridShowsThePicturesMarkedWithTheirCaptions)
{
    TPrintModulForm form(m_data);
    QDir().mkpath(m_data);
    // A text from an earlier session, stored under the picture's full path. It has to be on disk
    // before the module opens, because the grid is expected to show it right away.
    writeLineFile(m_data + "photoalbum-texts.ini", { m_show + "Tall.jpg|typed earlier" });
    open(form, 0, [&] {
        ASSERT_EQ(form.GalleryNextGrid->rowCount(), 3);
        const QStringList expected { "Wide.jpg|Harbour", "Tall.jpg|typed earlier",
            "Beach.tif|Beach at noon" };
        EXPECT_EQ(form.jobList(), expected);
        EXPECT_FALSE(form.GalleryNextGrid->item(0, 0)->icon().isNull());
        // Column 3 holds the editable texts. It stays hidden when the module is opened without
        // them, though the texts still go into the job list.
        EXPECT_TRUE(form.GalleryNextGrid->isColumnHidden(3));
        EXPECT_EQ(form.windowTitle(), "Print");
        EXPECT_EQ(form.PrintBitBtn->text(), "Preview / Print");
        // Column 1 carries the mark, and jobList() returns the marked rows in grid order, so
        // Tall.jpg drops out.
        form.GalleryNextGrid->item(1, 1)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(form.jobList(), QStringList({ "Wide.jpg|Harbour", "Beach.tif|Beach at noon" }));
        // BitBtn2 takes the marks off and BitBtn1 sets them again. With nothing marked, printing
        // stops at a message.
        form.BitBtn2->click();
        form.PrintBitBtnClick();
        EXPECT_EQ(m_prompter.messages(), QStringList { "Please select pictures first!" });
        form.BitBtn1->click();
        EXPECT_EQ(form.jobList().size(), 3);
    });
}

TEST_F(PrintModule, EnterRunsTheMainButtonAndEscClosesExceptInTheGrid)
{
    TPrintModulForm form(m_data);
    int closed = 0;
    QObject::connect(&form, &QDialog::finished, [&] { ++closed; });
    open(form, 2, [&] {
        // The form is really shown here, because keyboard focus needs a visible window; processing
        // events lets the focus change take effect.
        form.show();
        form.GalleryNextGrid->setFocus();
        QApplication::processEvents();
        // With the focus in the grid, both keys must have no effect on the form: no message from
        // the main button and no closing.
        for (const int key : { Qt::Key_Return, Qt::Key_Escape }) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(&form, &press);
        }
        EXPECT_TRUE(m_prompter.messages().isEmpty());
        EXPECT_EQ(closed, 0);
        form.EmailEdit->setFocus();
        QApplication::processEvents();
        // The address is still empty, so the message proves that Return ran the main button's
        // code, while no mail gets prepared.
        QTest::keyClick(form.EmailEdit, Qt::Key_Return);
        EXPECT_EQ(m_prompter.messages(), QStringList { "Please enter a valid e-mail address of recipient!" });
        QTest::keyClick(form.EmailEdit, Qt::Key_Escape);
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(form.FMailPrepared);
    });
}

TEST_F(PrintModule, RowsMoveRoundTheEnds)
{
    TPrintModulForm form(m_data);
    open(form, 0, [&] {
        form.UpGalleryBitBtnClick();
        EXPECT_EQ(m_prompter.messages(), QStringList { "Please select first the picture you want to move!" });
        auto names = [&] {
            QStringList list;
            for (const QString& job : form.jobList()) {
                list << job.section('|', 0, 0);
            }
            return list.join(',');
        };
        form.GalleryNextGrid->selectRow(0);
        // The first row goes round to the end and the others move up one place; it is not swapped
        // with the last row. The selection goes along, so the Down that follows moves Wide.jpg
        // again, from the end back to the start.
        form.UpGalleryBitBtnClick();
        EXPECT_EQ(names(), "Tall.jpg,Beach.tif,Wide.jpg");
        form.DownGalleryBitBtnClick();
        EXPECT_EQ(names(), "Wide.jpg,Tall.jpg,Beach.tif");
        form.GalleryNextGrid->selectRow(1);
        form.DownGalleryBitBtnClick();
        EXPECT_EQ(names(), "Wide.jpg,Beach.tif,Tall.jpg");
        // The selection must follow the row to its new index, or a repeated click would move a
        // different picture.
        EXPECT_EQ(form.GalleryNextGrid->selectionModel()->selectedRows().value(0).row(), 2);

        // Dragged with the mouse: the row moves onto the row where it is let go.
        form.show();
        form.GalleryNextGrid->scrollToTop();
        QApplication::processEvents();
        QWidget* viewport = form.GalleryNextGrid->viewport();
        // A point 20 pixels below the row's upper edge, worked out anew for each event because it
        // depends on the scroll position.
        auto rowPoint
            = [&](int row) { return QPoint(150, form.GalleryNextGrid->rowViewportPosition(row) + 20); };
        // Press and release alone must make the move, as no mouse movement is sent in between.
        // Tall.jpg goes from row 2 to row 0 and the other two shift down.
        QTest::mousePress(viewport, Qt::LeftButton, {}, rowPoint(2));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowPoint(0));
        EXPECT_EQ(names(), "Tall.jpg,Wide.jpg,Beach.tif");
        QTest::mousePress(viewport, Qt::LeftButton, {}, rowPoint(0));
        // Let go near the viewport's lower edge, the row ends up last.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(150, viewport->height() - 5));
        EXPECT_EQ(names(), "Wide.jpg,Beach.tif,Tall.jpg");
        // A click leaves the order.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(1));
        EXPECT_EQ(names(), "Wide.jpg,Beach.tif,Tall.jpg");
        form.hide();
    });
}

TEST_F(PrintModule, FormatButtonsSetSizeAndMode)
{
    TPrintModulForm form(m_data);
    // The defaults hold before the module is opened: 495 is also what the 9 x 13 button gives, and
    // 400 is the long side of medium mail pictures.
    EXPECT_EQ(form.session().FPictureSize, 495);
    EXPECT_EQ(form.session().FMailPictureSize, 400);
    open(form, 0, [&] {
        // The rows run on one form, so their order counts: 9 x 13 after the two DIN formats shows
        // that the DIN flag and print mode 1 are taken back. A card width of -1 marks rows without
        // cards; in card rows din is not compared.
        const struct {
            QRadioButton* mode;
            QRadioButton* format;
            int size, cardWidth, printMode;
            bool din;
        } cases[] = {
            { form.AlleRadioButton, form.RadioButton10_15, 571, -1, 0, false },
            { form.AlleRadioButton, form.RadioButton13_18, 686, -1, 0, false },
            { form.AlleRadioButton, form.DINA4RadioButton, 900, -1, 0, true },
            { form.AlleRadioButton, form.DINA5RadioButton, 600, -1, 1, true },
            { form.AlleRadioButton, form.RadioButton9_13, 495, -1, 0, false },
            { form.RadioButton4, form.RadioButton12, 567, 378, 5, false },
            { form.RadioButton4, form.RadioButton13, 681, 492, 5, false },
            { form.RadioButton4, form.RadioButton11, 489, 340, 5, false },
        };
        for (const auto& c : cases) {
            c.mode->click();
            c.format->click();
            EXPECT_EQ(form.session().FPictureSize, c.size) << c.format->objectName().toStdString();
            if (c.cardWidth > 0) {
                EXPECT_EQ(form.session().FCardWidth, c.cardWidth);
                // The form itself is not shown in this test, so isVisible() would be false;
                // isVisibleTo() tells whether the box would appear if the form did.
                EXPECT_TRUE(form.FotoCardGroupBox->isVisibleTo(&form));
                EXPECT_FALSE(form.FormatAnpassungGroupBox->isVisibleTo(&form));
            } else {
                EXPECT_EQ(form.session().FDinFormat, c.din);
            }
            EXPECT_EQ(form.session().FPrintMode, c.printMode);
        }
        // Choosing the cards with 13 x 18 checked prints 13 x 18 cards.
        form.RadioButton13->click();
        form.AlleRadioButton->click();
        EXPECT_EQ(form.session().FPrintMode, 0);
        // Returning to the cards must apply the card format that is still checked, 681 by 492, and
        // not keep the size of the plain prints.
        form.RadioButton4->click();
        EXPECT_EQ(form.session().FPictureSize, 681);
        EXPECT_EQ(form.session().FCardWidth, 492);
        form.ThumbRadioButton->click();
        EXPECT_EQ(form.session().FPrintMode, 2);
        EXPECT_TRUE(form.TextGroupBox->isVisibleTo(&form));
        EXPECT_FALSE(form.TextCheckBox->isVisibleTo(&form));
    });
}

TEST_F(PrintModule, FreeSizeInCentimetresAndNothingBelowZero)
{
    TPrintModulForm form(m_data);
    open(form, 0, [&] {
        form.AlleRadioButton->click();
        form.RadioButton_Frei->click();
        EXPECT_TRUE(form.SizeGroupBox->isVisibleTo(&form));
        // Comma and point both work as decimal sign. Up to 13 cm the size grows by about 38.1 per
        // centimetre, so 12,5 gives 476 and 0.5 gives 19. At that rate 25 cm would be about 952,
        // but 723 is expected, so the size does not keep growing in proportion.
        const struct {
            const char* typed;
            int size; // 0: refused
        } cases[] = { { "12,5", 476 }, { "13", 495 }, { "25", 723 }, { "0.5", 19 }, { "0", 0 }, { "-3", 0 },
            { "abc", 0 }, { "", 0 } };
        for (const auto& c : cases) {
            // No row expects 1, so a size left over from the row before cannot pass for a fresh
            // result.
            form.session().FPictureSize = 1;
            form.Edit1->setText(c.typed);
            form.Edit1Change();
            EXPECT_EQ(form.session().FFreeSizeInvalid, c.size == 0) << c.typed;
            if (c.size) {
                EXPECT_EQ(form.session().FPictureSize, c.size) << c.typed;
                continue;
            }
            // A prompter per row keeps the messages apart, since each refused row must give
            // exactly one. m_prompter goes back in before the local one is destroyed at the end of
            // the loop body.
            ScriptedPrompter prompter;
            Prompter::install(&prompter);
            form.PrintBitBtnClick();
            Prompter::install(&m_prompter);
            EXPECT_EQ(prompter.messages(),
                QStringList { "Invalid Number! Please insert a width greater than zero." })
                << c.typed;
        }
    });
}

TEST_F(PrintModule, SettingsFilesRoundTrip)
{
    {
        // The inner block destroys this form before the files are read, so the values checked
        // below come from disk. Album, print and mail settings are all changed in a single opening
        // as album.
        TPrintModulForm form(m_data);
        open(form, 1, [&] {
            form.TitleEdit->setText("Summer | 2026");
            // FontSizeTrackBar2 belongs to the title and FontSizeTrackBar1 to the picture texts;
            // the different sizes would reveal a mix-up.
            form.FontSizeTrackBar2->setValue(30);
            form.FontSizeTrackBar1->setValue(9);
            form.ShadowCheckBox->click();
            form.FusszeilePhotoalbumCheckBox->click();
            form.EmailEdit->setText("anna@example.org");
            form.SmallRadioButton->click();
            form.CenterCheckBox->setChecked(true);
            form.session().album.titleFont.colour = "1A2B3C";
            // Closing as Rejected is enough to keep the settings; nothing has to be printed or
            // sent.
            form.done(QDialog::Rejected);
        });
    }
    // The settings are spread over two files: printmodul.ini has the print and mail choices,
    // photoalbum.ini the album's fonts. The mail size is stored as a 0 or 1 for each button.
    const TIniFile print(m_data + "printmodul.ini");
    EXPECT_EQ(print.ReadString("SETTINGS", "SmallPic", ""), "1");
    EXPECT_EQ(print.ReadString("SETTINGS", "MiddlePic", ""), "0");
    EXPECT_EQ(print.ReadString("SETTINGS", "PrintFooter", ""), "0");
    const TIniFile album(m_data + "photoalbum.ini");
    EXPECT_EQ(album.ReadString("Text", "FontColor", ""), "1A2B3C");
    EXPECT_EQ(album.ReadString("Text", "Size", ""), "30");

    TPrintModulForm again(m_data);
    open(again, 2, [&] {
        EXPECT_EQ(again.TitleEdit->text(), "Summer | 2026");
        EXPECT_EQ(again.session().album.titleFont.size, 30);
        EXPECT_EQ(again.Edit2->text(), "30");
        EXPECT_EQ(again.session().album.textFont.size, 9);
        EXPECT_EQ(again.session().album.titleFont.colour, "1A2B3C");
        // The hex pairs appear in decimal: 1A is 26, 2B is 43 and 3C is 60.
        EXPECT_EQ(again.ColorPanel2->text(), "  R:26  G:43  B:60");
        EXPECT_EQ(again.EmailEdit->text(), "anna@example.org");
        EXPECT_TRUE(again.SmallRadioButton->isChecked());
        EXPECT_FALSE(again.MiddleRadioButton->isChecked());
        // The size must follow from the restored button: small means a long side of 150, where the
        // default is 400.
        EXPECT_EQ(again.session().FMailPictureSize, 150);
        EXPECT_FALSE(again.session().settings.printFooter);
        EXPECT_FALSE(again.FusszeileCheckBox->isChecked());
        EXPECT_TRUE(again.CenterCheckBox->isChecked());
        EXPECT_EQ(again.session().settings.shadow, !again.ShadowCheckBox->isChecked() ? false : true);
        EXPECT_EQ(again.windowTitle(), "Send pictures by E-Mail");
    });
}

TEST_F(PrintModule, CorruptFontColourAndFontSizeFallBack)
{
    QDir().mkpath(m_data);
    // [Text] is the title's font and [Text2] that of the texts. zz12 is not hexadecimal and 12345
    // has five digits instead of six, so both colours become 000000. [Text2] has no size and gets
    // 12, and the background picture does not exist, so its path is dropped.
    writeLineFile(m_data + "photoalbum.ini",
        { "[Text]", "FontColor=zz12", "Size=20", "[Text2]", "FontColor=12345", "[SETTINGS]",
            "BKGImage=" + m_root + "gone.jpg" });
    TPrintModulForm form(m_data);
    open(form, 1, [&] {
        EXPECT_EQ(form.session().album.titleFont.colour, "000000");
        EXPECT_EQ(form.session().album.textFont.colour, "000000");
        EXPECT_EQ(form.session().album.titleFont.size, 20);
        EXPECT_EQ(form.session().album.textFont.size, 12);
        EXPECT_TRUE(form.session().album.backgroundImage.isEmpty());
        form.Edit2->setText("zwölf");
        // setText() does not emit editingFinished, so the test does it to have the entry taken
        // over. A word gives the default 12 and not the 20 that was valid before.
        emit form.Edit2->editingFinished();
        EXPECT_EQ(form.Edit2->text(), "12");
        EXPECT_EQ(form.session().album.titleFont.size, 12);
    });
}

// The album's frames are on until the user turns them off: a print or a mail
// closed before the first album leaves them on.
TEST_F(PrintModule, APrintOrMailBeforeTheFirstAlbumLeavesItsFramesOn)
{
    for (const int kind : { 0, 2 }) {
        // Each kind gets a data folder of its own, so the second cannot read the settings that the
        // first wrote.
        m_data = m_root + QString("data-%1/").arg(kind);
        {
            TPrintModulForm form(m_data);
            open(form, kind, [&] { form.done(QDialog::Rejected); });
        }
        EXPECT_EQ(TIniFile(m_data + "printmodul.ini").ReadString("SETTINGS", "Shadow", ""), "1") << kind;
        TPrintModulForm album(m_data);
        open(album, 1, [&] {
            EXPECT_TRUE(album.ShadowCheckBox->isChecked()) << kind;
            EXPECT_TRUE(album.session().settings.shadow) << kind;
        });
    }
}

TEST_F(PrintModule, TypedTextsAreKeptPerFolderAndPicture)
{
    {
        TPrintModulForm form(m_data);
        open(
            form, 1,
            [&] {
                EXPECT_FALSE(form.GalleryNextGrid->isColumnHidden(3));
                EXPECT_TRUE(form.TextPhotoalbumBitBtn->isVisibleTo(&form));
                // Row 0 gets the separator and a line break, row 2 more characters than are kept.
                // Row 1 is not touched, so just two lines may be stored.
                form.GalleryNextGrid->item(0, 3)->setText("Harbour | at dawn\nsecond line");
                form.GalleryNextGrid->item(2, 3)->setText(QString(120, 'x'));
            },
            true);
    }
    const QStringList lines = readLineFile(m_data + "photoalbum-texts.ini");
    EXPECT_EQ(lines.size(), 2);
    TPrintModulForm again(m_data);
    // The show's own caption changes after the user typed a text, and the typed one must win.
    // Beach.tif comes back cut from 120 characters to 90.
    m_list[0] = m_show + "_THUMB_Wide.jpg|Wide.jpg|Caption changed in the show";
    open(again, 0, [&] {
        EXPECT_EQ(again.jobList(),
            QStringList(
                { "Wide.jpg|Harbour | at dawn\nsecond line", "Tall.jpg|", "Beach.tif|" + QString(90, 'x') }));
    });
    // The same name in another folder has its own text.
    TPrintModulForm other(m_data);
    // Only the folder handed to the module changes. Stored texts are found by folder and name, so
    // Wide.jpg has none here and falls back to the caption in the list.
    m_show = m_root + "other/";
    open(other, 0, [&] { EXPECT_EQ(other.jobList().value(0), "Wide.jpg|Caption changed in the show"); });
}

TEST_F(PrintModule, PrintsTheShowToPdfThroughTheLayouts)
{
    // The three pictures fill two A4 pages (595 x 842 points), three A5 pages, one sheet of
    // thumbnails or three cards. The card page matches the 492 x 681 card at 0.75 points a unit:
    // 369 and 510.75, given as 510.
    const struct {
        int kind;
        std::function<void(TPrintModulForm&)> choose;
        int pages;
        QString size;
    } cases[] = {
        { 0, [](TPrintModulForm&) {}, 2, "595 x 842" },
        { 0, [](TPrintModulForm& f) { f.DINA5RadioButton->click(); }, 3, "420 x 595" },
        { 0, [](TPrintModulForm& f) { f.ThumbRadioButton->click(); }, 1, "595 x 842" },
        { 0, [](TPrintModulForm& f) { f.RadioButton4->click(); }, 3, "369 x 510" },
        { 1, [](TPrintModulForm&) {}, 2, "595 x 842" },
    };
    for (const auto& c : cases) {
        PdfDialogs dialogs;
        dialogs.file = m_root + "out.pdf";
        // A PDF left by the row before must not be measured if this run writes none.
        QFile::remove(dialogs.file);
        TPrintModulForm form(m_data);
        form.FPrinterDialogs = &dialogs;
        int shown = 0;
        open(form, c.kind, [&] {
            c.choose(form);
            printWhenPreviewShows(&shown);
            form.PrintBitBtnClick();
            EXPECT_FALSE(form.ProgressBar1->isVisibleTo(&form));
        });
        EXPECT_EQ(shown, 1);
        const auto [pages, size] = pdfInfo(dialogs.file);
        EXPECT_EQ(pages, c.pages) << "kind " << c.kind << " mode " << form.session().FPrintMode;
        EXPECT_EQ(size, c.size) << "kind " << c.kind << " mode " << form.session().FPrintMode;
        EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.messages().join('\n').toStdString();
    }
    // Nothing of a run is left in the show folder.
    EXPECT_EQ(QDir(m_show).entryList(QDir::Files).size(), 6);
}

// Printing over an earlier PDF on a full disk: the user is told which file
// failed and why, the earlier PDF stays byte for byte and nothing else is
// left beside it; with room again the same print replaces it.
TEST_F(PrintModule, APrintToAFullDiskKeepsTheEarlierPdf)
{
    test::SmallDisk disk;
    VX_SKIP_WITHOUT_SMALL_DISK(disk);
    PdfDialogs dialogs;
    dialogs.file = disk.path() + "Holiday.pdf";
    // Each call opens a new module on the same target file. The preview has to show in the failing
    // run as well, so the error comes after it.
    const auto print = [&](int kind) {
        TPrintModulForm form(m_data);
        form.FPrinterDialogs = &dialogs;
        int shown = 0;
        open(form, kind, [&] {
            printWhenPreviewShows(&shown);
            form.PrintBitBtnClick();
        });
        EXPECT_EQ(shown, 1);
    };
    print(0);
    ASSERT_EQ(pdfInfo(dialogs.file).first, 2);
    ASSERT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.messages().join('\n').toStdString();
    // Kept as raw bytes, because a page count would not prove that the file is untouched: both
    // kinds give 2 pages.
    const QByteArray earlier = test::readRaw(dialogs.file);

    // The 16 KiB left over are too few for the new PDF. The album is printed this time, so a file
    // that did get replaced would differ from the first one.
    disk.fillLeaving(16 * 1024);
    print(1);
    EXPECT_EQ(m_prompter.messages(),
        QStringList { "Printing failed: The file " + dialogs.file
            + " could not be written: No space left on device. An earlier file of that name is left as it "
              "was." });
    EXPECT_EQ(test::readRaw(dialogs.file), earlier);
    // The ballast file is what fills the disk. A half-written temporary file would show up as a
    // further entry.
    EXPECT_EQ(test::everyEntry(disk.path()), QStringList({ "Holiday.pdf", "ballast" }));

    QFile::remove(disk.path() + "ballast");
    print(1);
    // The one message is still that of the failed run; the repeated print adds none.
    EXPECT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(pdfInfo(dialogs.file).first, 2);
    EXPECT_NE(test::readRaw(dialogs.file), earlier);
    EXPECT_EQ(test::everyEntry(disk.path()), QStringList { "Holiday.pdf" });
}

// Mail preparation and the hand-over to a stand-in xdg-email that records its arguments.
class PrintModuleMail : public PrintModule {
protected:
    // The base comes first because it sets m_root. The helper is copied under the name xdg-email
    // and finds its record file through an environment variable, which a child process inherits.
    void SetUp() override
    {
        PrintModule::SetUp();
        m_bin = m_root + "bin/";
        QDir().mkpath(m_bin);
        ASSERT_TRUE(QFile::copy(test::helperDir() + "record_args", m_bin + "xdg-email"));
        m_record = m_root + "record.bin";
        qputenv("VX_RECORD_FILE", m_record.toUtf8());
    }
    void TearDown() override
    {
        // The variable belongs to the whole process, so it would otherwise reach programs started
        // by later tests.
        qunsetenv("VX_RECORD_FILE");
        PrintModule::TearDown();
    }
    QStringList recorded() const
    {
        // The record is a row of items with a zero byte after each. For a, b and c the split gives
        // a, b, c and an empty part; the loop skips the first and the last, so b and c are
        // returned. An empty record gives an empty list.
        QStringList items;
        const QList<QByteArray> parts = test::readRaw(m_record).split('\0');
        for (qsizetype i = 1; i + 1 < parts.size(); ++i) {
            items.append(QString::fromUtf8(parts[i]));
        }
        return items;
    }
    QString m_bin;
    QString m_record;
};

TEST_F(PrintModuleMail, PreparedMailReachesTheLauncherShrunk)
{
    TPrintModulForm form(m_data);
    // A fixed day keeps the subject line independent of when the test runs.
    form.session().FToday = QDate(2026, 12, 17);
    form.FMailLauncher = MailLauncher(m_bin + "xdg-email");
    // A file of the show folder that is not a listed picture stays behind.
    test::writeRaw(m_show + "music.mp3", "ID3");
    open(form, 2, [&] {
        // The blanks round the address must be gone in both places it ends up in: the settings
        // file and the mailto: argument.
        form.EmailEdit->setText("  Anna.Berg-2026@example.org ");
        form.MiddleRadioButton->click();
        form.PrintBitBtnClick();
        EXPECT_TRUE(form.FMailPrepared);
    });
    ASSERT_TRUE(form.FMailPrepared);
    const QString sent = form.session().sendMailFolder();
    EXPECT_EQ(form.session().AttachmentListBox,
        QStringList({ sent + "Wide.jpg", sent + "Tall.jpg", sent + "Beach.jpg" }));
    EXPECT_EQ(QDir(sent).entryList(QDir::Files).size(), 3);
    // Middle size means a long side of 400. Beach.tif is sent as a JPEG too, hence its .jpg name
    // among the attachments.
    const QSize sizes[] = { { 400, 250 }, { 250, 400 }, { 400, 400 } };
    for (int i = 0; i < 3; ++i) {
        const JpegHeader header = readJpegHeader(form.session().AttachmentListBox[i]);
        EXPECT_EQ(header.size(), sizes[i]) << i;
        EXPECT_EQ(header.subsampling, JpegSubsampling::S422);
    }
    const QString date = QLocale().toString(QDate(2026, 12, 17), QLocale::ShortFormat);
    ASSERT_EQ(form.session().MailTextMemo.size(), 3);
    EXPECT_EQ(form.session().MailTextMemo[0], "Pictures of " + date);
    EXPECT_TRUE(form.session().MailTextMemo[2].startsWith("E-Mail Size: 0."))
        << form.session().MailTextMemo[2].toStdString();
    EXPECT_TRUE(form.session().MailTextMemo[2].endsWith(" MB"));
    // The settings were written with the mail.
    EXPECT_EQ(TIniFile(m_data + "printmodul.ini").ReadString("SETTINGS", "Email", ""),
        "Anna.Berg-2026@example.org");

    // The click above only prepares the mail. Handing it to the mail program is a second step,
    // taken from the session's state after the module has closed.
    EXPECT_TRUE(form.SendMail());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    // The body is the memo's lines with a line break after each; the second line is a single
    // blank, hence the blank between two breaks. Each attachment has its own --attach, and the
    // address comes last.
    const QStringList expected { "--utf8", "--subject", "Pictures of " + date, "--body",
        "Pictures of " + date + "\n \n" + form.session().MailTextMemo[2] + "\n", "--attach",
        sent + "Wide.jpg", "--attach", sent + "Tall.jpg", "--attach", sent + "Beach.jpg",
        "mailto:Anna.Berg-2026@example.org" };
    EXPECT_EQ(recorded(), expected);
}

TEST_F(PrintModuleMail, OriginalSizeAndTheLargeMailWarning)
{
    makeJpeg(m_show + "Wide.jpg", { 3000, 2000 }, QColor(70, 130, 190));
    // Noise hardly compresses, so at quality 98 this picture makes the mail large enough for the
    // warning. The largest sum, 2399 * 7919 + 1599 * 104729, is about 186 million and fits an int.
    QImage noise(2400, 1600, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            line[x] = qRgb((x * 7919 + y * 104729) % 251, (x * y) % 253, (x ^ y) % 255);
        }
    }
    writeJpeg(noise, m_show + "Tall.jpg", 98);
    TPrintModulForm form(m_data);
    open(form, 2, [&] {
        form.EmailEdit->setText("anna@example.org");
        form.OriginalRadioButton->click();
        form.PrintBitBtnClick();
    });
    ASSERT_TRUE(form.FMailPrepared);
    // At original size a JPEG is passed on and not encoded again, so the bytes must match.
    EXPECT_EQ(test::readRaw(form.session().AttachmentListBox[1]), test::readRaw(m_show + "Tall.jpg"));
    // The warning is a fourth line behind the size. value() returns an empty string if the line is
    // absent, so the check fails without reading past the end.
    EXPECT_EQ(form.session().MailTextMemo.value(3), "The email could be oversized for the recipient!");
}

TEST_F(PrintModuleMail, NothingIsPreparedForABadAddressOrAMissingPicture)
{
    {
        TPrintModulForm form(m_data);
        open(form, 2, [&] {
            form.EmailEdit->setText("not an address");
            form.PrintBitBtnClick();
            EXPECT_FALSE(form.FMailPrepared);
            EXPECT_EQ(
                m_prompter.messages(), QStringList { "Please enter a valid e-mail address of recipient!" });
        });
        EXPECT_FALSE(form.FMailPrepared);
        EXPECT_TRUE(QDir(form.session().sendMailFolder()).entryList(QDir::Files).isEmpty());
    }
    // Tall.jpg is second in the list, after a picture that can be prepared. The attachment list
    // must still end up empty: a mail takes all its pictures or is not prepared.
    QFile::remove(m_show + "Tall.jpg");
    TPrintModulForm form(m_data);
    open(
        form, 2,
        [&] {
            form.EmailEdit->setText("anna@example.org");
            form.PrintBitBtnClick();
        },
        false, 1);
    EXPECT_FALSE(form.FMailPrepared);
    // m_prompter still holds the message of the first part, so the new one is at index 1. It is in
    // German because the module was opened with language 1.
    ASSERT_EQ(m_prompter.messages().size(), 2);
    EXPECT_TRUE(m_prompter.messages()[1].startsWith(
        "Die Bilder für die E-Mail konnten nicht vorbereitet werden:\n" + m_show + "Tall.jpg"))
        << m_prompter.messages()[1].toStdString();
    EXPECT_TRUE(form.session().AttachmentListBox.isEmpty());
}

// Pictures of every kind the show takes, under names a mail program's
// hand-over cannot carry: each goes out as a JPEG of its own, named ".jpg"
// after the user's name, and a failing hand-over is told to the user.
TEST_F(PrintModuleMail, EveryPictureGoesOutAsAJpegUnderASafeName)
{
    // Apostrophe, comma and double quote become _, while semicolon, ampersand, blanks and umlauts
    // stay. The first and last names both turn into "Mum_s birthday.jpg", so the later one gets
    // (2) and does not overwrite the other. Each row has its own colour, which shows whether a
    // picture ended up under the wrong name.
    const struct {
        QString name;
        const char* format; // how the picture is stored
        QColor colour;
        QString attached;
    } pictures[] = {
        { "Mum's birthday.jpg", "JPEG", QColor(200, 40, 40), "Mum_s birthday.jpg" },
        { "Dinner, 2024.png", "PNG", QColor(40, 160, 40), "Dinner_ 2024.jpg" },
        { "Say \"cheese\".tif", "TIFF", QColor(40, 40, 200), "Say _cheese_.jpg" },
        { "A;B.bmp", "BMP", QColor(200, 200, 40), "A;B.jpg" },
        { "Tom & Jerry.png", "PNG", QColor(120, 80, 40), "Tom & Jerry.jpg" },
        { "Straße in Zürich.jpg", "JPEG", QColor(40, 200, 200), "Straße in Zürich.jpg" },
        { "Mum,s birthday.jpg", "JPEG", QColor(200, 40, 200), "Mum_s birthday (2).jpg" },
    };
    m_list.clear();
    for (const auto& p : pictures) {
        ASSERT_TRUE(testPicture({ 64, 48 }, p.colour).save(m_show + p.name, p.format)) << p.format;
        // No thumbnail files are made for these pictures, so the module has to manage without
        // them.
        m_list.append(m_show + "_THUMB_" + p.name + "|" + p.name);
    }
    TPrintModulForm form(m_data);
    form.FMailLauncher = MailLauncher(m_bin + "xdg-email");
    open(form, 2, [&] {
        form.EmailEdit->setText("anna@example.org");
        form.OriginalRadioButton->click();
        form.PrintBitBtnClick();
    });
    ASSERT_TRUE(form.FMailPrepared) << m_prompter.messages().join('\n').toStdString();
    EXPECT_TRUE(form.SendMail());
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.messages().join('\n').toStdString();

    const QStringList args = recorded();
    QStringList attached;
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--attach") {
            attached.append(args[i + 1]);
        }
    }
    ASSERT_EQ(attached.size(), std::size(pictures));
    for (size_t i = 0; i < std::size(pictures); ++i) {
        const auto& p = pictures[i];
        EXPECT_EQ(attached[qsizetype(i)], form.session().sendMailFolder() + p.attached);
        EXPECT_EQ(sniffPictureFormat(attached[qsizetype(i)]), PictureFormat::Jpeg)
            << p.attached.toStdString();
        const QImage image = loadPicture(attached[qsizetype(i)]);
        EXPECT_EQ(image.size(), QSize(64, 48)) << p.attached.toStdString();
        // JPEG is lossy, so the three channels may be off by 24 in total: 205, 38, 44 against 200,
        // 40, 40 is 5 + 2 + 4 = 11 and passes. The closest two colours in the table are 120 apart.
        const QColor corner = image.pixelColor(2, 2);
        EXPECT_LE(std::abs(corner.red() - p.colour.red()) + std::abs(corner.green() - p.colour.green())
                + std::abs(corner.blue() - p.colour.blue()),
            24)
            << p.attached.toStdString();
    }
    // A JPEG goes out as it is.
    EXPECT_EQ(test::readRaw(attached[0]), test::readRaw(m_show + pictures[0].name));

    // The hand-over fails after the mail was prepared: the user hears why.
    qputenv("VX_EXIT_CODE", "3");
    EXPECT_FALSE(form.SendMail());
    qunsetenv("VX_EXIT_CODE");
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.messages()[0].startsWith("Error sending mail: "));
    EXPECT_TRUE(m_prompter.messages()[0].endsWith("(xdg-email, code 3)."))
        << m_prompter.messages()[0].toStdString();
}

// Two runs of the program, each with a mail the mail program has not sent
// yet. The print module opened in this run (which clears the attachments of
// its own earlier openings) and a mail of pictures of the same names made
// here leave the other run's attachments as they are, byte for byte; they go
// when their own run ends.
TEST_F(PrintModuleMail, AnotherRunsAttachmentsStayUntilThatRunEnds)
{
    QProcess other;
    // The helper prints its attachment paths one per line, then "ready", and stays alive until its
    // input is closed. It gets a data folder of its own, so the two runs share no settings.
    other.start(test::helperDir() + "mail_session", QStringList { m_root + "other-data/", m_show } + m_list);
    QByteArray said;
    // Output may arrive in pieces, so it is collected until the last line is in. The wait also
    // ends if the helper stops early, and the next assertion tells the two cases apart.
    ASSERT_TRUE(test::processEventsUntil([&] {
        said += other.readAllStandardOutput();
        return said.endsWith("ready\n") || other.state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(said.endsWith("ready\n")) << other.readAllStandardError().toStdString();
    QStringList theirs = QString::fromLocal8Bit(said).split('\n', Qt::SkipEmptyParts);
    theirs.removeLast();
    ASSERT_EQ(theirs.size(), 3) << theirs.join('\n').toStdString();
    const QString theirFolder = QFileInfo(theirs[0]).absolutePath() + '/';
    QMap<QString, QByteArray> theirBytes;
    for (const QString& attachment : std::as_const(theirs)) {
        theirBytes[attachment] = test::readRaw(attachment);
        ASSERT_FALSE(theirBytes[attachment].isEmpty()) << attachment.toStdString();
    }

    TPrintModulForm form(m_data);
    form.FMailLauncher = MailLauncher(m_bin + "xdg-email");
    open(form, 2, [&] {
        // Checked before a new mail is made, so that a loss caused by opening can be told from one
        // caused by preparing.
        for (const QString& attachment : std::as_const(theirs)) {
            EXPECT_EQ(test::readRaw(attachment), theirBytes[attachment]) << "after the opening";
        }
        form.EmailEdit->setText("anna@example.org");
        form.BigRadioButton->click(); // other bytes than theirs, under the same names
        form.PrintBitBtnClick();
    });
    ASSERT_TRUE(form.FMailPrepared) << m_prompter.messages().join('\n').toStdString();
    const QString ours = form.session().sendMailFolder();
    EXPECT_NE(ours, theirFolder);
    EXPECT_EQ(form.session().AttachmentListBox,
        QStringList({ ours + "Wide.jpg", ours + "Tall.jpg", ours + "Beach.jpg" }));
    for (const QString& attachment : std::as_const(theirs)) {
        EXPECT_EQ(test::readRaw(attachment), theirBytes[attachment]) << attachment.toStdString();
    }
    EXPECT_EQ(test::everyEntry(theirFolder), QStringList({ "Beach.jpg", "Tall.jpg", "Wide.jpg" }));

    // End of input tells the helper to finish.
    other.closeWriteChannel();
    ASSERT_TRUE(test::processEventsUntil([&] { return other.state() == QProcess::NotRunning; }));
    EXPECT_EQ(other.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    for (const QString& attachment : std::as_const(theirs)) {
        EXPECT_FALSE(QFileInfo::exists(attachment)) << attachment.toStdString();
    }
    // Its whole private temporary folder went with it.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(withoutTrailingSlash(theirFolder)).absolutePath()));
    EXPECT_EQ(test::everyEntry(ours), QStringList({ "Beach.jpg", "Tall.jpg", "Wide.jpg" }));
}

// A run whose private temporary folder cannot be made (the temporary disk
// is full at its start) never prepares a mail in the temporary folder that
// every user shares: a name there ("sendmails") may be anybody's, a link
// another user left to a folder of this user's. The user's own photo of the
// same name as an attachment stays as it is, and no attachment goes there.
TEST_F(PrintModuleMail, AMailNeverGoesThroughTheSharedTemporaryFolder)
{
    const QString shared = m_root + "shared-temp/";
    const QString pictures = m_root + "Pictures/";
    // Beach.jpg is also the name that the attachment made from Beach.tif would get, so writing
    // through the link would replace this photo. Letter.txt shows whether the folder was cleared.
    test::writeFile(pictures + "Beach.jpg", "the user's own beach photo");
    test::writeFile(pictures + "Letter.txt", "the user's letter");
    QDir().mkpath(shared);
    ASSERT_EQ(::symlink(QFile::encodeName(withoutTrailingSlash(pictures)).constData(),
                  QFile::encodeName(shared + "sendmails").constData()),
        0);

    // Makes mkdirat fail with "no space left". The filter is built here in the parent, because the
    // code between fork and exec should not allocate memory.
    std::vector<sock_filter> fullTempDisk = test::filterRefusing({ { __NR_mkdirat, ENOSPC } });
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // On Unix TMPDIR decides where Qt looks for the temporary folder. It is set for the helper
    // only, so this process keeps its own.
    env.insert("TMPDIR", withoutTrailingSlash(shared));
    run.setProcessEnvironment(env);
    // Runs in the child before the helper is loaded, and the filter stays in force across exec.
    // _exit() leaves at once, without running the exit handlers copied from the parent.
    run.setChildProcessModifier([&fullTempDisk] {
        if (!test::installFilter(fullTempDisk)) {
            ::_exit(test::kCallsNotRefused);
        }
    });
    run.start(test::helperDir() + "mail_session", QStringList { m_root + "run-data/", m_show } + m_list);
    ASSERT_TRUE(run.waitForStarted());
    run.closeWriteChannel();
    ASSERT_TRUE(test::processEventsUntil([&] { return run.state() == QProcess::NotRunning; }));
    // Some systems do not allow such a filter, and without it the helper would not meet the full
    // disk, so the test is skipped.
    if (run.exitCode() == test::kCallsNotRefused) {
        GTEST_SKIP() << "no system call can be refused here";
    }
    const QString said = QString::fromLocal8Bit(run.readAllStandardOutput());

    EXPECT_EQ(test::readRaw(pictures + "Beach.jpg"), "the user's own beach photo");
    EXPECT_EQ(test::readRaw(pictures + "Letter.txt"), "the user's letter");
    EXPECT_EQ(test::everyEntry(pictures), QStringList({ "Beach.jpg", "Letter.txt" }));
    // The helper's exit code is not judged: it may give up or use another folder, as long as no
    // path it prints lies in the shared one.
    for (const QString& line : said.split('\n', Qt::SkipEmptyParts)) {
        EXPECT_FALSE(line.startsWith(shared)) << "an attachment in the shared folder: " << line.toStdString();
    }
}

// VILMORIX_SCREENSHOT_DIR=<folder>: the module's three kinds in German and English.
TEST_F(PrintModule, Screenshots)
{
    const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    if (shots.isEmpty()) {
        GTEST_SKIP() << "VILMORIX_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(shots);
    for (const int language : { 1, 2 }) {
        for (const int kind : { 0, 1, 2 }) {
            // A new form for each picture keeps choices in the widgets from carrying over.
            // Language 1 is written as de, so the German album becomes printmodul-de-1.png.
            TPrintModulForm form(m_data);
            open(
                form, kind,
                [&] {
                    form.show();
                    // Lets the window finish its layout before it is grabbed.
                    QApplication::processEvents();
                    form.grab().save(QStringLiteral("%1/printmodul-%2-%3.png")
                                         .arg(shots, language == 1 ? "de" : "en")
                                         .arg(kind));
                    form.hide();
                },
                kind == 1, language);
        }
    }
}

} // namespace
