#include "show/Backup.h"

#include "common/PathUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace vx {

namespace {

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

void setError(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
}

QString zipErrorText(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

// Files that are compressed already are stored: deflating them costs time and gains nothing.
bool isCompressedAlready(const QString& name)
{
    static const QStringList kSuffixes
        = { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
              QStringLiteral("mp3"), QStringLiteral("mp4"), QStringLiteral("m4a"), QStringLiteral("ogg"),
              QStringLiteral("wma"), QStringLiteral("wmv"), QStringLiteral("avi"), QStringLiteral("mpg"),
              QStringLiteral("mpeg"), QStringLiteral("flv"), QStringLiteral("vob"), QStringLiteral("zip"),
              QStringLiteral("7z"), QStringLiteral("gz"), QStringLiteral("mov") };
    return kSuffixes.contains(QFileInfo(name).suffix().toLower());
}

// The files to pack, found without following links.
struct PackEntry {
    QString path; // on disk
    QString name; // in the archive
    qint64 size = 0;
    time_t mtime = 0;
};

bool collectFiles(const QString& folder, const QString& prefix, std::vector<PackEntry>& out, QString* error)
{
    QDir dir(folder);
    if (!dir.exists()) {
        setError(error, folder + QStringLiteral(": ") + errnoText(ENOENT));
        return false;
    }
    const QStringList names
        = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        if (name.startsWith(QLatin1Char('.'))) {
            continue; // hidden: not part of a backup
        }
        const QString path = withTrailingSlash(folder) + name;
        struct stat st { };
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            setError(error, path + QStringLiteral(": ") + errnoText(errno));
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            if (!collectFiles(path, prefix + name + QLatin1Char('/'), out, error)) {
                return false;
            }
        } else if (S_ISREG(st.st_mode)) {
            out.push_back({ path, prefix + name, static_cast<qint64>(st.st_size), st.st_mtime });
        }
        // Links, sockets, pipes and devices are not packed.
    }
    return true;
}

// A zip source that reads one file on demand (libzip reads the files only when
// the archive is written), refuses to follow a link put there in the meantime,
// and tells the progress which file is being packed.
struct FileSourceState {
    PackEntry entry;
    int fd = -1;
    zip_error_t error {};
    const ArchiveProgress* progress = nullptr;
    qint64* bytesDone = nullptr;
    qint64 bytesTotal = 1;
};

zip_int64_t fileSourceCallback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto* s = static_cast<FileSourceState*>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        s->fd = ::open(QFile::encodeName(s->entry.path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (s->fd < 0) {
            zip_error_set(&s->error, ZIP_ER_OPEN, errno);
            return -1;
        }
        if (s->progress && s->progress->item) {
            s->progress->item(s->entry.name, static_cast<int>(*s->bytesDone * 100 / s->bytesTotal));
        }
        return 0;
    case ZIP_SOURCE_READ: {
        const ssize_t n = ::read(s->fd, data, len);
        if (n < 0) {
            zip_error_set(&s->error, ZIP_ER_READ, errno);
            return -1;
        }
        *s->bytesDone += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        if (s->fd >= 0) {
            ::close(s->fd);
            s->fd = -1;
        }
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(s->entry.size);
        st->mtime = s->entry.mtime;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
        if (s->fd >= 0) {
            ::close(s->fd);
        }
        zip_error_fini(&s->error);
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// The end record of a zip without entries (libzip writes no file for an empty archive).
bool writeEmptyZip(const QString& zipPath, QString* error)
{
    static const char kEmpty[22] = { 'P', 'K', 5, 6 };
    QFile f(zipPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write(kEmpty, sizeof kEmpty) != sizeof kEmpty) {
        setError(error, zipPath + QStringLiteral(": ") + f.errorString());
        return false;
    }
    return true;
}

bool packEntries(const std::vector<PackEntry>& entries, const QString& zipPath,
    const ArchiveProgress& progress, bool storeAll, QString* error)
{
    if (entries.empty()) {
        QFile::remove(zipPath);
        return writeEmptyZip(zipPath, error);
    }
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        setError(error, zipPath + QStringLiteral(": ") + QString::fromLocal8Bit(zip_error_strerror(&e)));
        zip_error_fini(&e);
        return false;
    }
    qint64 total = 0;
    for (const PackEntry& e : entries) {
        total += e.size;
    }
    qint64 done = 0;
    for (const PackEntry& e : entries) {
        auto* state = new FileSourceState;
        state->entry = e;
        zip_error_init(&state->error);
        state->progress = &progress;
        state->bytesDone = &done;
        state->bytesTotal = qMax<qint64>(1, total);
        zip_source_t* source = zip_source_function(archive, fileSourceCallback, state);
        if (!source) {
            delete state;
            setError(error, zipErrorText(archive));
            zip_discard(archive);
            return false;
        }
        const QByteArray name = e.name.toUtf8();
        const zip_int64_t index
            = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            setError(error, e.name + QStringLiteral(": ") + zipErrorText(archive));
            zip_discard(archive);
            return false;
        }
        const bool store = storeAll || isCompressedAlready(e.name);
        zip_set_file_compression(
            archive, static_cast<zip_uint64_t>(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // libzip writes into a temporary file beside zipPath and renames it when complete.
    if (zip_close(archive) != 0) {
        setError(error, zipPath + QStringLiteral(": ") + zipErrorText(archive));
        zip_discard(archive);
        return false;
    }
    if (progress.item) {
        progress.item(QString(), 100);
    }
    return true;
}

// The parts of an entry name, or empty when the name may not be unpacked.
QStringList safeEntryParts(const QString& rawName, bool* isFolder)
{
    QString name = rawName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/')); // written by some Windows programs
    *isFolder = name.endsWith(QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0))) {
        return {};
    }
    QStringList parts = name.split(QLatin1Char('/'));
    if (*isFolder) {
        parts.removeLast();
    }
    if (parts.isEmpty()) {
        return {};
    }
    if (parts.first().endsWith(QLatin1Char(':'))) {
        return {}; // a drive
    }
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) {
            return {};
        }
    }
    return parts;
}

struct PlannedEntry {
    zip_uint64_t index = 0;
    QString relative;
    bool folder = false;
    zip_uint64_t size = 0;
    time_t mtime = 0;
};

bool writeEntry(zip_t* archive, const PlannedEntry& e, const QString& path, QString* error)
{
    zip_file_t* file = zip_fopen_index(archive, e.index, 0);
    if (!file) {
        setError(error, e.relative + QStringLiteral(": ") + zipErrorText(archive));
        return false;
    }
    const QByteArray nativePath = QFile::encodeName(path);
    ::unlink(nativePath.constData()); // a file of the same name is replaced, a link never written through
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, path + QStringLiteral(": ") + errnoText(errno));
        zip_fclose(file);
        return false;
    }
    std::vector<char> buffer(1 << 20);
    zip_uint64_t written = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
        if (n < 0) {
            // Also where the data does not match its CRC.
            setError(
                error, e.relative + QStringLiteral(": ") + QString::fromLocal8Bit(zip_file_strerror(file)));
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        const char* p = buffer.data();
        zip_int64_t left = n;
        while (left > 0) {
            const ssize_t w = ::write(fd, p, static_cast<size_t>(left));
            if (w < 0) {
                if (errno == EINTR) {
                    continue;
                }
                setError(error, path + QStringLiteral(": ") + errnoText(errno));
                ok = false;
                break;
            }
            p += w;
            left -= w;
        }
        if (!ok) {
            break;
        }
        written += static_cast<zip_uint64_t>(n);
    }
    zip_fclose(file);
    if (ok && written != e.size) {
        setError(error, e.relative + QStringLiteral(": the file is shorter than the archive says"));
        ok = false;
    }
    if (ok && e.mtime > 0) {
        const struct timespec times[2] = { { e.mtime, 0 }, { e.mtime, 0 } };
        ::futimens(fd, times);
    }
    if (::close(fd) != 0 && ok) {
        setError(error, path + QStringLiteral(": ") + errnoText(errno));
        ok = false;
    }
    return ok;
}

// Moves every entry of one folder into another; on failure the moved ones go back.
bool moveEntries(const QString& from, const QString& to, bool hiddenOnly, QString* error)
{
    const QStringList names
        = QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    QStringList moved;
    for (const QString& name : names) {
        if (hiddenOnly && !name.startsWith(QLatin1Char('.'))) {
            continue;
        }
        const QString source = withTrailingSlash(from) + name;
        const QString target = withTrailingSlash(to) + name;
        if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
            setError(error, source + QStringLiteral(": ") + errnoText(errno));
            for (const QString& back : moved) {
                ::rename(QFile::encodeName(withTrailingSlash(to) + back).constData(),
                    QFile::encodeName(withTrailingSlash(from) + back).constData());
            }
            return false;
        }
        moved << name;
    }
    return true;
}

// Puts every file below staged into target (same names, same sub-folders),
// replacing files of the same names. Renames stay on one file system.
bool mergeFiles(const QString& staged, const QString& target, QString* error)
{
    QDir().mkpath(target);
    const QStringList names = QDir(staged).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    bool ok = true;
    for (const QString& name : names) {
        const QString source = withTrailingSlash(staged) + name;
        const QString dest = withTrailingSlash(target) + name;
        const QFileInfo info(source);
        if (info.isDir() && !info.isSymLink()) {
            const QFileInfo existing(dest);
            if (existing.isSymLink() || (existing.exists() && !existing.isDir())) {
                setError(error, dest + QStringLiteral(": not a folder"));
                ok = false;
                continue;
            }
            ok = mergeFiles(source, dest, error) && ok;
        } else if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(dest).constData())
            != 0) {
            setError(error, dest + QStringLiteral(": ") + errnoText(errno));
            ok = false;
        }
    }
    return ok;
}

// A private folder (mode 0700) beside folder, on its file system.
std::unique_ptr<QTemporaryDir> privateFolderBeside(const QString& folder, const QString& purpose)
{
    const QFileInfo info(withoutTrailingSlash(folder));
    auto dir = std::make_unique<QTemporaryDir>(info.absolutePath() + QStringLiteral("/.") + info.fileName()
        + QLatin1Char('-') + purpose + QStringLiteral("-XXXXXX"));
    if (!dir->isValid()) {
        return nullptr;
    }
    dir->setAutoRemove(false); // removed with deleteTree, which never follows links
    return dir;
}

} // namespace

QString BackupFileName(const QString& chosenPath, const QString& language, const QDateTime& now)
{
    const QFileInfo info(chosenPath);
    QString name = info.fileName();
    name.remove(QStringLiteral(".zip"), Qt::CaseInsensitive);
    const QString folder = chosenPath.contains(QLatin1Char('/')) ? withTrailingSlash(info.path()) : QString();
    const QDate d = now.date();
    return folder + name
        + (language == QLatin1String("GERMAN") ? QStringLiteral("_Vilmorix_Backup_")
                                               : QStringLiteral("_Brindelix_Backup_"))
        + QStringLiteral("%1_%2_%3_").arg(d.year()).arg(d.month()).arg(d.day())
        + now.time().toString(QStringLiteral("HH-mm-ss")) + QStringLiteral(".zip");
}

bool ZipFolder(const QString& base, const QString& zipPath, const ArchiveProgress& progress, QString* error)
{
    std::vector<PackEntry> entries;
    if (!collectFiles(base, QString(), entries, error)) {
        return false;
    }
    return packEntries(entries, zipPath, progress, false, error);
}

bool ZipFilesByName(
    const QStringList& files, const QString& zipPath, const ArchiveProgress& progress, QString* error)
{
    std::vector<PackEntry> entries;
    for (const QString& path : files) {
        struct stat st { };
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            setError(error, path + QStringLiteral(": not a file"));
            return false;
        }
        entries.push_back({ path, QFileInfo(path).fileName(), static_cast<qint64>(st.st_size), st.st_mtime });
    }
    return packEntries(entries, zipPath, progress, true, error);
}

namespace {

zip_t* openArchive(const QString& zipPath, QString* error)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        setError(error, zipPath + QStringLiteral(": ") + QString::fromLocal8Bit(zip_error_strerror(&e)));
        zip_error_fini(&e);
    }
    return archive;
}

// Unpacks an open archive (named zipPath in messages); the caller closes it.
bool extractOpened(zip_t* archive, const QString& zipPath, const QString& target,
    const ArchiveProgress& progress, QString* error)
{
    const auto closeArchive = [] {};

    // Check every entry before the first one is written.
    std::vector<PlannedEntry> plan;
    zip_uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0
            || !(st.valid & ZIP_STAT_NAME)) {
            setError(error, zipPath + QStringLiteral(": ") + zipErrorText(archive));
            closeArchive();
            return false;
        }
        const QString rawName = QString::fromUtf8(st.name);
        bool folder = false;
        const QStringList parts = safeEntryParts(rawName, &folder);
        if (parts.isEmpty()) {
            setError(error, zipPath + QStringLiteral(": refused entry name \"") + rawName + QLatin1Char('"'));
            closeArchive();
            return false;
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, static_cast<zip_uint64_t>(i), 0, &system, &attributes)
                == 0
            && system == ZIP_OPSYS_UNIX) {
            const mode_t mode = static_cast<mode_t>(attributes >> 16);
            const mode_t type = mode & S_IFMT;
            if (type != 0 && type != S_IFREG && type != S_IFDIR) {
                setError(error,
                    zipPath + QStringLiteral(": refused link or special file \"") + rawName
                        + QLatin1Char('"'));
                closeArchive();
                return false;
            }
            if (type == S_IFDIR) {
                folder = true;
            }
        }
        PlannedEntry e;
        e.index = static_cast<zip_uint64_t>(i);
        e.relative = parts.join(QLatin1Char('/'));
        e.folder = folder;
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.mtime = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
        total += e.size;
        plan.push_back(e);
    }

    const QString root = withTrailingSlash(QFileInfo(target).absoluteFilePath());
    if (!QDir().mkpath(root)) {
        setError(error, root + QStringLiteral(": ") + errnoText(errno));
        closeArchive();
        return false;
    }
    zip_uint64_t done = 0;
    for (const PlannedEntry& e : plan) {
        const QString path = root + e.relative;
        if (progress.item) {
            progress.item(e.relative, total ? static_cast<int>(done * 100 / total) : 0);
        }
        // Every folder on the way is a real folder made here: no entry can be a link.
        const QString folder = e.folder ? path : QFileInfo(path).path();
        if (!QDir().mkpath(folder) || QFileInfo(folder).isSymLink()) {
            setError(error, folder + QStringLiteral(": cannot make the folder"));
            closeArchive();
            return false;
        }
        if (!e.folder && !writeEntry(archive, e, path, error)) {
            closeArchive();
            return false;
        }
        done += e.size;
    }
    if (progress.item) {
        progress.item(QString(), 100);
    }
    return true;
}

// Reads every entry to its end, so that each one's CRC is checked, writing nothing.
bool verifyEntries(zip_t* archive, const QString& zipPath, QString* error)
{
    std::vector<char> buffer(1 << 20);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!file) {
            setError(error, zipPath + QStringLiteral(": ") + zipErrorText(archive));
            return false;
        }
        zip_int64_t n = 0;
        while ((n = zip_fread(file, buffer.data(), buffer.size())) > 0) { }
        if (n < 0) {
            setError(error, zipPath + QStringLiteral(": ") + QString::fromLocal8Bit(zip_file_strerror(file)));
            zip_fclose(file);
            return false;
        }
        zip_fclose(file);
    }
    return true;
}

// The entry of the outer file as an archive of its own, read in place where
// it is stored uncompressed, else unpacked into folder first. Null on failure.
zip_t* openInner(zip_t* outer, zip_uint64_t index, const QString& name, const QString& folder, QString* error)
{
    zip_stat_t st;
    if (zip_stat_index(outer, index, 0, &st) == 0 && (st.valid & ZIP_STAT_COMP_METHOD)
        && st.comp_method == ZIP_CM_STORE) {
        if (zip_source_t* source = zip_source_zip(outer, outer, index, 0, 0, -1)) {
            zip_error_t e;
            zip_error_init(&e);
            zip_t* inner = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &e);
            zip_error_fini(&e);
            if (inner) {
                return inner;
            }
            zip_source_free(source);
        }
    }
    PlannedEntry entry;
    entry.index = index;
    entry.relative = name;
    entry.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    const QString path = withTrailingSlash(folder) + name;
    QDir().mkpath(folder);
    if (!writeEntry(outer, entry, path, error)) {
        return nullptr;
    }
    return openArchive(path, error);
}

} // namespace

bool ExtractZip(
    const QString& zipPath, const QString& target, const ArchiveProgress& progress, QString* error)
{
    zip_t* archive = openArchive(zipPath, error);
    if (!archive) {
        return false;
    }
    const bool ok = extractOpened(archive, zipPath, target, progress, error);
    zip_discard(archive);
    return ok;
}

bool DeleteFolderContents(const QString& folder)
{
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty()) {
        return true;
    }
    const QString base = withTrailingSlash(trimmed);
    const QStringList names
        = QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        const QString path = base + name;
        struct stat st { };
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode) && !name.startsWith(QLatin1Char('.'))) {
            DeleteFolderContents(path);
            if (::rmdir(QFile::encodeName(path).constData()) != 0) {
                return false;
            }
        } else if (!S_ISDIR(st.st_mode)) {
            ::unlink(QFile::encodeName(path).constData()); // a link goes as a link
        }
    }
    return true;
}

BackupResult MakeBackup(const QString& showsRoot, const QString& dataFolder, const QString& backupFile,
    const ArchiveProgress& progress)
{
    BackupResult result;
    const auto note = [&result](const QString& text) {
        result.detail += (result.detail.isEmpty() ? QString() : QStringLiteral("\n")) + text;
    };
    const std::unique_ptr<QTemporaryDir> work = privateFolderBeside(backupFile, QStringLiteral("backup"));
    if (!work) {
        result.showsFailed = result.settingsFailed = result.backupFailed = true;
        note(backupFile + QStringLiteral(": no private work folder beside it"));
        return result;
    }
    const QString showsZip = work->filePath(kShowsZipName);
    const QString settingsZip = work->filePath(kSettingsZipName);
    QString error;
    if (!ZipFolder(showsRoot, showsZip, progress, &error)) {
        result.showsFailed = true;
        note(error);
    }
    if (!ZipFolder(dataFolder, settingsZip, progress, &error)) {
        result.settingsFailed = true;
        note(error);
    }
    if (result.showsFailed || result.settingsFailed) {
        result.backupFailed = true;
    } else if (!ZipFilesByName({ showsZip, settingsZip }, backupFile, progress, &error)) {
        result.backupFailed = true;
        note(error);
    }
    deleteTree(work->path());
    return result;
}

RestoreResult RestoreBackup(const QString& backupFile, const QString& showsRoot, const QString& dataFolder,
    const ArchiveProgress& progress, const std::function<void()>& beforeChange)
{
    RestoreResult result;
    const auto note = [&result](const QString& text) {
        result.detail += (result.detail.isEmpty() ? QString() : QStringLiteral("\n")) + text;
    };
    QString root = withoutTrailingSlash(QFileInfo(showsRoot).absoluteFilePath());
    QString data = withoutTrailingSlash(QFileInfo(dataFolder).absoluteFilePath());
    QDir().mkpath(root);
    QDir().mkpath(data);
    // A shows root that is a link to a folder elsewhere is replaced there, and stays a link.
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    const QString realData = QFileInfo(data).canonicalFilePath();
    if (!realRoot.isEmpty()) {
        root = realRoot;
    }
    if (!realData.isEmpty()) {
        data = realData;
    }

    const std::unique_ptr<QTemporaryDir> work = privateFolderBeside(root, QStringLiteral("restore"));
    if (!work) {
        result.accessError = true;
        note(root + QStringLiteral(": no private work folder beside it"));
        return result;
    }
    const QString workPath = work->path();
    const auto cleanUp = [&workPath] { deleteTree(workPath); };

    QString error;
    // The whole file is read once first, so that its CRCs are checked; its
    // two parts are then read where they lie when they are stored.
    zip_t* outer = openArchive(backupFile, &error);
    if (!outer || !verifyEntries(outer, backupFile, &error)) {
        if (outer) {
            zip_discard(outer);
        }
        result.backupUnreadable = true;
        note(error);
        cleanUp();
        return result;
    }
    const auto findEntry = [outer](const QString& name) -> zip_int64_t {
        for (zip_int64_t i = 0; i < zip_get_num_entries(outer, 0); ++i) {
            const char* entry = zip_get_name(outer, static_cast<zip_uint64_t>(i), 0);
            if (entry && QString::fromUtf8(entry).compare(name, Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
        return -1;
    };
    const zip_int64_t showsIndex = findEntry(kShowsZipName);
    const zip_int64_t settingsIndex = findEntry(kSettingsZipName);
    if (showsIndex < 0 && settingsIndex < 0) {
        zip_discard(outer);
        result.backupUnreadable = true;
        note(backupFile + QStringLiteral(": holds neither ") + kShowsZipName + QStringLiteral(" nor ")
            + kSettingsZipName);
        cleanUp();
        return result;
    }
    const QString unpacked = workPath + QStringLiteral("/outer");
    const auto extractPart = [&](zip_int64_t index, const QString& name, const QString& target) {
        if (index < 0) {
            note(backupFile + QStringLiteral(": no ") + name);
            return false;
        }
        zip_t* inner = openInner(outer, static_cast<zip_uint64_t>(index), name, unpacked, &error);
        bool ok = inner != nullptr;
        if (ok) {
            ok = extractOpened(inner, name, target, progress, &error);
            zip_discard(inner);
        }
        if (!ok) {
            note(error);
        }
        return ok;
    };

    // Unpack and check both parts before anything is changed.
    const QString stagedShows = workPath + QStringLiteral("/shows");
    const bool showsReady = extractPart(showsIndex, kShowsZipName, stagedShows);
    result.showsFailed = !showsReady;

    std::unique_ptr<QTemporaryDir> dataWork;
    QString stagedSettings;
    bool settingsReady = false;
    if (settingsIndex >= 0 && !(dataWork = privateFolderBeside(data, QStringLiteral("restore")))) {
        note(data + QStringLiteral(": no private work folder beside it"));
    } else {
        stagedSettings = dataWork ? dataWork->path() + QStringLiteral("/settings") : QString();
        settingsReady = extractPart(settingsIndex, kSettingsZipName, stagedSettings);
    }
    zip_discard(outer);
    result.settingsFailed = !settingsReady;
    const auto cleanUpAll = [&] {
        cleanUp();
        if (dataWork) {
            deleteTree(dataWork->path());
        }
    };
    if (!showsReady && !settingsReady) {
        cleanUpAll();
        return result;
    }

    if (beforeChange) {
        beforeChange();
    }
    if (showsReady) {
        // The old root moves aside and the checked one takes its place.
        const QString old = workPath + QStringLiteral("/old");
        const QFile::Permissions permissions = QFile::permissions(root);
        if (::rename(QFile::encodeName(root).constData(), QFile::encodeName(old).constData()) != 0) {
            result.accessError = true;
            note(root + QStringLiteral(": ") + errnoText(errno));
            cleanUpAll();
            return result;
        }
        if (::rename(QFile::encodeName(stagedShows).constData(), QFile::encodeName(root).constData()) != 0) {
            const int code = errno;
            ::rename(QFile::encodeName(old).constData(), QFile::encodeName(root).constData());
            result.accessError = true;
            note(root + QStringLiteral(": ") + errnoText(code));
            cleanUpAll();
            return result;
        }
        QFile::setPermissions(root, permissions);
        // Hidden entries were never part of a backup: they stay with the root.
        moveEntries(old, root, true, &error);
    }
    if (settingsReady && !mergeFiles(stagedSettings, data, &error)) {
        result.settingsFailed = true;
        note(error);
    }
    cleanUpAll();
    return result;
}

} // namespace vx
