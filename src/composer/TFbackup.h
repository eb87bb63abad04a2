#pragma once

#include "common/RunLock.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>

#include <functional>

class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace vx {

// The complete backup: every show and every program setting into one file,
// and back from such a file.
class TFbackup : public QDialog {
    Q_OBJECT
public:
    explicit TFbackup(QWidget* parent = nullptr);

    // Set by the main window.
    QString FShowsRoot;
    QString FDataFolder;
    QString FSidePicture;
    std::function<void()> OpenHelp; // F1
    // Right before a restore replaces the shows: the main window lets go of
    // the open show, so that leaving it later deletes nothing the restore brought.
    std::function<void()> ReleaseOpenShow;
    // After the settings came back: the program settings are read again.
    std::function<void()> ReadProgramSettings;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    QLabel* SideImage = nullptr;
    QLabel* lbl1 = nullptr;
    QRadioButton* rbMakeBackup = nullptr;
    QRadioButton* rbRestoreBackup = nullptr;
    QLabel* lblpleasewait = nullptr;
    QProgressBar* QProgressBar1 = nullptr;
    QPushButton* btnAbbrechenBitBtn = nullptr;
    QPushButton* btnWeiterBitBtn = nullptr;

    // The texts of the current language and the side picture.
    void FormShow();
    void ShowBusy();
    void ShowIdle();
    // Backup or restore, as chosen; then the window closes.
    void btnWeiterBitBtnClick();
    void MakeBackupClick();
    void RestoreBackupClick();

    // The file filter of the open and save dialogs.
    static QString BackupFilter(const QString& language);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showProgress(const QString& item, int percent);
    QString pleaseWaitText() const;
};

// Tells the user, in one message, of the visible folders that hold what a
// restore could not put back (made by this restore or by the finishing of
// an earlier one); nothing when there are none. Each is told of once, when
// it is made: the program never looks into it again.
void TellNotPutBackFolders(const QStringList& folders);

// What another run of the program that holds the shows is doing, as the
// user is told ("A restore of these shows is running; please wait until it ends").
QString BusyText(RunKind kind);

} // namespace vx
