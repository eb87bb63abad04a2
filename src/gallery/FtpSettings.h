#pragma once

#include <QString>

namespace vx {

// How the upload talks to the server.
enum class FtpSecurity {
    Tls, // FTPS: explicit TLS on the control and the data connections, the certificate verified
    Plain, // FTP: names, password and files cross the network readable
};

// The server access data of the gallery upload, as the gallery settings file
// holds them in its section "FTP". The password is not part of the file: it
// lives in the desktop's secret store or, without one, in memory for the
// program's session (FtpPasswords).
struct FtpSettings {
    QString ServerDir; // folder on the server; empty = the login folder
    QString host;
    QString port = QStringLiteral("21"); // as typed; turned into a number at the upload
    QString userId;
    int modus = 0; // 0 passive mode, 1 active mode (index of the mode box)
    FtpSecurity security = FtpSecurity::Tls;

    bool operator==(const FtpSettings&) const = default;
};

inline const QString kFtpSettingsSection = QStringLiteral("FTP");

// What LoadFtpSettings found besides the settings.
struct FtpSettingsFile {
    FtpSettings settings;
    // A password an older version wrote into the file in clear; it is taken
    // over once (into the secret store or memory) and blanked at the next save.
    QString legacyPassword;
};

// Reads the section from settingsFile; when that file does not exist, from the
// program folder's "Gallery.ini"; when neither exists, the defaults. A missing
// or unknown "security" value gives FTPS. Never fails.
FtpSettingsFile LoadFtpSettings(const QString& settingsFile, const QString& programFolder);

// Writes ServerDir, host, port, user-ID, password, modus and security in this
// order into the section, keeping every other key and section of the file.
// The password key is always written empty: a clear password an older version
// left there is removed. False with the reason in *error when the file cannot
// be written.
bool SaveFtpSettings(const QString& settingsFile, const FtpSettings& settings, QString* error = nullptr);

// The port text as a number, or 0 when it is no port number (1..65535).
int FtpPortNumber(const QString& text);

} // namespace vx
