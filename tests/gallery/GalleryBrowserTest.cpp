// The published gallery as a browser sees it: the written pages are parsed by
// Python's HTML parser, which resolves character references the way browsers
// do (also "&copy" without a semicolon).

#include "gallery/GalleryGenerator.h"

#include "GalleryFixtures.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::GalleryFixture;

// Prints one line per finding of a page: "TITLE\t", "TEXT\t" (text nodes,
// trimmed), "REF\t" (src and href values, fade-show pictures) and "DESC\t"
// (the fade show's descriptions as the script shows them).
const char* const kPageReader = R"PY(
import html.parser, json, re, sys

class Reader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.in_title = False
        self.title = ""
        self.texts = []
        self.refs = []
    def handle_starttag(self, tag, attrs):
        if tag == "title":
            self.in_title = True
        for name, value in attrs:
            if name in ("src", "href") and value is not None:
                self.refs.append(value)
    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
    def handle_endtag(self, tag):
        if tag == "title":
            self.in_title = False
    def handle_data(self, data):
        if self.in_title:
            self.title += data
        elif data.strip():
            self.texts.append(data.strip())

class Fragment(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.text = ""
    def handle_data(self, data):
        self.text += data

source = open(sys.argv[1], encoding="utf-8").read()
reader = Reader()
reader.feed(source)
reader.close()
out = []
if reader.title:
    out.append("TITLE\t" + reader.title.strip())
out += ["TEXT\t" + t for t in reader.texts if "\n" not in t]
out += ["REF\t" + r for r in reader.refs]
entry = re.compile(r'^\s*\["((?:[^"\\]|\\.)*)", "", "", "((?:[^"\\]|\\.)*)"\],?$')
for line in source.splitlines():
    m = entry.match(line)
    if m:
        out.append("REF\t" + json.loads('"' + m.group(1) + '"'))
        fragment = Fragment()
        fragment.feed(json.loads('"' + m.group(2) + '"'))
        fragment.close()
        out.append("DESC\t" + fragment.text.strip())
sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
)PY";

// What the Python reader found on one page, in page order. The descriptions stay empty for a page
// without fade-show entries.
struct PageFindings {
    QString title;
    QStringList texts;
    QStringList refs;
    QStringList descriptions;
};

// Runs the reader script on one page and sorts its output lines by their first word. The script
// arrives through "-c", so the page's path is its first argument, and it writes UTF-8 bytes
// whatever the locale, which fits the decoding below.
PageFindings readPage(const QString& python, const QString& page)
{
    QProcess process;
    process.start(python, { QStringLiteral("-c"), QString::fromUtf8(kPageReader), page });
    process.waitForFinished(30000);
    // When the script fails, for example because the page does not exist, its error text is shown.
    // The function still returns, and the findings are then usually empty.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    PageFindings findings;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString kind = line.section(QLatin1Char('\t'), 0, 0);
        // Everything after the first tab is the value, so "TEXT\ta\tb" keeps "a\tb" whole. The
        // empty piece after the last line break matches no kind and is passed over.
        const QString value = line.section(QLatin1Char('\t'), 1);
        if (kind == u"TITLE") {
            findings.title = value;
        } else if (kind == u"TEXT") {
            findings.texts << value;
        } else if (kind == u"REF") {
            findings.refs << value;
        } else if (kind == u"DESC") {
            findings.descriptions << value;
        }
    }
    return findings;
}

TEST(GalleryInBrowser, TitlesAndCaptionsShowAsTypedAndEveryReferencedFileIsPublished)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        GTEST_SKIP() << "python3 is needed to read the pages as a browser does";
    }
    const QString title = QStringLiteral("Q&A &copy; <club> \"best\"");
    const QString caption = QStringLiteral("R&D &copy team");
    for (const char* language : { "GERMAN", "ENGLISH" }) {
        SCOPED_TRACE(language);
        GalleryFixture f(0, QLatin1String(language));
        // The installed slide script files, as the program uses them.
        f.job.programFolder = QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR);
        f.job.title = title;
        f.job.settings.TextVisible = true;
        f.job.settings.FilenameVisible = false;
        f.addPicture(QStringLiteral("first.png"), caption);
        f.addPicture(QStringLiteral("second.png"), QStringLiteral("Ärger & Öl"));
        GalleryGenerator g(f.job);
        const GalleryResult result = g.Generate();
        // The pages read below exist only after a successful run, so the test stops here
        // otherwise.
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        const QString output = f.job.settings.OutputPath;

        const PageFindings index = readPage(python, output + QStringLiteral("gallery.html"));
        EXPECT_EQ(index.title, title);
        EXPECT_TRUE(index.texts.contains(title)) << index.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(index.texts.contains(caption)) << index.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(index.texts.contains(QStringLiteral("Ärger & Öl")));

        const PageFindings single = readPage(python, output + QStringLiteral("first.html"));
        // The exact form of the title element, gallery title, blank and caption, is checked for
        // the German page only; the visible texts are checked for both languages.
        if (QLatin1String(language) == QLatin1String("GERMAN")) {
            EXPECT_EQ(single.title, title + QLatin1Char(' ') + caption);
        }
        EXPECT_TRUE(single.texts.contains(title));
        EXPECT_TRUE(single.texts.contains(caption));

        const PageFindings fade = readPage(python, output + QStringLiteral("brindelux.html"));
        EXPECT_TRUE(fade.texts.contains(title));
        // The descriptions are HTML inside script strings, so they are escaped twice. The reader
        // undoes the string first and the HTML second. Comparing the whole list also checks the
        // order and that no entry is added.
        EXPECT_EQ(fade.descriptions, QStringList({ caption, QStringLiteral("Ärger & Öl") }));

        // Each page must have at least one reference, as the loop would otherwise pass without
        // checking anything.
        for (const PageFindings* page : { &index, &single, &fade }) {
            ASSERT_FALSE(page->refs.isEmpty());
            for (const QString& ref : page->refs) {
                // Addresses on the web are skipped, because only files of the gallery itself can
                // be looked up on the disk.
                if (ref.startsWith(QLatin1String("http:")) || ref.startsWith(QLatin1String("https:"))) {
                    continue;
                }
                // References are relative to the page, and all three pages lie directly in the
                // output folder, so joining the two gives the file's path.
                EXPECT_TRUE(QFileInfo::exists(output + ref)) << ref.toStdString();
            }
        }
        // The loop above proves that whatever is referenced exists. This adds that the fade show
        // does reference its script, so together they show that the script was published.
        EXPECT_TRUE(fade.refs.contains(QStringLiteral("fadebrindelux.js")));
    }
}

} // namespace
} // namespace vx
