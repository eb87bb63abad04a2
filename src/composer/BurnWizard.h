#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace vx {

// The question before a show CD-ROM is put together: burn it right after?
// The main window shows it modally and keeps the box's state in its settings.
class TBurnWizard : public QDialog {
    Q_OBJECT
public:
    explicit TBurnWizard(QWidget* parent = nullptr);

    // Set by the main window: the side picture, the export window's
    // burn-after-make switch, and the help file (button and F1).
    QString FSidePicture;
    std::function<void(bool)> setBurnAfterMake;
    std::function<void()> OpenHelp;

    QLabel* SideImage = nullptr;
    QLabel* QuestionLB = nullptr;
    QCheckBox* ChkBurn = nullptr;
    QPushButton* HilfeBitBtn = nullptr;
    QPushButton* AbortBitBtn = nullptr;
    QPushButton* WeiterBitBtn = nullptr;

    // Next: hands the burn box on and closes with OK.
    void WeiterBitBtnClick();
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace vx
