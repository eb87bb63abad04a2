#pragma once

#include "platform/UpdateEngine.h"

#include <QDialog>

#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vx {

// The online update's window: it checks the update server for a newer
// version, asks the user, downloads the setup with its progress shown here,
// verifies its signature and hands exactly that file to the updater.
//
// Update.ini in the data folder, section Update: Active (check at every
// start), Server (the update server's folder address, https), CAFile
// (certificates to trust for it instead of the system's, for a private server).
class TOnlineUpdate : public QDialog {
    Q_OBJECT
public:
    explicit TOnlineUpdate(QWidget* parent = nullptr);
    ~TOnlineUpdate() override;

    // Keeps the version, the settings file, the server address, the name of
    // the information file and the language (1 German, 2 English, 3 Spanish,
    // 4 Italian, 5 French; other numbers keep the current one).
    void Setup(const QString& version, const QString& iniPath, const QString& serverPath,
        const QString& infoFileName, int languageNumber);

    // Whether the check at start is on; when it is, the check runs (without
    // messages about an unreachable server) as soon as the program is idle.
    bool AutoCheckEnabled();
    void SetAutoCheck(bool value);

    // Checks now. Interactive: every outcome is told, also that there is no
    // newer version and that the server cannot be reached.
    void CheckNow(bool interactive);

    // The text of a message of the update in the front end's language.
    enum class Text {
        Caption, // IDS_3
        Checking, // IDS_4
        Downloading, // IDS_5
        UpdateVersion, // IDS_7
        SetupReady, // IDS_15
        Cancel, // IDS_21
        Warning, // IDS_25
        Error, // IDS_26
        Information, // IDS_27
        NewVersion, // IDS_28
        AskDownload, // IDS_29
        NoNewVersion, // IDS_30
        FileNotFound, // IDS_31
        FileCorrupt, // IDS_32
        HostUnreachable, // IDS_34
        AskCancel, // IDS_35
        Error404, // IDS_36
        ConnectionLost, // IDS_37
        NotConfigured,
    };
    QString text(Text which) const;
    QString language() const { return m_language; }
    QString infoFileName() const { return m_infoFileName; }
    QString serverAddress() const { return m_server; }

    // Where things are; start-up sets them from the folders, tests replace them.
    QString ProgramFolder; // holds Updavern; not writable: a packaged install
    QString PublicKeyFile; // the maker's public key
    QString DownloadFolder; // private folder for the downloaded setup
    QString FallbackPage; // the product page, when the server names no download page

    // The main window closes as a user close does and runs startUpdater in
    // between; false when the close was refused or the updater did not start
    // (the program then goes on).
    std::function<bool(const std::function<bool()>& startUpdater)> CloseForUpdater;
    // Opens a web page (the browser); tests replace it.
    std::function<bool(const QString& url)> OpenPage;
    // True when the program may replace its own files and its updater is
    // installed; otherwise a newer version's download page is opened.
    std::function<bool()> CanReplaceProgram;

    QLabel* StatusLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    UpdateSettings settings() const;
    void report(UpdateFailure failure, const QString& detail, bool interactive);
    // The technical side of "no update server": where it is set, for the log.
    void logUnsetServer(const QString& server) const;
    void offer(const UpdateInfo& info);
    void downloadAndHandOver(const UpdateInfo& info);
    void askCancel();
    void showBusy(const QString& status);

    QString m_version;
    QString m_iniPath;
    QString m_server;
    QString m_infoFileName;
    QString m_language;
    bool m_busy = false;
    std::atomic<bool> m_cancel = false;
    std::atomic<qint64> m_done = 0;
    std::atomic<qint64> m_total = 0;
};

} // namespace vx
