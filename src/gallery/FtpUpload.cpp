#include "gallery/FtpUpload.h"

#include "gallery/CurlCompletion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace vx {

namespace {

const QStringList kAsciiExtensions
    = { QStringLiteral(".txt"), QStringLiteral(".shtm"), QStringLiteral(".shtml"), QStringLiteral(".cgi"),
          QStringLiteral(".pl"), QStringLiteral(".htm"), QStringLiteral(".html"), QStringLiteral(".css"),
          QStringLiteral(".php"), QStringLiteral(".js"), QStringLiteral(".xml"), QStringLiteral(".csv") };

void initCurlOnce()
{
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

struct CurlMultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
using CurlMultiHandle = std::unique_ptr<CURLM, CurlMultiDeleter>;

// The longest wait between two looks at a running transfer.
constexpr int kLongestIdleMs = 10;

// One transfer of easy on multi, whose connection cache keeps the login
// between the files. Not curl_easy_perform: when the server answers the
// passive-mode request at once, the client library of this system (7.88)
// goes on to open the data connection only after its idle wait of a whole
// second, as it set no timer for that step; on a quick server that second
// came before most files. Here the transfer is driven again after at most
// kLongestIdleMs.
//
// The result is the transfer's own completion; nothing when the library
// posted none for it (the transfer could not be run or driven to its end).
std::optional<CURLcode> perform(CURLM* multi, CURL* easy)
{
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        return std::nullopt;
    }
    int running = 1;
    while (running > 0) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            break;
        }
        // Shorter timers of the library (connect, stall) still end the wait earlier.
        if (running > 0 && curl_multi_poll(multi, nullptr, 0, kLongestIdleMs, nullptr) != CURLM_OK) {
            break;
        }
    }
    const std::optional<CURLcode> result = TransferCompletion(easy, [multi] {
        int left = 0;
        return static_cast<const CURLMsg*>(curl_multi_info_read(multi, &left));
    });
    curl_multi_remove_handle(multi, easy);
    return result;
}

// Errors after which the server cannot be reached with this account at all.
bool isConnectError(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
        return true;
    default:
        return false;
    }
}

struct ProgressContext {
    std::stop_token stop;
};

int onProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<ProgressContext*>(data)->stop.stop_requested() ? 1 : 0;
}

size_t onRead(char* buffer, size_t size, size_t count, void* data)
{
    const qint64 read = static_cast<QFile*>(data)->read(buffer, qint64(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

bool isReplyCode(QStringView text)
{
    return text.size() == 3 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// True for the line that ends an answer with `code`: the code, then a blank
// or nothing.
bool endsReply(const QString& line, QStringView code)
{
    return line.startsWith(code) && (line.size() == code.size() || line[code.size()] == QLatin1Char(' '));
}

// The lines of an answer over several lines as one text: each line a sentence
// of its own, blank lines left out.
QString joinedReplyLines(const QStringList& lines)
{
    QString joined;
    for (const QString& line : lines) {
        if (line.isEmpty()) {
            continue;
        }
        if (!joined.isEmpty()) {
            joined += QStringLiteral(".!?:;,").contains(joined.back()) ? QStringLiteral(" ")
                                                                       : QStringLiteral("; ");
        }
        joined += line;
    }
    return joined;
}

// What the client's exchange with the server tells beyond its own result.
struct Exchange {
    const std::function<void(const QString&)>* trace = nullptr; // empty: no tracing
    // The server's last complete answer, in its own words; one over several
    // lines ("530-Login incorrect." ... "530 Bye") is kept whole, as one line.
    QString lastReply;
    // An answer over several lines while it comes in: its code and its lines.
    QString openCode;
    QStringList openLines;

    // Forgets the answers of an earlier transfer.
    void forget()
    {
        lastReply.clear();
        openCode.clear();
        openLines.clear();
    }

    void takeReplyLine(const QString& line)
    {
        if (openCode.isEmpty()) {
            if (line.size() > 3 && isReplyCode(QStringView(line).left(3)) && line[3] == QLatin1Char('-')) {
                openCode = line.left(3);
                openLines = { line.mid(4).trimmed() };
            } else {
                lastReply = line;
            }
            return;
        }
        // The answer ends with its code and a blank; the lines between may
        // carry the code with a hyphen, or nothing of it.
        const bool last = endsReply(line, openCode);
        const bool numbered = line.startsWith(openCode + QLatin1Char('-'));
        openLines << (last || numbered ? line.mid(4) : line).trimmed();
        if (last) {
            lastReply = openCode + QLatin1Char(' ') + joinedReplyLines(openLines);
            openCode.clear();
            openLines.clear();
        }
    }

    // The server sent the client away: "421", service not available, the
    // server closes the connection (busy, too many connections). The client
    // library reports that as a time-out, which it was not.
    bool turnedAway() const { return endsReply(lastReply, u"421"); }
};

int onDebug(CURL*, curl_infotype type, char* text, size_t size, void* data)
{
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) {
        return 0;
    }
    auto& exchange = *static_cast<Exchange*>(data);
    const QString block = QString::fromUtf8(text, qsizetype(size));
    const QString prefix = type == CURLINFO_HEADER_OUT ? QStringLiteral("> ")
        : type == CURLINFO_HEADER_IN                   ? QStringLiteral("< ")
                                                       : QStringLiteral("* ");
    for (QString line : block.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line = line.trimmed();
        if (line.isEmpty()) {
            continue;
        }
        if (type == CURLINFO_HEADER_IN) {
            exchange.takeReplyLine(line);
        }
        if (line.startsWith(QLatin1String("PASS"), Qt::CaseInsensitive)) {
            line = QStringLiteral("PASS ****");
        }
        if (*exchange.trace) {
            (*exchange.trace)(prefix + line);
        }
    }
    return 0;
}

QString urlFor(const FtpServer& server, const QString& remoteName)
{
    QString host = server.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))) {
        host = QLatin1Char('[') + host + QLatin1Char(']');
    }
    QString path;
    QString name = remoteName;
    if (name.startsWith(QLatin1Char('/'))) {
        // An absolute folder: "%2F" makes the client start from the root.
        path = QStringLiteral("%2F");
        name = name.mid(1);
    }
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        parts << QString::fromLatin1(QUrl::toPercentEncoding(part));
    }
    path += parts.join(QLatin1Char('/'));
    return QStringLiteral("ftp://%1:%2/%3").arg(host).arg(server.port).arg(path);
}

QString curlText(CURLcode code, const char* buffer)
{
    const QString detail = QString::fromUtf8(buffer).trimmed();
    return detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail;
}

// Why a transfer failed: where the server said no to the client (a refused
// login, or turned away) the server's own answer; else the client's words, or
// that it never told its end.
QString failureText(const std::optional<CURLcode>& code, const char* buffer, const Exchange& exchange)
{
    if ((code == CURLE_LOGIN_DENIED || exchange.turnedAway()) && !exchange.lastReply.isEmpty()) {
        return exchange.lastReply;
    }
    return code ? curlText(*code, buffer) : QStringLiteral("The transfer ended without a result.");
}

} // namespace

FtpTransferType FtpTransferTypeFor(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return FtpTransferType::Binary;
    }
    return kAsciiExtensions.contains(name.mid(dot)) ? FtpTransferType::Ascii : FtpTransferType::Binary;
}

QList<FtpCommand> BuildUploadList(const QString& localFolder, const QString& serverDir)
{
    QList<FtpCommand> list;
    QDir folder(localFolder);
    const QString dir = serverDir.trimmed();
    const QStringList names
        = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (name.startsWith(QLatin1Char('.'))) {
            continue;
        }
        FtpCommand command;
        command.operation = FtpOperation::Upload;
        command.localPath = folder.filePath(name);
        command.remoteName = (dir.isEmpty() ? name : dir + QLatin1Char('/') + name).toLower();
        list << command;
    }
    return list;
}

FtpUpload::FtpUpload(FtpServer server, QList<FtpCommand> commands)
    : m_server(std::move(server))
    , m_commands(std::move(commands))
    , m_results(m_commands.size())
{
}

FtpUpload::~FtpUpload()
{
    cancel();
    wait();
}

void FtpUpload::start()
{
    m_running = true;
    m_thread = std::jthread([this](std::stop_token) { run(m_stop.get_token()); });
}

void FtpUpload::wait()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void FtpUpload::cancel()
{
    m_stop.request_stop();
}

FtpSummary FtpUpload::Run()
{
    m_running = true;
    return run(m_stop.get_token());
}

QList<FtpItemResult> FtpUpload::results() const
{
    const std::lock_guard lock(m_mutex);
    return m_results;
}

FtpSummary FtpUpload::summary() const
{
    const std::lock_guard lock(m_mutex);
    return m_summary;
}

void FtpUpload::setResult(int index, FtpItemState state, const QString& message)
{
    FtpItemResult result { state, message };
    {
        const std::lock_guard lock(m_mutex);
        m_results[index] = result;
    }
    if (callbacks.item) {
        callbacks.item(index, result);
    }
}

FtpSummary FtpUpload::run(std::stop_token stop)
{
    initCurlOnce();
    auto status = [this](const QString& text) {
        if (callbacks.status) {
            callbacks.status(text);
        }
    };
    const int n = int(m_commands.size());
    FtpSummary summary;
    auto stopRest = [&](int from, const QString& why) {
        for (int i = from; i < n; ++i) {
            setResult(i, FtpItemState::NotSent, why);
        }
    };

    char errorBuffer[CURL_ERROR_SIZE] = {};
    ProgressContext progress { stop };
    Exchange exchange { &callbacks.trace, {} };
    CurlHandle curl(curl_easy_init());
    CurlMultiHandle multi(curl ? curl_multi_init() : nullptr);
    const QByteArray user = m_server.user.toUtf8();
    const QByteArray password = m_server.password.toUtf8();
    const QByteArray caFile = QFile::encodeName(m_server.caFile);
    if (curl) {
        CURL* c = curl.get();
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(m_server.connectTimeoutSeconds));
        curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_server.stallTimeoutSeconds));
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(m_server.stallTimeoutSeconds));
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &progress);
        curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
        // Active mode over TLS: the client library of this system does not secure
        // a data connection the server opens, so FTPS always runs passive.
        if (m_server.activeMode && m_server.security == FtpSecurity::Plain) {
            // The data connection comes back to the address of the control connection.
            curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
        }
        if (m_server.security == FtpSecurity::Tls) {
            curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            curl_easy_setopt(c, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
            if (!caFile.isEmpty()) {
                curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
            }
        }
        // Always read along: a refused login is told in the server's own words.
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, onDebug);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, &exchange);
    }

    auto finish = [&](FtpEnd end, const QString& error) {
        summary.end = end;
        summary.error = error;
        summary.sent = summary.failed = summary.notSent = 0;
        for (const FtpItemResult& r : results()) {
            summary.sent += r.state == FtpItemState::Sent;
            summary.failed += r.state == FtpItemState::Failed;
            summary.notSent += r.state == FtpItemState::NotSent;
        }
        {
            const std::lock_guard lock(m_mutex);
            m_summary = summary;
        }
        m_running = false;
        if (callbacks.finished) {
            callbacks.finished(summary);
        }
        return summary;
    };

    if (!curl || !multi) {
        stopRest(0, QStringLiteral("The FTP client could not be started."));
        return finish(FtpEnd::ConnectFailed, QStringLiteral("The FTP client could not be started."));
    }
    CURL* c = curl.get();

    // Connect and log in once before the first file: a wrong password or an
    // unreachable server stops the upload here.
    status(QStringLiteral("Connect with %1").arg(m_server.host.trimmed()));
    const QByteArray rootUrl = urlFor(m_server, QString()).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, rootUrl.constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    // One transfer with its own answers only: an error buffer and a last
    // answer of an earlier one are no reason for this one.
    auto transfer = [&] {
        errorBuffer[0] = '\0';
        exchange.forget();
        return perform(multi.get(), c);
    };
    std::optional<CURLcode> code = transfer();
    if (code != CURLE_OK) {
        // Where the connection stands and the server said no, it says why.
        const FtpEnd end = code == CURLE_ABORTED_BY_CALLBACK ? FtpEnd::Cancelled
            : exchange.turnedAway()                          ? FtpEnd::TurnedAway
            : code == CURLE_LOGIN_DENIED                     ? FtpEnd::LoginFailed
                                                             : FtpEnd::ConnectFailed;
        const QString why = end == FtpEnd::Cancelled ? QStringLiteral("Cancelled.")
                                                     : failureText(code, errorBuffer, exchange);
        stopRest(0, why);
        status(why);
        return finish(end, why);
    }
    status(QStringLiteral("Connected"));
    if (n > 0) {
        status(QStringLiteral("Transfer started"));
    }

    FtpEnd end = FtpEnd::Completed;
    QString endError;
    for (int i = 0; i < n; ++i) {
        if (stop.stop_requested()) {
            stopRest(i, QStringLiteral("Cancelled."));
            end = FtpEnd::Cancelled;
            break;
        }
        const FtpCommand& command = m_commands[i];
        QFile file(command.localPath);
        if (!file.open(QIODevice::ReadOnly)) {
            setResult(i, FtpItemState::Failed, file.errorString());
        } else {
            const QByteArray url = urlFor(m_server, command.remoteName).toUtf8();
            curl_easy_setopt(c, CURLOPT_URL, url.constData());
            curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
            curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(c, CURLOPT_READFUNCTION, onRead);
            curl_easy_setopt(c, CURLOPT_READDATA, &file);
            curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
            curl_easy_setopt(c, CURLOPT_TRANSFERTEXT,
                FtpTransferTypeFor(command.localPath) == FtpTransferType::Ascii ? 1L : 0L);
            code = transfer();
            file.close();
            if (code == CURLE_OK) {
                setResult(i, FtpItemState::Sent, QString());
            } else if (code == CURLE_ABORTED_BY_CALLBACK) {
                stopRest(i, QStringLiteral("Cancelled."));
                end = FtpEnd::Cancelled;
                break;
            } else if (code && isConnectError(*code)) {
                // The connection broke off earlier and cannot be made again.
                endError = failureText(code, errorBuffer, exchange);
                stopRest(i, endError);
                end = FtpEnd::ConnectionLost;
                status(endError);
                break;
            } else {
                setResult(i, FtpItemState::Failed, failureText(code, errorBuffer, exchange));
                // A file the server refused leaves the session usable; a broken
                // connection does not. A fresh login tells which it was.
                curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
                curl_easy_setopt(c, CURLOPT_URL, rootUrl.constData());
                curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
                curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
                code = transfer();
                curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 0L);
                if (code == CURLE_ABORTED_BY_CALLBACK) {
                    stopRest(i + 1, QStringLiteral("Cancelled."));
                    end = FtpEnd::Cancelled;
                    break;
                }
                if (code != CURLE_OK) {
                    // A refused fresh login keeps the server's words, as the first does.
                    endError = failureText(code, errorBuffer, exchange);
                    stopRest(i + 1, endError);
                    end = FtpEnd::ConnectionLost;
                    status(endError);
                    break;
                }
            }
        }
        if (callbacks.progress) {
            callbacks.progress(int(std::nearbyint((i + 1) * 100.0 / n)));
        }
    }
    if (end == FtpEnd::Completed) {
        for (const FtpItemResult& r : results()) {
            if (r.state != FtpItemState::Sent) {
                end = FtpEnd::PartlyFailed;
            }
        }
        if (n > 0) {
            status(QStringLiteral("Transfer completed"));
        }
    }
    if (end == FtpEnd::Cancelled) {
        endError = QStringLiteral("Cancelled.");
    }
    status(QStringLiteral("Connection will be terminated"));
    multi.reset(); // closes the kept connection
    curl.reset();
    status(QStringLiteral("Connection terminated"));
    return finish(end, endError);
}

} // namespace vx
