#pragma once

#include "common/Colors.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vx {

// The print module's settings files in its data folder. Each file has one
// struct here that is loaded and saved in one place. A save makes the data
// folder when it is missing; a failed write throws FileError with the path
// and the reason and leaves the old file as it was. Keys the program does not
// know stay in the INI files.

// The picture size chosen for a mail: one of four buttons, or none when the
// stored settings set none of them.
enum class MailPictures { None, Big, Middle, Small, Original };

// printmodul.ini: the options of a print and the mail's recipient and
// picture size (Booleans written as "1"/"0").
struct PrintModulFile {
    static inline const QString kFileName = QStringLiteral("printmodul.ini");
    static inline const QString kSection = QStringLiteral("SETTINGS");
    static inline const QString kEmail = QStringLiteral("Email");
    static inline const QString kPrintFileName = QStringLiteral("PrintFileName");
    static inline const QString kCenterImages = QStringLiteral("CenterImages");
    static inline const QString kPrintFooter = QStringLiteral("PrintFooter");
    static inline const QString kPrintText = QStringLiteral("PrintText");
    static inline const QString kShadow = QStringLiteral("Shadow");
    static inline const QString kBigPic = QStringLiteral("BigPic");
    static inline const QString kMiddlePic = QStringLiteral("MiddlePic");
    static inline const QString kSmallPic = QStringLiteral("SmallPic");
    static inline const QString kOriginalPic = QStringLiteral("OriginalPic");

    // The values are what the dialog starts with before any file was
    // written; a key missing from the file reads as the value noted.
    QString email; // as typed; missing: empty
    bool printFileNames = true; // missing: true
    bool centerImages = false; // missing: false
    bool printFooter = true; // missing: true
    bool printTexts = true; // missing: true
    bool shadow = true; // the album's frames; missing: false
    // The four size keys are read in the order big, middle, small, original
    // and the last one set wins, as four radio buttons set one after the
    // other end; none set gives None.
    MailPictures mailPictures = MailPictures::Middle;

    // Nothing when the data folder has no printmodul.ini.
    static std::optional<PrintModulFile> load(const QString& folder);
    void save(const QString& folder) const;
};

// photoalbum.ini: the album's title, the fonts of its title and of its
// picture texts, and its page background.
struct PhotoAlbumFile {
    static inline const QString kFileName = QStringLiteral("photoalbum.ini");
    static inline const QString kTitleSection = QStringLiteral("Text");
    static inline const QString kTextSection = QStringLiteral("Text2");
    static inline const QString kSettingsSection = QStringLiteral("SETTINGS");
    static inline const QString kText = QStringLiteral("Text");
    static inline const QString kFontName = QStringLiteral("FontName");
    static inline const QString kFontColor = QStringLiteral("FontColor");
    static inline const QString kSize = QStringLiteral("Size");
    static inline const QString kBKGImage = QStringLiteral("BKGImage");
    static inline const QString kDefaultFont = QStringLiteral("Arial Black");
    static inline const QString kBlack = QStringLiteral("000000");

    struct Font {
        QString name;
        int size = 0;
        QString colour; // six hexadecimal digits red, green, blue, as stored
    };

    QString title; // in section Text, key Text
    Font titleFont { kDefaultFont, 14, kBlack };
    Font textFont { kDefaultFont, 12, kBlack };
    QString backgroundImage; // full path, or empty

    // The defaults above for whatever the file (or the file itself) lacks.
    static PhotoAlbumFile load(const QString& folder);
    void save(const QString& folder) const;
};

// photoalbum-texts.ini: the texts typed for pictures, kept between runs.
// One line per picture: its full path, "|" and its text.
struct PhotoAlbumTextsFile {
    static inline const QString kFileName = QStringLiteral("photoalbum-texts.ini");

    QStringList lines;

    // No lines when the data folder has no such file; throws FileError when
    // it is there but cannot be read.
    static PhotoAlbumTextsFile load(const QString& folder);
    void save(const QString& folder) const;
};

// The lines of photoalbum-texts.ini. "\", "|" and line breaks are escaped in
// both fields, so any name and any text read back intact.
namespace AlbumTexts {
QString escape(const QString& field);
QString unescape(const QString& field);
// The text stored for key in the lines; the last matching line wins.
bool find(const QStringList& lines, const QString& key, QString* text);
// The lines with every line of key replaced by the new text, or with a new
// line appended when none matched.
QStringList store(QStringList lines, const QString& key, const QString& text);
} // namespace AlbumTexts

// An album font's colour as stored ("RRGGBB"), or black when the stored text
// is no colour.
QString validFontColour(const QString& hex);
ColorRef fontColour(const QString& hex);

} // namespace vx
