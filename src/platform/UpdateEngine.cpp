/*
 * Finds out over HTTPS whether a newer setup is on offer, downloads it and accepts it after its
 * Ed25519 signature has been verified. CheckForUpdate fetches and parses the information file; the
 * UpdateInfo it fills is what DownloadUpdate needs for the address, the size limit and the signed
 * message. Both transfer through get, whose curl callbacks share a Sink with the caller: it
 * carries the target, the limit and the reason for a stop. DownloadUpdate settles the key, the
 * folder and the signature file before the large transfer, then verifies the setup from disk.
 * Errors travel back as an UpdateFailure with a detail text.
 */
#include "platform/UpdateEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

constexpr qint64 kInfoLimit = 64 * 1024;
// Leaves room for a signature stored as base64 text: 64 bytes become 88 characters, plus a line
// end.
constexpr qint64 kSignatureLimit = 1024;
constexpr int kSignatureSize = 64;

// The name is appended to the server folder's address, so it must stay a single path part.
// "setup-1.2.run" passes; "a/b", ".hidden" and "a..b" do not.
bool isPlainServerFileName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]{0,127}$"));
    return plain.match(name).hasMatch() && name != QLatin1String("..") && !name.contains(QLatin1String(".."));
}

bool isReservedHost(const QString& host)
{
    const QString h = host.toLower();
    for (const char* domain : { "example.com", "example.net", "example.org" }) {
        const QString d = QString::fromLatin1(domain);
        // The dot in front keeps the match to whole labels: "update.example.com" is reserved,
        // "myexample.com" is not.
        if (h == d || h.endsWith(QLatin1Char('.') + d)) {
            return true;
        }
    }
    // Section -1 is the last label; a host without a dot is its own last label, so plain "test"
    // counts as reserved too.
    const QString tld = h.section(QLatin1Char('.'), -1);
    return tld == QLatin1String("example") || tld == QLatin1String("invalid") || tld == QLatin1String("test");
}

// Threads that start their first transfer at the same time wait here until the one global
// initialisation is done.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where the bytes of one transfer go: into memory (up to a limit) or into an
// open file (up to the announced size).
struct Sink {
    // When set, the bytes are appended here and fd is not used.
    QByteArray* memory = nullptr;
    int fd = -1;
    // Serves twice: as the cap on the bytes accepted and as the total handed to progress.
    qint64 limit = 0;
    // Grows after a block has been stored completely, so that DownloadUpdate can compare it with
    // the announced size.
    qint64 received = 0;
    // Tells an oversized answer from a failed write; curl reports both as CURLE_WRITE_ERROR.
    bool tooLong = false;
    bool writeError = false;
    // Not owned, like memory and cancel: what they point to must outlive the transfer.
    const std::function<void(qint64, qint64)>* progress = nullptr;
    const std::atomic<bool>* cancel = nullptr;
};

// Returning fewer bytes than were handed in makes curl end the transfer, so 0 is the way to stop
// it.
size_t writeToSink(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    // Tested before storing, so nothing beyond the limit is kept: with a limit of 1024 and 1000
    // received, a block of 24 passes and one of 25 is refused.
    if (sink->received + static_cast<qint64>(bytes) > sink->limit) {
        sink->tooLong = true;
        return 0;
    }
    if (sink->memory) {
        sink->memory->append(data, static_cast<qsizetype>(bytes));
    } else {
        size_t written = 0;
        // write may take just part of the block; the loop goes on with the rest.
        while (written < bytes) {
            const ssize_t n = ::write(sink->fd, data + written, bytes - written);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // A result of 0 counts as a failure too, otherwise the loop could spin without getting
            // further.
            if (n <= 0) {
                sink->writeError = true;
                return 0;
            }
            written += static_cast<size_t>(n);
        }
    }
    sink->received += static_cast<qint64>(bytes);
    return bytes;
}

// curl calls this repeatedly, also while no data arrives, so a cancel takes effect during a
// stalled transfer. A non-zero return ends it with CURLE_ABORTED_BY_CALLBACK, which get turns into
// Cancelled.
int transferProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* sink = static_cast<Sink*>(user);
    if (sink->cancel && sink->cancel->load()) {
        return 1;
    }
    // The second test is for an empty function, DownloadUpdate's default; calling one would throw.
    if (sink->progress && *sink->progress) {
        (*sink->progress)(sink->received, sink->limit);
    }
    return 0;
}

struct Transfer {
    UpdateFailure failure = UpdateFailure::None;
    QString detail;
};

// One HTTPS GET. Certificates and host names are always verified; only https
// is allowed, also for redirections.
Transfer get(const QString& url, const QString& caFile, Sink& sink)
{
    initCurlOnce();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        return { UpdateFailure::HostUnreachable, QStringLiteral("curl") };
    }
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toUtf8();
    const QByteArray ca = QFile::encodeName(caFile);
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate's name matches the host.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    }
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
    // Together with the next option: less than 1 byte per second for 30 seconds ends the transfer.
    // There is no limit on the total time, so a slow but steady download can finish.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Vilmorix-Update");
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeToSink);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    // Despite its name this must be 0, or curl never calls transferProgress.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, transferProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);
    // Refuses an answer whose announced length is over the limit before its body is read; where
    // the server announces none, writeToSink enforces the limit.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limit));

    const CURLcode code = curl_easy_perform(c);
    const QString text
        = errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(code));
    switch (code) {
    case CURLE_OK:
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        return { UpdateFailure::Cancelled, QString() };
    case CURLE_FILESIZE_EXCEEDED:
        return { UpdateFailure::Corrupt, url };
    case CURLE_WRITE_ERROR:
        if (sink.tooLong) {
            return { UpdateFailure::Corrupt, url };
        }
        return { UpdateFailure::WriteFailed, text };
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return { UpdateFailure::HostUnreachable, text };
    // Bytes already received prove that the host was reached, so the same timeout then means a
    // broken connection.
    case CURLE_OPERATION_TIMEDOUT:
        return { sink.received > 0 ? UpdateFailure::ConnectionLost : UpdateFailure::HostUnreachable, text };
    default:
        return { UpdateFailure::ConnectionLost, text };
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // curl reports an error page as CURLE_OK, and its body has already gone into the sink. The
    // caller must therefore drop what it received whenever a failure comes back.
    if (status != 200) {
        return { UpdateFailure::NotFound, url };
    }
    return {};
}

Transfer getIntoMemory(const QString& url, const QString& caFile, qint64 limit, QByteArray& into,
    const std::atomic<bool>* cancel)
{
    Sink sink;
    sink.memory = &into;
    sink.limit = limit;
    sink.cancel = cancel;
    return get(url, caFile, sink);
}

// The caller must look at ok, not at the bytes: after a read error the result may hold part of the
// file.
QByteArray readLimited(const QString& path, qint64 limit, bool* ok)
{
    QFile file(path);
    *ok = false;
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    *ok = file.error() == QFileDevice::NoError;
    return bytes;
}

} // namespace

// Unknown keys and lines without a key are skipped, and of a repeated key the last one counts.
// Trimming each line also takes off the '\r' of Windows line ends.
std::optional<UpdateInfo> ParseUpdateInfo(const QByteArray& text)
{
    UpdateInfo info;
    bool sizeSeen = false;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // -1 means no '=', 0 an empty key.
        if (eq <= 0) {
            continue;
        }
        const QString key = line.left(eq).trimmed().toLower();
        // Splits at the first '=' alone, so a page address with '=' in its query stays whole.
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("version")) {
            info.version = NormalizeVersion(value);
        } else if (key == QLatin1String("file")) {
            info.fileName = value;
        } else if (key == QLatin1String("size")) {
            bool ok = false;
            info.size = value.toLongLong(&ok);
            // A value such as "12 kB" clears this again, even after a good Size line.
            sizeSeen = ok;
        } else if (key == QLatin1String("page")) {
            info.page = value;
        }
    }
    // "1" and "1.2.10" pass; an empty text, "1." and "1.2b" do not.
    static const QRegularExpression versionForm(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    if (!versionForm.match(info.version).hasMatch() || !isPlainServerFileName(info.fileName) || !sizeSeen
        || info.size <= 0) {
        return std::nullopt;
    }
    // The page may be missing, but one that is present and unacceptable rejects the whole
    // information file.
    if (!info.page.isEmpty()) {
        const QUrl page(info.page, QUrl::StrictMode);
        if (!page.isValid() || page.scheme() != QLatin1String("https") || page.host().isEmpty()) {
            return std::nullopt;
        }
    }
    return info;
}

QString NormalizeVersion(const QString& version)
{
    QString v = version;
    v.remove(QStringLiteral("Version "), Qt::CaseInsensitive);
    return v.trimmed();
}

// A missing part counts as 0, and so does one that does not read as a number: "1.2" against
// "1.2.1" compares 0 with 1 in the third part and gives -1.
int CompareVersions(const QString& a, const QString& b)
{
    const QStringList left = NormalizeVersion(a).split(QLatin1Char('.'));
    const QStringList right = NormalizeVersion(b).split(QLatin1Char('.'));
    const qsizetype parts = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < parts; ++i) {
        const qulonglong l = i < left.size() ? left[i].toULongLong() : 0;
        const qulonglong r = i < right.size() ? right[i].toULongLong() : 0;
        if (l != r) {
            return l < r ? -1 : 1;
        }
    }
    return 0;
}

// Must match the signing side byte for byte; any change here invalidates existing signatures. From
// ParseUpdateInfo the version arrives normalized, so "Version 1.2" in the file is signed as "1.2".
QByteArray SignedUpdateMessage(const QString& version, const QByteArray& setup)
{
    return QByteArrayLiteral("Vilmorix update ") + version.toUtf8() + '\n' + setup;
}

bool VerifyEd25519(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKeyPem)
{
    if (signature.size() != kSignatureSize) {
        return false;
    }
    // The BIO reads straight from publicKeyPem's memory without a copy, so that array must stay
    // unchanged while the BIO is in use.
    std::unique_ptr<BIO, int (*)(BIO*)> bio(
        BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())), BIO_free);
    if (!bio) {
        return false;
    }
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    // A PEM file with another kind of public key, RSA for example, parses well and is turned away
    // here.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) {
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The digest stays null because Ed25519 does its own hashing; OpenSSL refuses one given here.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    // Ed25519 is verified in one call over the whole message, which is why the setup has to be in
    // memory. 0 means a mismatch and negative values an error, hence the comparison with 1.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               static_cast<size_t>(signature.size()),
               reinterpret_cast<const unsigned char*>(message.constData()),
               static_cast<size_t>(message.size()))
        == 1;
}

QString UsableServerAddress(const QString& address)
{
    QString a = address.trimmed();
    if (a.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        a = QStringLiteral("https://") + a.mid(7);
    }
    const QUrl url(a, QUrl::StrictMode);
    // File names are appended to this address; behind a query or a fragment they would no longer
    // be part of the path.
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty()
        || isReservedHost(url.host()) || !url.query().isEmpty() || !url.fragment().isEmpty()) {
        return {};
    }
    if (!a.endsWith(QLatin1Char('/'))) {
        a += QLatin1Char('/');
    }
    return a;
}

QString UpdateSetupFileName()
{
    return QStringLiteral("vilmorix-update.setup");
}

UpdateCheckResult CheckForUpdate(const UpdateSettings& settings, const std::atomic<bool>* cancel)
{
    UpdateCheckResult result;
    const QString server = UsableServerAddress(settings.serverAddress);
    if (server.isEmpty()) {
        result.failure = UpdateFailure::NotConfigured;
        result.detail = settings.serverAddress;
        return result;
    }
    if (!isPlainServerFileName(settings.infoFileName)) {
        result.failure = UpdateFailure::BadInfo;
        result.detail = settings.infoFileName;
        return result;
    }
    const QString url = server + settings.infoFileName;
    QByteArray text;
    const Transfer t = getIntoMemory(url, settings.caFile, kInfoLimit, text, cancel);
    if (t.failure != UpdateFailure::None) {
        // For this small file Corrupt means it exceeded kInfoLimit, so it is reported as a bad
        // information file.
        result.failure = t.failure == UpdateFailure::Corrupt ? UpdateFailure::BadInfo : t.failure;
        result.detail = t.detail;
        return result;
    }
    const std::optional<UpdateInfo> info = ParseUpdateInfo(text);
    if (!info) {
        result.failure = UpdateFailure::BadInfo;
        result.detail = url;
        return result;
    }
    // Filled in whether or not the version is newer; the caller has to look at newer.
    result.info = *info;
    result.newer = CompareVersions(info->version, settings.version) > 0;
    return result;
}

UpdateDownloadResult DownloadUpdate(const UpdateSettings& settings, const UpdateInfo& info,
    const std::function<void(qint64, qint64)>& progress, const std::atomic<bool>* cancel)
{
    UpdateDownloadResult result;
    // Leaves result.file empty, so a path is handed out on success alone.
    const auto fail = [&result](UpdateFailure failure, const QString& detail) {
        result.failure = failure;
        result.detail = detail;
        return result;
    };
    const QString server = UsableServerAddress(settings.serverAddress);
    if (server.isEmpty()) {
        return fail(UpdateFailure::NotConfigured, settings.serverAddress);
    }
    // info comes from the caller and need not have gone through ParseUpdateInfo, so name and size
    // are checked again.
    if (!isPlainServerFileName(info.fileName) || info.size <= 0) {
        return fail(UpdateFailure::BadInfo, info.fileName);
    }
    bool keyRead = false;
    // Read before anything is transferred: without the key no download could be verified.
    const QByteArray key = readLimited(settings.publicKeyFile, 16 * 1024, &keyRead);
    if (!keyRead) {
        return fail(UpdateFailure::KeyMissing, settings.publicKeyFile);
    }
    QString folder = settings.downloadFolder;
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    if (!MakePrivateFolder(folder)) {
        return fail(UpdateFailure::WriteFailed, folder);
    }
    const QString url = server + info.fileName;

    QByteArray signature;
    // Fetched before the setup, so that a missing signature file does not cost the large download.
    const Transfer s
        = getIntoMemory(url + QStringLiteral(".sig"), settings.caFile, kSignatureLimit, signature, cancel);
    if (s.failure != UpdateFailure::None) {
        return fail(s.failure == UpdateFailure::Corrupt ? UpdateFailure::Corrupt : s.failure,
            s.failure == UpdateFailure::Corrupt ? url : s.detail);
    }
    // Exactly 64 bytes are taken as the raw signature, anything else is tried as base64. If that
    // does not give 64 bytes either, VerifyEd25519 refuses it.
    if (signature.size() != kSignatureSize) {
        signature = QByteArray::fromBase64(signature.trimmed());
    }

    // The setup always gets our own name; whatever lies there is replaced,
    // never written through (no links followed).
    const QString path = folder + UpdateSetupFileName();
    const QByteArray nativePath = QFile::encodeName(path);
    ::unlink(nativePath.constData());
    // O_EXCL makes this fail if something has appeared under the name since the unlink, instead of
    // opening it.
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return fail(UpdateFailure::WriteFailed, path);
    }
    Sink sink;
    sink.fd = fd;
    sink.limit = info.size;
    sink.progress = &progress;
    sink.cancel = cancel;
    const Transfer t = get(url, settings.caFile, sink);
    // Done before the close, so that write errors the system reports late still count as a failed
    // write.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    const auto discard = [&] { ::unlink(nativePath.constData()); };
    if (t.failure != UpdateFailure::None) {
        discard();
        return fail(t.failure, t.detail);
    }
    if (!synced || sink.writeError) {
        discard();
        return fail(UpdateFailure::WriteFailed, path);
    }
    // A transfer can end without an error and still be short: 990 bytes of an announced 1000 count
    // as a lost connection.
    if (sink.received != info.size) {
        discard();
        return fail(sink.received < info.size ? UpdateFailure::ConnectionLost : UpdateFailure::Corrupt, url);
    }
    // The check reads back what lies on disk: those are the bytes the updater gets.
    bool setupRead = false;
    const QByteArray setup = readLimited(path, info.size, &setupRead);
    if (!setupRead || setup.size() != info.size
        || !VerifyEd25519(SignedUpdateMessage(info.version, setup), signature, key)) {
        discard();
        return fail(UpdateFailure::Corrupt, url);
    }
    result.file = path;
    return result;
}

bool MakePrivateFolder(const QString& folder)
{
    QString f = folder;
    // With a final '/', lstat would follow a symbolic link and report the folder behind it. The
    // size test keeps "/" itself.
    while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) {
        f.chop(1);
    }
    const QByteArray native = QFile::encodeName(f);
    const QFileInfo parent(QFileInfo(f).absolutePath());
    // Missing parents get the usual permissions; the restriction to the owner applies to the last
    // folder.
    if (!parent.exists() && !QDir().mkpath(parent.absoluteFilePath())) {
        return false;
    }
    // Created with 0700 at once, so it is never open to others in between. One that already exists
    // is accepted here and judged by the checks below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat st { };
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return false;
    }
    // An existing folder may have had wider permissions, and the umask may have taken some from a
    // new one.
    return ::chmod(native.constData(), 0700) == 0;
}

// Exchanging files by deleting or renaming needs write permission on the folder, so that is what
// is asked; the files' own permissions are not looked at. A folder that does not exist gives
// false.
bool ProgramFolderWritable(const QString& programFolder)
{
    return ::access(QFile::encodeName(programFolder).constData(), W_OK) == 0;
}

} // namespace vx
