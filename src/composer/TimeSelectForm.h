#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

namespace vx {

// Asks for a number of seconds (1 to 300) for the display time of many
// pictures. The caller sets the caption.
class TFTimeselect : public QDialog {
    Q_OBJECT
public:
    explicit TFTimeselect(QWidget* parent = nullptr);

    QSpinBox* SpinEdit1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* WeiterBitBtn = nullptr;
    QPushButton* AbortBitBtn = nullptr;

    // The number box's value, kept up to date.
    int FSeconds = 1;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace vx
