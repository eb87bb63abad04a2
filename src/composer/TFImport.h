#pragma once

#include "show/ShowImport.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace vx {

// Takes shows of another installation (on a disk, a stick, a CD or a share)
// into the shows root as new shows.
class TFImport : public QDialog {
    Q_OBJECT
public:
    explicit TFImport(QWidget* parent = nullptr);

    // Set by the main window.
    QString FShowsRoot;
    QString FSettingsTemplate; // the player settings every imported show gets
    std::function<void()> OpenHelp; // F1
    // The places offered in the drive box; the mounted volumes and the home folder.
    std::function<std::vector<ImportVolume>()> Volumes;
    // The open show's folder, which an imported show must not take.
    std::function<QString()> ReservedFolder;
    // Opens the show folder imported last.
    std::function<void(const QString& showFolder)> LoadImportedShow;

    QComboBox* DriveComboBox1 = nullptr;
    QLabel* DoLabel = nullptr;
    QListWidget* OpenListBox = nullptr;
    QCheckBox* ChkDeleteFolders = nullptr;
    QPushButton* ImportBtn = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* CancelBitBtn = nullptr;
    // The source show folders, in the order of the list.
    std::vector<ImportSource> FSources;

    // The drive box from Volumes, the first one chosen.
    void FormShow();
    // The list of the shows on the chosen drive.
    void FormActivate();
    // Imports the ticked shows.
    void ImportBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vx
