#pragma once

#include "show/ShowList.h"

#include <QDialog>

#include <functional>

class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;

namespace vx {

// Chooses one show to open (mode 0) or several to delete (mode 1) from the
// shows of the shows root.
class TOpenForm : public QDialog {
    Q_OBJECT
public:
    // F1: the program's help file.
    std::function<void()> OpenHelp;

    explicit TOpenForm(QWidget* parent = nullptr);

    void setShowsRoot(const QString& showsRoot) { m_showsRoot = showsRoot; }

    // Fills the list for the mode and shows the dialog modally.
    int ShowList(int mode);

    // The folder name of the chosen show (mode 0), and of every chosen show
    // in list order (mode 1). Taken from the list items, never from their text.
    QString FSelectedFolder;
    QStringList selectedFolders() const;

    QListWidget* OpenListBox = nullptr;
    QLabel* DoLabel = nullptr;
    QPushButton* OpenBitBtn = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* AdvGlowButton1 = nullptr; // sort

    int FMode = 0;
    bool FSortByTitle = false;

    void FillList();
    void OpenBitBtnClick();
    void SortClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showItems();

    QString m_showsRoot;
    std::vector<ShowListItem> m_shows;
};

} // namespace vx
