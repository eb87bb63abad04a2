#include "show/ShowPictures.h"

#include "common/AtomicFile.h"

#include "common/Convert.h"
#include "common/ErrorLog.h"
#include "common/FileError.h"
#include "common/FittedFileName.h"
#include "common/Language.h"
#include "common/NumberUtils.h"
#include "common/PathUtils.h"
#include "common/SysTools.h"
#include "platform/ExifData.h"
#include "platform/JpegIO.h"
#include "platform/PictureOrientation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include <unistd.h>

namespace vx {

namespace {

// (lowest value of the band, rating), best band first; anything below the
// last band is rated 5.
using RatingBands = std::pair<int, int>[5];

constexpr RatingBands kWidthBands = { { 801, 100 }, { 513, 90 }, { 401, 75 }, { 251, 50 }, { 31, 25 } };
constexpr RatingBands kSumBands = { { 1401, 100 }, { 897, 90 }, { 701, 75 }, { 401, 50 }, { 101, 25 } };

int rate(int value, const RatingBands& bands)
{
    for (const auto& [lowest, rating] : bands) {
        if (value >= lowest) {
            return rating;
        }
    }
    return 5;
}

QString folderPart(const QString& path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}

const QString kThumbPrefix = QStringLiteral("_THUMB_");
// The start of a shortened thumbnail name. A plain one always begins with
// kThumbPrefix, so that no picture's plain thumbnail name can be the
// shortened one of another; the masks "_THUMB*.*" find both.
const QString kShortenedThumbPrefix = QStringLiteral("_THUMB~");

// True for a name of the shape ShowThumbnailFileName gives a picture whose
// name is too long for the plain form: it fills a file name to within the
// bytes of one character and ends with "~", 16 hex digits and maybe an extension.
bool isShortenedThumbnailName(const QString& name)
{
    static const QRegularExpression shape(QStringLiteral("~[0-9a-f]{16}(\\.[^.]{0,15})?$"));
    return name.startsWith(kShortenedThumbPrefix) && fileNameBytes(name) > kLongestFileName - 4
        && shape.match(name).hasMatch();
}

enum class Decoder { Jpeg, Qt, Unknown };

// Decides by the bytes rather than by the name's extension, so that a PNG
// saved as ".jpg" still loads. JPEGs go to the JPEG codec, which can decode
// them reduced; everything else Qt recognises is read by Qt. Both deliver
// the picture upright.
// A file that starts like every JPEG is one for the JPEG codec; asking every
// picture plug-in of Qt to look at it costs more than the rest of a small
// picture's examination.
bool startsLikeJpeg(const QString& path)
{
    const int fd = openRegularFile(path);
    if (fd < 0) {
        return false;
    }
    unsigned char start[2] = {};
    const ssize_t got = ::read(fd, start, sizeof start);
    ::close(fd);
    return got == 2 && start[0] == 0xFF && start[1] == 0xD8;
}

Decoder openByContent(QImageReader& reader, const QString& path)
{
    // A named pipe would block the reader, a device would never end.
    if (!isReadableRegularFile(path)) {
        throw FileError(path,
            errno == ENOENT ? QStringLiteral("the file does not exist")
                            : QStringLiteral("not a picture file"));
    }
    if (startsLikeJpeg(path)) {
        return Decoder::Jpeg;
    }
    reader.setFileName(path);
    reader.setDecideFormatFromContent(true);
    readUpright(reader);
    if (!reader.canRead()) {
        return Decoder::Unknown;
    }
    return reader.format() == "jpeg" ? Decoder::Jpeg : Decoder::Qt;
}

// A picture whose data ends early or is damaged still decodes (the decoder
// fills in grey); a thumbnail of it would hide the damage from the user.
void refuseDamaged(const QString& warning, const QString& path)
{
    if (!warning.isEmpty()) {
        throw FileError(path, QStringLiteral("the picture is damaged or incomplete (%1)").arg(warning));
    }
}

// The widest thumbnail: a picture of 60000 x 2 pixels must not make one
// millions of pixels wide.
constexpr int kMaxThumbnailWidth = 4096;

int thumbnailWidth(const QSize& picture, int height)
{
    const double width = roundHalfEven(double(height) * picture.width() / std::max(1, picture.height()));
    return int(std::clamp<double>(width, 1.0, kMaxThumbnailWidth));
}

struct LoadedPicture {
    QImage image; // the full picture, or a reduction that still covers the thumbnail
    QSize size; // the picture's own size
    QString usedPath;
};

// Pictures Qt does not recognise are tried with the JPEG codec; the copy it
// writes is what the show keeps, so that everything reading the show later
// through Qt can read it.
LoadedPicture repairWithJpegCodec(const QString& path, const QString& tempFolder)
{
    LoadedPicture loaded;
    QString warning;
    try {
        loaded.image = decodeJpeg(path, JpegScale::Full, &warning);
    } catch (const FileError& error) {
        throw FileError(path, QStringLiteral("not a picture the program can read: %1").arg(error.reason()));
    }
    refuseDamaged(warning, path);
    if (tempFolder.isEmpty()) {
        throw FileError(path, QStringLiteral("there is no temporary folder for a readable copy"));
    }
    loaded.size = loaded.image.size();
    loaded.usedPath = withTrailingSlash(tempFolder) + FileNameOfPath(path);
    writeJpeg(loaded.image, loaded.usedPath, jpegQuality(JpegQualityFactor::Factor2));
    // The copy stands in for the picture from now on; its dates go with it.
    copyExifBlock(path, loaded.usedPath);
    return loaded;
}

LoadedPicture loadForThumbnail(const QString& path, const QString& tempFolder, int height)
{
    QImageReader reader;
    const Decoder decoder = openByContent(reader, path);
    if (decoder == Decoder::Unknown) {
        return repairWithJpegCodec(path, tempFolder);
    }
    LoadedPicture loaded;
    loaded.usedPath = path;
    if (decoder == Decoder::Jpeg) {
        loaded.size = readJpegHeader(path).uprightSize();
        refuseOversizedPicture(loaded.size, path);
        // Decoding at the strongest DCT reduction that still covers the
        // thumbnail is many times faster than decoding camera pictures in full.
        QString warning;
        loaded.image = decodeJpegToCover(path, thumbnailWidth(loaded.size, height), height, &warning);
        refuseDamaged(warning, path);
        return loaded;
    }
    refuseOversizedPicture(reader.size(), path);
    loaded.image = reader.read();
    if (loaded.image.isNull()) {
        throw FileError(path, QStringLiteral("the picture cannot be read (%1)").arg(reader.errorString()));
    }
    loaded.size = loaded.image.size();
    return loaded;
}

QString pictureDateText(const QString& path)
{
    const QString exif = ExifDateText(path);
    return exif.isEmpty() ? FileDateText(path) : exif;
}

// The caller names the picture; other files (the thumbnail, the repaired copy) are named here.
QString errorText(const FileError& error, const QString& picturePath)
{
    return error.path().isEmpty() || error.path() == picturePath
        ? error.reason()
        : error.path() + QStringLiteral(": ") + error.reason();
}

JpegScale scaleForFileSize(qint64 bytes)
{
    const qint64 kb = bytes / 1024;
    if (kb > 3000) {
        return JpegScale::Quarter;
    }
    return kb >= 1000 ? JpegScale::Half : JpegScale::Full;
}

QImage decodeForGrid(const QString& path)
{
    const JpegScale scale = scaleForFileSize(QFileInfo(path).size());
    QImageReader reader;
    if (openByContent(reader, path) != Decoder::Qt) {
        return decodeJpeg(path, scale);
    }
    const QSize size = reader.size();
    refuseOversizedPicture(size, path);
    if (size.isValid()) {
        reader.setScaledSize(scaledJpegSize(size, scale));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        throw FileError(path, reader.errorString());
    }
    return image;
}

} // namespace

int QualityByWidth(int width)
{
    return rate(width, kWidthBands);
}

int QualityBySum(int widthPlusHeight)
{
    return rate(widthPlusHeight, kSumBands);
}

QString ShowThumbnailFileName(const QString& pictureName)
{
    const QString plain = kThumbPrefix + pictureName;
    if (fileNameBytes(plain) <= kLongestFileName) {
        return plain;
    }
    // A shortened name keeps the picture's extension, unless that is itself
    // too long to be one.
    constexpr qsizetype kLongestExtension = 16;
    const qsizetype dot = pictureName.lastIndexOf(u'.');
    const bool extension = dot > 0 && fileNameBytes(pictureName.mid(dot)) <= kLongestExtension;
    return fittedFileName(kShortenedThumbPrefix, extension ? pictureName.left(dot) : pictureName,
        extension ? pictureName.mid(dot) : QString());
}

QString ShowThumbnailName(const QString& picturePath)
{
    return folderPart(picturePath) + ShowThumbnailFileName(FileNameOfPath(picturePath));
}

PictureFacts MakeThumbnailFile(
    const QString& picturePath, const QString& thumbnailPath, const QString& tempFolder, int height)
{
    PictureFacts facts;
    facts.usedPath = picturePath;
    try {
        const LoadedPicture loaded = loadForThumbnail(picturePath, tempFolder, height);
        facts.width = loaded.size.width();
        facts.height = loaded.size.height();
        facts.usedPath = loaded.usedPath;
        // The dates come from the original: a repaired copy is new today.
        facts.dateText = pictureDateText(picturePath);

        const int width = thumbnailWidth(loaded.size, height);
        QImage thumbnail = loaded.image.convertToFormat(QImage::Format_RGB32)
                               .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        {
            QPainter painter(&thumbnail);
            painter.fillRect(QRect(0, height - 2, 2, 2), Qt::white);
            painter.fillRect(QRect(width - 2, 0, 2, 2), Qt::white);
        }
        writeJpeg(thumbnail, thumbnailPath, jpegQuality(JpegQualityFactor::Factor4), JpegSubsampling::S422,
            Durability::Replaceable);
        copyExifBlock(picturePath, thumbnailPath, Durability::Replaceable);
        facts.ok = true;
    } catch (const FileError& error) {
        facts.error = errorText(error, picturePath);
    }
    return facts;
}

PictureFacts ReadPictureFacts(const QString& picturePath)
{
    PictureFacts facts;
    facts.usedPath = picturePath;
    QImageReader reader;
    QSize size;
    try {
        size = openByContent(reader, picturePath) == Decoder::Qt ? uprightSize(reader) : QSize();
        if (!size.isValid()) {
            size = readJpegHeader(picturePath).uprightSize();
        }
    } catch (const FileError& error) {
        facts.error = errorText(error, picturePath);
        return facts;
    }
    facts.ok = true;
    facts.width = size.width();
    facts.height = size.height();
    facts.dateText = pictureDateText(picturePath);
    return facts;
}

QString ExifDateText(const QString& picturePath)
{
    return ExifData::read(picturePath).dateText();
}

QDate FileDateOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        return {};
    }
    const QDateTime born = info.birthTime();
    return (born.isValid() ? born : info.lastModified()).toLocalTime().date();
}

QString FileDateText(const QString& path)
{
    const QDate date = FileDateOf(path);
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QImage JpegToBmp(const QString& path)
{
    try {
        return decodeForGrid(path);
    } catch (const FileError&) {
        LogLoadFileException(QStringLiteral("MainForm.JpegToBmp"), path);
        return {};
    }
}

QString UniqueTargetName(const QString& path)
{
    const QString folder = folderPart(path);
    const QString name = path.mid(folder.size());
    const QString dot = QStringLiteral(".");
    const int words = CountWords(name, dot);
    // A name without an extension keeps its name in front of the number
    // instead of turning into "_1.name".
    QString base = NthWord(1, name, dot);
    QString extension;
    if (words > 1) {
        QStringList front;
        for (int i = 1; i < words; ++i) {
            front << NthWord(i, name, dot);
        }
        base = front.join(u'.');
        extension = dot + NthWord(words, name, dot);
    }
    for (int n = 1;; ++n) {
        const QString number = u'_' + QString::number(n);
        const QString fitted
            = cutToBytes(base, kLongestFileName - fileNameBytes(number) - fileNameBytes(extension));
        const QString candidate = folder + fitted + number + extension;
        if (!QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
}

QString NextShowFolderName(const QString& showsRoot, const QString& language, int* number)
{
    int highest = 0;
    const QStringList folders
        = QDir(showsRoot).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& folder : folders) {
        bool isNumber = false;
        const int found = NthWord(2, folder, QStringLiteral("_")).toInt(&isNumber, 10);
        // INT_MAX has no successor; a folder of that number cannot clash with the next one anyway.
        if (isNumber && found < INT_MAX) {
            highest = std::max(highest, found);
        }
    }
    const int next = highest + 1;
    if (number != nullptr) {
        *number = next;
    }
    const QString prefix = language == kGerman ? QStringLiteral("Vilmora_") : QStringLiteral("Brindelux_");
    return withTrailingSlash(showsRoot) + prefix + PadLeftWith(QString::number(next), u'0', 4);
}

void DeleteOrphanThumbnails(const QString& showFolder)
{
    if (showFolder.isEmpty()) {
        return;
    }
    const QString folder = withTrailingSlash(showFolder);
    // Listed once: a show of thousands of pictures has as many thumbnails.
    const FolderNames names(folder);
    // The shortened thumbnail names of the pictures whose names are too long
    // for the plain form; their thumbnails cannot be traced back to them.
    QSet<QString> shortened;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (fileNameBytes(kThumbPrefix + name) > kLongestFileName) {
            shortened.insert(ShowThumbnailFileName(name).toCaseFolded());
        }
    }
    for (const QString& name : filesMatchingMask(folder, QStringLiteral("_THUMB*.*"))) {
        if (shortened.contains(name.toCaseFolded())) {
            continue;
        }
        if (isShortenedThumbnailName(name)) {
            QFile::remove(folder + name); // no picture of the folder has it
            continue;
        }
        const qsizetype at = name.indexOf(kThumbPrefix, 0, Qt::CaseInsensitive);
        if (at < 0) {
            continue;
        }
        // Everything after the marker, so that "a__b.jpg" keeps its thumbnail.
        const QString picture = names.find(name.mid(at + kThumbPrefix.size()));
        if (picture.isEmpty() || !QFileInfo(picture).isFile()) {
            QFile::remove(folder + name);
        }
    }
}

} // namespace vx
