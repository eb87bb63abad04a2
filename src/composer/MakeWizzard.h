#pragma once

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vx {

class TUVideoSelect;

// The first page of the export wizard: what to make of the open show. The
// main window shows it modally and reads the radio buttons after it closes;
// the three video choices go on to the target-device page from here.
class TMakeWizzard : public QDialog {
    Q_OBJECT
public:
    explicit TMakeWizzard(QWidget* parent = nullptr);

    // Set by the main window.
    QString FSidePicture; // full path; a missing file leaves the picture empty
    QString FDvdFolder; // the folder of finished videos
    bool FKestrovianMode = false; // photo-archive mode
    TUVideoSelect* UVideoSelect = nullptr; // the page of the video choices
    std::function<void()> OpenHelp; // F1: the help file
    // Opens the folder of finished videos (the desktop's file manager).
    std::function<bool(const QString&)> openDocument;
    std::function<void()> showFormatHelp; // the help button: the format help
    // After the video folder was opened: the main window returns to its first
    // step and goes to the back.
    std::function<void()> onOpenFolder;

    QLabel* Image1 = nullptr; // side picture
    QLabel* Label3 = nullptr; // the question
    QRadioButton* PCRadioButton = nullptr;
    QRadioButton* CDROMRadioButton = nullptr;
    QRadioButton* DVDRadioButton = nullptr;
    QRadioButton* HTMLRadioButton = nullptr;
    QRadioButton* ScreenSaverRadioButton = nullptr;
    QRadioButton* RbPortable = nullptr;
    QRadioButton* rbUTube = nullptr;
    QRadioButton* rbOpenFolder = nullptr;
    // Image2 .. Image9: each selects the radio button of its row.
    QToolButton* Image2 = nullptr;
    QToolButton* Image3 = nullptr;
    QToolButton* Image4 = nullptr;
    QToolButton* Image5 = nullptr;
    QToolButton* Image6 = nullptr;
    QToolButton* Image7 = nullptr;
    QToolButton* Image8 = nullptr;
    QToolButton* Image9 = nullptr;
    QPushButton* HilfeBitBtn = nullptr;
    QPushButton* AbortBitBtn = nullptr;
    QPushButton* WeiterBitBtn = nullptr;

    // The choices in the order of the pictures: PC, CD-ROM, DVD player, web
    // page, screen saver, portable device, video portal, open folder.
    const std::array<QRadioButton*, 8>& choices() const { return m_choices; }
    const std::array<QToolButton*, 8>& pictures() const { return m_pictures; }

    // The Next button.
    void WeiterBitBtnClick();
    // What showing the page does: the side picture, the captions of the
    // current language and the pictures' hints.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWidgets();
    void setTexts();
    void helpClick();

    std::array<QRadioButton*, 8> m_choices {};
    std::array<QToolButton*, 8> m_pictures {};
};

} // namespace vx
