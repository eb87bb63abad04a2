#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

namespace vx {

// The format help: a fixed table of which output suits which playback
// device and how it gets there.
class TFFormathelp : public QDialog {
    Q_OBJECT
public:
    explicit TFFormathelp(QWidget* parent = nullptr);

    QString FSidePicture;
    bool FKestrovianMode = false; // photo-archive mode

    QLabel* SideImage = nullptr;
    QPushButton* AbortBitBtn = nullptr;
    // Label1 .. Label30, row by row: device, what to create, how to burn.
    std::array<QLabel*, 30> Labels {};
    QLabel* label(int number) const { return Labels[std::size_t(number - 1)]; }

    // Side picture and the texts of the current language and product mode.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace vx
