#pragma once

#include "editor/EditorDialogParts.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace vx {

// Free rotation: the user chooses an angle of 0..180 degrees and sees a small
// copy of the picture turned by it. The editor turns the picture when the
// dialog is accepted.
class TRotateForm : public TEditorDialog {
    Q_OBJECT
public:
    explicit TRotateForm(QWidget* parent = nullptr);

    // Prepares a showing for this picture, turning to the left or right.
    void prepare(const QImage& picture, bool left);
    // The angle of Edit1 (0..180); none when it holds no number.
    std::optional<int> angle() const;

    QSlider* TrackBar1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label1 = nullptr;
    FittedPicture* ViewLEADImage = nullptr;
    QPushButton* BitBtn1 = nullptr; // apply
    QPushButton* BitBtn2 = nullptr; // cancel

protected:
    void applyTexts() override;

private:
    void trackBarChange(int position);
    void editChange(const QString& text);
    void applyClick();
    QImage m_small; // the picture at preview size, unturned
    bool m_left = false;
    bool m_syncing = false;
};

} // namespace vx
