#include "imaging/WorkCopies.h"

#include "common/FileError.h"
#include "common/FittedFileName.h"
#include "common/Folders.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vx {

namespace {

struct Marker {
    const char* extension; // with the dot, lower case
    const char* marker;
};

// The order in which a working-copy name is searched for its marker.
constexpr Marker kMarkers[] = {
    { ".tif", "_tif_ff" },
    { ".tiff", "_tiff_ff" },
    { ".gif", "_gif_ff" },
    { ".bmp", "_bmp_ff" },
    { ".jpeg", "_jpeg_ff" },
    { ".png", "_png_ff" },
};

QString withSlash(const QString& folder)
{
    return folder.endsWith('/') ? folder : folder + '/';
}

// The path with symbolic links and ".." resolved, also when its last parts do
// not exist yet: the deepest existing folder is resolved and the rest kept.
QString resolvedPath(const QString& path)
{
    QString rest;
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf('/');
        if (slash < 0) {
            return QDir::cleanPath(path);
        }
        rest = existing.mid(slash) + rest;
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

// What follows the base name in a working copy's name: ".jpg" for a JPEG,
// the kind's marker and ".jpg" for the others; empty for a name of a kind
// the editor does not edit.
QString workCopyTail(const QString& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0) {
        return QString();
    }
    const QString extension = name.mid(dot).toLower();
    if (extension == QLatin1String(".jpg")) {
        return QStringLiteral(".jpg");
    }
    for (const Marker& m : kMarkers) {
        if (extension == QLatin1String(m.extension)) {
            return QLatin1String(m.marker) + QStringLiteral(".jpg");
        }
    }
    return QString();
}

// Everything in the folder but the lock by which this run keeps it.
QFileInfoList workEntries(const QString& folder)
{
    QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    entries.removeIf(
        [](const QFileInfo& entry) { return entry.fileName() == QLatin1String(kOwnerLockName); });
    return entries;
}

} // namespace

WorkFolder::WorkFolder(const QString& purpose)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    const QString kind = plain.match(purpose).hasMatch() ? purpose : QStringLiteral("work");
    const QString root = Folders::instance().workDir() + QStringLiteral("work/");
    if (!QDir().mkpath(root)) {
        throw FileError(root, QStringLiteral("the work folder cannot be made"));
    }
    removeStalePrivateFolders(root, kind);
    QString error;
    const QString made = makePrivateFolder(root, kind, false, &error);
    if (made.isEmpty()) {
        throw FileError(root, QStringLiteral("the work folder cannot be made (%1)").arg(error));
    }
    m_made = made;
    const QString canonical = QFileInfo(made).canonicalFilePath();
    m_path = withSlash(canonical.isEmpty() ? made : canonical);
}

WorkFolder::~WorkFolder()
{
    // Links inside are removed as links; nothing outside is touched.
    removePrivateFolder(m_made);
}

QString WorkFolder::subFolder(const QString& name) const
{
    if (name.isEmpty() || name.contains('/') || name == QLatin1String(".") || name == QLatin1String("..")) {
        throw FileError(m_path + name, QStringLiteral("not a plain folder name"));
    }
    const QString path = m_path + name + '/';
    if (!QDir().mkpath(path)) {
        throw FileError(path, QStringLiteral("the folder cannot be made"));
    }
    return path;
}

bool WorkFolder::contains(const QString& path) const
{
    if (path.isEmpty()) {
        return false;
    }
    const QString resolved = withSlash(resolvedPath(path));
    return resolved.startsWith(m_path);
}

void WorkFolder::clear() const
{
    for (const QFileInfo& entry : workEntries(m_path)) {
        if (isRealFolder(entry.absoluteFilePath())) {
            QDir(entry.absoluteFilePath()).removeRecursively();
        } else {
            QFile::remove(entry.absoluteFilePath());
        }
    }
}

bool WorkFolder::isEmpty() const
{
    return workEntries(m_path).isEmpty();
}

QString workCopyName(const QString& source)
{
    const QString name = QFileInfo(source).fileName();
    const QString tail = workCopyTail(name);
    // A name that leaves no room for the marker is shortened, so that a
    // picture of any name the disk allows can be edited.
    return tail.isEmpty() ? QString() : fittedFileName(QString(), name.left(name.lastIndexOf('.')), tail);
}

bool isEditablePictureName(const QString& source)
{
    return !workCopyName(source).isEmpty();
}

QString workCopyDisplayName(const QString& workCopy)
{
    const QString name = QFileInfo(workCopy).fileName();
    const QString lower = name.toLower();
    for (const Marker& m : kMarkers) {
        const qsizetype at = lower.indexOf(QLatin1String(m.marker));
        if (at >= 0) {
            return name.left(at) + QLatin1String(m.extension);
        }
    }
    return name;
}

WorkCopySet::WorkCopySet(const QString& folder)
    : m_folder(withSlash(folder))
{
}

bool WorkCopySet::isTaken(const QString& name) const
{
    for (const WorkCopy& copy : m_copies) {
        if (QFileInfo(copy.workCopyPath).fileName().compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    const QStringList present
        = QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& entry : present) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

std::optional<WorkCopy> WorkCopySet::reserve(const QString& sourcePath)
{
    const QString name = workCopyName(sourcePath);
    if (name.isEmpty()) {
        return std::nullopt;
    }
    // The part a number goes after: the base name without marker and ".jpg".
    const QString sourceName = QFileInfo(sourcePath).fileName();
    const QString base = sourceName.left(sourceName.lastIndexOf('.'));
    const QString tail = workCopyTail(sourceName);
    QString candidate = name;
    for (int n = 2; isTaken(candidate); ++n) {
        candidate = fittedFileName(QString(), base, '-' + QString::number(n) + tail);
    }
    WorkCopy copy { sourcePath, m_folder + candidate, sourceName };
    m_copies.push_back(copy);
    return copy;
}

WorkCopy WorkCopySet::create(const QString& sourcePath)
{
    std::optional<WorkCopy> copy = reserve(sourcePath);
    if (!copy) {
        throw FileError(sourcePath, QStringLiteral("pictures of this kind cannot be edited"));
    }
    try {
        const QImage picture = loadPictureForChange(sourcePath, &copy->original);
        m_copies.back().original = copy->original;
        // A photo stays a JPEG; a picture stored without loss keeps every
        // pixel as it is (JPEG would turn pure red into 254, 0, 0), in the
        // bitmap data a changed copy holds anyway.
        const bool photo = copy->original.format == PictureFormat::Jpeg;
        savePicture(picture, copy->workCopyPath, photo ? SaveFormat::Jpeg422 : SaveFormat::Bmp32,
            JpegQualityFactor::Factor4);
    } catch (...) {
        forget(copy->workCopyPath);
        throw;
    }
    return *copy;
}

const WorkCopy* WorkCopySet::findByWorkCopy(const QString& workCopyPath) const
{
    for (const WorkCopy& copy : m_copies) {
        if (copy.workCopyPath == workCopyPath) {
            return &copy;
        }
    }
    return nullptr;
}

void WorkCopySet::forget(const QString& workCopyPath)
{
    std::erase_if(m_copies, [&](const WorkCopy& copy) { return copy.workCopyPath == workCopyPath; });
}

} // namespace vx
