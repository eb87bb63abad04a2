/*
 * Holds the state behind a print or a mail of pictures and turns it into a report layout or a set
 * of JPEG attachments. The choose functions translate a format into the mode and pixel sizes that
 * makeLayout and prepareMail read later. setPictures builds the rows, and jobList reduces the
 * marked ones to job lines, which the caller passes to either path; marks changed after that have
 * no effect on those lines. The folder given to open is part of the picture paths and text keys,
 * so open comes before setPictures, setText, makeLayout and prepareMail. mail only collects what a
 * successful prepareMail left behind.
 */
#include "printing/PrintSession.h"

#include "common/Convert.h"
#include "common/FileError.h"
#include "common/Folders.h"
#include "common/SysTools.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureWriter.h"
#include "printing/PrintLayouts.h"
#include "printing/PrintModulTexts.h"
#include "printing/PrintPicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vx {

namespace {

// Sizes are pixels of the sheet at 96 per inch: 495, 571 and 686 make the
// long side of a listed picture about 13, 15 and 18 centimetres; the cards
// are 9 x 13, 10 x 15 and 13 x 18 centimetres.
struct ListSize {
    ListFormat format;
    int pictureSize;
    // Becomes FPrintMode, by which makeLayout picks the form: 0 gives the A4 list, 1 the A5 list.
    int printMode;
    // Reaches the layout through the A4 branch of makeLayout only; the A5 branch does not read it.
    bool dinFormat;
};
// Free has no row, because chooseListFormat deals with it before it searches this table.
constexpr ListSize kListSizes[] = {
    { ListFormat::Format9x13, 495, 0, false },
    { ListFormat::Format10x15, 571, 0, false },
    { ListFormat::Format13x18, 686, 0, false },
    { ListFormat::DinA4, 900, 0, true },
    { ListFormat::DinA5, 600, 1, true },
};

// The height stands before the width here. It ends up in FPictureSize, the width in FCardWidth, so
// a new row with the two swapped would print a card lying on its side.
struct CardSize {
    CardFormat format;
    int height;
    int width;
};
constexpr CardSize kCardSizes[] = {
    { CardFormat::Card9x13, 489, 340 },
    { CardFormat::Card10x15, 567, 378 },
    { CardFormat::Card13x18, 681, 492 },
};

// The long side of a mailed picture.
struct MailSize {
    MailPictures choice;
    int longSide;
};
// The Original row holds a marker, not a length: prepareMail compares against it and then leaves
// out the scaling.
constexpr MailSize kMailSizes[] = {
    { MailPictures::Big, 600 },
    { MailPictures::Middle, 400 },
    { MailPictures::Small, 150 },
    { MailPictures::Original, PrintSession::kOriginalSize },
};

// What a list, the overview and the album print beside the pictures.
void setTextOptions(PrintLayout& layout, const PrintModulFile& settings)
{
    layout.FPrintTexts = settings.printTexts;
    layout.FPrintFileNames = settings.printFileNames;
    layout.FPrintFooter = settings.printFooter;
}

QColor fontQColour(const QString& hex)
{
    return colorRefToQColor(fontColour(hex));
}

} // namespace

// The ratio decides which side gets longSide. With 600, a 3000 x 2000 picture has q = 1.5 and
// becomes 600 x 400, and a 2000 x 3000 one becomes 400 x 600. A square picture takes the first
// branch. The short side is held at 1 or more: 3000 x 2 at 150 would otherwise round 0.1 down to a
// height of 0.
QSize mailPictureSize(QSize picture, int longSide)
{
    // Catches a zero height before the division; the result is then an invalid QSize.
    if (picture.isEmpty()) {
        return {};
    }
    const double q = double(picture.width()) / double(picture.height());
    if (q >= 1) {
        return { longSide, std::max(1, int(std::nearbyint(longSide / q))) };
    }
    return { std::max(1, int(std::nearbyint(q * longSide))), longSide };
}

// The slash is added once here, so that the rest of the class can rely on it.
PrintSession::PrintSession(const QString& dataFolder)
    : m_dataFolder(dataFolder.endsWith(QLatin1Char('/')) ? dataFolder : dataFolder + QLatin1Char('/'))
{
}

QString PrintSession::sendMailFolder() const
{
    // This run's own: another copy of the program, or a later opening, never
    // takes the attachments of a mail the mail program has not sent yet.
    return Folders::instance().tempDir() + QStringLiteral("sendmails/");
}

// Stores the values and loads nothing. Rows already in the list keep the texts that were looked up
// under the previous folder.
void PrintSession::open(const QString& printWorkFolder, const QString& productName, int languageIndex)
{
    m_printWorkFolder = printWorkFolder;
    m_productName = productName;
    m_languageIndex = languageIndex;
}

QString PrintSession::text(int id) const
{
    return PrintModulText(m_languageIndex, id);
}

// The default QLocale decides how the date looks, so it does not follow m_languageIndex.
QString PrintSession::dateText() const
{
    return QLocale().toString(FToday.isValid() ? FToday : QDate::currentDate(), QLocale::ShortFormat);
}

// ---------------------------------------------------------------------------
// Settings

bool PrintSession::readPrintSettings()
{
    std::optional<PrintModulFile> file = PrintModulFile::load(m_dataFolder);
    if (!file) {
        return false;
    }
    settings = *file;
    settings.email.truncate(kMostLineLength);
    // Assigning the settings does not touch FMailPictureSize; this call brings it in line with the
    // choice just read.
    chooseMailPictures(settings.mailPictures);
    return true;
}

void PrintSession::readAlbumSettings()
{
    album = PhotoAlbumFile::load(m_dataFolder);
    album.title.truncate(kMostLineLength);
    // Pointers into album, so that the loop corrects the fonts in place. A title size of 100
    // becomes 72, a text size of 100 becomes 24, and a size of 2 becomes 6 for both.
    const std::pair<PhotoAlbumFile::Font*, int> fonts[]
        = { { &album.titleFont, kLargestTitleFontSize }, { &album.textFont, kLargestTextFontSize } };
    for (const auto& [font, largest] : fonts) {
        font->colour = validFontColour(font->colour);
        font->size = std::clamp(font->size, kSmallestFontSize, largest);
    }
    if (!album.backgroundImage.isEmpty() && !QFileInfo::exists(album.backgroundImage)) {
        album.backgroundImage.clear();
    }
}

// The print settings go first; when saving them throws, the album file is not written.
void PrintSession::writeSettings() const
{
    settings.save(m_dataFolder);
    album.save(m_dataFolder);
}

// ---------------------------------------------------------------------------
// Formats

void PrintSession::chooseListFormat(ListFormat format, const QString& freeWidth)
{
    // Mode 0 without DIN is the starting point for the list formats; the table below overrides it
    // where a format needs something else.
    FPrintMode = 0;
    FDinFormat = false;
    if (format == ListFormat::Free) {
        if (!freeWidth.trimmed().isEmpty()) {
            setFreeWidth(freeWidth);
        } else {
            // Nothing typed yet: no size to print with.
            FFreeSizeInvalid = true;
        }
        return;
    }
    for (const ListSize& size : kListSizes) {
        if (size.format == format) {
            FPictureSize = size.pictureSize;
            FPrintMode = size.printMode;
            FDinFormat = size.dinFormat;
        }
    }
}

void PrintSession::chooseCardFormat(CardFormat format)
{
    FPrintMode = 5;
    for (const CardSize& size : kCardSizes) {
        if (size.format == format) {
            FPictureSize = size.height;
            FCardWidth = size.width;
        }
    }
}

// Turns centimetres into pixels at the scale of the 9 x 13 list, where 13 cm are 495 pixels.
// "12,5" becomes 12.5, then 475.96, then 476; "25" is cut to 19 and gives 723. A tiny width such
// as 0.01 still gives 1 pixel. The test asks for "not above zero" instead of "at most zero" so
// that a NaN is refused too.
void PrintSession::setFreeWidth(const QString& typedWidth)
{
    QString typed = typedWidth;
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    const FloatParse parsed = TextToFloat(typed, QLatin1Char('.'));
    FPrintMode = 0;
    FDinFormat = false;
    // Only a width above zero makes a picture; anything else is refused when printing.
    FFreeSizeInvalid = !parsed.ok || !(parsed.value > 0);
    if (FFreeSizeInvalid) {
        return;
    }
    const double width = std::min(parsed.value, 19.0);
    FPictureSize = std::max(1, int(std::nearbyint(width * 495.0 / 13.0)));
}

void PrintSession::chooseMailPictures(MailPictures choice)
{
    settings.mailPictures = choice;
    // With none of the sizes chosen the mail keeps the size it had.
    for (const MailSize& size : kMailSizes) {
        if (size.choice == choice) {
            FMailPictureSize = size.longSide;
        }
    }
}

// ---------------------------------------------------------------------------
// Pictures

void PrintSession::setPictures(const QStringList& lines)
{
    // Loaded before the old rows are dropped, and once for all lines.
    QStringList albumTexts;
    try {
        albumTexts = PhotoAlbumTextsFile::load(m_dataFolder).lines;
    } catch (const FileError&) {
        // Texts that cannot be read leave the captions.
        albumTexts.clear();
    }
    m_pictures.clear();
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('|'));
        PrintItem item;
        // value() returns an empty string for a field that is not there, so "t.jpg|a.tif" makes a
        // row with an empty caption. A caption ends at the next "|", since fields after the third
        // are ignored.
        item.thumbnail = fields.value(0).trimmed();
        item.name = fields.value(1).trimmed();
        QString caption = fields.value(2).trimmed();
        // The lookup comes before the cut below, so a stored text is held to kMostTextLength as
        // well. The key is the folder plus the user's name, the same one setText stores under.
        AlbumTexts::find(albumTexts, m_printWorkFolder + item.name, &caption);
        item.text = caption.left(kMostTextLength);
        m_pictures.push_back(item);
    }
}

void PrintSession::setMarked(int row, bool marked)
{
    // at() throws std::out_of_range for a wrong row; a negative one turns into a huge index and is
    // caught the same way.
    m_pictures.at(std::size_t(row)).marked = marked;
}

void PrintSession::movePicture(int from, int to)
{
    // Both rows are checked before the list changes, so that a wrong one
    // neither loses the picture taken out nor puts it beyond the list.
    const PrintItem moved = m_pictures.at(std::size_t(from));
    if (to < 0 || std::size_t(to) >= m_pictures.size()) {
        throw std::out_of_range("PrintSession::movePicture: no such row to put a picture in");
    }
    // to counts in the list as it is after the removal. Moving row 0 of A B C D to 2 leaves B C D
    // and then gives B C A D; to = 3 puts A at the end.
    m_pictures.erase(m_pictures.begin() + from);
    m_pictures.insert(m_pictures.begin() + to, moved);
}

QString PrintSession::setText(int row, const QString& text)
{
    PrintItem& item = m_pictures.at(std::size_t(row));
    // Set before the file is touched, so the row keeps the text even when loading or saving
    // throws.
    item.text = text.left(kMostTextLength);
    // The file is read afresh and store works on its lines, so the row's text is merged into what
    // is on disk now.
    PhotoAlbumTextsFile file = PhotoAlbumTextsFile::load(m_dataFolder);
    file.lines = AlbumTexts::store(file.lines, m_printWorkFolder + item.name, item.text);
    file.save(m_dataFolder);
    return item.text;
}

QStringList PrintSession::jobList() const
{
    QStringList jobs;
    for (const PrintItem& item : m_pictures) {
        if (item.marked) {
            jobs.append(item.name + QLatin1Char('|') + item.text);
        }
    }
    return jobs;
}

// ---------------------------------------------------------------------------
// Print

std::unique_ptr<PrintLayout> PrintSession::makeLayout(const QStringList& jobs) const
{
    std::unique_ptr<PrintLayout> layout;
    // Modes without a case of their own, 0 and 4 among them, get the A4 list from the default
    // branch.
    switch (FPrintMode) {
    case 3: {
        auto a4 = std::make_unique<TQRListA4Form>();
        a4->FAlbum = true;
        // The album has sizes of its own; the layout only needs a valid one.
        a4->FPictureSize = FPictureSize;
        a4->FCenterImages = false;
        a4->FAlbumTitle = album.title;
        a4->FBackgroundImage = album.backgroundImage;
        a4->FShadow = settings.shadow;
        setTextOptions(*a4, settings);
        // Has to follow setTextOptions, which would otherwise put the user's file name option
        // back.
        a4->FPrintFileNames = false;
        Report& r = a4->QuickRep();
        // The controls are found by their names in the form, so renaming one there means changing
        // it here too.
        ReportControl& title = r.TitleBand.control(QStringLiteral("HeaderQRLabel"));
        title.font = reportFont(album.titleFont.name, album.titleFont.size);
        title.color = fontQColour(album.titleFont.colour);
        ReportControl& label = r.DetailBand.control(QStringLiteral("QRLabel2"));
        label.font = reportFont(album.textFont.name, album.textFont.size);
        label.color = fontQColour(album.textFont.colour);
        // Only the ownership moves; the form stays where it is, so the fonts and colours set
        // through the references above remain in place.
        layout = std::move(a4);
        break;
    }
    case 1: {
        auto a5 = std::make_unique<TQRListA5Form>();
        a5->FPictureSize = FPictureSize;
        a5->FCenterImages = settings.centerImages;
        setTextOptions(*a5, settings);
        layout = std::move(a5);
        break;
    }
    case 2: {
        auto thumbs = std::make_unique<TQRThumbnailForm>();
        setTextOptions(*thumbs, settings);
        layout = std::move(thumbs);
        break;
    }
    case 5: {
        auto cards = std::make_unique<TQRBildMFormCard9x13>();
        cards->FPictureSize = FPictureSize;
        cards->FCardWidth = FCardWidth;
        layout = std::move(cards);
        break;
    }
    default: {
        auto a4 = std::make_unique<TQRListA4Form>();
        a4->FCenterImages = settings.centerImages;
        a4->FDinFormat = FDinFormat;
        a4->FPictureSize = FPictureSize;
        setTextOptions(*a4, settings);
        layout = std::move(a4);
        break;
    }
    }
    // From here on the settings are common to all forms, which is why they go through the base
    // class.
    layout->FPictureList = jobs;
    layout->FPrintWorkFolder = m_printWorkFolder;
    layout->FProductName = m_productName;
    // Without a date of its own the session leaves the layout's FPrintDate untouched.
    if (FToday.isValid()) {
        layout->FPrintDate = FToday;
    }
    layout->QuickRep().Language = m_languageIndex;
    return layout;
}

// ---------------------------------------------------------------------------
// Mail

void PrintSession::clearSendMailFolder() const
{
    const QDir sent(sendMailFolder());
    // Hidden and system files are asked for by name because QDir leaves them out otherwise.
    // Subfolders stay, and a file that cannot be removed is passed over.
    for (const QString& name : sent.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile::remove(sent.filePath(name));
    }
}

bool PrintSession::prepareMail(
    const QStringList& jobs, const std::function<void(int percent)>& progress, QString* error)
{
    // Emptied first, so that a failed call cannot leave the attachments of an earlier one.
    AttachmentListBox.clear();
    const QString folder = sendMailFolder();
    qint64 total = 0;
    QSet<QString> attachmentNames;
    try {
        // mkpath also succeeds when the folder is already there.
        if (!QDir().mkpath(folder)) {
            throw FileError(folder, QStringLiteral("cannot be made"));
        }
        for (int i = 0; i < jobs.size(); ++i) {
            const QString name = jobs[i].section(QLatin1Char('|'), 0, 0).trimmed();
            const QString copy = m_printWorkFolder + workingCopyName(name);
            const QString literal = m_printWorkFolder + name;
            // The editor's working copy wins over the picture under its own name. When neither
            // exists, the working copy's path is kept and is the one the load is tried with.
            const QString source = (!QFileInfo::exists(copy) && QFileInfo::exists(literal)) ? literal : copy;
            // Every attachment is JPEG data, so it is named ".jpg" whatever the
            // picture was; the name is the user's, made safe for the hand-over.
            const QString target = folder
                + AttachmentFileName(PrintDisplayName(name), QStringLiteral(".jpg"), attachmentNames);
            // A picture the editor changed holds bitmap data under its ".jpg"
            // name: the mail gets it as a JPEG of the same size.
            if (FMailPictureSize == kOriginalSize && sniffPictureFormat(source) == PictureFormat::Jpeg) {
                // QFile::copy does not overwrite, so a leftover of the same name would make it
                // fail.
                QFile::remove(target);
                QFile in(source);
                if (!in.copy(target)) {
                    throw FileError(source, in.errorString());
                }
            } else {
                const QImage picture = loadPicture(source);
                savePicture(FMailPictureSize == kOriginalSize
                        ? picture
                        : resizeBicubic(picture, mailPictureSize(picture.size(), FMailPictureSize)),
                    target, SaveFormat::Jpeg422, JpegQualityFactor::Factor2);
            }
            // Counts the bytes of the finished attachment, not those of the source.
            total += QFileInfo(target).size();
            AttachmentListBox.append(target);
            if (progress) {
                // i is the index from zero, so four jobs report 0, 25, 50 and 75; 100 is not
                // reached here.
                progress(int(std::nearbyint(double(i) / double(jobs.size()) * 100.0)));
            }
        }
    } catch (const std::exception& e) {
        // Only the list is emptied. Files already made stay in the folder until
        // clearSendMailFolder runs, and the mail text and recipient keep their earlier values.
        AttachmentListBox.clear();
        if (error) {
            const auto* file = dynamic_cast<const FileError*>(&e);
            *error = file ? file->path() + QStringLiteral(": ") + file->reason()
                          : QString::fromLocal8Bit(e.what());
        }
        return false;
    }
    // The size is given in millions of bytes: 1500000 goes in as 1.5.
    MailTextMemo = { text(10) + dateText(), QStringLiteral(" "),
        text(11) + FloatToFixedText(double(total) / 1000000.0, 4, 2) + text(12) };
    // Exactly 2000000 bytes does not add the extra line yet; one byte more does.
    if (total > 2000000) {
        MailTextMemo.append(text(13));
    }
    ToMailListBox = { settings.email };
    return true;
}

// The subject is put together here from the same text number and date as the first body line; the
// rest is copied from what prepareMail filled in.
MailMessage PrintSession::mail() const
{
    MailMessage message;
    message.to = ToMailListBox;
    message.subject = text(10) + dateText();
    message.attachments = AttachmentListBox;
    message.bodyLines = MailTextMemo;
    return message;
}

} // namespace vx
