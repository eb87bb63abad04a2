#pragma once

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace vx {

class TDVDWizardForm;
class TMakeWizzard;

// The target-device page of the video export: the user picks a device, its
// format, a frame size, the TV norm and the audio bit rate. The page turns
// the choice into a target name, drives the hidden format page with it and
// presses that page's Next, which starts the export.
class TUVideoSelect : public QDialog {
    Q_OBJECT
public:
    explicit TUVideoSelect(QWidget* parent = nullptr);

    // Set by the owner: the format page this page drives, the first wizard
    // page whose choice preselects a device, the side picture, and help.
    TDVDWizardForm* DVDWizardForm = nullptr;
    TMakeWizzard* MakeWizzard = nullptr;
    QString FSidePicture;
    std::function<void()> OpenHelp; // F1: the help file
    std::function<void()> showFormatHelp; // the help button: the format help

    // The target name of the last choice ("VCD" until a format page is driven).
    QString ChosenTarget = QStringLiteral("VCD");

    QLabel* SideImage = nullptr;
    QLabel* QuestionLb = nullptr;
    // The devices with their pictures (Internet, portable, PC, DVD, CD).
    QRadioButton* CDrb = nullptr;
    QRadioButton* DVDrb = nullptr;
    QRadioButton* PCrb = nullptr;
    QRadioButton* WEBrb = nullptr;
    QRadioButton* MP3Plrb = nullptr;
    QToolButton* AdvOfficeImage1 = nullptr;
    QToolButton* AdvOfficeImage2 = nullptr;
    QToolButton* AdvOfficeImage3 = nullptr;
    QToolButton* AdvOfficeImage4 = nullptr;
    QToolButton* AdvOfficeImage5 = nullptr;
    // The format list of each device.
    QComboBox* CDcb = nullptr;
    QComboBox* DVDcb = nullptr;
    QComboBox* PCcb = nullptr;
    QComboBox* WEBcb = nullptr;
    QComboBox* MP3Plcb = nullptr;
    // The frame-size lists: PC, Internet, portable, DVD, CD; 3GP sizes.
    QLabel* ResolutionLb = nullptr;
    QComboBox* CbResolution = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    QComboBox* Cb3gpResolutions = nullptr;
    QRadioButton* PalRadioButton = nullptr;
    QRadioButton* NTSCRadioButton = nullptr;
    QLabel* AudioBitrateLb = nullptr;
    QComboBox* CbAudioBitrate = nullptr; // kilobits per second
    QCheckBox* ChkBurn = nullptr;
    QLabel* NeededLb = nullptr;
    QLineEdit* VilmoraSizeEdit = nullptr;
    QLabel* UsedLb = nullptr;
    QLineEdit* FreeDiskEdit = nullptr;
    QPushButton* ZurueckBitBtn = nullptr;
    QPushButton* HilfeBitBtn = nullptr;
    QPushButton* AdvGlowButton1 = nullptr; // the expert settings: the format page itself
    QPushButton* AbortBitBtn = nullptr;
    QPushButton* WeiterBitBtn = nullptr;
    QTimer* Timer1 = nullptr; // repeats the preselection once, shortly after showing

    // The device radio buttons with their format and frame-size lists, in the
    // order CD, DVD, PC, Internet, portable.
    const std::array<QRadioButton*, 5>& devices() const { return m_devices; }
    const std::array<QComboBox*, 5>& formatLists() const { return m_formatLists; }
    const std::array<QComboBox*, 6>& sizeLists() const { return m_sizeLists; }

    // The checked device's choice as a target name, handed to the format page.
    void ChoiceToTarget();
    // Disables the format lists and hides the frame-size lists, the
    // resolution label and the burn box.
    void HideDeviceLists();
    // A click on a device's radio button or picture.
    void SelectDevice(QRadioButton* device);
    // The audio bit rate chosen, in kilobits per second.
    int audioBitrateKbps() const;

    // The Next button: the format page's Next starts the export.
    void WeiterBitBtnClick();
    // What showing the page does.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWidgets();
    void setTexts();
    void applyLanguage();
    void preselectDevice();
    void cdListChange();
    void dvdListChange();
    void portableListChange();
    void attachFormatPage();
    void helpClick();
    void expertClick();

    std::array<QRadioButton*, 5> m_devices {};
    std::array<QComboBox*, 5> m_formatLists {};
    std::array<QComboBox*, 6> m_sizeLists {};
    QPointer<TDVDWizardForm> m_attached;
};

} // namespace vx
