/*
 * Checks the text of the generated pages line by line: index table, picture pages, style sheet,
 * slide show page and the phrases drawn at random. Tests call the generator's steps one at a time,
 * in the order conversion, header and footer templates, then pages, and read the results from the
 * work or template folder. The fixture's scripted draw makes the random texts fixed, so whole
 * lines can be compared. The phrase pickers and the assembler that joins head, body and foot are
 * also tested alone, without a generator.
 */
#include "gallery/GalleryGenerator.h"

#include "GalleryFixtures.h"
#include "common/AtomicFile.h"
#include "common/RandomGen.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::GalleryFixture;
using test::readLines;
using test::readText;

// Converts the fixture's pictures and makes the index and picture pages.
void makePages(GalleryGenerator& g)
{
    ASSERT_TRUE(g.ConvertPicturesForWeb().isEmpty());
    QString error;
    ASSERT_TRUE(g.WriteGalleryHeader(&error) && g.WriteGalleryFooter(&error)) << error.toStdString();
    ASSERT_TRUE(g.MakeGalleryPages(&error)) << error.toStdString();
}

// The table rows of the index page, each as its list of lines.
QList<QStringList> tableRows(const QString& indexFile)
{
    QList<QStringList> rows;
    for (const QString& line : readLines(indexFile)) {
        if (line == u"<tr>") {
            rows.append(QStringList());
        } else if (!rows.isEmpty() && line != u"</tr>" && line.startsWith(QLatin1String("<td"))) {
            rows.last().append(line);
        }
    }
    return rows;
}

// The number of rows is pictures / 4 + 1 in whole numbers, and the rest is filled with empty
// cells. So 7 pictures give 2 rows with 1 empty cell, while 8 give 3 rows, the last one with 4
// empty cells.
TEST(GalleryPages, IndexTableGetsARowMoreThanFullRows)
{
    const struct {
        int pictures;
        int rows;
        int emptyCells;
    } cases[] = { { 8, 3, 4 }, { 7, 2, 1 }, { 1, 1, 3 } };
    for (const auto& c : cases) {
        GalleryFixture f(c.pictures);
        f.job.settings.PicProRow = 4;
        GalleryGenerator g(f.job);
        makePages(g);
        const QList<QStringList> rows = tableRows(f.work(QStringLiteral("gallery.html")));
        // Must stop the test on a mismatch, because the first cell of the first row is read below.
        ASSERT_EQ(rows.size(), c.rows) << c.pictures;
        int empty = 0;
        for (const QStringList& row : rows) {
            EXPECT_EQ(row.size(), 4);
            empty += int(row.count(QStringLiteral("<td align=\"center\">&nbsp;</td>")));
        }
        EXPECT_EQ(empty, c.emptyCells) << c.pictures;
        // The cell width is the share of one column: 100 / 4 = 25 percent.
        EXPECT_TRUE(rows[0][0].startsWith(QLatin1String("<td align=\"center\" width=\"25%\">")));
    }
}

// The file name is turned into a web name: lower case, with the space as an underscore. The same
// base serves the page, the picture and the thumbnail, so the links between them depend on one
// conversion.
TEST(GalleryPages, CellsAndPicturePagesShowNamesAndCaptionsAsChosen)
{
    GalleryFixture f;
    // The caption holds an ampersand and quotes, which must reach both pages as HTML entities.
    f.addPicture(QStringLiteral("Beach Day.png"), QStringLiteral("Sand & \"Sea\""), 80, 60);
    f.job.settings.FilenameVisible = true;
    f.job.settings.TextVisible = true;
    GalleryGenerator g(f.job);
    makePages(g);
    const QStringList index = readLines(f.work(QStringLiteral("gallery.html")));
    const QString alt = QStringLiteral("alt=\"Klicken Sie auf das Bild, um es zu vergr&ouml;&szlig;ern\"");
    // The thumbnail of an 80 x 60 picture is 80 high, and 80 * 80 / 60 = 106.7 is rounded to 107.
    // The file name stands inside the link and the caption after it.
    EXPECT_TRUE(index.contains(QStringLiteral("<a href=\"beach_day.html\"><img src=\"beach_day_thumb.jpg\" "
                                              "width=\"107\" height=\"80\" border=\"0\" ")
        + alt + QStringLiteral(" /><br />beach_day.html<br /></a>Sand &amp; &quot;Sea&quot;")));
    const QStringList page = readLines(f.work(QStringLiteral("beach_day.html")));
    // The picture page names the jpg file, whereas the index names the html page.
    EXPECT_TRUE(page.contains(QStringLiteral("<br />beach_day.jpg<br />Sand &amp; &quot;Sea&quot;<br />")));
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<div align=\"center\"><a href=\"gallery.html\"><img src=\"beach_day.jpg\" border=\"0\" /></a>")));

    // Both display options are left at their defaults here. The expected lines then carry neither
    // name nor caption, but the line breaks around them stay.
    GalleryFixture plain;
    plain.addPicture(QStringLiteral("Beach Day.png"), QStringLiteral("Sand"), 80, 60);
    GalleryGenerator h(plain.job);
    makePages(h);
    const QStringList plainIndex = readLines(plain.work(QStringLiteral("gallery.html")));
    EXPECT_TRUE(
        plainIndex.contains(QStringLiteral("<a href=\"beach_day.html\"><img src=\"beach_day_thumb.jpg\" "
                                           "width=\"107\" height=\"80\" border=\"0\" ")
            + alt + QStringLiteral(" /></a><br />")));
    EXPECT_TRUE(
        readLines(plain.work(QStringLiteral("beach_day.html"))).contains(QStringLiteral("<br /><br />")));
}

// The pictures form a ring: the first one's previous link leads to the last, and the last one's
// next link to the first. The middle picture is the ordinary case without wrapping.
TEST(GalleryPages, NavigationWrapsAround)
{
    GalleryFixture f(3);
    GalleryGenerator g(f.job);
    makePages(g);
    const struct {
        const char* page;
        const char* previous;
        const char* next;
    } cases[] = { { "pic1.html", "pic3.html", "pic2.html" }, { "pic2.html", "pic1.html", "pic3.html" },
        { "pic3.html", "pic2.html", "pic1.html" } };
    for (const auto& c : cases) {
        const QString text = readText(f.work(QLatin1String(c.page)));
        EXPECT_TRUE(text.contains(QStringLiteral("<a href=\"%1\"><img src=\"previous.gif\" border=\"0\" "
                                                 "alt=\"Previous Picture\" /></a>&nbsp;&nbsp;&nbsp;&nbsp;\n")
                                      .arg(QLatin1String(c.previous))))
            << c.page;
        EXPECT_TRUE(text.contains(QStringLiteral(
            "<a href=\"%1\"><img src=\"next.gif\" border=\"0\" alt=\"Next Picture\" /></a><br /> \n")
                                      .arg(QLatin1String(c.next))))
            << c.page;
    }
}

// Compares each search result with the language flag, so a German text must be present on German
// pages and absent from the others. One check thus covers both a missing and a leaked text.
TEST(GalleryPages, GermanPagesCarryKeywordsAndOthersNone)
{
    for (const char* language : { "GERMAN", "ENGLISH", "FRANCE" }) {
        GalleryFixture f(2, QLatin1String(language));
        GalleryGenerator g(f.job);
        makePages(g);
        const bool german = QLatin1String(language) == QLatin1String("GERMAN");
        for (const char* file : { "gallery.html", "pic1.html" }) {
            const QString text = readText(f.work(QLatin1String(file)));
            EXPECT_EQ(text.contains(QStringLiteral("<META NAME=\"keywords\"")), german) << language << file;
            EXPECT_TRUE(text.contains(german
                    ? QStringLiteral("Erstellt mit Vilmorix --- Copyright &copy; <a "
                                     "href=\"https://www.vilmorix.de/\" TARGET=\"_blank\">Vilmorix</a>")
                    : QStringLiteral(
                        "Created with Vilmorix --- Copyright &copy; <a href=\"https://www.brindelux.com/\" "
                        "TARGET=\"_blank\">Brindelux.com</a>")))
                << language << file;
        }
        const QString picture = readText(f.work(QStringLiteral("pic1.html")));
        // Only the German picture page is expected to have the show title followed by the caption
        // as its page title.
        EXPECT_EQ(picture.contains(QStringLiteral("<TITLE>My Show Caption 1</TITLE>")), german) << language;
        EXPECT_EQ(picture.contains(QStringLiteral("N\u00e4chstes Bild")), german) << language;
    }
}

// Only the header step runs, so no pictures are needed and the template file can be read directly.
// Each language has its own help line; apart from German, the languages share the remaining
// English texts checked here.
TEST(GalleryPages, IndexHeadLines)
{
    const struct {
        const char* language;
        const char* help;
    } cases[] = {
        { "GERMAN", "Klicken Sie auf die Bilder, um diese in Originalgr&ouml;&szlig;e zu sehen.<br />" },
        { "ENGLISH", "Click to view larger Picture.<br />" },
        { "ITALIAN", "Clicca per visualizzare immagine ingrandita.<br />" },
        { "SPAIN", "Haga clic para ampliar la Imagen.<br />" },
        { "FRANCE", "Cliquez pour agrandir l image.<br />" },
    };
    for (const auto& c : cases) {
        GalleryFixture f(0, QLatin1String(c.language));
        GalleryGenerator g(f.job);
        ASSERT_TRUE(g.WriteGalleryHeader());
        const QStringList head = readLines(f.job.templateFolder + QStringLiteral("gallery.ht1"));
        const bool german = QLatin1String(c.language) == QLatin1String("GERMAN");
        // German has one line more, the keywords, which follows the description and pushes the
        // later lines down by one. Lines near the end are therefore addressed from the end.
        ASSERT_EQ(head.size(), german ? 15 : 14) << c.language;
        EXPECT_EQ(head[0], u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
        EXPECT_EQ(head[1], u"<html><head>");
        EXPECT_EQ(head[3], u"<TITLE>My Show</TITLE>");
        EXPECT_EQ(head[4], u"<META NAME=\"author\" CONTENT=\"Vilmorix\">");
        if (german) {
            // The scripted draw always takes the last phrase.
            EXPECT_EQ(head[5],
                u"<META NAME=\"description\" CONTENT=\"My Show - Internetseite gemacht mit Vilmorix\">");
            EXPECT_EQ(head[6], u"<META NAME=\"keywords\" CONTENT=\"Vilmora free download\">");
        } else {
            EXPECT_EQ(head[5], u"<META NAME=\"description\" CONTENT=\"My Show - Made with Vilmorix\">");
        }
        EXPECT_EQ(head[head.size() - 2], QLatin1String(c.help)) << c.language;
        // The head ends with the table still open, so that the rows of the page body can follow
        // directly.
        EXPECT_EQ(head.last(), u"<table width=\"100%\" border=\"0\" cellspacing=\"15\" cellpadding=\"0\">");
        EXPECT_TRUE(head.contains(german
                ? QStringLiteral("<br /><a href=\"brindelux.html\"><img src=\"brindelux.gif\" border=\"0\" "
                                 "alt=\"Brindelux starten\" /></a> <br /><br />")
                : QStringLiteral("<br /><a href=\"brindelux.html\"><img src=\"brindelux.gif\" border=\"0\" "
                                 "alt=\"start brindelux\" /></a> <br /><br />")));
    }
}

// The title goes into the title element and also into a quoted attribute of the description.
// Quotes and angle brackets must therefore both be escaped, or a title could close the attribute
// or start a script of its own.
TEST(GalleryPages, TitlesCannotBreakOutOfTheHead)
{
    GalleryFixture f(1, QStringLiteral("GERMAN"));
    f.job.title = QStringLiteral("A\"><script>x</script>");
    GalleryGenerator g(f.job);
    ASSERT_TRUE(g.WriteGalleryHeader());
    const QString head = readText(f.job.templateFolder + QStringLiteral("gallery.ht1"));
    EXPECT_FALSE(head.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(head.contains(QStringLiteral("<TITLE>A&quot;&gt;&lt;script&gt;x&lt;/script&gt;</TITLE>")));
}

// Draws with many seeds to check what holds for each result: one to six phrases, none twice, all
// from the list. Over all seeds together each of the phrases must turn up at least once, so an
// entry that can never be drawn is noticed.
TEST(GalleryRandomTexts, KeywordsAreOneToSixDistinctGermanPhrases)
{
    const QSet<QString> known { "Vilmora", "DVD Vilmora", "Vilmora DVD", "Vilmora brennen",
        "Vilmora Software", "Vilmora erstellen", "TV Vilmora", "Software Vilmora",
        "Software Vilmora download", "Vilmora Programm", "Vilmora Generator", "Fotoshow", "Fotoshow Programm",
        "Fotoshow Software", "Vilmora HDTV", "HDTV Vilmora", "Fernseher Vilmora", "Vilmora free download" };
    QSet<QString> seen;
    for (quint32 seed = 0; seed < 400; ++seed) {
        // The product wraps around modulo 2^32, which is well defined for unsigned numbers. The
        // factor is odd, so different loop values always give different seeds, spread over the
        // whole range.
        RandomGen generator(seed * 2654435761u);
        const QStringList phrases
            = PickKeywords([&](int range) { return generator.draw(range); }).split(QStringLiteral(", "));
        EXPECT_GE(phrases.size(), 1);
        EXPECT_LE(phrases.size(), 6);
        // A set drops duplicates, so equal sizes mean that no phrase occurs twice.
        EXPECT_EQ(QSet<QString>(phrases.begin(), phrases.end()).size(), phrases.size());
        for (const QString& phrase : phrases) {
            EXPECT_TRUE(known.contains(phrase)) << phrase.toStdString();
            seen.insert(phrase);
        }
    }
    EXPECT_EQ(seen, known);

    // Positions 7 and 8 are the same phrase.
    int call = 0;
    // Six draws are made. 7 gives the first phrase; 8 and the second 7 repeat it and are dropped;
    // 0 gives the second phrase; the last 8 and 0 are repeats again. Two phrases remain, in the
    // order of their first draw.
    const int script[] = { 7, 8, 7, 0, 8, 0 };
    EXPECT_EQ(PickKeywords([&](int) { return script[call++]; }), u"Software Vilmora, Vilmora");
    EXPECT_EQ(PickKeywords(ClockDraw()).isEmpty(), false);
}

// A draw function gets the size of the list and returns an index from 0 to size - 1. The two
// extremes must give the first and the last entry.
TEST(GalleryRandomTexts, PhrasesComeFromTheirLists)
{
    EXPECT_EQ(PickCreditPhrase([](int) { return 0; }), u" - Seite erstellt mit ");
    EXPECT_EQ(PickCreditPhrase([](int range) { return range - 1; }), u" - Internetseite gemacht mit ");
    EXPECT_EQ(PickEnglishKeyword([](int) { return 0; }), u"Photo Brindelux");
    EXPECT_EQ(PickEnglishKeyword([](int range) { return range - 1; }), u"Brindelux Maker");
    int ranges[3] = {};
    // The comma expression stores the range first and then returns 0 as the drawn index.
    PickCreditPhrase([&](int range) { return ranges[0] = range, 0; });
    PickEnglishKeyword([&](int range) { return ranges[1] = range, 0; });
    PickKeywords([&](int range) { return ranges[2] = range, 0; });
    EXPECT_EQ(ranges[0], 12);
    EXPECT_EQ(ranges[1], 7);
    // One more than the 18 different phrases, because one phrase holds two positions in the list
    // and is thus drawn more often.
    EXPECT_EQ(ranges[2], 19);
}

// The sheet starts with an empty line. Text and background colours are chosen with distinct digits
// in each channel, so swapped channels or swapped settings would show.
TEST(GalleryPages, StyleSheetLines)
{
    GalleryFixture f;
    f.job.settings.TextColor = rgbColor(0x12, 0x34, 0x56);
    f.job.settings.BKGColor = rgbColor(0xAB, 0xCD, 0xEF);
    GalleryGenerator g(f.job);
    ASSERT_TRUE(g.WriteLayoutCss());
    const QStringList css = readLines(f.work(QStringLiteral("layout.css")));
    ASSERT_GE(css.size(), 10);
    EXPECT_EQ(css.mid(0, 10),
        QStringList({ "", "BODY {", " FONT-FAMILY: verdana, arial, helvetica;", " FONT-SIZE: 10pt;",
            " FONT-WEIGHT: normal;", " margin-top:20px;", " margin-left:0px;", " color:#123456;",
            " background-color :#ABCDEF;", "}" }));
    EXPECT_EQ(css.mid(10, 4), QStringList({ "a:link {", " color:#123456;", " text-decoration: none", "}" }));
    // These seven blocks have the same body as a:link above, so a change of the link style has to
    // reach all eight.
    for (const char* selector : { "a:visited {", "a:active {", "a:hover {", "a.partner:link {",
             "a.partner:visited {", "a.partner:active {", "a.partner:hover {" }) {
        const qsizetype at = css.indexOf(QLatin1String(selector));
        ASSERT_GE(at, 0) << selector;
        EXPECT_EQ(css.mid(at + 1, 3), QStringList({ " color:#123456;", " text-decoration: none", "}" }))
            << selector;
    }
    const qsizetype footer = css.indexOf(QStringLiteral(".footer {"));
    EXPECT_EQ(css.mid(footer, 5),
        QStringList({ ".footer {", " FONT-FAMILY: verdana, arial,  helvetica;", " FONT-SIZE: 10pt;",
            " color:#123456;", "}" }));
    const qsizetype partner = css.indexOf(QStringLiteral(".partner {"));
    EXPECT_EQ(css.mid(partner, 5),
        QStringList({ ".partner {", " FONT-FAMILY: arial, verdana, helvetica;", " FONT-SIZE: 6pt;",
            " color:#123456;", "}" }));
    EXPECT_EQ(css.last(), u"}");
    // In order: the opening lines, eight link blocks of four lines, the footer block, the partner
    // block, and two further blocks that are covered only by this total. The sum is 61, so an
    // added or dropped line fails even where no text is compared.
    EXPECT_EQ(css.size(), 10 + 8 * 4 + 5 + 5 + 4 + 5);
}

// The caption comes first and the file name second, joined by a line break, when both are shown.
// As soon as either is visible the description is always revealed; with neither it is set to
// ondemand and stays empty.
TEST(GalleryPages, FadeShowConfiguration)
{
    const struct {
        bool text;
        bool filename;
        const char* desc;
        const char* reveal;
    } cases[] = {
        { false, false, "", "\tdescreveal: \"ondemand\"," },
        { true, false, "Caption 1", "\tdescreveal: \"always\"," },
        { false, true, "pic1.jpg", "\tdescreveal: \"always\"," },
        { true, true, "Caption 1 <br /> pic1.jpg", "\tdescreveal: \"always\"," },
    };
    for (const auto& c : cases) {
        GalleryFixture f(2);
        f.job.settings.TextVisible = c.text;
        f.job.settings.FilenameVisible = c.filename;
        GalleryGenerator g(f.job);
        // Has to run before the configuration is asked for, since the largest picture size and the
        // web file names come from the conversion.
        ASSERT_TRUE(g.ConvertPicturesForWeb().isEmpty());
        const QStringList config = g.FadeShowConfiguration();
        // Four lines before the picture list, one line for each of the 2 pictures and eight lines
        // after it.
        ASSERT_EQ(config.size(), 14);
        EXPECT_EQ(config[0], u"var mygallery=new fadeBrindelux({");
        EXPECT_EQ(config[1], u"\twrapperid: \"fadeshow1\", //ID of blank DIV on page to house Brindelux");
        // The height gets 75 pixels on top of the largest picture. For pictures scaled to 333 x
        // 250 the line says 333, 325.
        EXPECT_EQ(config[2],
            QStringLiteral("\tdimensions: [%1, %2], //width/height of gallery in pixels. Should reflect "
                           "dimensions of largest image")
                .arg(g.MaxWidth())
                .arg(g.MaxHeight() + 75));
        EXPECT_EQ(config[3], u"\timagearray: [");
        EXPECT_EQ(config[4],
            QStringLiteral("            [\"pic1.jpg\", \"\", \"\", \"%1\"],").arg(QLatin1String(c.desc)));
        // The last entry has no comma, unlike the one before it. The expected text is made from
        // that of the first picture by turning each 1 into a 2, in the caption as well as in the
        // file name.
        EXPECT_EQ(config[5],
            QStringLiteral("            [\"pic2.jpg\", \"\", \"\", \"%1\"]")
                .arg(QString::fromLatin1(c.desc).replace(QLatin1Char('1'), QLatin1Char('2'))));
        EXPECT_EQ(config[6], u"\t],");
        EXPECT_EQ(config[7], u"\tdisplaymode: {type:'auto', pause:3000, cycles:0, wraparound:false},");
        EXPECT_EQ(
            config[8], u"\tpersist: false, //remember last viewed slide and recall within same session?");
        EXPECT_EQ(config[9], u"\tfadeduration: 500, //transition duration (milliseconds)");
        EXPECT_EQ(config[10], QLatin1String(c.reveal));
        EXPECT_EQ(config[11], u"\ttogglerid: \"\"");
        EXPECT_EQ(config[12], u"})");
        EXPECT_EQ(config[13], u"</script>");
    }
}

// A caption ends up inside a quoted script string within an HTML page, so it needs two kinds of
// escaping. The backslash is doubled for the script, and the angle brackets become entities so
// that the browser does not see a closing script tag.
TEST(GalleryPages, FadeShowCaptionCannotEndItsScriptString)
{
    GalleryFixture f;
    f.addPicture(QStringLiteral("a.png"), QStringLiteral("back\\slash </script>"));
    f.job.settings.TextVisible = true;
    GalleryGenerator g(f.job);
    ASSERT_TRUE(g.ConvertPicturesForWeb().isEmpty());
    const QStringList config = g.FadeShowConfiguration();
    // With a single picture the first entry is also the last, hence no comma at the end.
    EXPECT_EQ(config[4], u"            [\"a.jpg\", \"\", \"\", \"back\\\\slash &lt;/script&gt;\"]");
}

// The page is checked around one anchor line, the link back to the index: the four lines before
// it, the table line after it and everything from there to the end.
TEST(GalleryPages, FadeShowPage)
{
    GalleryFixture f(2, QStringLiteral("ENGLISH"));
    GalleryGenerator g(f.job);
    ASSERT_TRUE(g.ConvertPicturesForWeb().isEmpty());
    ASSERT_TRUE(g.WriteFadeShowHeader() && g.WriteFadeShowFooter());
    QString error;
    ASSERT_TRUE(g.MakeFadeShowPage(&error)) << error.toStdString();
    const QStringList page = readLines(f.work(QStringLiteral("brindelux.html")));
    // The keyword in the title is the last one of the English list, as the fixture's draw
    // dictates.
    EXPECT_EQ(page[3], u"<TITLE>Brindelux Galerie - Brindelux Maker Vilmorix</TITLE>");
    EXPECT_EQ(page[5], u"<META NAME=\"description\" CONTENT=\"Created with Vilmorix for Brindelux\">");
    EXPECT_TRUE(page.contains(QStringLiteral("<script type=\"text/javascript\" src=\"fadebrindelux.js\">")));
    EXPECT_TRUE(page.contains(QStringLiteral("var mygallery=new fadeBrindelux({")));
    const qsizetype body
        = page.indexOf(QStringLiteral("<br><a href=\"gallery.html\"><img src=\"gallery.gif\" border=\"0\" "
                                      "alt=\"start gallery\" /></a></center>"));
    // The lines below are taken relative to this position, so a missing anchor has to end the test
    // here.
    ASSERT_GT(body, 0);
    EXPECT_EQ(page.mid(body - 4, 4),
        QStringList({ "</head>", "<body>", "<center><div class=\"header\">", "My Show</div>" }));
    // The table is as wide as the widest converted picture, which is why conversion must precede
    // this page.
    EXPECT_EQ(page[body + 1],
        QStringLiteral("<table width=\"%1\" border=\"0\" align=\"center\">").arg(g.MaxWidth()));
    // Takes all remaining lines, so anything written after the closing html tag would fail too.
    EXPECT_EQ(page.mid(body + 2),
        QStringList({ "<tr>", "<td>", "<div id=\"fadeshow1\"></div>", "</td>", "</tr>", "</table>", "<br />",
            "<hr />", " <center>", g.CreditLine(), " </center>", "</body>", "</html>" }));
}

// The assembler gets a template path without its ending and adds .ht1 for the head and .ht2 for
// the foot. The lines added in between become the body, and each line is written with a newline.
TEST(GalleryPages, AssemblerWritesHeadBodyFootAndReportsMissingTemplates)
{
    const QString dir = test::freshDir(QStringLiteral("make"));
    writeLineFile(dir + QStringLiteral("t.ht1"), { QStringLiteral("head") });
    writeLineFile(dir + QStringLiteral("t.ht2"), { QStringLiteral("foot1"), QStringLiteral("foot2") });
    TMake make(dir + QStringLiteral("t"), dir + QStringLiteral("out.html"));
    make.Add(QStringLiteral("body"));
    ASSERT_TRUE(make.Make());
    EXPECT_EQ(readText(dir + QStringLiteral("out.html")), u"head\nbody\nfoot1\nfoot2\n");

    TMake missing(dir + QStringLiteral("none"), dir + QStringLiteral("none.html"));
    QString error;
    EXPECT_FALSE(missing.Make(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.ht1")));
    // A missing head must be noticed before the target is created, so a failed run leaves no
    // partial page.
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("none.html")));

    // Both templates exist here, so the failure can only come from the target folder, which is not
    // created on demand.
    TMake unwritable(dir + QStringLiteral("t"), dir + QStringLiteral("no/such/folder.html"));
    EXPECT_FALSE(unwritable.Make(&error));
}

} // namespace
} // namespace vx
