#pragma once

#include "gallery/GallerySettings.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace vx {

// ---------------------------------------------------------------------------
// Button pictures

// Number of button picture sets the user can choose from (index 0..2).
inline constexpr int kGalleryButtonSetCount = 3;
// Number of pictures in each set.
inline constexpr int kGalleryButtonCount = 5;

// The file names of the five buttons, in set order: "brindelux.gif" (start the
// fading show), "gallery.gif", "previous.gif", "home.gif", "next.gif".
QStringList GalleryButtonNames();

// The five pictures of a set (0..2; anything else gives set 0), in the order
// of GalleryButtonNames(). The dialog shows them in its button-set panels.
QList<QImage> GalleryButtonImages(int set);

// Writes the five pictures of a set as GIF files into folder (which must
// exist), replacing files of the same names. False with the reason in *error
// when a file cannot be written.
bool SaveButtonImages(const QString& folder, int set, QString* error = nullptr);

// ---------------------------------------------------------------------------
// Credit link and random texts of the pages

// The credit line's link of each page; the addresses are settings the caller
// may change.
struct GalleryCreditLinks {
    // German pages: the product name, its German web page, the show word.
    QString germanText = QStringLiteral("Vilmorix");
    QString germanAddress = QStringLiteral("https://www.vilmorix.de/");
    QString germanWord = QStringLiteral("Vilmora");
    // Every other language: the name of the English web site, its address, the show word.
    QString englishText = QStringLiteral("Brindelux.com");
    QString englishAddress = QStringLiteral("https://www.brindelux.com/");
    QString englishWord = QStringLiteral("Brindelux");
};

// A random source: returns a value from 0 to range - 1. The default one seeds
// a fresh generator from the clock for every pick (the program-wide generator
// is left alone); tests pass a seeded or scripted one.
using GalleryDraw = std::function<int(int range)>;
GalleryDraw ClockDraw();

// One of the twelve German credit phrases (" - Seite erstellt mit ", ...).
QString PickCreditPhrase(const GalleryDraw& draw = ClockDraw());
// Six draws among the nineteen German keyword positions; each phrase once, in
// the order drawn, joined by ", ".
QString PickKeywords(const GalleryDraw& draw = ClockDraw());
// One of the seven English phrases ("Photo Brindelux", ...).
QString PickEnglishKeyword(const GalleryDraw& draw = ClockDraw());

// ---------------------------------------------------------------------------
// Entries of the picture list ("<full path> | <caption>")

// The entry trimmed, before the first "|"; of that, the part after the first
// ">" when it has one.
QString EntryPicturePath(const QString& entry);
// The second "|"-separated part of the entry, trimmed (empty when there is none).
QString EntryCaption(const QString& entry);
// MakeFileNameSafe of the file name without folder and extension; where the
// pages' and pictures' names made from it (the longest: + "_thumb.jpg")
// would be too long for a file name, shortened with a digest of it.
QString GallerySafeName(const QString& picturePath);

// Widths of the thumbnail and the large picture for a picture of this size:
// landscape and square pictures get height smallPicX / largePicX, portrait
// ones width smallPicX / largePicX (rounded half to even).
struct WebPictureWidths {
    int thumbnail = 0;
    int large = 0;
};
WebPictureWidths WebPictureWidth(const QSize& pictureSize, int smallPicX, int largePicX);

// The picture scaled smoothly to width (height in proportion, rounded half to
// even; at least 1), with the raised frame and shadow when shape is set.
QImage MakeWebPicture(const QImage& picture, int width, bool shape, ColorRef backgroundColor);

// ---------------------------------------------------------------------------
// Page assembler: head lines from base + ".ht1", body lines added by the
// caller, foot lines from base + ".ht2", written as UTF-8 with LF.
class TMake {
public:
    // Reads both templates at once; a missing template makes Make fail.
    TMake(const QString& templateBase, const QString& outputFile);

    void Add(const QString& line);
    // Writes head, body and foot to the output file. False with the reason
    // in *error when a template was missing or the file cannot be written.
    bool Make(QString* error = nullptr);

private:
    QString m_outputFile;
    QString m_error;
    QStringList m_head;
    QStringList m_body;
    QStringList m_foot;
};

// ---------------------------------------------------------------------------
// The generation

struct GalleryJob {
    QString programFolder; // installed content: "slidescript/" and "Gallery.ini" (read only)
    QString templateFolder; // writable folder for the page templates (not the work folder)
    QString workFolder; // pages and pictures are built here (GalleryWorkFolder)
    QString settingsFile; // the show's gallery settings file
    QString title; // the show title
    QString productName;
    QStringList pictureList; // "<full path> | <caption>" per picture
    QString language; // "GERMAN", "ENGLISH", ...; empty: the current language
    GallerySettings settings; // as the dialog holds them (OutputPath set)
    GalleryCreditLinks credit;
    GalleryDraw draw; // empty: ClockDraw()
};

struct GalleryCallbacks {
    // The progress label and bar are shown (true) or hidden (false).
    std::function<void(bool shown)> showProgress;
    // The bar's position, 0..100. The dialog may process pending events here.
    std::function<void(int percent)> progress;
};

struct GalleryResult {
    bool ok = false; // false: the generation stopped at error
    QString error; // why it stopped
    // Pictures that could not be read or written; they are left out of the
    // pages, the rest of the gallery is made (ok stays true).
    QStringList pictureErrors;
    QString address; // output folder + "gallery.html" when ok
    int maxWidth = 0; // the largest converted width and height
    int maxHeight = 0;
};

// Builds the whole gallery headless: settings saved, templates written,
// pictures converted, pages, style sheet, scripts and button pictures made in
// the work folder, then everything copied into the output folder (whose other
// files stay). The steps are public so that tests can drive them one by one.
class GalleryGenerator {
public:
    explicit GalleryGenerator(GalleryJob job);

    // All steps in order; the address of gallery.html in the output folder,
    // or the error.
    GalleryResult Generate(const GalleryCallbacks& callbacks = {});

    const GalleryJob& job() const { return m_job; }
    int MaxWidth() const { return m_maxWidth; }
    int MaxHeight() const { return m_maxHeight; }
    // The picture paths of the entries, in list order.
    const QStringList& GalleryPicturePaths() const { return m_paths; }

    // Empties the work folder, converts every picture (thumbnail, then large)
    // and returns the errors of the pictures that failed.
    QStringList ConvertPicturesForWeb(const GalleryCallbacks& callbacks = {});
    // Scales source to width into target (JPEG 4:2:2, quality 95); grows
    // MaxWidth / MaxHeight. False with the reason in *error.
    bool ResizePictureForWeb(
        const QString& target, int width, const QString& source, QString* error = nullptr);

    // The templates, into the template folder. False with the reason in *error.
    bool WriteGalleryHeader(QString* error = nullptr);
    bool WriteGalleryFooter(QString* error = nullptr);
    bool WritePictureHeader(const QString& caption, QString* error = nullptr);
    bool WritePictureFooter(QString* error = nullptr);
    bool WriteFadeShowHeader(QString* error = nullptr);
    bool WriteFadeShowFooter(QString* error = nullptr);

    // gallery.html and one page per picture, into the work folder.
    bool MakeGalleryPages(QString* error = nullptr, const GalleryCallbacks& callbacks = {});
    // brindelux.html, into the work folder.
    bool MakeFadeShowPage(QString* error = nullptr);
    // layout.css, into the work folder.
    bool WriteLayoutCss(QString* error = nullptr);
    // The slide script files of the program folder, into the work folder.
    void CopySlideScriptAssets();

    // The lines of the fading show configuration (from "var mygallery=..." to
    // "</script>").
    QStringList FadeShowConfiguration() const;
    // The credit line at the foot of every page.
    QString CreditLine() const;

private:
    struct Entry {
        QString path;
        QString caption;
        QString safeName;
    };

    bool german() const;
    QString templateBase(const QString& name) const;
    bool writeTemplate(const QString& file, const QStringList& lines, QString* error) const;
    QStringList headLines(const QString& pageKind, const QString& caption) const;
    QString entryText(const Entry& entry) const;
    bool savePicture(const QImage& picture, const QString& target, int width, QString* error);
    void rebuildEntries();

    GalleryJob m_job;
    QString m_language;
    QStringList m_paths;
    QList<Entry> m_entries; // every entry of the picture list
    QList<Entry> m_converted; // the entries whose pictures were made
    int m_maxWidth = 0;
    int m_maxHeight = 0;
};

// Copies fadebrindelux.js, restore.png and x.png from
// programFolder + "slidescript/" into workFolder (missing ones are skipped),
// then replaces "$BKGCOLOR$" (any case) in the copied script by the
// background colour as "#RRGGBB".
void CopySlideScriptAssets(const QString& programFolder, const QString& workFolder, ColorRef backgroundColor);

} // namespace vx

// API ready
