/*
 * Builds a static web gallery from a picture list: resized JPEGs, an index page, one page per
 * picture, a fading slide show page and a style sheet. A page is joined from a head template, a
 * body and a foot template, and the templates are written to their own folder first. Everything is
 * made in the work folder and moved to the output folder at the end. Pictures have to be converted
 * before the pages are written, because the pages list the converted pictures and the show takes
 * its size from the largest one.
 */
#include "gallery/GalleryGenerator.h"

#include "common/AtomicFile.h"
#include "common/Convert.h"
#include "common/FileError.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "common/NumberUtils.h"
#include "common/PathUtils.h"
#include "common/RandomGen.h"
#include "common/SystemError.h"
#include "platform/JpegIO.h"
#include "platform/PictureOrientation.h"
#include "platform/ShellServices.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace vx {

namespace {

const QString kTab = QStringLiteral("\t");

// Lets callers that need no error text pass null.
void setError(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
}

// A text from the show that goes into a page unconverted (the page title and
// the description attribute): only the characters that would end the
// attribute, start a tag or start an entity are replaced, so ordinary titles
// stay as typed and "R&D &copy team" shows exactly so.
QString rawPageText(const QString& text)
{
    QString out = text;
    // The ampersand has to go first. Done last, it would also hit the entities made here, and "<"
    // would end up as "&amp;lt;".
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

// A text of the show written into a page body: every special character as its
// entity, the ampersand first so that a typed "&copy" stays as typed.
QString pageText(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    return TextToHtmlEntities(out);
}

// A text inside a double-quoted script string: a backslash would escape the
// closing quote.
QString scriptStringText(const QString& text)
{
    QString out = text;
    // Backslashes are doubled before the quotes are escaped. In the other order the backslash put
    // before a quote would be doubled too, and the quote would end the string again.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    // A browser ends a script block at "</script" even inside a string. The added backslash breaks
    // up that sequence, while the script still reads "</".
    out.replace(QLatin1String("</"), QLatin1String("<\\/"));
    return out;
}

// Upright, as the photo is meant to be seen.
QImage readPicture(const QString& path, QString* error)
{
    try {
        return loadPictureUpright(path);
    } catch (const FileError& failure) {
        // This message follows the language of the program, not the language chosen for the
        // gallery's pages.
        setError(error,
            pickByLanguage(IsGerman() ? kGerman : kEnglish,
                { .german = QStringLiteral("Das Bild kann nicht gelesen werden: "),
                    .english = QStringLiteral("The picture cannot be read: ") })
                + path + QStringLiteral(" (") + failure.reason() + QLatin1Char(')'));
    }
    // A null image is the sign of failure for the callers.
    return QImage();
}

} // namespace

// ---------------------------------------------------------------------------
// Random texts

GalleryDraw ClockDraw()
{
    // Each call makes a new generator seeded from the clock. The upper half of the tick count is
    // folded into the lower half, so both halves count in the 32 bit seed.
    return [](int range) {
        const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        RandomGen generator(quint32(quint64(ticks) ^ (quint64(ticks) >> 32)));
        return generator.draw(range);
    };
}

QString PickCreditPhrase(const GalleryDraw& draw)
{
    static const char* const phrases[]
        = { " - Seite erstellt mit ", " - Galerie erstellt mit ", " - Homepage erstellt mit ",
              " - Internetseite erstellt mit ", " - Seite hergestellt mit ", " - Galerie hergestellt mit ",
              " - Homepage hergestellt mit ", " - Internetseite hergestellt mit ", " - Seite gemacht mit ",
              " - Galerie gemacht mit ", " - Homepage gemacht mit ", " - Internetseite gemacht mit " };
    // The draw function can come from the caller, so its result is clamped to the table: a
    // returned 12 becomes index 11.
    const int index = qBound(0, draw(12), 11);
    return QString::fromLatin1(phrases[index]);
}

// Draws six times and drops repeats, so the result holds one to six phrases in the order drawn.
// Draws of 0, 7, 8, 0, 12 and 1 give "Vilmora, Software Vilmora, Fotoshow, DVD Vilmora", since
// positions 7 and 8 hold the same phrase.
QString PickKeywords(const GalleryDraw& draw)
{
    static const char* const positions[] = { "Vilmora", "DVD Vilmora", "Vilmora DVD", "Vilmora brennen",
        "Vilmora Software", "Vilmora erstellen", "TV Vilmora", "Software Vilmora", "Software Vilmora",
        "Software Vilmora download", "Vilmora Programm", "Vilmora Generator", "Fotoshow", "Fotoshow Programm",
        "Fotoshow Software", "Vilmora HDTV", "HDTV Vilmora", "Fernseher Vilmora", "Vilmora free download" };
    QStringList picked;
    for (int i = 0; i < 6; ++i) {
        const QString phrase = QString::fromLatin1(positions[qBound(0, draw(19), 18)]);
        if (!picked.contains(phrase)) {
            picked.append(phrase);
        }
    }
    return picked.join(QStringLiteral(", "));
}

QString PickEnglishKeyword(const GalleryDraw& draw)
{
    static const char* const phrases[] = { "Photo Brindelux", "Photo Show", "Photo DVD", "Photo CD",
        "DVD Brindelux", "Brindelux Creator", "Brindelux Maker" };
    return QString::fromLatin1(phrases[qBound(0, draw(7), 6)]);
}

// ---------------------------------------------------------------------------
// Page assembler

namespace {

// Returns an empty list on failure and keeps only the first error. If both templates of a page are
// missing, the head file is the one reported.
QStringList readTemplate(const QString& path, QString& error)
{
    try {
        return readLineFile(path);
    } catch (const FileError& e) {
        if (error.isEmpty()) {
            error = QString::fromStdString(e.what());
        }
        return {};
    }
}

} // namespace

// Both templates are read right here, so they must be on disk before the object is made, and later
// changes to them have no effect on it. A read error is kept and comes out in Make, as a
// constructor has no result to return.
TMake::TMake(const QString& templateBase, const QString& outputFile)
    : m_outputFile(outputFile)
{
    m_head = readTemplate(templateBase + QStringLiteral(".ht1"), m_error);
    m_foot = readTemplate(templateBase + QStringLiteral(".ht2"), m_error);
}

// Collects the line in memory only; nothing reaches the disk before Make.
void TMake::Add(const QString& line)
{
    m_body.append(line);
}

// Writes head, body and foot as one file. If a template could not be read, no file is written at
// all, so a page never appears without its head or foot.
bool TMake::Make(QString* error)
{
    if (!m_error.isEmpty()) {
        setError(error, m_error);
        return false;
    }
    try {
        writeLineFile(m_outputFile, m_head + m_body + m_foot);
    } catch (const FileError& e) {
        setError(error, QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Slide script files

void CopySlideScriptAssets(const QString& programFolder, const QString& workFolder, ColorRef backgroundColor)
{
    const QString source = withTrailingSlash(programFolder) + QStringLiteral("slidescript/");
    const QString target = withTrailingSlash(workFolder);
    for (const char* name : { "fadebrindelux.js", "restore.png", "x.png" }) {
        const QString from = source + QLatin1String(name);
        const QString to = target + QLatin1String(name);
        // A script file missing from the program folder is skipped without an error, and the
        // gallery is built without it.
        if (!QFileInfo::exists(from)) {
            continue;
        }
        // QFile::copy does not overwrite an existing file, so an older copy has to be removed
        // first.
        QFile::remove(to);
        QFile::copy(from, to);
    }
    const QString script = target + QStringLiteral("fadebrindelux.js");
    // Without the script there is no colour marker to replace.
    if (!QFileInfo::exists(script)) {
        return;
    }
    try {
        QStringList lines = readLineFile(script);
        // The dollar signs have a meaning in regular expressions and must be escaped to be matched
        // as plain characters. The pattern is compiled once and kept for later calls.
        static const QRegularExpression marker(QRegularExpression::escape(QStringLiteral("$BKGCOLOR$")),
            QRegularExpression::CaseInsensitiveOption);
        const QString color = ColorToHtml(backgroundColor);
        for (QString& line : lines) {
            line.replace(marker, color);
        }
        writeLineFile(script, lines);
    } catch (const FileError&) {
        // The page still works with the script's own colour.
    }
}

// ---------------------------------------------------------------------------
// The generator

GalleryGenerator::GalleryGenerator(GalleryJob job)
    : m_job(std::move(job))
{
    // A job without a language takes the program's current one. From here on the page texts follow
    // m_language.
    m_language = m_job.language.isEmpty() ? CurrentLanguage() : m_job.language;
    // A job can bring its own draw function, for instance one with fixed results, which makes the
    // chosen phrases repeatable.
    if (!m_job.draw) {
        m_job.draw = ClockDraw();
    }
    // The folders get their closing slash once here, so the other methods can simply append a file
    // name.
    m_job.programFolder = withTrailingSlash(m_job.programFolder);
    m_job.templateFolder = withTrailingSlash(m_job.templateFolder);
    m_job.workFolder = withTrailingSlash(m_job.workFolder);
    m_job.settings.OutputPath = withTrailingSlash(m_job.settings.OutputPath);
    // A row needs at least one cell and a picture at least one pixel.
    m_job.settings.PicProRow = qMax(1, m_job.settings.PicProRow);
    m_job.settings.SmallPicX = qMax(1, m_job.settings.SmallPicX);
    m_job.settings.LargePicX = qMax(1, m_job.settings.LargePicX);
    rebuildEntries();
}

// Derives the path, caption and file name stem of each picture from the job's list. Until a
// conversion has run, m_converted holds all entries, so pages can also be built for the whole
// list; ConvertPicturesForWeb then narrows it down to the pictures that worked.
void GalleryGenerator::rebuildEntries()
{
    m_paths.clear();
    m_entries.clear();
    for (const QString& line : m_job.pictureList) {
        Entry entry;
        entry.path = EntryPicturePath(line);
        entry.caption = EntryCaption(line);
        entry.safeName = GallerySafeName(entry.path);
        m_paths.append(entry.path);
        m_entries.append(entry);
    }
    m_converted = m_entries;
}

bool GalleryGenerator::german() const
{
    return m_language == kGerman;
}

QString GalleryGenerator::templateBase(const QString& name) const
{
    return m_job.templateFolder + name;
}

// Turns the exception of the file writer into a false result with a text, the form in which the
// steps of Generate report failure.
bool GalleryGenerator::writeTemplate(const QString& file, const QStringList& lines, QString* error) const
{
    try {
        writeLineFile(m_job.templateFolder + file, lines);
    } catch (const FileError& e) {
        setError(error, QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

// The credit address and link text go into the page as they are, so the job has to supply them
// ready for HTML.
QString GalleryGenerator::CreditLine() const
{
    const GalleryCreditLinks& c = m_job.credit;
    const QString address = german() ? c.germanAddress : c.englishAddress;
    const QString text = german() ? c.germanText : c.englishText;
    return (german() ? QStringLiteral("Erstellt mit ") : QStringLiteral("Created with ")) + m_job.productName
        + QStringLiteral(" --- Copyright &copy; <a href=\"") + address
        + QStringLiteral("\" TARGET=\"_blank\">") + text + QStringLiteral("</a>");
}

// Returns the page start up to the style sheet link and leaves the head element open, so that the
// show page can add its scripts; each caller writes "</head>" itself. The kinds "gallery" and
// "einzel" have their own branch, and any other value gets the head of the show page.
QStringList GalleryGenerator::headLines(const QString& pageKind, const QString& caption) const
{
    const QString title = rawPageText(m_job.title);
    const QString& product = m_job.productName;
    const QString word = german() ? m_job.credit.germanWord : m_job.credit.englishWord;
    const QString author
        = QStringLiteral("<META NAME=\"author\" CONTENT=\"") + product + QStringLiteral("\">");
    // This text and the keywords are built before the language is looked at. Each call therefore
    // uses one draw for the phrase and then six for the keywords, even for English pages that show
    // neither. A draw function with a fixed sequence has to count on that.
    const QString germanDescription = QStringLiteral("<META NAME=\"description\" CONTENT=\"") + title
        + PickCreditPhrase(m_job.draw) + product + QStringLiteral("\">");
    const QString keywords = QStringLiteral("<META NAME=\"keywords\" CONTENT=\"") + PickKeywords(m_job.draw)
        + QStringLiteral("\">");

    QStringList lines { QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"),
        QStringLiteral("<html><head>"),
        // The pages are written in UTF-8; without this line browsers guess.
        QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">") };
    if (pageKind == u"gallery") {
        lines << QStringLiteral("<TITLE>") + title + QStringLiteral("</TITLE>") << author;
        if (german()) {
            lines << germanDescription << keywords;
        } else {
            lines << QStringLiteral("<META NAME=\"description\" CONTENT=\"") + title
                    + QStringLiteral(" - Made with ") + product + QStringLiteral("\">");
        }
    } else if (pageKind == u"einzel") {
        if (german()) {
            // Trimming removes the joining space when the title or the caption is empty: title
            // "Rome" without a caption gives "Rome".
            const QString text = (title + QLatin1Char(' ') + rawPageText(caption)).trimmed();
            lines << QStringLiteral("<TITLE>") + text + QStringLiteral("</TITLE>") << author
                  << germanDescription << keywords;
        } else {
            lines << author
                  << QStringLiteral("<META NAME=\"description\" CONTENT=\"Page created with ") + product
                    + QStringLiteral(" for ") + word + QStringLiteral("\">");
        }
    } else {
        if (german()) {
            lines << QStringLiteral("<TITLE>") + title + QStringLiteral("</TITLE>") << author
                  << germanDescription << keywords;
        } else {
            // The English show title takes one draw more, after the seven already used above.
            lines << QStringLiteral("<TITLE>") + word + QStringLiteral(" Galerie - ")
                    + PickEnglishKeyword(m_job.draw) + QLatin1Char(' ') + product + QStringLiteral("</TITLE>")
                  << author
                  << QStringLiteral("<META NAME=\"description\" CONTENT=\"Created with ") + product
                    + QStringLiteral(" for ") + word + QStringLiteral("\">");
        }
    }
    lines << QStringLiteral("<LINK href=\"layout.css\" rel=\"stylesheet\" type=\"text/css\">");
    return lines;
}

// Leaves the table and the center element open. The index rows follow as the body, and the gallery
// footer closes the table.
bool GalleryGenerator::WriteGalleryHeader(QString* error)
{
    QStringList lines = headLines(QStringLiteral("gallery"), QString());
    // These texts already contain entities and markup, so they go into the page without escaping.
    // Should the choice come back empty, the English line is used below.
    const QString help = pickByLanguage(m_language,
        { .german = QStringLiteral(
              "Klicken Sie auf die Bilder, um diese in Originalgr&ouml;&szlig;e zu sehen.<br />"),
            .english = QStringLiteral("Click to view larger Picture.<br />"),
            .italian = QStringLiteral("Clicca per visualizzare immagine ingrandita.<br />"),
            .spanish = QStringLiteral("Haga clic para ampliar la Imagen.<br />"),
            .french = QStringLiteral("Cliquez pour agrandir l image.<br />") });
    lines << QStringLiteral("</head>") << QStringLiteral("<body>")
          << QStringLiteral("<center><div class=\"header\">")
          << pageText(m_job.title) + QStringLiteral("</div>")
          << QStringLiteral("<br /><a href=\"brindelux.html\"><img src=\"brindelux.gif\" border=\"0\" alt=\"")
            + (german() ? QStringLiteral("Brindelux starten") : QStringLiteral("start brindelux"))
            + QStringLiteral("\" /></a> <br /><br />")
          << (help.isEmpty() ? QStringLiteral("Click to view larger Picture.<br />") : help)
          << QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"15\" cellpadding=\"0\">");
    return writeTemplate(QStringLiteral("gallery.ht1"), lines, error);
}

namespace {

// The common end of all page kinds; it closes the body and html elements opened by the head
// templates.
QStringList pageFoot(const QString& creditLine)
{
    return { QStringLiteral("<hr />"), QStringLiteral(" <center>"), creditLine, QStringLiteral(" </center>"),
        QStringLiteral("</body>"), QStringLiteral("</html>") };
}

} // namespace

bool GalleryGenerator::WriteGalleryFooter(QString* error)
{
    return writeTemplate(QStringLiteral("gallery.ht2"),
        QStringList { QStringLiteral("</table>") } + pageFoot(CreditLine()), error);
}

// There is one template file for all picture pages, and each call overwrites it. The page of a
// picture has to be assembled before the header of the next one is written.
bool GalleryGenerator::WritePictureHeader(const QString& caption, QString* error)
{
    QStringList lines = headLines(QStringLiteral("einzel"), caption);
    lines << QStringLiteral("</head>") << QStringLiteral("<body>");
    return writeTemplate(QStringLiteral("einzel.ht1"), lines, error);
}

bool GalleryGenerator::WritePictureFooter(QString* error)
{
    return writeTemplate(QStringLiteral("einzel.ht2"), pageFoot(CreditLine()), error);
}

// Needs the converted pictures and the largest size, because the show's configuration is written
// into this head. Called before the conversion, it would list pictures that may have failed and
// carry sizes that are not yet known.
bool GalleryGenerator::WriteFadeShowHeader(QString* error)
{
    const QString address = german() ? m_job.credit.germanAddress : m_job.credit.englishAddress;
    // The kind "brindelux" matches neither special branch in headLines and so selects the last
    // one. The second script element opened below is closed by the last line of the configuration,
    // and the center element stays open until the page body.
    QStringList lines = headLines(QStringLiteral("brindelux"), QString());
    // The fading script needs no library; the page loads only files the
    // gallery brings along.
    lines << QStringLiteral("<script type=\"text/javascript\" src=\"fadebrindelux.js\">")
          << QStringLiteral("/***********************************************")
          << QStringLiteral("* fadeBrindelux slide show script - version 2.0")
          << QStringLiteral("* Provided with ") + m_job.productName
          << QStringLiteral("* Visit ") + address + QStringLiteral(" for updates")
          << QStringLiteral("***********************************************/") << QStringLiteral("</script>")
          << QStringLiteral("<script type=\"text/javascript\">") << FadeShowConfiguration()
          << QStringLiteral("</head>") << QStringLiteral("<body>")
          << QStringLiteral("<center><div class=\"header\">")
          << pageText(m_job.title) + QStringLiteral("</div>");
    return writeTemplate(QStringLiteral("brindelux.ht1"), lines, error);
}

bool GalleryGenerator::WriteFadeShowFooter(QString* error)
{
    return writeTemplate(QStringLiteral("brindelux.ht2"),
        QStringList { QStringLiteral("<br />") } + pageFoot(CreditLine()), error);
}

// An empty result means captions are switched off or the picture has none. The text is already
// escaped for HTML.
QString GalleryGenerator::entryText(const Entry& entry) const
{
    return m_job.settings.TextVisible ? pageText(entry.caption) : QString();
}

// Writes the script object that starts the show, with one array line per converted picture. With
// no converted picture the array is empty and the height is 75.
QStringList GalleryGenerator::FadeShowConfiguration() const
{
    const GallerySettings& s = m_job.settings;
    // The remarks starting with "//" run to the end of their line. These parts must stay separate
    // lines, or a remark would swallow the option after it.
    QStringList lines { QStringLiteral("var mygallery=new fadeBrindelux({"),
        kTab + QStringLiteral("wrapperid: \"fadeshow1\", //ID of blank DIV on page to house Brindelux"),
        kTab
            + QStringLiteral("dimensions: [%1, %2], //width/height of gallery in pixels. Should reflect "
                             "dimensions of largest image")
                  .arg(m_maxWidth)
                  .arg(m_maxHeight + 75),
        kTab + QStringLiteral("imagearray: [") };
    for (qsizetype i = 0; i < m_converted.size(); ++i) {
        const Entry& entry = m_converted[i];
        const QString large = entry.safeName + QStringLiteral(".jpg");
        QStringList parts;
        if (s.TextVisible) {
            parts << entryText(entry);
        }
        if (s.FilenameVisible) {
            parts << large;
        }
        // Caption and file name are set apart by a line break if both are shown. Caption "Rome"
        // with file "rome.jpg" gives "Rome <br /> rome.jpg"; a single part stands alone.
        const QString desc
            = parts.join(parts.size() == 2 ? QStringLiteral(" <br /> ") : QStringLiteral(" ")).trimmed();
        // The caption was escaped for HTML in entryText and is now escaped a second time for the
        // script string around it. The last line gets no comma. An entry reads ["rome.jpg", "",
        // "", "Rome"].
        lines << QString(12, QLatin1Char(' ')) + QStringLiteral("[\"") + scriptStringText(large)
                + QStringLiteral("\", \"\", \"\", \"") + scriptStringText(desc) + QStringLiteral("\"]")
                + (i + 1 < m_converted.size() ? QStringLiteral(",") : QString());
    }
    lines << kTab + QStringLiteral("],")
          << kTab + QStringLiteral("displaymode: {type:'auto', pause:3000, cycles:0, wraparound:false},")
          << kTab
            + QStringLiteral("persist: false, //remember last viewed slide and recall within same session?")
          << kTab + QStringLiteral("fadeduration: 500, //transition duration (milliseconds)")
          << kTab
            + (s.TextVisible || s.FilenameVisible ? QStringLiteral("descreveal: \"always\",")
                                                  : QStringLiteral("descreveal: \"ondemand\","))
          << kTab + QStringLiteral("togglerid: \"\"") << QStringLiteral("})") << QStringLiteral("</script>");
    return lines;
}

// Walks the pictures once, collecting the index cells and writing each picture's own page on the
// way. The index file is written last, and only if every picture page succeeded. There is no early
// return, so the progress display is switched off after a failure too.
bool GalleryGenerator::MakeGalleryPages(QString* error, const GalleryCallbacks& callbacks)
{
    if (callbacks.showProgress) {
        callbacks.showProgress(true);
    }
    if (callbacks.progress) {
        callbacks.progress(0);
    }
    const GallerySettings& s = m_job.settings;
    const int n = int(m_converted.size());
    const int p = s.PicProRow;
    // The constructor keeps the row length at 1 or more, so the division is defined. Three
    // pictures per row give 33 percent.
    const QString cellWidth = QString::number(100 / p);
    const QString thumbAlt = QStringLiteral("Klicken Sie auf das Bild, um es zu vergr&ouml;&szlig;ern");
    TMake index(templateBase(QStringLiteral("gallery")), m_job.workFolder + QStringLiteral("gallery.html"));
    bool ok = true;
    // Seven pictures at three per row give three rows, the last with two filler cells. Six also
    // give three rows, the last made of fillers, and an empty list gives one row of fillers.
    const int rows = n / p + 1;
    for (int row = 1; row <= rows && ok; ++row) {
        index.Add(QStringLiteral("<tr>"));
        for (int column = 0; column < p && ok; ++column) {
            // Rows count from 1 and columns from 0: at three per row, row 2 and column 1 is entry
            // 4.
            const int i = (row - 1) * p + column;
            if (i >= n) {
                index.Add(QStringLiteral("<td align=\"center\">&nbsp;</td>"));
                continue;
            }
            const Entry& entry = m_converted[i];
            const QString page = entry.safeName + QStringLiteral(".html");
            const QString thumb = entry.safeName + QStringLiteral("_thumb.jpg");
            const QString large = entry.safeName + QStringLiteral(".jpg");
            // Asks only for the size of the finished thumbnail, without loading the whole picture.
            // An unreadable file gives an invalid size of -1 by -1, which is raised to 0 in the
            // image tag.
            const QSize thumbSize = QImageReader(m_job.workFolder + thumb).size();
            const QString text = entryText(entry);
            const QString image = QStringLiteral(
                "<a href=\"%1\"><img src=\"%2\" width=\"%3\" height=\"%4\" border=\"0\" alt=\"%5\" />")
                                      .arg(page, thumb, QString::number(qMax(0, thumbSize.width())),
                                          QString::number(qMax(0, thumbSize.height())), thumbAlt);
            index.Add(QStringLiteral("<td align=\"center\" width=\"") + cellWidth + QStringLiteral("%\">"));
            // The index shows the name of the linked page, ending in ".html", inside the link; the
            // picture's own page shows the ".jpg" name.
            if (s.FilenameVisible) {
                index.Add(image + QStringLiteral("<br />") + page + QStringLiteral("<br /></a>") + text);
            } else {
                index.Add(image + QStringLiteral("</a><br />") + text);
            }
            index.Add(QStringLiteral("</td>"));

            // The picture's own page.
            ok = WritePictureHeader(entry.caption.trimmed(), error) && WritePictureFooter(error);
            // The break leaves only the row. The outer loop then ends because its condition tests
            // ok as well.
            if (!ok) {
                break;
            }
            // The links run in a circle. Of five pictures, the last has (4 + 1) % 5 = 0 as its
            // next one.
            const QString next = m_converted[(i + 1) % n].safeName + QStringLiteral(".html");
            // Adding n first keeps the value from going negative, since -1 % 5 is -1 in C++. For
            // the first of five pictures it gives (0 + 5 - 1) % 5 = 4. A single picture links to
            // itself both ways.
            const QString previous = m_converted[(i + n - 1) % n].safeName + QStringLiteral(".html");
            // Made only after the two template files were written above, because the constructor
            // reads them at once.
            TMake single(templateBase(QStringLiteral("einzel")), m_job.workFolder + page);
            single.Add(QStringLiteral("<center><div class=\"header\">"));
            single.Add(pageText(m_job.title));
            single.Add(QStringLiteral("</div><br />"));
            single.Add(QStringLiteral("<a href=\"") + previous
                + QStringLiteral("\"><img src=\"previous.gif\" border=\"0\" alt=\"")
                + (german() ? QStringLiteral("Vorheriges Bild") : QStringLiteral("Previous Picture"))
                + QStringLiteral("\" /></a>&nbsp;&nbsp;&nbsp;&nbsp;"));
            single.Add(QStringLiteral("<a href=\"gallery.html\"><img src=\"home.gif\" border=\"0\" alt=\"")
                + (german() ? QStringLiteral("Alle Bilder") : QStringLiteral("All Pictures"))
                + QStringLiteral("\" /></a>&nbsp;&nbsp;&nbsp;&nbsp;"));
            single.Add(QStringLiteral("<a href=\"") + next
                + QStringLiteral("\"><img src=\"next.gif\" border=\"0\" alt=\"")
                + (german() ? QStringLiteral("N\u00e4chstes Bild") : QStringLiteral("Next Picture"))
                + QStringLiteral("\" /></a><br /> "));
            single.Add(QStringLiteral("</center>"));
            single.Add(QStringLiteral("<table height=\"75%\" width=\"100%\"><tr><td valign=\"top\">"));
            single.Add(QStringLiteral("<div align=\"center\"><a href=\"gallery.html\"><img src=\"") + large
                + QStringLiteral("\" border=\"0\" /></a>"));
            if (s.FilenameVisible) {
                single.Add(QStringLiteral("<br />") + large + QStringLiteral("<br />") + text
                    + QStringLiteral("<br />"));
            } else {
                single.Add(QStringLiteral("<br />") + text + QStringLiteral("<br />"));
            }
            single.Add(QStringLiteral("</div>"));
            single.Add(QStringLiteral("<tr><td></table>"));
            // A failed page ends both loops, and the index is then not written.
            ok = single.Make(error);
        }
        if (ok) {
            index.Add(QStringLiteral("</tr>"));
        }
    }
    if (ok) {
        ok = index.Make(error);
    }
    if (callbacks.showProgress) {
        callbacks.showProgress(false);
    }
    return ok;
}

// Both show templates must exist by now. The first body line closes the center element that the
// header left open.
bool GalleryGenerator::MakeFadeShowPage(QString* error)
{
    TMake page(
        templateBase(QStringLiteral("brindelux")), m_job.workFolder + QStringLiteral("brindelux.html"));
    page.Add(QStringLiteral("<br><a href=\"gallery.html\"><img src=\"gallery.gif\" border=\"0\" alt=\"start "
                            "gallery\" /></a></center>"));
    // The table is as wide as the widest picture written so far, the same number the show's
    // configuration uses.
    page.Add(QStringLiteral("<table width=\"%1\" border=\"0\" align=\"center\">").arg(m_maxWidth));
    // The id of the div has to equal the wrapperid in the configuration, or the script finds no
    // place for the show.
    for (const char* line :
        { "<tr>", "<td>", "<div id=\"fadeshow1\"></div>", "</td>", "</tr>", "</table>" }) {
        page.Add(QString::fromLatin1(line));
    }
    return page.Make(error);
}

// The colours of all pages come from this one file, which each page head links as "layout.css".
// Pages and style sheet must therefore lie in the same folder.
bool GalleryGenerator::WriteLayoutCss(QString* error)
{
    const QString t = ColorToHtml(m_job.settings.TextColor);
    const QString b = ColorToHtml(m_job.settings.BKGColor);
    const QString family = QStringLiteral(" FONT-FAMILY: verdana, arial, helvetica;");
    const QString size = QStringLiteral(" FONT-SIZE: 10pt;");
    const QString color = QStringLiteral(" color:") + t + QLatin1Char(';');
    QStringList lines { QString(), QStringLiteral("BODY {"), family, size,
        QStringLiteral(" FONT-WEIGHT: normal;"), QStringLiteral(" margin-top:20px;"),
        QStringLiteral(" margin-left:0px;"), color,
        QStringLiteral(" background-color :") + b + QLatin1Char(';'), QStringLiteral("}") };
    // Adds one rule for each of the four link states, all with the text colour and without
    // underline. The prefix "a:" gives "a:link {", and "a.partner:" gives "a.partner:link {".
    auto linkRules = [&](const QString& prefix) {
        for (const char* state : { "link", "visited", "active", "hover" }) {
            lines << prefix + QLatin1String(state) + QStringLiteral(" {") << color
                  << QStringLiteral(" text-decoration: none") << QStringLiteral("}");
        }
    };
    linkRules(QStringLiteral("a:"));
    lines << QStringLiteral("td {") << family << size << color << QStringLiteral("}");
    lines << QStringLiteral(".footer {") << QStringLiteral(" FONT-FAMILY: verdana, arial,  helvetica;")
          << size << color << QStringLiteral("}");
    lines << QStringLiteral(".header {") << QStringLiteral(" FONT-SIZE: 14pt;") << color
          << QStringLiteral("}");
    lines << QStringLiteral(".partner {") << QStringLiteral(" FONT-FAMILY: arial, verdana, helvetica;")
          << QStringLiteral(" FONT-SIZE: 6pt;") << color << QStringLiteral("}");
    linkRules(QStringLiteral("a.partner:"));
    try {
        writeLineFile(m_job.workFolder + QStringLiteral("layout.css"), lines);
    } catch (const FileError& e) {
        setError(error, QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

void GalleryGenerator::CopySlideScriptAssets()
{
    // The namespace has to be spelled out. A plain call would find this member function, which
    // takes no arguments, and would not compile.
    vx::CopySlideScriptAssets(m_job.programFolder, m_job.workFolder, m_job.settings.BKGColor);
}

// Scales, measures and writes one picture, and is used for thumbnails as well as large pictures.
// The size is taken from the finished image, so whatever MakeWebPicture does to it is included.
bool GalleryGenerator::savePicture(const QImage& picture, const QString& target, int width, QString* error)
{
    const QImage web = MakeWebPicture(picture, width, m_job.settings.ShapeVisible, m_job.settings.BKGColor);
    // The two maxima only grow here, and Generate sets them back to 0. They are raised before the
    // file is written, so a picture whose saving fails counts too.
    m_maxWidth = qMax(m_maxWidth, web.width());
    m_maxHeight = qMax(m_maxHeight, web.height());
    try {
        writeJpeg(web, target, jpegQuality(JpegQualityFactor::Factor4), JpegSubsampling::S422,
            Durability::Replaceable);
    } catch (const FileError& e) {
        setError(error,
            pickByLanguage(IsGerman() ? kGerman : kEnglish,
                { .german = QStringLiteral("Das Bild kann nicht gespeichert werden: "),
                    .english = QStringLiteral("The picture cannot be saved: ") })
                + QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

bool GalleryGenerator::ResizePictureForWeb(
    const QString& target, int width, const QString& source, QString* error)
{
    const QImage picture = readPicture(source, error);
    // A picture that could not be read is not passed on, and the text set by readPicture stays in
    // place as the reason.
    return !picture.isNull() && savePicture(picture, target, width, error);
}

// One bad picture does not stop the others: its error goes into the returned list and the picture
// is left out of m_converted. An empty list means that every picture was converted.
QStringList GalleryGenerator::ConvertPicturesForWeb(const GalleryCallbacks& callbacks)
{
    QStringList errors;
    ForceFolder(m_job.workFolder);
    // This clears the work folder, so the method has to run before anything that is to stay there,
    // such as pages, scripts or buttons, is written.
    DeleteFilesByMask(m_job.workFolder + QStringLiteral("*"));
    rebuildEntries();
    // The rebuild has just filled this list with all entries. It starts empty here and gets back
    // the pictures whose two files were saved.
    m_converted.clear();
    if (callbacks.showProgress) {
        callbacks.showProgress(true);
    }
    if (callbacks.progress) {
        callbacks.progress(0);
    }
    const int n = int(m_entries.size());
    for (int i = 0; i < n; ++i) {
        if (callbacks.progress) {
            // Reported before the picture is worked on, so 100 appears when the last one begins.
            // Exact halves go to the even number: of 8 pictures, the first gives 12.5 and shows
            // 12, the third gives 37.5 and shows 38.
            callbacks.progress(int(roundHalfEven((i + 1) * 100.0 / n)));
        }
        const Entry& entry = m_entries[i];
        QString error;
        const QImage picture = readPicture(entry.path, &error);
        bool ok = !picture.isNull();
        if (ok) {
            // Both widths are worked out from the size of the upright picture, after any turning,
            // so that a portrait photo is not measured as a landscape one.
            const WebPictureWidths widths
                = WebPictureWidth(picture.size(), m_job.settings.SmallPicX, m_job.settings.LargePicX);
            const QString base = m_job.workFolder + entry.safeName;
            // The picture is read once and saved twice. If the thumbnail fails, the large file is
            // not tried, and the error text belongs to the file that failed.
            ok = savePicture(picture, base + QStringLiteral("_thumb.jpg"), widths.thumbnail, &error)
                && savePicture(picture, base + QStringLiteral(".jpg"), widths.large, &error);
        }
        if (ok) {
            m_converted.append(entry);
        } else {
            errors.append(error);
        }
    }
    if (callbacks.showProgress) {
        callbacks.showProgress(false);
    }
    return errors;
}

namespace {

// Copies every file of the finished gallery into a hidden folder inside the
// output folder first, each copy checked, and only then renames them to
// their names there. A full disk or any other failure leaves the output
// folder as it was, without a half-written gallery under the final names.
bool moveGalleryInto(const QString& workFolder, const QString& output, QString* error)
{
    // Unlike the other helpers, this one writes to the error pointer without testing it, so
    // callers must pass a real string.
    const QString work = withTrailingSlash(workFolder);
    const QString target = withTrailingSlash(output);
    QString staging;
    for (int attempt = 0; attempt < 100 && staging.isEmpty(); ++attempt) {
        // The hidden folder lies inside the output folder and thus normally on the same file
        // system, where a rename needs no second copy of the data.
        const QString candidate = target + QStringLiteral(".gallery-")
            + QString::number(QRandomGenerator::global()->generate(), 16) + u'/';
        // mkdir fails if the name is already taken. Success therefore proves that the folder is
        // new, and deleting it later cannot hit files of someone else. A taken name leads to
        // another random one, up to 100 times.
        if (QDir().mkdir(candidate)) {
            staging = candidate;
        }
    }
    if (staging.isEmpty()) {
        *error = QStringLiteral("no temporary folder can be made there");
        return false;
    }
    const QStringList names = filesMatchingMask(work, QStringLiteral("*.*"));
    for (const QString& name : names) {
        QFile source(work + name);
        // This is the step that needs disk space. If it fails, only the hidden folder has been
        // touched, and it is deleted again.
        if (!source.copy(staging + name)) {
            *error = name + QStringLiteral(": ") + source.errorString();
            deleteTree(staging);
            return false;
        }
    }
    // A file cannot replace a folder of the same name. All names are tested before the first
    // rename, so such a clash is found while the old gallery is still complete.
    for (const QString& name : names) {
        if (isRealFolder(target + name)) {
            *error = target + name + QStringLiteral(": is a folder");
            deleteTree(staging);
            return false;
        }
    }
    for (const QString& name : names) {
        // The system's rename is used because it replaces an existing file on POSIX systems,
        // whereas QFile::rename refuses when the target exists. This is how a new gallery takes
        // the place of an older one.
        if (::rename(
                QFile::encodeName(staging + name).constData(), QFile::encodeName(target + name).constData())
            != 0) {
            *error = pathError(target + name, errno);
            deleteTree(staging);
            return false;
        }
    }
    // The files have been moved out by now, so this removes just the emptied folder.
    deleteTree(staging);
    return true;
}

} // namespace

// Runs the whole job in a fixed order and stops at the first step that fails. Single unreadable
// pictures are no such failure; they are returned in pictureErrors next to a successful result.
// The output folder receives gallery files only in the last step.
GalleryResult GalleryGenerator::Generate(const GalleryCallbacks& callbacks)
{
    GalleryResult result;
    // Fills in the sizes reached so far, so a failed result also tells how far the conversion got;
    // both are 0 before it.
    auto fail = [&](const QString& error) {
        result.ok = false;
        result.error = error;
        result.maxWidth = m_maxWidth;
        result.maxHeight = m_maxHeight;
        return result;
    };
    const QString output = m_job.settings.OutputPath;
    // A relative work or output path would depend on the program's current folder, and the work
    // folder is emptied below, so both have to be absolute.
    if (m_job.workFolder.isEmpty() || !QDir::isAbsolutePath(m_job.workFolder)
        || m_job.templateFolder.isEmpty() || output.isEmpty() || !QDir::isAbsolutePath(output)) {
        return fail(QStringLiteral("The gallery folders are not set."));
    }
    // The work folder is emptied twice during a run. An output folder at the same place would lose
    // its files, and templates kept there would be deleted by the conversion before a page could
    // use them. The paths are compared as cleaned text: "/a/b/" equals "/a/x/../b", but symbolic
    // links are not followed.
    if (QDir::cleanPath(output) == QDir::cleanPath(m_job.workFolder)
        || QDir::cleanPath(m_job.templateFolder) == QDir::cleanPath(m_job.workFolder)) {
        return fail(QStringLiteral("The output folder must not be the gallery's work folder: ") + output);
    }

    // 1. A fresh start in the work folder; the output folder keeps its files.
    m_maxWidth = 0;
    // Without the reset, a second run of the same object would keep the larger size of an earlier
    // one and give the show too much room.
    m_maxHeight = 0;
    rebuildEntries();
    ForceFolder(m_job.workFolder);
    DeleteFilesByMask(m_job.workFolder + QStringLiteral("*"));
    ForceFolder(output);
    ForceFolder(m_job.templateFolder);
    // The result of creating the folder is not looked at above, so this test decides. It also
    // catches a plain file that has the folder's name.
    if (!QFileInfo(output).isDir()) {
        return fail(QStringLiteral("The folder cannot be created: ") + output);
    }

    // 2. The settings.
    QString error;
    // The settings are stored before any picture is touched, so they are kept even if a later step
    // fails.
    if (!SaveGallerySettings(m_job.settingsFile, m_job.settings, &error)) {
        return fail(error);
    }

    // 3. The templates of the index and the picture pages.
    if (!WriteGalleryHeader(&error) || !WriteGalleryFooter(&error) || !WritePictureHeader(QString(), &error)
        || !WritePictureFooter(&error)) {
        return fail(error);
    }

    // 4. Pictures, pages, scripts, the fading show and the style sheet.
    result.pictureErrors = ConvertPicturesForWeb(callbacks);
    // Needs the finished conversion, since it lists the converted entries and reads the size of
    // each thumbnail from the work folder. If no picture could be converted, an index without
    // pictures is still built.
    if (!MakeGalleryPages(&error, callbacks)) {
        return fail(error);
    }
    CopySlideScriptAssets();
    // The show's head is written only now, with the picture list and largest size known. The
    // conditions run from left to right, so both templates exist before the page that reads them
    // is made.
    if (!WriteFadeShowHeader(&error) || !WriteFadeShowFooter(&error) || !MakeFadeShowPage(&error)
        || !WriteLayoutCss(&error)) {
        return fail(error);
    }

    // 5. The buttons, with the rest in the work folder.
    if (!SaveButtonImages(m_job.workFolder, m_job.settings.Buttons, &error)) {
        return fail(error);
    }

    // 6. Everything into the output folder, only once all of it is there.
    if (!moveGalleryInto(m_job.workFolder, output, &error)) {
        // The low-level reason is wrapped with the output folder, so the message names the place
        // even if the reason itself does not.
        return fail(
            QStringLiteral("The gallery cannot be copied to ") + output + QStringLiteral(": ") + error);
    }
    result.ok = true;
    // The address is the local path of the index page, the entry point of the finished gallery.
    result.address = output + QStringLiteral("gallery.html");
    result.maxWidth = m_maxWidth;
    result.maxHeight = m_maxHeight;
    return result;
}

} // namespace vx
