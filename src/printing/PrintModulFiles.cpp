/*
 * Reads and writes the print module's three settings files, and turns picture texts into single
 * lines and back. Each load builds a struct from the file in the given folder, with a default for
 * what is missing, and each save makes the folder and writes the struct out. The album texts are
 * kept as plain lines: AlbumTexts searches and changes such a list in memory, and nothing reaches
 * the disk until the list is saved. The colour helpers at the end turn stored text that is no
 * colour into black.
 */
#include "printing/PrintModulFiles.h"

#include "common/AtomicFile.h"
#include "common/IniFile.h"
#include "common/PathUtils.h"

#include <QDir>
#include <QFileInfo>

namespace vx {

namespace {

// The four size keys with the choice each one stands for, in the order they
// are read and written.
struct MailPicturesKey {
    // Refers to the static key of PrintModulFile, which lives as long as the program, so the table
    // holds no copies of the names.
    const QString& key;
    MailPictures choice;
};
const MailPicturesKey kMailPicturesKeys[] = {
    { PrintModulFile::kBigPic, MailPictures::Big },
    { PrintModulFile::kMiddlePic, MailPictures::Middle },
    { PrintModulFile::kSmallPic, MailPictures::Small },
    { PrintModulFile::kOriginalPic, MailPictures::Original },
};

// The defaults are the caller's current font, so a missing key keeps the struct's value: size 14
// for the title and 12 for the texts.
PhotoAlbumFile::Font readFont(
    const TIniFile& ini, const QString& section, const PhotoAlbumFile::Font& defaults)
{
    return { ini.ReadString(section, PhotoAlbumFile::kFontName, defaults.name),
        ini.ReadInteger(section, PhotoAlbumFile::kSize, defaults.size),
        ini.ReadString(section, PhotoAlbumFile::kFontColor, defaults.colour) };
}

void writeFont(TIniFile& ini, const QString& section, const PhotoAlbumFile::Font& font)
{
    ini.WriteInteger(section, PhotoAlbumFile::kSize, font.size);
    ini.WriteString(section, PhotoAlbumFile::kFontName, font.name);
    ini.WriteString(section, PhotoAlbumFile::kFontColor, font.colour);
}

} // namespace

// ---------------------------------------------------------------------------
// printmodul.ini

std::optional<PrintModulFile> PrintModulFile::load(const QString& folder)
{
    const QString path = withTrailingSlash(folder) + kFileName;
    if (!QFileInfo::exists(path)) {
        return std::nullopt;
    }
    const TIniFile ini(path);
    PrintModulFile file;
    file.mailPictures = MailPictures::None;
    // The loop does not stop at the first hit. With BigPic and SmallPic both set, Big is stored
    // first and then replaced by Small.
    for (const MailPicturesKey& size : kMailPicturesKeys) {
        if (ini.ReadBool(kSection, size.key, false)) {
            file.mailPictures = size.choice;
        }
    }
    file.email = ini.ReadString(kSection, kEmail, QString());
    file.printFileNames = ini.ReadBool(kSection, kPrintFileName, true);
    file.centerImages = ini.ReadBool(kSection, kCenterImages, false);
    file.printFooter = ini.ReadBool(kSection, kPrintFooter, true);
    file.printTexts = ini.ReadBool(kSection, kPrintText, true);
    file.shadow = ini.ReadBool(kSection, kShadow, false);
    return file;
}

void PrintModulFile::save(const QString& folder) const
{
    QDir().mkpath(folder);
    TIniFile ini(withTrailingSlash(folder) + kFileName);
    // All keys are written between BeginUpdate and EndUpdate as one group; a new key belongs
    // inside the pair.
    ini.BeginUpdate();
    ini.WriteString(kSection, kEmail, email);
    ini.WriteBool(kSection, kPrintFileName, printFileNames);
    ini.WriteBool(kSection, kCenterImages, centerImages);
    ini.WriteBool(kSection, kPrintFooter, printFooter);
    ini.WriteBool(kSection, kPrintText, printTexts);
    ini.WriteBool(kSection, kShadow, shadow);
    for (const MailPicturesKey& size : kMailPicturesKeys) {
        // At most one of the four keys is written as true. With MailPictures::None all four are
        // false, which load reads back as None.
        ini.WriteBool(kSection, size.key, mailPictures == size.choice);
    }
    ini.EndUpdate();
}

// ---------------------------------------------------------------------------
// photoalbum.ini

PhotoAlbumFile PhotoAlbumFile::load(const QString& folder)
{
    const TIniFile ini(withTrailingSlash(folder) + kFileName);
    PhotoAlbumFile file;
    file.title = ini.ReadString(kTitleSection, kText, QString());
    file.titleFont = readFont(ini, kTitleSection, file.titleFont);
    file.textFont = readFont(ini, kTextSection, file.textFont);
    file.backgroundImage = ini.ReadString(kSettingsSection, kBKGImage, QString());
    return file;
}

void PhotoAlbumFile::save(const QString& folder) const
{
    QDir().mkpath(folder);
    TIniFile ini(withTrailingSlash(folder) + kFileName);
    ini.BeginUpdate();
    writeFont(ini, kTitleSection, titleFont);
    ini.WriteString(kTitleSection, kText, title);
    writeFont(ini, kTextSection, textFont);
    ini.WriteString(kSettingsSection, kBKGImage, backgroundImage);
    ini.EndUpdate();
}

// ---------------------------------------------------------------------------
// photoalbum-texts.ini

PhotoAlbumTextsFile PhotoAlbumTextsFile::load(const QString& folder)
{
    const QString path = withTrailingSlash(folder) + kFileName;
    // A missing file is an empty list here, so readLineFile is called only for a file that exists.
    return { QFileInfo::exists(path) ? readLineFile(path) : QStringList() };
}

void PhotoAlbumTextsFile::save(const QString& folder) const
{
    QDir().mkpath(folder);
    writeLineFile(withTrailingSlash(folder) + kFileName, lines);
}

namespace AlbumTexts {

// The bar becomes "\!" and not "\|", so an escaped field holds no bar at all and the first bar of
// a line always divides key from text. For example, a|b\c becomes a\!b\\c.
QString escape(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        if (c == QLatin1Char('\\')) {
            out += QLatin1String("\\\\");
        } else if (c == QLatin1Char('|')) {
            out += QLatin1String("\\!");
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
        } else if (c == QLatin1Char('\r')) {
            out += QLatin1String("\\r");
        } else {
            out += c;
        }
    }
    return out;
}

QString unescape(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        // A backslash at the very end has no partner and is kept as it stands.
        if (c != QLatin1Char('\\') || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const QChar next = field[++i];
        if (next == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
        } else if (next == QLatin1Char('!')) {
            out += QLatin1Char('|');
        } else if (next == QLatin1Char('n')) {
            out += QLatin1Char('\n');
        } else if (next == QLatin1Char('r')) {
            out += QLatin1Char('\r');
        } else {
            // An unknown pair such as "\p" is kept whole, so a backslash that was never escaped is
            // not lost here.
            out += c;
            out += next;
        }
    }
    return out;
}

// Lines without a bar are passed over. The search runs to the end so that a later match replaces
// an earlier one; without a match, text is left untouched.
bool find(const QStringList& lines, const QString& key, QString* text)
{
    bool found = false;
    for (const QString& line : lines) {
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        if (bar < 0 || unescape(line.left(bar).trimmed()) != key) {
            continue;
        }
        *text = unescape(line.mid(bar + 1));
        found = true;
    }
    return found;
}

// Works on its own copy of the list and returns it. Lines of other keys, and lines without a bar,
// stay as they are and in their place.
QStringList store(QStringList lines, const QString& key, const QString& text)
{
    const QString line = escape(key) + QLatin1Char('|') + escape(text);
    bool replaced = false;
    for (QString& existing : lines) {
        const qsizetype bar = existing.indexOf(QLatin1Char('|'));
        if (bar >= 0 && unescape(existing.left(bar).trimmed()) == key) {
            existing = line;
            replaced = true;
        }
    }
    if (!replaced) {
        lines.append(line);
    }
    return lines;
}

} // namespace AlbumTexts

// HexToColor is called only to see whether it throws; the stored text itself is returned, not a
// rewritten form.
QString validFontColour(const QString& hex)
{
    try {
        HexToColor(hex);
        return hex;
    } catch (const std::exception&) {
        return PhotoAlbumFile::kBlack;
    }
}

ColorRef fontColour(const QString& hex)
{
    // The text has either just been parsed or is the black constant, so callers need not handle a
    // bad colour.
    return HexToColor(validFontColour(hex));
}

} // namespace vx
