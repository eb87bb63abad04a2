#pragma once

#include "show/ShowList.h"

#include <QDialog>

#include <functional>

class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;

namespace vx {

// Chooses the shows to put on a CD-ROM or into a screen saver.
class TExportForm : public QDialog {
    Q_OBJECT
public:
    // F1: the program's help file.
    std::function<void()> OpenHelp;

    explicit TExportForm(QWidget* parent = nullptr);

    void setShowsRoot(const QString& showsRoot) { m_showsRoot = showsRoot; }
    // The folder name of the open show, ticked when the list is filled;
    // empty when no show is open.
    void setOpenShow(const QString& folderName) { m_openShow = folderName; }

    QListWidget* CheckListBox = nullptr;
    QLabel* DoLabel = nullptr;
    QPushButton* OpenBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr; // closes without a choice

    // Fills the list, only the open show ticked.
    void FillList();
    // Closes with OK when a show is ticked; otherwise says so and stays.
    void OpenBitBtnClick();
    // The folder names of the ticked shows, in list order.
    QStringList checkedFolders() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString m_showsRoot;
    QString m_openShow;
};

} // namespace vx
