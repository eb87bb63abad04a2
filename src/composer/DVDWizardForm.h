#pragma once

#include "show/DiskspaceEstimate.h"
#include "show/ProgramSettings.h"
#include "show/VideoSizeEstimate.h"
#include "video/VideoExport.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace vx {

class ShowModel;

// The format page of the video export: every choice an export run reads (the
// target, the TV norm, the frame size, the AVI compressor and its quality,
// burning a video CD afterwards) and the estimate of the video's size
// against the free space of the disk. The device page drives it hidden;
// shown on its own it is the expert settings. Next does not run the export
// itself: it saves, writes the show's picture list and emits startExport.
class TDVDWizardForm : public QDialog, public DiskspaceEstimate {
    Q_OBJECT
public:
    explicit TDVDWizardForm(QWidget* parent = nullptr);

    // Set by the main window: the open show (picture rows, show folder,
    // frame rate), the side picture, and what Next saves first (the program
    // settings and the show, without starting the player).
    ShowModel* model = nullptr;
    QString FSidePicture;
    std::function<void()> saveSettingsAndShow;
    // Cancel and "no compression" refused also close the first wizard page.
    std::function<void()> closeWizard;
    // F1 and the help button's file.
    std::function<void()> OpenHelp;
    // The device page's audio bit rate, copied into the export format.
    int audioBitrateKbps = 128;
    // Where the entries of the codec pop-up menu lead (settings).
    QString divxWebAddress = QStringLiteral("https://www.divx.com/");
    QString xvidWebAddress = QStringLiteral("https://www.xvid.com/");

    bool DrivenByDevicePage = false;
    qint64 DriveTotalMB = 0;
    qint64 DriveFreeMB = 0;
    QString TargetName = QStringLiteral("VCD");

    QLabel* QuestionLb = nullptr;
    QLabel* SideImage = nullptr;
    QPushButton* ZurueckBitBtn = nullptr;
    QPushButton* HilfeBitBtn = nullptr;
    QPushButton* AbortBitBtn = nullptr;
    QPushButton* WeiterBitBtn = nullptr;

    QRadioButton* VCDRadioButton = nullptr;
    QRadioButton* SVCDRadioButton = nullptr;
    QRadioButton* DVDRadiobutton = nullptr;
    QRadioButton* DivxRadiobutton = nullptr;
    QRadioButton* MP4RadioButton = nullptr;
    QRadioButton* GP3RadioButton = nullptr;
    QRadioButton* FLVRadioButton = nullptr;
    QRadioButton* IPADRadioButton = nullptr;
    QRadioButton* IPODRadioButton = nullptr;
    QRadioButton* SWFRadioButton = nullptr;
    QRadioButton* wmvRadioButton = nullptr;
    QRadioButton* PSPRadioButton = nullptr;
    QRadioButton* RbHDVideo = nullptr; // the AVI choice, target "DIVX"

    QRadioButton* PalRadioButton = nullptr;
    QRadioButton* NTSCRadioButton = nullptr;

    QLabel* ResolutionLb = nullptr;
    QComboBox* CbResolution = nullptr;
    QComboBox* Cb3gpResolutions = nullptr;
    QLabel* CodecLb = nullptr;
    QComboBox* CbCodecs = nullptr;
    QLabel* QualityLb = nullptr;
    QComboBox* CbCodecQual = nullptr;
    QPushButton* BtnCodecSettings = nullptr;
    QPushButton* BtnFindCodecs = nullptr;
    QMenu* PopupWebCodecs = nullptr;
    QCheckBox* ChkBurn = nullptr;
    QLabel* NeededLb = nullptr;
    QLineEdit* VilmoraSizeEdit = nullptr;
    QLabel* UsedLb = nullptr;
    QLineEdit* FreeDiskEdit = nullptr;
    QComboBox* grpFormats = nullptr; // hidden: the output format the back end writes

    // The twelve target buttons, in the order VCD, SVCD, DVD, DIVX4, MP4, 3GP,
    // FLV, IPAD, IPOD, SWF, WMV, PSP.
    const std::vector<QRadioButton*>& targetButtons() const { return m_targets; }

    // The settings the program keeps of this page.
    void LoadSettings(const ProgramSettings& settings);
    void StoreSettings(ProgramSettings& settings) const;

    // Called by the device page with DrivenByDevicePage set.
    void SelectTarget(const QString& name);
    // A target button's click (nullptr: a click from code without a button).
    void TargetRadioClick(QRadioButton* button);
    void TargetFromButton(QRadioButton* button);
    void RbHDVideoClick();
    void ApplyTargetPresets();
    void FillCodecList();
    static bool IsUsableCodec(const QString& name);
    void ReadDriveSpace();

    // The estimate into VilmoraSizeEdit; DiskspaceOk() then tells whether the
    // free space suffices (also when no estimate could be made).
    void Diskspace() override;
    bool DiskspaceOk() const { return m_diskspaceOk; }
    VideoSizeInput sizeInput() const;

    // The target the checked button stands for ("DIVX" for the AVI choice);
    // empty when none is checked.
    QString checkedTarget() const;
    // The export the page's choices describe, for a target name.
    ExportFormat exportFormat(const QString& target) const;
    ExportFormat exportFormat() const { return exportFormat(checkedTarget()); }
    // The burn box: burn the video CD right after it has been made.
    bool burnAfterMake() const;

    // The Next button.
    void WeiterBitBtnClick();
    // Writes the show's picture list and emits startExport.
    void WritePicturesIniAndStart(const QString& target);

    // What showing the page does (also without showing it, for the device page).
    void FormShow();

    // The entries of the resolution list in the current language, and of the
    // 3GP size list, for pages that offer the same sizes.
    static QStringList ResolutionEntries();
    static QStringList ThreeGpSizes();

signals:
    // Next: start an export of the open show with this format.
    void startExport(const vx::ExportFormat& format);
    // A new estimate, for the device page's copy of VilmoraSizeEdit.
    void sizeEstimated(const QString& neededText);
    // The free space read at showing, for the device page's FreeDiskEdit.
    void freeSpaceRead(const QString& freeText);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWidgets();
    void applyLanguage();
    void setTexts();
    void codecChanged();
    void qualityChanged();
    void codecSettingsClick();
    void setCodecButtonsEnabled(bool enabled);
    void commonTargetState();
    void cancel();

    std::vector<QRadioButton*> m_targets;
    bool m_diskspaceOk = true;
};

// The compression quality of the quality list's entry (10000 for the first
// and for none).
int CodecQuality(int qualityIndex);

} // namespace vx
