/*
 * Loads the files of a show folder into plain structs and writes them back. Loading finds a file
 * whatever the case of its name; an absent Vilmora.ini or Options.ini gives no object, an absent
 * Settings.ini gives default settings. Writing has two halves: stage puts a file's new content
 * into an AtomicFileSet, and save does that with a set of its own and commits it, so several files
 * can also be staged into one set and committed together. The INI files are rebuilt from their
 * present content, while the picture list is replaced whole. The settings of the shows root are
 * written outside any set.
 */
#include "show/ShowFiles.h"

#include "common/AtomicFile.h"
#include "common/FileSet.h"
#include "common/IniFile.h"
#include "common/Language.h"
#include "common/PathUtils.h"
#include "common/SysTools.h"

#include <QFileInfo>

namespace vx {

namespace {

// Written in capitals, but load compares without regard to case, so "True" and "TRUE" read alike.
const QString kTrue = QStringLiteral("TRUE");
const QString kFalse = QStringLiteral("FALSE");

// The path of an existing show file, or nothing. A file that is there but
// cannot be read throws, so that a load never mistakes it for a missing one
// and falls back to defaults.
std::optional<QString> existingFile(const QString& folder, const QString& name)
{
    const QString path = findFileCaseInsensitive(folder, name);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // A pipe, a device or a link to one counts as missing.
    if (!readFileSnapshot(path).stamp.exists) {
        return std::nullopt;
    }
    return path;
}

QString boolText(bool value)
{
    return value ? kTrue : kFalse;
}

// Colours are stored as the signed decimal the Windows versions wrote, so that
// a system colour (high bit set) reads as a negative number there too.
ColorRef readColor(const TIniFile& ini, const QString& key, ColorRef defaultValue)
{
    // A missing key reads as empty text, which is handed on with the default, so
    // ColorFromDecimalText alone decides what counts as no colour.
    return ColorFromDecimalText(ini.ReadString(PlayerSettings::kSection, key, QString()), defaultValue);
}

void writePlayerSettings(TIniFile& ini, const PlayerSettings& s)
{
    const QString& section = PlayerSettings::kSection;
    // The key says the opposite of the field: endless play is stored as FALSE, and load turns it
    // round again.
    ini.WriteString(section, PlayerSettings::kStopVilmoraAtEnd, boolText(!s.endlessPlay));
    ini.WriteString(section, PlayerSettings::kFullscreen, boolText(s.fullscreen));
    // Manual mode is stored only together with fullscreen. With manual set and fullscreen off,
    // FALSE is written and the next load gives manual off.
    ini.WriteString(section, PlayerSettings::kManuell, boolText(s.fullscreen && s.manual));
    ini.WriteString(section, PlayerSettings::kPictureTextVisible, boolText(s.captionsVisible));
    ini.WriteString(section, PlayerSettings::kFileNameVisible, boolText(s.fileNamesVisible));
    ini.WriteString(section, PlayerSettings::kBKGColor, ColorToDecimalText(s.backgroundColor));
    ini.WriteString(section, PlayerSettings::kTextColor, ColorToDecimalText(s.textColor));
    ini.WriteInteger(section, PlayerSettings::kEffect, s.effect);
    ini.WriteInteger(section, PlayerSettings::kTextOffset, s.textOffset);
}

// The new content of an INI file of the show: its present content (unknown
// keys stay) with the writes applied.
template <typename Writes> QByteArray iniContent(const QString& path, Writes writes)
{
    // The writes go to the INI object, and the result comes back as bytes instead of being saved
    // here. The caller then decides how it reaches the disk: in a file set or as a single file.
    TIniFile ini(path);
    ini.BeginUpdate();
    writes(ini);
    return ini.EndUpdateAsContent();
}

// The name a show file is written under: the one it has in the folder, in
// whatever case, else the program's.
QString nameInFolder(const QString& folder, const QString& name)
{
    // The set already knows its folder, so only the bare name is passed. A file present as
    // "PICTURES.INI" keeps that spelling; writing the program's own would leave two files side by
    // side where file names are case-sensitive.
    return QFileInfo(ShowFilePath(folder, name)).fileName();
}

// File can be any type with a const stage(set, folder). The commit comes last, so an exception
// while the content is being built leaves the method before anything is committed.
template <typename File> void saveAlone(const File& file, const QString& folder)
{
    AtomicFileSet set(folder);
    file.stage(set, folder);
    set.commit();
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

} // namespace

QString ShowFilePath(const QString& folder, const QString& name)
{
    // The result does not tell whether the file exists: for a missing one it is the path where it
    // would be created. Code that must know the difference uses existingFile.
    const QString found = findFileCaseInsensitive(folder, name);
    return found.isEmpty() ? withTrailingSlash(folder) + name : found;
}

void SaveShowFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    // The bytes replace the file as they are; unlike the stage methods for INI files, nothing of
    // the present content is merged in.
    AtomicFileSet set(folder);
    set.add(nameInFolder(folder, name), bytes);
    set.commit();
}

void FinishInterruptedShowSave(const QString& folder)
{
    FinishInterruptedFileSet(folder);
}

QString DefaultEffectName()
{
    // The name follows the language in use at the call. OptionsFile::load fills it in for rows
    // without an effect, and a later save writes it out, so the file can hold the word of either
    // language.
    return IsGerman() ? QStringLiteral("Zufall") : QStringLiteral("Random");
}

// ---------------------------------------------------------------------------
// Vilmora.ini

std::optional<VilmoraFile> VilmoraFile::load(const QString& folder)
{
    const std::optional<QString> path = existingFile(folder, kVilmoraIniName);
    if (!path) {
        return std::nullopt;
    }
    const TIniFile ini(*path);
    VilmoraFile file;
    file.title = ini.ReadString(kSection, kTitel, QString()).trimmed();
    // The placeholder title is read as no title, in any case. A later save then writes an empty
    // title, not the placeholder.
    if (file.title.compare(kUntitledTitle, Qt::CaseInsensitive) == 0) {
        file.title.clear();
    }
    file.time = ini.ReadString(kSection, kTime, QString()).trimmed();
    return file;
}

void VilmoraFile::stage(AtomicFileSet& set, const QString& folder) const
{
    // The new content is built now, from the file as it stands on disk, and not when the set is
    // committed.
    set.add(nameInFolder(folder, kVilmoraIniName),
        iniContent(ShowFilePath(folder, kVilmoraIniName), [this](TIniFile& ini) {
            ini.WriteString(kSection, kTitel, title);
            ini.WriteString(kSection, kTime, time);
        }));
}

void VilmoraFile::save(const QString& folder) const
{
    saveAlone(*this, folder);
}

// ---------------------------------------------------------------------------
// Pictures.ini

QString EscapeCaption(const QString& caption)
{
    // A picture takes one line of its file, so line breaks in a caption are stored as \r and \n.
    // Backslashes are doubled only where an r, an n or a line break follows; elsewhere they stay
    // single, so C:\temp is stored unchanged. The text \new becomes \\new, and a backslash
    // followed by a real line feed becomes three backslashes and an n.
    QString result;
    result.reserve(caption.size());
    qsizetype i = 0;
    while (i < caption.size()) {
        qsizetype backslashes = 0;
        while (i < caption.size() && caption.at(i) == u'\\') {
            ++backslashes;
            ++i;
        }
        // Backslashes that end the caption have no letter after them to be confused with, so they
        // are not doubled.
        const bool atEnd = i == caption.size();
        const QChar next = atEnd ? QChar() : caption.at(i);
        const bool escapeFollows = !atEnd && (isLineBreak(next) || next == u'r' || next == u'n');
        result += QString(escapeFollows ? 2 * backslashes : backslashes, u'\\');
        if (atEnd) {
            break;
        }
        if (next == u'\r') {
            result += QStringLiteral("\\r");
        } else if (next == u'\n') {
            result += QStringLiteral("\\n");
        } else {
            result += next;
        }
        ++i;
    }
    return result;
}

QString UnescapeCaption(const QString& stored)
{
    // Reverses EscapeCaption by counting the backslashes before an r or n. Two and an n give one
    // backslash and the letter; three and an n give one backslash and a line feed (3 / 2 = 1, and
    // the odd one makes the break).
    QString result;
    result.reserve(stored.size());
    qsizetype i = 0;
    while (i < stored.size()) {
        qsizetype backslashes = 0;
        while (i < stored.size() && stored.at(i) == u'\\') {
            ++backslashes;
            ++i;
        }
        const bool letterFollows = i < stored.size() && (stored.at(i) == u'r' || stored.at(i) == u'n');
        if (!letterFollows) {
            // Before any other character, or at the end of the text, backslashes stand for
            // themselves and keep their number.
            result += QString(backslashes, u'\\');
            if (i < stored.size()) {
                result += stored.at(i++);
            }
            continue;
        }
        result += QString(backslashes / 2, u'\\');
        const QChar letter = stored.at(i++);
        if (backslashes % 2 == 0) {
            result += letter;
        } else {
            result += letter == u'r' ? u'\r' : u'\n';
        }
    }
    return result;
}

QString PictureLine::format() const
{
    return fileName + u'|' + EscapeCaption(caption);
}

PictureLine PictureLine::parse(const QString& line)
{
    const QString delimiter = QStringLiteral("|");
    PictureLine result;
    result.fileName = NthWord(1, line, delimiter).trimmed();
    // The caption is everything from the start of the second word, not just that word, so it may
    // itself hold the delimiter: "a.jpg|left | right" gives "left | right". The position counts
    // from 1, here 7, hence the - 1 for mid.
    const TextPosition caption = WordStart(2, line, delimiter);
    if (caption.found) {
        // Trimming comes before unescaping: blanks around the stored text go, but line breaks at
        // the ends of the caption are still \r or \n letters then and survive.
        result.caption = UnescapeCaption(line.mid(caption.pos - 1).trimmed());
    }
    return result;
}

PicturesFile PicturesFile::load(const QString& folder)
{
    PicturesFile file;
    // No line is skipped, so entries keep the order and number of the lines read.
    for (const QString& line : readLineFile(ShowFilePath(folder, kPicturesIniName))) {
        file.lines.push_back(PictureLine::parse(line));
    }
    return file;
}

void PicturesFile::stage(AtomicFileSet& set, const QString& folder) const
{
    QStringList text;
    text.reserve(qsizetype(lines.size()));
    for (const PictureLine& line : lines) {
        text << line.format();
    }
    // The whole file is made anew from the lines; nothing of its former content is kept.
    set.add(nameInFolder(folder, kPicturesIniName), lineFileContent(text));
}

void PicturesFile::save(const QString& folder) const
{
    saveAlone(*this, folder);
}

// ---------------------------------------------------------------------------
// Options.ini

std::optional<OptionsFile> OptionsFile::load(const QString& folder, int rowCount)
{
    const std::optional<QString> path = existingFile(folder, kOptionsIniName);
    if (!path) {
        return std::nullopt;
    }
    const TIniFile ini(*path);
    OptionsFile file;
    const QString defaultEffect = DefaultEffectName();
    // The caller says how many rows it wants. Keys are numbered from 0, and a row the file lacks
    // gets the defaults, so the result has exactly rowCount rows (none for zero or less).
    for (int i = 0; i < rowCount; ++i) {
        const QString n = QString::number(i);
        file.rows.push_back({ ini.ReadString(kSection, kEffect + n, defaultEffect),
            ini.ReadString(kSection, kTime + n, QStringLiteral("4")) });
    }
    file.font = ini.ReadInteger(kSection, kFont, -1);
    file.fontText = ini.ReadString(kSection, kFontText, QString());
    file.bold = ini.ReadBool(kSection, kBold, false);
    file.fontSize = ini.ReadString(kSection, kFontSize, QStringLiteral("14"));
    file.branding = ini.ReadBool(kBrandingSection, kPlayer, true);
    return file;
}

void OptionsFile::save(const QString& folder) const
{
    saveAlone(*this, folder);
}

void OptionsFile::stage(AtomicFileSet& set, const QString& folder) const
{
    set.add(nameInFolder(folder, kOptionsIniName),
        iniContent(ShowFilePath(folder, kOptionsIniName), [this](TIniFile& ini) {
            // The numbering must match load: the row at index 0 goes under the keys ending in "0".
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const QString n = QString::number(i);
                ini.WriteString(kSection, kEffect + n, rows[i].effect);
                ini.WriteString(kSection, kTime + n, rows[i].time);
            }
            ini.WriteBool(kBrandingSection, kPlayer, branding);
            ini.WriteInteger(kSection, kFont, font);
            ini.WriteString(kSection, kFontText, fontText);
            ini.WriteBool(kSection, kBold, bold);
            ini.WriteString(kSection, kFontSize, fontSize);
        }));
}

// ---------------------------------------------------------------------------
// Settings.ini

ShowSettingsFile ShowSettingsFile::load(const QString& folder)
{
    ShowSettingsFile file;
    const std::optional<QString> path = existingFile(folder, kSettingsIniName);
    if (!path) {
        // A missing file is no error here: the settings keep the values PlayerSettings starts
        // with.
        return file;
    }
    const TIniFile ini(*path);
    const QString& section = PlayerSettings::kSection;
    // A missing key reads as empty text and so equals neither TRUE nor FALSE. Which of the two a
    // line below asks for therefore sets its default.
    const auto is = [&ini, &section](const QString& key, const QString& text) {
        return ini.ReadString(section, key, QString()).compare(text, Qt::CaseInsensitive) == 0;
    };
    PlayerSettings& s = file.settings;
    // With the key missing or holding some other text, endless play, captions and file names come
    // out off, fullscreen and manual on. These five ignore the initial values in PlayerSettings;
    // the colours, effect and offset below fall back to them.
    s.endlessPlay = is(PlayerSettings::kStopVilmoraAtEnd, kFalse);
    s.fullscreen = !is(PlayerSettings::kFullscreen, kFalse);
    s.manual = !is(PlayerSettings::kManuell, kFalse);
    s.captionsVisible = is(PlayerSettings::kPictureTextVisible, kTrue);
    s.fileNamesVisible = is(PlayerSettings::kFileNameVisible, kTrue);
    s.backgroundColor = readColor(ini, PlayerSettings::kBKGColor, s.backgroundColor);
    s.textColor = readColor(ini, PlayerSettings::kTextColor, s.textColor);
    s.effect = ini.ReadInteger(section, PlayerSettings::kEffect, s.effect);
    s.textOffset = ini.ReadInteger(section, PlayerSettings::kTextOffset, s.textOffset);
    return file;
}

void ShowSettingsFile::save(const QString& folder) const
{
    saveAlone(*this, folder);
}

void ShowSettingsFile::stage(AtomicFileSet& set, const QString& folder) const
{
    set.add(nameInFolder(folder, kSettingsIniName),
        iniContent(ShowFilePath(folder, kSettingsIniName), [this](TIniFile& ini) {
            writePlayerSettings(ini, settings);
            // These entries are constants, written anew at each save over whatever the file held;
            // load does not read them.
            const QString timePanel = QStringLiteral("TIMEPANEL");
            ini.WriteString(timePanel, QStringLiteral("Bevel"), QStringLiteral("True"));
            ini.WriteString(timePanel, QStringLiteral("Visible"), QStringLiteral("False"));
            ini.WriteInteger(timePanel, QStringLiteral("Left"), 205);
            ini.WriteInteger(timePanel, QStringLiteral("Top"), 360);
            ini.WriteString(QStringLiteral("ERRORMESSAGES"), QStringLiteral("On"), QStringLiteral("False"));
        }));
}

void RootSettingsFile::save(const QString& showsRoot) const
{
    // The shows root is no show: its settings file is replaced on its own.
    const QString path = ShowFilePath(showsRoot, kSettingsIniName);
    // Content is read from and written to the same path, so keys unknown to the program stay. Only
    // the player settings are written, without the fixed entries a show's file gets.
    writeFileAtomically(
        path, iniContent(path, [this](TIniFile& ini) { writePlayerSettings(ini, settings); }));
}

} // namespace vx
