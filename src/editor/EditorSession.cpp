/*
 * Holds the pictures being edited as private working copies with thumbnails and writes changed
 * ones back to their sources. Opening first clears the session, then addPicture() makes the copy,
 * the thumbnail and the list entry. commit() replaces the content of a copy and marks the entry
 * modified; that flag decides whether writeBack() does anything and whether a loss of colour depth
 * or transparency is reported. An index out of range is answered with a neutral result, not an
 * exception. File errors during these steps are caught here and come back as a return value, with
 * a text where the caller passed `error`.
 */
#include "editor/EditorSession.h"

#include "common/FileError.h"
#include "common/FittedFileName.h"
#include "common/Folders.h"
#include "imaging/EditorThumbnail.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureWriteBack.h"
#include "imaging/PictureWriter.h"
#include "imaging/Transparency.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vx {

namespace {

// The closing slash makes the result fit for prefix tests: "/work/1/" is not a prefix of
// "/work/10/", while "/work/1" would be.
QString canonicalFolder(const QString& path)
{
    // The folder itself, or the one a file (existing or not) lies in, with
    // links and ".." resolved as far as it exists.
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    QString resolved = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath() is empty for a folder that does not exist; the path is then only cleaned
    // up as text.
    if (resolved.isEmpty()) {
        resolved = QDir::cleanPath(folder);
    }
    return resolved + QLatin1Char('/');
}

// Names in the order a person reads them: "p2" before "p10".
bool naturalLess(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit()) {
                ++ei;
            }
            while (ej < b.size() && b[ej].isDigit()) {
                ++ej;
            }
            // Leading zeros go, but the last digit stays, so "000" becomes "0". After that the
            // longer number is the larger one and equal lengths compare as text, which works for
            // numbers too long for an integer type: "2" comes before "10" by length.
            const QString na = a.mid(i, ei - i).remove(QRegularExpression(QStringLiteral("^0+(?=.)")));
            const QString nb = b.mid(j, ej - j).remove(QRegularExpression(QStringLiteral("^0+(?=.)")));
            if (na.size() != nb.size()) {
                return na.size() < nb.size();
            }
            if (na != nb) {
                return na < nb;
            }
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toLower();
        const QChar cb = b[j].toLower();
        if (ca != cb) {
            return ca < cb;
        }
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j)) {
        return (a.size() - i) < (b.size() - j);
    }
    // Names that differ only in case or leading zeros, such as "p02" and "p2", arrive here; the
    // plain comparison gives them a fixed order.
    return a < b;
}

} // namespace

// Members are initialised in the order the class declares them. The folder must stay first, as
// both subfolders come from it and the copy set needs the copies folder.
EditorSession::EditorSession()
    : m_folder(QStringLiteral("editor"))
    , m_copiesFolder(m_folder.subFolder(QStringLiteral("copies")))
    , m_thumbsFolder(m_folder.subFolder(QStringLiteral("thumbs")))
    , m_copies(m_copiesFolder)
{
}

EditorSession::~EditorSession() = default;

bool EditorSession::isInsideWorkArea(const QString& path) const
{
    if (m_folder.contains(path)) {
        return true;
    }
    // The private folders of every running editor (and of killed ones) lie here.
    return canonicalFolder(path).startsWith(
        canonicalFolder(Folders::instance().workDir() + QStringLiteral("work/")));
}

bool EditorSession::anyModified() const
{
    return std::any_of(m_items.begin(), m_items.end(), [](const EditorItem& i) { return i.modified; });
}

int EditorSession::bitsPerChannelLost(int index) const
{
    if (index < 0 || index >= count()) {
        return 0;
    }
    const EditorItem& item = m_items[size_t(index)];
    return item.modified && item.original.bitsPerChannel > 8 ? item.original.bitsPerChannel : 0;
}

void EditorSession::clear()
{
    m_items.clear();
    m_copies.clear();
    m_folder.clear();
}

// The old session is gone even when the new picture cannot be read. A path inside the work area
// must be ruled out beforehand with isInsideWorkArea(), since clear() would delete that picture
// before it is read.
bool EditorSession::openPicture(const QString& path, QString* error)
{
    clear();
    return addPicture(path, error);
}

int EditorSession::openFolder(const QString& folder, const Progress& progress)
{
    QDir dir(folder);
    QStringList names;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files)) {
        if (isEditablePictureName(entry.fileName())) {
            names << entry.fileName();
        }
    }
    // A folder without editable pictures returns before clear(), so the pictures already open
    // stay.
    if (names.isEmpty()) {
        return 0;
    }
    std::sort(names.begin(), names.end(), naturalLess);
    clear();
    const int total = int(names.size());
    for (int i = 0; i < total; ++i) {
        // Stopping keeps the pictures added so far. The return value is still the number found, so
        // count() must be asked for how many were really opened.
        if (progress && !progress(i, total, names[i])) {
            break;
        }
        addPicture(dir.absoluteFilePath(names[i]), nullptr);
    }
    return total;
}

int EditorSession::openPictures(const QStringList& paths, const Progress& progress)
{
    // As with an empty folder, an empty list of paths leaves the current session as it is.
    if (paths.isEmpty()) {
        return 0;
    }
    clear();
    const int total = int(paths.size());
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total, QFileInfo(paths[i]).fileName())) {
            break;
        }
        addPicture(QFileInfo(paths[i]).absoluteFilePath(), nullptr);
    }
    return total;
}

bool EditorSession::addPicture(const QString& path, QString* error)
{
    try {
        // Made again after a clear-up.
        m_folder.subFolder(QStringLiteral("copies"));
        m_folder.subFolder(QStringLiteral("thumbs"));
        const WorkCopy copy = m_copies.create(path);
        EditorItem item;
        item.sourcePath = copy.sourcePath;
        item.workCopyPath = copy.workCopyPath;
        item.displayName = copy.displayName;
        item.original = copy.original;
        // The thumbnail needs only a small picture: the copy is reduced while it is decoded.
        makeThumbnail(item,
            loadPictureFitted(
                copy.workCopyPath, QSize(kEditorThumbnailHeight * 40, kEditorThumbnailHeight * 2)));
        // A FileError from copying or decoding skips this line, so no half-filled entry appears. A
        // thumbnail that could not be saved does not prevent the entry; its thumbPath just stays
        // empty.
        m_items.push_back(item);
        return true;
    } catch (const FileError& e) {
        if (error) {
            *error = e.reason();
        }
        return false;
    }
}

bool EditorSession::makeThumbnail(EditorItem& item, const QImage& picture)
{
    // Each version of a picture gets its own numbered thumbnail, so that a
    // list showing the old one never keeps it from the new picture.
    const QString name = QFileInfo(item.workCopyPath).fileName();
    QString numbered;
    for (int n = 1;; ++n) {
        // The last four characters are taken as the ending, "p1.bmp" giving "p1" and ".bmp", so
        // the working copy's name must end in a dot and three letters.
        numbered = m_thumbsFolder
            + fittedFileName(QStringLiteral("_THUMB_") + QString::number(n), name.chopped(4), name.right(4));
        if (!QFileInfo::exists(numbered)) {
            break;
        }
    }
    try {
        savePicture(makeEditorThumbnail(picture), numbered, SaveFormat::Jpeg422, JpegQualityFactor::Factor4,
            Durability::Replaceable);
    } catch (const FileError&) {
        return false;
    }
    // The old thumbnail goes only after the new one is saved; on failure the entry still points to
    // an existing file.
    if (!item.thumbPath.isEmpty()) {
        QFile::remove(item.thumbPath);
    }
    item.thumbPath = numbered;
    return true;
}

// A bad index and a read error both give a null picture, without a reason; writeBack() therefore
// loads the copy itself to be able to report one.
QImage EditorSession::loadWorkCopy(int index) const
{
    if (index < 0 || index >= count()) {
        return QImage();
    }
    try {
        return loadPicture(m_items[size_t(index)].workCopyPath);
    } catch (const FileError&) {
        return QImage();
    }
}

bool EditorSession::commit(int index, const QImage& picture, QString* error)
{
    // A bad index or a null picture fails without filling `error`.
    if (index < 0 || index >= count() || picture.isNull()) {
        return false;
    }
    EditorItem& item = m_items[size_t(index)];
    try {
        savePicture(picture, item.workCopyPath, SaveFormat::Bmp32, JpegQualityFactor::Factor4,
            Durability::Replaceable);
    } catch (const FileError& e) {
        if (error) {
            *error = e.reason();
        }
        return false;
    }
    // The flag is set only once the copy holds the new picture. A failed thumbnail is ignored from
    // here on, because the change itself is already stored.
    item.modified = true;
    makeThumbnail(item, picture);
    return true;
}

TransparencyLoss EditorSession::transparencyLoss(int index) const
{
    if (index < 0 || index >= count()) {
        return TransparencyLoss::None;
    }
    const EditorItem& item = m_items[size_t(index)];
    // An unchanged entry is never written by writeBack(), so nothing can be lost.
    if (!item.modified || !item.original.transparent) {
        return TransparencyLoss::None;
    }
    const QImage copy = loadWorkCopy(index);
    // The prefix vx:: is needed, as the method's own name hides the free function that compares
    // the copy with the source's format.
    return hasTransparency(copy) ? vx::transparencyLoss(copy, item.original.format) : TransparencyLoss::All;
}

bool EditorSession::writeBack(int index, QString* error)
{
    if (index < 0 || index >= count()) {
        return false;
    }
    EditorItem& item = m_items[size_t(index)];
    // An unchanged entry counts as success, so a caller can run through all entries without
    // checking the flag.
    if (!item.modified) {
        return true;
    }
    try {
        writePictureBack(loadPicture(item.workCopyPath), item.sourcePath, JpegQualityFactor::Factor4,
            item.original.metadataNotKept);
    } catch (const FileError& e) {
        if (error) {
            *error = e.path().isEmpty() ? e.reason() : e.path() + QStringLiteral(": ") + e.reason();
        }
        return false;
    }
    // Cleared only after the source was written, so a failed attempt can be repeated; after a
    // success further calls do nothing until the next commit().
    item.modified = false;
    return true;
}

} // namespace vx
