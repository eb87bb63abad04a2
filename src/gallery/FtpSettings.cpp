/*
 * Moves the FTP section between the gallery's ini file and an FtpSettings value, and turns the
 * port text into a number. Loading replaces unusable values with defaults and hands an old clear
 * password back separately; saving blanks that password, so a caller must take it over before it
 * saves.
 */
#include "gallery/FtpSettings.h"

#include "common/FileError.h"
#include "common/IniFile.h"
#include "gallery/GallerySettings.h"

#include <QFileInfo>

namespace vx {

namespace {

const QString kServerDir = QStringLiteral("ServerDir");
const QString kHost = QStringLiteral("host");
const QString kPort = QStringLiteral("port");
const QString kUserId = QStringLiteral("user-ID");
const QString kPassword = QStringLiteral("password");
const QString kModus = QStringLiteral("modus");
const QString kSecurity = QStringLiteral("security");

const QString kPlainText = QStringLiteral("FTP");
const QString kTlsText = QStringLiteral("FTPS");

} // namespace

FtpSettingsFile LoadFtpSettings(const QString& settingsFile, const QString& programFolder)
{
    FtpSettingsFile result;
    QString file = settingsFile;
    // An existing settings file is used alone: keys it lacks get defaults and are not looked up in
    // the program folder's file.
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        file = GalleryDefaultsFile(programFolder);
        if (!QFileInfo::exists(file)) {
            return result;
        }
    }
    const TIniFile ini(file);
    const QString& s = kFtpSettingsSection;
    FtpSettings& settings = result.settings;
    settings.ServerDir = ini.ReadString(s, kServerDir, QString());
    settings.host = ini.ReadString(s, kHost, QString());
    settings.port = ini.ReadString(s, kPort, settings.port);
    settings.userId = ini.ReadString(s, kUserId, QString());
    // Anything but 1 becomes passive mode, so a stored 5 reads as 0.
    settings.modus = ini.ReadInteger(s, kModus, 0) == 1 ? 1 : 0;
    // Only "FTP", in any case, selects the unencrypted mode; "ftp" does, while an empty or
    // misspelt value gives TLS.
    settings.security = ini.ReadString(s, kSecurity, kTlsText).compare(kPlainText, Qt::CaseInsensitive) == 0
        ? FtpSecurity::Plain
        : FtpSecurity::Tls;
    result.legacyPassword = ini.ReadString(s, kPassword, QString());
    return result;
}

bool SaveFtpSettings(const QString& settingsFile, const FtpSettings& settings, QString* error)
{
    try {
        TIniFile ini(settingsFile);
        const QString& s = kFtpSettingsSection;
        ini.BeginUpdate();
        ini.WriteString(s, kServerDir, settings.ServerDir);
        ini.WriteString(s, kHost, settings.host);
        ini.WriteString(s, kPort, settings.port);
        ini.WriteString(s, kUserId, settings.userId);
        ini.WriteString(s, kPassword, QString());
        ini.WriteInteger(s, kModus, settings.modus);
        ini.WriteString(s, kSecurity, settings.security == FtpSecurity::Plain ? kPlainText : kTlsText);
        // Inside the try, so that a FileError raised here also ends as false with its text in
        // *error.
        ini.EndUpdate();
    } catch (const FileError& e) {
        if (error) {
            *error = QString::fromStdString(e.what());
        }
        return false;
    }
    return true;
}

int FtpPortNumber(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // " 21 " gives 21, while "21a", "0" and "70000" all give 0.
    return ok && port >= 1 && port <= 65535 ? port : 0;
}

} // namespace vx
