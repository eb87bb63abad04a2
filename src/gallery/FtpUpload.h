#pragma once

#include "gallery/FtpSettings.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace vx {

// Where and how to connect for one upload.
struct FtpServer {
    QString host;
    int port = 21;
    QString user;
    QString password; // handed to the client only; never logged
    bool activeMode = false; // false: passive mode; FTPS always runs passive
    FtpSecurity security = FtpSecurity::Tls;
    // Certificates to trust instead of the system's (a server with a
    // certificate of its own making); empty = the system's authorities.
    QString caFile;
    int connectTimeoutSeconds = 20; // connecting and logging in
    // A transfer that moves no byte for this long is given up.
    int stallTimeoutSeconds = 30;
};

enum class FtpOperation {
    Upload, // the local file is stored under the remote name
};

// One entry of the upload list.
struct FtpCommand {
    FtpOperation operation = FtpOperation::Upload;
    QString localPath;
    QString remoteName; // relative to the login folder unless it starts with "/"

    bool operator==(const FtpCommand&) const = default;
};

enum class FtpTransferType { Binary, Ascii };

// ASCII for the text files of a web site (".txt", ".shtm", ".shtml", ".cgi",
// ".pl", ".htm", ".html", ".css", ".php", ".js", ".xml", ".csv", compared
// exactly), binary for everything else.
FtpTransferType FtpTransferTypeFor(const QString& fileName);

// One upload entry per entry of localFolder whose name does not start with
// ".", in name order: the remote name is serverDir + "/" + the name, or the
// name alone when serverDir is blank; the remote name is lower-cased, the
// local path kept as it is.
QList<FtpCommand> BuildUploadList(const QString& localFolder, const QString& serverDir);

enum class FtpItemState {
    Waiting, // not reached yet
    Sent,
    Failed,
    NotSent, // the upload stopped before it (connection lost, login refused, cancelled)
};

struct FtpItemResult {
    FtpItemState state = FtpItemState::Waiting;
    QString message; // why it failed or was not sent
};

enum class FtpEnd {
    Running,
    Completed, // every entry sent
    PartlyFailed, // connected, but some entries failed
    ConnectFailed, // no connection (or the secure handshake failed)
    TurnedAway, // the server sent the client away before the login (busy, too many connections)
    LoginFailed, // the server refused the login
    ConnectionLost, // the connection broke off during the upload and could not be made again
    Cancelled,
};

struct FtpSummary {
    FtpEnd end = FtpEnd::Running;
    int sent = 0;
    int failed = 0;
    int notSent = 0;
    // The reason of a stop, in the client's words; where the server said no
    // (a refused login, a client turned away) the server's own answer.
    QString error;
};

// The upload of a list of files to one server, over libcurl: one connection,
// logged in once, kept for every file. A failed connect or login stops the
// upload; a failed file is marked and the others go on, unless the
// connection is gone. Every entry ends with its own result.
//
// The run happens on the thread that calls Run, or on a worker thread through
// start(); every callback is called on that thread. cancel() may be called
// from any thread.
class FtpUpload {
public:
    struct Callbacks {
        // A line of the connection's course, in the English status wording.
        std::function<void(const QString&)> status;
        std::function<void(int index, const FtpItemResult&)> item;
        std::function<void(int percent)> progress; // after each entry
        // The client's exchange with the server, for tracing; the password is
        // replaced by stars. Tracing is off when empty.
        std::function<void(const QString&)> trace;
        std::function<void(const FtpSummary&)> finished;
    };

    FtpUpload(FtpServer server, QList<FtpCommand> commands);
    ~FtpUpload(); // cancels a running upload and waits for it
    FtpUpload(const FtpUpload&) = delete;
    FtpUpload& operator=(const FtpUpload&) = delete;

    Callbacks callbacks;

    FtpSummary Run();
    void start();
    void wait();
    void cancel();
    bool isRunning() const { return m_running.load(); }

    const QList<FtpCommand>& commands() const { return m_commands; }
    QList<FtpItemResult> results() const;
    FtpSummary summary() const;

private:
    FtpSummary run(std::stop_token stop);
    void setResult(int index, FtpItemState state, const QString& message);

    const FtpServer m_server;
    const QList<FtpCommand> m_commands;
    mutable std::mutex m_mutex;
    QList<FtpItemResult> m_results;
    FtpSummary m_summary;
    std::stop_source m_stop;
    std::atomic<bool> m_running { false };
    std::jthread m_thread;
};

} // namespace vx
