#pragma once

#include "editor/EditorDialogParts.h"

#include <functional>

class QLabel;
class QPushButton;
class QSlider;
class QWidget;

namespace vx {

// Colour correction (red, green and blue strength, black and white, sepia)
// and sharpness (blurring below 0, sharpening above). The previews work on a
// small copy of the picture; OK makes the full-size result, on a worker
// while the dialog waits with the busy cursor.
class TLeadEffectsForm : public TEditorDialog {
    Q_OBJECT
public:
    enum Mode { Colour = 0, Sharpness = 1, Grey = 2 };

    explicit TLeadEffectsForm(QWidget* parent = nullptr);

    // Prepares a showing for this picture in mode Colour or Sharpness.
    void prepare(const QImage& picture, int mode);
    int mode() const { return m_mode; }
    // The full-size picture made by OK.
    const QImage& resultPicture() const { return m_result; }
    // The correction the controls choose.
    struct Correction {
        int mode = Colour;
        bool sepia = false;
        int red = 100, green = 100, blue = 100; // percent
        int sharpness = 0; // -1000..1000
        // Applied to any picture (the preview's or the full-size one); a blur
        // radius is multiplied by `scale`.
        QImage applied(const QImage& picture, double scale = 1.0) const;
    };
    Correction correction() const;

    QWidget* RGBPanel = nullptr;
    QLabel* RedLabel = nullptr;
    QLabel* GreenLabel = nullptr;
    QLabel* BlueLabel = nullptr;
    QSlider* RedTrackBar = nullptr;
    QSlider* GreenTrackBar = nullptr;
    QSlider* BlueTrackBar = nullptr;
    QPushButton* Button = nullptr; // black and white
    QPushButton* SepiaButton = nullptr;
    QWidget* SharpenPanel = nullptr;
    QSlider* SharpenTrackBar = nullptr;
    QLabel* SharpenLabel = nullptr;
    QPushButton* Button1 = nullptr; // reset
    QLabel* OriginalLabel = nullptr;
    QLabel* PreviewLabel = nullptr;
    FittedPicture* LEADImage2 = nullptr; // the original
    FittedPicture* LEADImage1 = nullptr; // the preview
    QPushButton* OKBitBtn = nullptr;
    QPushButton* AbortBitBtn = nullptr;

    bool FCancel = false;
    bool FPending = false;

    // How OK runs the full-size work; tests may run it in place.
    std::function<QImage(std::function<QImage()>)> RunLongWork;

protected:
    void applyTexts() override;

private:
    void trackBarChange(QSlider* bar);
    void trackBarReleased();
    void recompute();
    void updateLabels();
    void okClick();
    int m_mode = Colour;
    bool m_sepia = false; // the colour preview is the sepia one
    QImage m_picture; // the editor's picture
    QImage m_small; // its preview copy
    QImage m_result;
};

// Runs the work on a worker thread while the calling window keeps drawing
// itself; returns what the work returned.
QImage runOnWorker(const std::function<QImage()>& work);

} // namespace vx
