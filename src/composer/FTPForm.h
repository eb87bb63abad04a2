#pragma once

#include "gallery/FtpSettings.h"
#include "gallery/FtpUpload.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace vx {

class GradientPage;

// The upload of the generated gallery to the user's web server: the server
// access data (kept in the gallery settings file, the password in the secret
// store or in memory), the list of files with a result for each, and the
// connection's course. The upload runs on a worker thread; the window stays
// usable and can cancel it, and after the end it shows a summary.
class TFTPForm : public QDialog {
    Q_OBJECT
public:
    explicit TFTPForm(QWidget* parent = nullptr);
    ~TFTPForm() override;

    GradientPage* Gradient = nullptr;
    QLabel* Image1 = nullptr; // the side picture
    QGroupBox* GroupBox1 = nullptr; // server access
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit1 = nullptr; // host
    QLineEdit* Edit2 = nullptr; // user ID
    QLineEdit* Edit3 = nullptr; // password, masked
    QLineEdit* Edit4 = nullptr; // port
    QComboBox* SecurityComboBox = nullptr; // FTPS or plain FTP
    QComboBox* FTPModusComboBox = nullptr; // passive or active
    QGroupBox* GroupBox2 = nullptr; // server folder
    QLabel* Label5 = nullptr;
    QLineEdit* Edit5 = nullptr; // server folder
    QListWidget* ListBox1 = nullptr; // the connection's course
    QListWidget* ListBox2 = nullptr; // the files and their results
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* SummaryLabel = nullptr;
    QPushButton* UploadBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    FtpSettings Settings;
    // Certificates to trust for FTPS instead of the system's; tests set it.
    QString CaFile;

    // Keeps the arguments, fills the window and shows it without blocking.
    void Execute(const QString& sidePicture, const QString& settingsFile, const QString& programFolder,
        const QString& localFolder, bool gradientFlag);
    void FormShow();
    void ApplyGradientColors();

    // Saves the settings, checks port and password and starts the upload.
    void UploadBtnClick();
    void CancelBtnClick();
    bool Uploading() const;
    // The running upload, if any (tests wait for it).
    FtpUpload* CurrentUpload() const { return m_upload.get(); }

    // Texts of the window held in code, by language.
    enum class Text {
        SecurityTls,
        SecurityPlain,
        PlainWarning,
        PasswordMissing,
        PortInvalid,
        NothingToUpload,
        Cancel,
        Waiting,
        Sent,
        Failed,
        NotSent,
        PassiveWithTls,
        Completed,
        PartlyFailed,
        ConnectFailed,
        TurnedAway,
        LoginFailed,
        ConnectionLost,
        Cancelled,
        Counts,
    };
    static QString TextFor(Text text, const QString& language);
    static QString SummaryText(const FtpSummary& summary, const QString& language);

signals:
    // An upload began to read the files of the local folder.
    void uploadStarted();
    // The upload ended (after the window showed its summary).
    void uploadFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showSettings();
    void securityChanged(int index);
    void showModeBox();
    void setRunning(bool running);
    void itemDone(int index, const FtpItemResult& result);
    void finished(const FtpSummary& summary);
    void addStatus(const QString& text);
    QString entryLine(int index, const QString& result) const;
    void saveSettings();

    QString m_sidePicture;
    QString m_settingsFile;
    QString m_programFolder;
    QString m_localFolder;
    bool m_gradient = false;
    bool m_filling = false;
    bool m_plainWarned = false; // choosing plain FTP warns once per window
    std::unique_ptr<FtpUpload> m_upload;
    QList<FtpCommand> m_commands;
};

} // namespace vx
