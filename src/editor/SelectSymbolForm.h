#pragma once

#include "editor/PicInPicLayers.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace vx {

// The composer's symbol dialog: a shape (rectangle, ellipse, star, polygon,
// line, triangle), its line and its fill, previewed as it will be drawn.
class TSelectSymbolForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectSymbolForm(QWidget* parent = nullptr);

    QString FLanguageId = QStringLiteral("GERMAN");
    void applyTexts();

    // The chosen shape; shows the controls it uses and redraws the preview.
    void selectShape(SymbolShape shape);
    SymbolSettings settings() const;
    // Draws the preview anew.
    void drawPreview();

    std::array<QToolButton*, 6> ShapeButtons {}; // in the order of SymbolShape
    QLabel* HeadingLabel = nullptr;
    QLabel* LineWidthLabel = nullptr;
    QSlider* TrackBar3 = nullptr; // line width
    QPushButton* LineColorBitBtn = nullptr;
    QPushButton* BrushColorBitBtn = nullptr;
    QCheckBox* FillCheckBox = nullptr;
    QLabel* Param1Label = nullptr;
    QSlider* TrackBar2 = nullptr; // corner size, spikes or corners
    QLabel* Param2Label = nullptr;
    QSlider* TrackBar1 = nullptr; // aspect ratio
    QLabel* SpikeLabel = nullptr;
    QSlider* TrackBar4 = nullptr; // spike length
    QLabel* PreviewLabel = nullptr;
    QPushButton* OkBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chooseColour(bool line);
    void paintColourButtons();

    SymbolShape m_shape = SymbolShape::Rectangle;
    QColor m_lineColor = Qt::black;
    QColor m_fillColor = Qt::red;
};

} // namespace vx
