#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace vx {

// The online update without windows: the information file on the update
// server, the version comparison, the download into a private folder and the
// check of its signature. Everything goes over HTTPS with verified
// certificates; nothing downloaded is run before its signature is good.
//
// The information file (plain text, one "Key=Value" per line, '#' starts a
// comment line):
//   Version=1.2          the version on the server
//   File=setup-1.2.run   the setup's name in the server folder (letters,
//                        digits, '.', '-', '_'); its signature lies beside
//                        it as File + ".sig" (64 bytes, Ed25519)
//   Size=1234567         the setup's size in bytes
//   Page=https://...     the download page, for installs that cannot
//                        replace their own folder (optional)
// The signature covers "Vilmorix update " + Version + "\n" followed by the
// setup's bytes, so that an older setup cannot be passed off as a newer one.

struct UpdateInfo {
    QString version;
    QString fileName;
    qint64 size = -1;
    QString page;
};

// The information file's content; nullopt when a required key is missing or
// a value is not acceptable (a file name with a folder part, a page that is
// not https, a size that is not a positive number).
std::optional<UpdateInfo> ParseUpdateInfo(const QByteArray& text);

// The version text trimmed, with every "Version " (any case) removed.
QString NormalizeVersion(const QString& version);

// Compares dotted version numbers part by part as numbers ("1.10" > "1.9",
// "2.0" == "2"); <0, 0 or >0.
int CompareVersions(const QString& a, const QString& b);

// The bytes the signature covers.
QByteArray SignedUpdateMessage(const QString& version, const QByteArray& setup);

// True when signature is a valid Ed25519 signature of message by the public
// key in publicKeyPem (PEM, "PUBLIC KEY").
bool VerifyEd25519(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKeyPem);

// Why a step of the update did not succeed.
enum class UpdateFailure {
    None,
    NotConfigured, // no https server address, or a reserved example host
    HostUnreachable, // no connection, also a certificate that does not verify
    NotFound, // the server answered 404 (or another error status)
    ConnectionLost, // the transfer broke off or came short
    BadInfo, // the information file is not ours
    Corrupt, // wrong size or a signature that does not verify
    KeyMissing, // the installed public key cannot be read
    WriteFailed, // the private download folder or file cannot be written
    Cancelled,
};

// Where the update comes from and goes to.
struct UpdateSettings {
    QString version; // the running program's version
    QString serverAddress; // https folder address of the update server
    QString infoFileName; // "wqo_update.inf" or "kqv_update.inf"
    QString caFile; // certificates to trust instead of the system's (empty: the system's)
    QString publicKeyFile; // the installed public key (PEM)
    QString downloadFolder; // made private (0700); the setup gets a fixed name in it
};

struct UpdateCheckResult {
    UpdateFailure failure = UpdateFailure::None;
    QString detail; // the address concerned, or the transfer's own error text
    bool newer = false;
    UpdateInfo info;
};

struct UpdateDownloadResult {
    UpdateFailure failure = UpdateFailure::None;
    QString detail;
    QString file; // the verified setup
};

// The server address in the form used: "http://" becomes "https://" and a
// missing final '/' is added. Empty when the address is not https, has no
// host, or names a reserved example or test host (nothing is contacted then).
QString UsableServerAddress(const QString& address);

// The fixed name of the downloaded setup in the download folder.
QString UpdateSetupFileName();

// Reads the information file and compares its version with ours.
UpdateCheckResult CheckForUpdate(const UpdateSettings& settings, const std::atomic<bool>* cancel = nullptr);

// Downloads the setup and its signature into the private download folder and
// verifies both; a file that does not verify is deleted. progress gets the
// bytes received and the bytes expected.
UpdateDownloadResult DownloadUpdate(const UpdateSettings& settings, const UpdateInfo& info,
    const std::function<void(qint64 done, qint64 total)>& progress = {},
    const std::atomic<bool>* cancel = nullptr);

// Makes folder (and its parents) and restricts it to its owner (0700). False
// when it is a symbolic link, belongs to another user or cannot be made so.
bool MakePrivateFolder(const QString& folder);

// True when this program may replace the files of its own folder (not a
// packaged install).
bool ProgramFolderWritable(const QString& programFolder);

} // namespace vx
