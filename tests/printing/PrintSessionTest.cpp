/*
 * Drives a print session against real files in folders built for each test. A session gets its
 * data folder, is opened on a picture folder and then takes the list lines; from these it yields
 * the job list, which in turn feeds either a layout for the chosen print mode or a mail with
 * shrunk copies as attachments. Print settings, album settings and typed texts live in three
 * separate files of the data folder, so several tests write with one session and read with a
 * second one on the same folder.
 */
#include "printing/PrintSession.h"

#include "common/AtomicFile.h"
#include "common/FileError.h"
#include "common/FileFixtures.h"
#include "common/IniFile.h"
#include "platform/JpegIO.h"
#include "printing/PrintLayout.h"
#include "printing/PrintModuleFixture.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>

using namespace vx;

namespace {

// The session of a module opened on the show folder, its pictures set.
class PrintSessionTest : public ::testing::Test {
protected:
    // GoogleTest builds the fixture anew for each test, so the data folder is absent at the start.
    // A test that puts its own files there has to make the folder first.
    test::PrintModuleShow m_folders { "printsession" };

    PrintSession opened(const QString& printWorkFolder) const
    {
        PrintSession session(m_folders.data);
        // Comes before setPictures, because stored texts are looked up by the full path of a
        // picture and that needs the folder.
        session.open(printWorkFolder, "Vilmorix", 2);
        session.setPictures(m_folders.list);
        return session;
    }
};

// Every setting is written under its key and read back by the next opening.
TEST_F(PrintSessionTest, EachSettingGoesRoundItsFile)
{
    // Must be a file that exists: reading drops a background whose file is gone, as the next test
    // shows.
    const QString background = m_folders.show + "Wide.jpg";
    // Each row names the place of a setting on disk as well as the way to read it back. With the
    // round trip alone, a key renamed in both writing and reading would pass, while files written
    // earlier would lose that setting.
    const struct {
        const char* what;
        std::function<void(PrintSession&)> set;
        QString file;
        QString section;
        QString key;
        QString stored;
        std::function<QString(const PrintSession&)> readBack;
        QString expected;
    } cases[] = {
        { "recipient", [](PrintSession& s) { s.settings.email = "Anna Berg <anna@example.org>"; },
            "printmodul.ini", "SETTINGS", "Email", "Anna Berg <anna@example.org>",
            [](const PrintSession& s) { return s.settings.email; }, "Anna Berg <anna@example.org>" },
        { "file names", [](PrintSession& s) { s.settings.printFileNames = false; }, "printmodul.ini",
            "SETTINGS", "PrintFileName", "0",
            [](const PrintSession& s) { return QString::number(s.settings.printFileNames); }, "0" },
        { "centred", [](PrintSession& s) { s.settings.centerImages = true; }, "printmodul.ini", "SETTINGS",
            "CenterImages", "1",
            [](const PrintSession& s) { return QString::number(s.settings.centerImages); }, "1" },
        { "footer", [](PrintSession& s) { s.settings.printFooter = false; }, "printmodul.ini", "SETTINGS",
            "PrintFooter", "0", [](const PrintSession& s) { return QString::number(s.settings.printFooter); },
            "0" },
        { "texts", [](PrintSession& s) { s.settings.printTexts = false; }, "printmodul.ini", "SETTINGS",
            "PrintText", "0", [](const PrintSession& s) { return QString::number(s.settings.printTexts); },
            "0" },
        { "shadow", [](PrintSession& s) { s.settings.shadow = false; }, "printmodul.ini", "SETTINGS",
            "Shadow", "0", [](const PrintSession& s) { return QString::number(s.settings.shadow); }, "0" },
        { "album frames by default", [](PrintSession&) {}, "printmodul.ini", "SETTINGS", "Shadow", "1",
            [](const PrintSession& s) { return QString::number(s.settings.shadow); }, "1" },
        { "middle pictures by default", [](PrintSession&) {}, "printmodul.ini", "SETTINGS", "MiddlePic", "1",
            [](const PrintSession& s) { return QString::number(s.FMailPictureSize); }, "400" },
        { "big pictures", [](PrintSession& s) { s.chooseMailPictures(MailPictures::Big); }, "printmodul.ini",
            "SETTINGS", "BigPic", "1",
            [](const PrintSession& s) { return QString::number(s.FMailPictureSize); }, "600" },
        { "small pictures", [](PrintSession& s) { s.chooseMailPictures(MailPictures::Small); },
            "printmodul.ini", "SETTINGS", "SmallPic", "1",
            [](const PrintSession& s) { return QString::number(s.FMailPictureSize); }, "150" },
        { "original pictures", [](PrintSession& s) { s.chooseMailPictures(MailPictures::Original); },
            "printmodul.ini", "SETTINGS", "OriginalPic", "1",
            [](const PrintSession& s) { return QString::number(s.FMailPictureSize); }, "999999" },
        { "album title", [](PrintSession& s) { s.album.title = "Summer | 2026"; }, "photoalbum.ini", "Text",
            "Text", "Summer | 2026", [](const PrintSession& s) { return s.album.title; }, "Summer | 2026" },
        { "title font", [](PrintSession& s) { s.album.titleFont.name = "DejaVu Serif"; }, "photoalbum.ini",
            "Text", "FontName", "DejaVu Serif", [](const PrintSession& s) { return s.album.titleFont.name; },
            "DejaVu Serif" },
        { "title size", [](PrintSession& s) { s.album.titleFont.size = 30; }, "photoalbum.ini", "Text",
            "Size", "30", [](const PrintSession& s) { return QString::number(s.album.titleFont.size); },
            "30" },
        { "title colour", [](PrintSession& s) { s.album.titleFont.colour = "1A2B3C"; }, "photoalbum.ini",
            "Text", "FontColor", "1A2B3C", [](const PrintSession& s) { return s.album.titleFont.colour; },
            "1A2B3C" },
        { "text font", [](PrintSession& s) { s.album.textFont.name = "DejaVu Sans"; }, "photoalbum.ini",
            "Text2", "FontName", "DejaVu Sans", [](const PrintSession& s) { return s.album.textFont.name; },
            "DejaVu Sans" },
        { "text size", [](PrintSession& s) { s.album.textFont.size = 9; }, "photoalbum.ini", "Text2", "Size",
            "9", [](const PrintSession& s) { return QString::number(s.album.textFont.size); }, "9" },
        { "text colour", [](PrintSession& s) { s.album.textFont.colour = "FF8000"; }, "photoalbum.ini",
            "Text2", "FontColor", "FF8000", [](const PrintSession& s) { return s.album.textFont.colour; },
            "FF8000" },
        { "background", [&](PrintSession& s) { s.album.backgroundImage = background; }, "photoalbum.ini",
            "SETTINGS", "BKGImage", background, [](const PrintSession& s) { return s.album.backgroundImage; },
            background },
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each row gets a folder of its own, data0/, data1/ and so on, so a value left by the row
        // before cannot pass for this one. None of them is made here; writeSettings has to cope
        // with that.
        const QString data = m_folders.root + QString("data%1/").arg(n++);
        PrintSession session(data);
        c.set(session);
        session.writeSettings();
        // Reads the file without a session. The fallback differs from each stored value in the
        // table, so an absent key cannot match by chance.
        EXPECT_EQ(TIniFile(data + c.file).ReadString(c.section, c.key, "missing"), c.stored) << c.what;

        PrintSession again(data);
        // Small means 150, so the row for the default size gets its 400 only if MiddlePic=1 is
        // really read.
        again.chooseMailPictures(MailPictures::Small); // the file decides
        // True means that printmodul.ini was found. It is there for the album rows too, since
        // writeSettings writes both files.
        EXPECT_TRUE(again.readPrintSettings()) << c.what;
        again.readAlbumSettings();
        EXPECT_EQ(c.readBack(again), c.expected) << c.what;
    }
}

// What the files hold is taken as far as the dialog can show it; keys the
// program does not know stay in the file.
TEST_F(PrintSessionTest, ReadingKeepsWhatTheDialogCanHold)
{
    QDir().mkpath(m_folders.data);
    // Ten letters over the limit of 70 that holds for both the recipient and the title; the rest
    // is cut off, not refused.
    const QString longText(80, 'a');
    writeLineFile(m_folders.data + "printmodul.ini",
        { "[SETTINGS]", "BigPic=1", "MiddlePic=0", "SmallPic=1", "Email=" + longText, "Kept=yes" });
    // Each of these values breaks a rule: 100 and 2 lie outside the sizes 6 to 72, zz12 is not
    // hexadecimal, 12345 has five digits instead of six, and gone.jpg does not exist. Sizes move
    // to the nearer limit, colours become black and the background becomes empty.
    writeLineFile(m_folders.data + "photoalbum.ini",
        { "[Text]", "Size=100", "FontColor=zz12", "Text=" + longText, "[Text2]", "Size=2", "FontColor=12345",
            "[SETTINGS]", "BKGImage=" + m_folders.root + "gone.jpg" });
    PrintSession session(m_folders.data);
    ASSERT_TRUE(session.readPrintSettings());
    session.readAlbumSettings();
    // The later of two sizes set wins, as with radio buttons set in turn.
    EXPECT_EQ(session.settings.mailPictures, MailPictures::Small);
    EXPECT_EQ(session.FMailPictureSize, 150);
    EXPECT_EQ(session.settings.email, QString(70, 'a'));
    EXPECT_EQ(session.album.title, QString(70, 'a'));
    EXPECT_EQ(session.album.titleFont.size, 72);
    EXPECT_EQ(session.album.textFont.size, 6);
    EXPECT_EQ(session.album.titleFont.colour, "000000");
    EXPECT_EQ(session.album.textFont.colour, "000000");
    EXPECT_EQ(session.album.titleFont.name, "Arial Black");
    EXPECT_TRUE(session.album.backgroundImage.isEmpty());
    // Keys the file lacks read as their defaults, which are not always what
    // the dialog starts with.
    EXPECT_FALSE(session.settings.shadow);
    EXPECT_TRUE(session.settings.printFooter);

    // Writing updates the known keys inside the existing file. BigPic has to go from 1 to 0 here,
    // or the file would still name two sizes.
    session.writeSettings();
    const TIniFile print(m_folders.data + "printmodul.ini");
    EXPECT_EQ(print.ReadString("SETTINGS", "Kept", ""), "yes");
    EXPECT_EQ(print.ReadString("SETTINGS", "BigPic", ""), "0");
    EXPECT_EQ(print.ReadString("SETTINGS", "SmallPic", ""), "1");

    // None of the sizes set: no size is chosen and the mail keeps its size.
    writeLineFile(m_folders.data + "printmodul.ini", { "[SETTINGS]", "BigPic=0", "Email=x@example.org" });
    PrintSession none(m_folders.data);
    // Gives the session a size before reading, to tell two things apart: with no key set the
    // choice becomes None, while FMailPictureSize keeps its 600. MiddlePic is absent from the file
    // and counts as not set, although a new session would choose it.
    none.chooseMailPictures(MailPictures::Big);
    ASSERT_TRUE(none.readPrintSettings());
    EXPECT_EQ(none.settings.mailPictures, MailPictures::None);
    EXPECT_EQ(none.FMailPictureSize, 600);
    none.writeSettings();
    // None is stored as four zeros, not as missing keys.
    for (const char* key : { "BigPic", "MiddlePic", "SmallPic", "OriginalPic" }) {
        EXPECT_EQ(TIniFile(m_folders.data + "printmodul.ini").ReadString("SETTINGS", key, ""), "0") << key;
    }

    // Without printmodul.ini everything stays as it was.
    QFile::remove(m_folders.data + "printmodul.ini");
    PrintSession fresh(m_folders.data);
    // Not the choice a new session starts with, so a silent return to the defaults would show.
    fresh.chooseMailPictures(MailPictures::Original);
    fresh.settings.email = "kept@example.org";
    EXPECT_FALSE(fresh.readPrintSettings());
    EXPECT_EQ(fresh.FMailPictureSize, PrintSession::kOriginalSize);
    EXPECT_EQ(fresh.settings.email, "kept@example.org");
}

// A settings file that cannot be written is named with its path.
TEST_F(PrintSessionTest, SettingsThatCannotBeWrittenThrow)
{
    // A plain file stands where the folder belongs, so no settings file can be created below it.
    // Unlike a folder without write permission, this also stops a user with administrator rights.
    test::writeRaw(m_folders.root + "taken", "a file where the data folder should be");
    const PrintSession session(m_folders.root + "taken");
    try {
        session.writeSettings();
        // Reached only if nothing was thrown; without it the test would pass in that case.
        ADD_FAILURE() << "written into a file";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.path().startsWith(m_folders.root + "taken/")) << e.path().toStdString();
    }
}

// The handed-over lines become the pictures: fields trimmed, a stored text
// for the picture's full path in place of its caption, every picture marked.
TEST_F(PrintSessionTest, ListLinesBecomePicturesWithTheirStoredTexts)
{
    QDir().mkpath(m_folders.data);
    // A stored line is the full path, a bar and the text. The second one shares its name with a
    // picture of the list but not its folder, so Wide.jpg must keep its caption Harbour.
    writeLineFile(m_folders.data + "photoalbum-texts.ini",
        { m_folders.show + "Tall.jpg|typed earlier", m_folders.root + "other/Wide.jpg|another folder's" });
    QStringList lines = m_folders.list;
    // The first line has no third field and gives an empty text. The second has a caption of 120
    // letters, of which 90 remain.
    lines << "  /thumbs/dinner.jpg |  Dinner.png  "
          << "/thumbs/long.jpg|Long.jpg|" + QString(120, 'x');
    PrintSession session(m_folders.data);
    session.open(m_folders.show, "Vilmorix", 2);
    session.setPictures(lines);

    const struct {
        QString thumbnail, name, text;
    } expected[] = {
        { m_folders.show + "_THUMB_Wide.jpg", "Wide.jpg", "Harbour" },
        { m_folders.show + "_THUMB_Tall.jpg", "Tall.jpg", "typed earlier" },
        { m_folders.show + "_THUMB_Beach_tif_ff.jpg", "Beach.tif", "Beach at noon" },
        { "/thumbs/dinner.jpg", "Dinner.png", "" },
        { "/thumbs/long.jpg", "Long.jpg", QString(90, 'x') },
    };
    // Ends the test on a wrong count, because the loop below indexes the pictures by the expected
    // rows.
    ASSERT_EQ(session.pictures().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const PrintItem& item = session.pictures()[i];
        EXPECT_EQ(item.thumbnail, expected[i].thumbnail) << i;
        EXPECT_EQ(item.name, expected[i].name) << i;
        EXPECT_EQ(item.text, expected[i].text) << i;
        EXPECT_TRUE(item.marked) << i;
    }

    // The jobs follow the marks and the order.
    session.setMarked(3, false);
    session.setMarked(4, false);
    // The picture is taken out and put back so that it ends at row 2: Wide, Tall, Beach becomes
    // Tall, Beach, Wide. A job is the name, a bar and the text.
    session.movePicture(0, 2);
    EXPECT_EQ(session.jobList(),
        QStringList({ "Tall.jpg|typed earlier", "Beach.tif|Beach at noon", "Wide.jpg|Harbour" }));
    // Undoes the move, so that row 1 is Tall again and is the one left out.
    session.movePicture(2, 0);
    session.setMarked(1, false);
    EXPECT_EQ(session.jobList(), QStringList({ "Wide.jpg|Harbour", "Beach.tif|Beach at noon" }));
    session.clearPictures();
    EXPECT_TRUE(session.jobList().isEmpty());
}

// A picture moves between rows of the list only; a row outside it, on
// either side, is refused before the list changes, so no picture is lost or
// put beyond the list.
TEST_F(PrintSessionTest, APictureMovesOnlyBetweenRowsOfTheList)
{
    const QStringList listed { "Wide.jpg", "Tall.jpg", "Beach.tif" };
    const struct {
        // With three pictures the valid rows are 0 to 2 for both numbers. Row 3 is refused as a
        // target too, so a move cannot be used to append behind the last picture.
        int from, to;
        QStringList names; // empty: refused
    } cases[] = {
        { 0, 2, { "Tall.jpg", "Beach.tif", "Wide.jpg" } },
        { 2, 0, { "Beach.tif", "Wide.jpg", "Tall.jpg" } },
        { 1, 1, listed },
        { 0, 3, {} },
        { 2, 4, {} },
        { 1, -1, {} },
        { 0, 1000000, {} },
        { 3, 0, {} },
        { -1, 1, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        // Opened again for each case, since a move changes the order the next case would start
        // from.
        PrintSession session = opened(m_folders.show);
        if (c.names.isEmpty()) {
            EXPECT_THROW(session.movePicture(c.from, c.to), std::out_of_range);
        } else {
            session.movePicture(c.from, c.to);
        }
        QStringList names;
        for (const PrintItem& item : session.pictures()) {
            names << item.name;
        }
        EXPECT_EQ(names, c.names.isEmpty() ? listed : c.names);
    }
}

// A typed text is stored under the picture's full path: the next opening of
// the same folder shows it, another folder keeps its captions.
TEST_F(PrintSessionTest, ATypedTextIsKeptForItsFolderAndPicture)
{
    {
        // This session ends with the block and never calls writeSettings: setText stores each text
        // by itself.
        PrintSession session = opened(m_folders.show);
        // The return value is the text the picture now carries. A bar and a line break come back
        // unchanged, whereas 120 letters are cut to 90.
        EXPECT_EQ(session.setText(0, "Harbour | at dawn\nsecond line"), "Harbour | at dawn\nsecond line");
        EXPECT_EQ(session.setText(2, QString(120, 'y')), QString(90, 'y'));
        EXPECT_EQ(session.pictures()[2].text, QString(90, 'y'));
        EXPECT_EQ(session.setText(0, "Harbour at dawn"), "Harbour at dawn");
    }
    // Three texts were set for two pictures and two lines remain: the later text for row 0
    // replaced the earlier one, whose line break left no stray line behind.
    EXPECT_EQ(readLineFile(m_folders.data + "photoalbum-texts.ini").size(), 2);
    EXPECT_EQ(opened(m_folders.show).jobList(),
        QStringList({ "Wide.jpg|Harbour at dawn", "Tall.jpg|", "Beach.tif|" + QString(90, 'y') }));
    EXPECT_EQ(opened(m_folders.root + "other/").jobList().value(0), "Wide.jpg|Harbour");

    // Texts that cannot be read leave the captions; storing then fails and
    // the picture keeps its new text all the same.
    QFile::remove(m_folders.data + "photoalbum-texts.ini");
    // A folder under the file's name makes reading and writing fail alike. Opening goes on without
    // the texts, storing reports the error.
    QDir().mkpath(m_folders.data + "photoalbum-texts.ini");
    PrintSession unreadable = opened(m_folders.show);
    EXPECT_EQ(unreadable.jobList().value(0), "Wide.jpg|Harbour");
    // A caller that catches this must not expect the old text to be back: the picture is changed
    // although nothing was stored.
    EXPECT_THROW(unreadable.setText(1, "not kept"), FileError);
    EXPECT_EQ(unreadable.pictures()[1].text, "not kept");
}

// Each print mode gets its layout, set up with the session's options.
TEST_F(PrintSessionTest, EachModeGetsItsLayoutAndOptions)
{
    // The settings are the same for each row and only the choice differs, so the flags show which
    // options a layout takes up. Centring reaches only the lists, file names reach the lists and
    // the overview, and shadow and title reach only the album.
    const struct {
        const char* what;
        std::function<void(PrintSession&)> choose;
        const char* layout;
        // The free width takes a decimal comma and keeps the scale of the fixed sizes: 686 for 18
        // gives 686 * 12.5 / 18 = 476 for 12,5. The card width stays 0 outside the card mode.
        int pictureSize, cardWidth;
        bool din, album, centred, fileNames, texts, footer, shadow;
    } cases[] = {
        { "A4 list", [](PrintSession& s) { s.chooseListFormat(ListFormat::Format13x18); },
            "vx::TQRListA4Form", 686, 0, false, false, true, true, false, true, false },
        { "A4 on DIN", [](PrintSession& s) { s.chooseListFormat(ListFormat::DinA4); }, "vx::TQRListA4Form",
            900, 0, true, false, true, true, false, true, false },
        { "A5 list", [](PrintSession& s) { s.chooseListFormat(ListFormat::DinA5); }, "vx::TQRListA5Form", 600,
            0, false, false, true, true, false, true, false },
        { "free width", [](PrintSession& s) { s.chooseListFormat(ListFormat::Free, "12,5"); },
            "vx::TQRListA4Form", 476, 0, false, false, true, true, false, true, false },
        { "overview", [](PrintSession& s) { s.FPrintMode = 2; }, "vx::TQRThumbnailForm", 0, 0, false, false,
            false, true, false, true, false },
        { "cards", [](PrintSession& s) { s.chooseCardFormat(CardFormat::Card10x15); },
            "vx::TQRBildMFormCard9x13", 567, 378, false, false, false, false, false, true, false },
        { "album", [](PrintSession& s) { s.FPrintMode = 3; }, "vx::TQRListA4Form", 495, 0, false, true, false,
            false, false, true, true },
    };
    const QStringList jobs { "Wide.jpg|Harbour", "Beach.tif|" };
    for (const auto& c : cases) {
        PrintSession session(m_folders.data);
        session.open(m_folders.show, "Vilmorix", 3);
        // Fixed, so that the check of the print date does not depend on the day of the run.
        session.FToday = QDate(2026, 5, 17);
        session.settings.centerImages = true;
        session.settings.printTexts = false;
        session.settings.shadow = true;
        session.album = { "Summer", { "DejaVu Serif", 30, "1A2B3C" }, { "DejaVu Sans", 9, "zz" },
            m_folders.show + "Wide.jpg" };
        c.choose(session);
        const std::unique_ptr<PrintLayout> layout = session.makeLayout(jobs);
        // makeLayout returns the base type, so the class actually made is told by its Qt meta
        // object, whose name includes the namespace.
        EXPECT_STREQ(layout->metaObject()->className(), c.layout) << c.what;
        EXPECT_EQ(layout->FPictureList, jobs) << c.what;
        EXPECT_EQ(layout->FPrintWorkFolder, m_folders.show) << c.what;
        EXPECT_EQ(layout->FProductName, "Vilmorix") << c.what;
        EXPECT_EQ(layout->FPrintDate, QDate(2026, 5, 17)) << c.what;
        EXPECT_EQ(layout->QuickRep().Language, 3) << c.what;
        EXPECT_EQ(layout->FPictureSize, c.pictureSize) << c.what;
        EXPECT_EQ(layout->FCardWidth, c.cardWidth) << c.what;
        EXPECT_EQ(layout->FDinFormat, c.din) << c.what;
        EXPECT_EQ(layout->FAlbum, c.album) << c.what;
        EXPECT_EQ(layout->FCenterImages, c.centred) << c.what;
        EXPECT_EQ(layout->FPrintFileNames, c.fileNames) << c.what;
        EXPECT_EQ(layout->FPrintTexts, c.texts) << c.what;
        EXPECT_EQ(layout->FPrintFooter, c.footer) << c.what;
        EXPECT_EQ(layout->FShadow, c.shadow) << c.what;
        if (!c.album) {
            EXPECT_TRUE(layout->FAlbumTitle.isEmpty()) << c.what;
            continue;
        }
        EXPECT_EQ(layout->FAlbumTitle, "Summer");
        EXPECT_EQ(layout->FBackgroundImage, m_folders.show + "Wide.jpg");
        Report& report = layout->QuickRep();
        const ReportControl& title = report.TitleBand.control("HeaderQRLabel");
        EXPECT_EQ(title.font, reportFont("DejaVu Serif", 30));
        EXPECT_EQ(title.color, QColor(0x1A, 0x2B, 0x3C));
        const ReportControl& text = report.DetailBand.control("QRLabel2");
        EXPECT_EQ(text.font, reportFont("DejaVu Sans", 9));
        // A stored colour that is no colour prints black.
        EXPECT_EQ(text.color, QColor(Qt::black));
    }
}

// The marked pictures are shrunk into the send folder as JPEGs named after
// the user's names; the mail gets them with its text and recipient.
TEST_F(PrintSessionTest, MailPreparationShrinksThePicturesAndWritesTheText)
{
    PrintSession session = opened(m_folders.show);
    session.FToday = QDate(2026, 12, 17);
    // The spaces show that the recipient reaches the mail as typed, without trimming.
    session.settings.email = " anna@example.org ";
    session.chooseMailPictures(MailPictures::Small);
    QDir().mkpath(session.sendMailFolder());
    // Gives clearSendMailFolder something to remove; an empty folder would prove nothing.
    test::writeRaw(session.sendMailFolder() + "earlier.jpg", "left from an earlier opening");
    session.clearSendMailFolder();
    EXPECT_TRUE(QDir(session.sendMailFolder()).entryList(QDir::Files).isEmpty());

    QList<int> progress;
    QString error;
    // Takes the jobs by the user's names and finds the files behind them: Beach.tif is read from
    // Beach_tif_ff.jpg and goes out as Beach.jpg.
    ASSERT_TRUE(session.prepareMail(
        session.jobList(), [&](int percent) { progress << percent; }, &error))
        << error.toStdString();
    // Three pictures give 0, 33.3 and 66.7, rounded. No final 100 is reported, so a caller showing
    // progress has to finish its display when prepareMail returns.
    EXPECT_EQ(progress, QList<int>({ 0, 33, 67 }));
    const QString sent = session.sendMailFolder();
    EXPECT_EQ(
        session.AttachmentListBox, QStringList({ sent + "Wide.jpg", sent + "Tall.jpg", sent + "Beach.jpg" }));
    EXPECT_EQ(QDir(sent).entryList(QDir::Files).size(), 3);
    // The longer side becomes 150 and the other follows in proportion: 150 * 1000 / 1600 = 93.75,
    // rounded to 94.
    const QSize sizes[] = { { 150, 94 }, { 94, 150 }, { 150, 150 } };
    for (int i = 0; i < 3; ++i) {
        const JpegHeader header = readJpegHeader(session.AttachmentListBox[i]);
        EXPECT_EQ(header.size(), sizes[i]) << i;
        EXPECT_EQ(header.subsampling, JpegSubsampling::S422) << i;
    }

    // Built with the locale of the machine that runs the test, as a fixed text would match in some
    // locales only.
    const QString date = QLocale().toString(QDate(2026, 12, 17), QLocale::ShortFormat);
    ASSERT_EQ(session.MailTextMemo.size(), 3);
    EXPECT_EQ(session.MailTextMemo[0], "Pictures of " + date);
    EXPECT_EQ(session.MailTextMemo[1], " ");
    // Three pictures this small stay below 0.1 MB together. The digits after that depend on the
    // JPEG encoder and are left open.
    EXPECT_TRUE(session.MailTextMemo[2].startsWith("E-Mail Size: 0.0"))
        << session.MailTextMemo[2].toStdString();
    EXPECT_TRUE(session.MailTextMemo[2].endsWith(" MB"));
    EXPECT_EQ(session.ToMailListBox, QStringList { " anna@example.org " });
    // Hands on what prepareMail left in the session, so it has to be called after it. The subject
    // equals the first line of the text.
    const MailMessage mail = session.mail();
    EXPECT_EQ(mail.to, session.ToMailListBox);
    EXPECT_EQ(mail.subject, "Pictures of " + date);
    EXPECT_EQ(mail.attachments, session.AttachmentListBox);
    EXPECT_EQ(mail.bodyLines, session.MailTextMemo);

    // Preparing again replaces the attachments.
    session.setMarked(1, false);
    // Runs with an empty progress function and without an error text; both may be left out.
    ASSERT_TRUE(session.prepareMail(session.jobList(), {}));
    EXPECT_EQ(session.AttachmentListBox, QStringList({ sent + "Wide.jpg", sent + "Beach.jpg" }));
}

// A picture that cannot be read stops the preparation: the error names it
// and no attachment is kept.
TEST_F(PrintSessionTest, AMissingPictureLeavesNoAttachment)
{
    // Tall.jpg is the second of three jobs, so Wide.jpg could already be attached when the error
    // comes. The empty lists below show that nothing half finished is left for mail to pick up.
    QFile::remove(m_folders.show + "Tall.jpg");
    PrintSession session = opened(m_folders.show);
    QString error;
    EXPECT_FALSE(session.prepareMail(session.jobList(), {}, &error));
    EXPECT_TRUE(error.startsWith(m_folders.show + "Tall.jpg: ")) << error.toStdString();
    EXPECT_TRUE(session.AttachmentListBox.isEmpty());
    EXPECT_TRUE(session.MailTextMemo.isEmpty());
    EXPECT_TRUE(session.ToMailListBox.isEmpty());
}

} // namespace
