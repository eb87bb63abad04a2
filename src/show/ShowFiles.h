#pragma once

#include "common/Colors.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vx {

class AtomicFileSet;

// The small files that describe a show in its folder, and the player settings
// of the shows root. Each file has one struct here that is loaded and saved in
// one place. Loading accepts what the Windows versions wrote: names in any
// letter case, UTF-8 or Windows-1252, CRLF or LF. A file that exists but cannot
// be read, and every failed write, throws FileError with the path and the
// reason; a write replaces the file atomically, so a failure leaves the old one.
// stage() adds a file's new content to a set of files that are replaced
// together (a whole show is saved that way); save() is a set of one file.
// Links and other non-files under a show file's name are replaced, never
// written through.

inline const QString kVilmoraIniName = QStringLiteral("Vilmora.ini");
inline const QString kPicturesIniName = QStringLiteral("Pictures.ini");
inline const QString kOptionsIniName = QStringLiteral("Options.ini");
inline const QString kSettingsIniName = QStringLiteral("Settings.ini");
inline const QString kAudioIniName = QStringLiteral("Audio.ini");

// The path of a show file: the entry of the folder whose name matches without
// regard to case (a show made on Windows may hold "PICTURES.INI"), else
// folder + "/" + name. Writing through it never leaves two copies that differ
// only in case.
QString ShowFilePath(const QString& folder, const QString& name);

// Replaces one file of a show folder (its name as ShowFilePath finds it), as a
// set of one, so that an interrupted save of the whole show is finished first.
void SaveShowFile(const QString& folder, const QString& name, const QByteArray& bytes);

// Finishes or clears an interrupted save of the show in folder; called before
// a show is read.
void FinishInterruptedShowSave(const QString& folder);

// The effect name a picture gets when none is stored: the random transition,
// "Zufall" under German, "Random" otherwise.
QString DefaultEffectName();

// Vilmora.ini: the show's title and default display time.
struct VilmoraFile {
    static inline const QString kSection = QStringLiteral("VILMORA");
    static inline const QString kTitel = QStringLiteral("Titel");
    static inline const QString kTime = QStringLiteral("Time");
    // The title that marks an untitled show (compared trimmed, in any case).
    static inline const QString kUntitledTitle = QStringLiteral("SPECIALDUMMY");

    QString title; // trimmed; empty for an untitled show
    QString time; // seconds, as text, trimmed

    // Nothing when the folder has no Vilmora.ini.
    static std::optional<VilmoraFile> load(const QString& folder);
    void stage(AtomicFileSet& set, const QString& folder) const;
    void save(const QString& folder) const;
};

// One line of Pictures.ini: a picture of the show, in show order.
struct PictureLine {
    QString fileName; // the copy's name in the show folder, without folder
    QString caption;

    // "name|caption". A caption is written as it is, except that a line break
    // becomes "\r" or "\n" (backslash and letter) and a run of backslashes
    // right before such a letter, or before a line break, is doubled, so
    // that every caption reads back exactly; captions without line breaks
    // and without a backslash before 'r' or 'n' are written unchanged.
    QString format() const;
    // The name is the text before the first '|', the caption everything after
    // the first run of '|', both trimmed; a line without '|' has no caption.
    static PictureLine parse(const QString& line);
};

QString EscapeCaption(const QString& caption);
QString UnescapeCaption(const QString& stored);

// Pictures.ini: the show's pictures and captions.
struct PicturesFile {
    std::vector<PictureLine> lines;

    // Throws FileError also when the file is missing: a show without its
    // picture list cannot be opened.
    static PicturesFile load(const QString& folder);
    void stage(AtomicFileSet& set, const QString& folder) const;
    void save(const QString& folder) const;
};

// Options.ini: per picture its transition and display time; the caption font
// and the branding flag of the show.
struct OptionsFile {
    static inline const QString kSection = QStringLiteral("Brindelux");
    static inline const QString kEffect = QStringLiteral("Effect"); // + row index from 0
    static inline const QString kTime = QStringLiteral("Time"); // + row index from 0
    static inline const QString kFont = QStringLiteral("Font");
    static inline const QString kFontText = QStringLiteral("FontText");
    static inline const QString kBold = QStringLiteral("Bold");
    static inline const QString kFontSize = QStringLiteral("FontSize");
    static inline const QString kBrandingSection = QStringLiteral("Branding");
    static inline const QString kPlayer = QStringLiteral("Player");

    struct Row {
        QString effect; // the transition's name as the grid shows it
        QString time; // seconds, as text, without " sec"
    };
    std::vector<Row> rows;
    int font = -1; // index in the font list; -1 for the first "Arial"
    QString fontText; // the font's name
    bool bold = false;
    QString fontSize = QStringLiteral("14");
    bool branding = true;

    // Nothing when the folder has no Options.ini. Reads rowCount rows; a
    // missing key gives DefaultEffectName() or "4".
    static std::optional<OptionsFile> load(const QString& folder, int rowCount);
    // Writes the rows, then Player, Font, FontText, Bold and FontSize. Keys
    // of rows beyond rows.size() stay in the file.
    void stage(AtomicFileSet& set, const QString& folder) const;
    void save(const QString& folder) const;
};

// Section SETTINGS of a Settings.ini: what the show player needs to know.
struct PlayerSettings {
    static inline const QString kSection = QStringLiteral("SETTINGS");
    static inline const QString kStopVilmoraAtEnd = QStringLiteral("StopVilmoraAtEnd");
    static inline const QString kFullscreen = QStringLiteral("Fullscreen");
    static inline const QString kManuell = QStringLiteral("Manuell");
    static inline const QString kPictureTextVisible = QStringLiteral("PictureTextVisible");
    static inline const QString kFileNameVisible = QStringLiteral("FileNameVisible");
    static inline const QString kBKGColor = QStringLiteral("BKGColor");
    static inline const QString kTextColor = QStringLiteral("TextColor");
    static inline const QString kEffect = QStringLiteral("Effect");
    static inline const QString kTextOffset = QStringLiteral("TextOffset");

    bool endlessPlay = false;
    bool fullscreen = true;
    bool manual = true; // stepping with the arrow keys; only written as on with full screen
    bool captionsVisible = false;
    bool fileNamesVisible = false;
    ColorRef backgroundColor = 0;
    ColorRef textColor = 16777215;
    int effect = 1;
    int textOffset = 0;

    bool operator==(const PlayerSettings&) const = default;
};

// Settings.ini of a show folder: the player settings and two fixed sections
// (the time panel's place, error messages off).
struct ShowSettingsFile {
    PlayerSettings settings;

    // The defaults of PlayerSettings when the folder has no Settings.ini.
    static ShowSettingsFile load(const QString& folder);
    void stage(AtomicFileSet& set, const QString& folder) const;
    void save(const QString& folder) const;
};

// Settings.ini of the shows root: the player settings of the show played
// last; the file's other content (from the installed template) stays.
struct RootSettingsFile {
    PlayerSettings settings;

    void save(const QString& showsRoot) const;
};

} // namespace vx
