#pragma once

#include "editor/EditorDialogParts.h"
#include "imaging/EffectText.h"

#include <QPointF>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTimer;

namespace vx {

// Text on the picture: font, size, rotation, one of twelve looks, shadow
// distance and colours; the text is dragged into place on the preview and
// its colour can be picked from the picture. The settings are kept in
// "text.ini" of the editor's data folder, also when the dialog is cancelled.
class TTextForm : public TEditorDialog {
    Q_OBJECT
public:
    explicit TTextForm(QWidget* parent = nullptr);

    // Prepares a showing for this picture; reads the settings file.
    void prepare(const QImage& picture, const QString& settingsFile);
    // The picture with the text, made when the dialog is accepted.
    const QImage& resultPicture() const { return m_result; }
    // The text as it will be drawn, sizes in preview pixels.
    EffectText effectText() const;
    // Where the text's centre lies, in pixels of the editor's picture.
    QPointF textCentre() const { return m_centre; }
    // The preview's size over the picture's.
    double previewScale() const;

    FittedPicture* ViewLEADImage = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QComboBox* NxFontComboBox1 = nullptr;
    QSlider* FontSizeTrackBar = nullptr;
    QLineEdit* Edit2 = nullptr;
    QSlider* RotTrackBar = nullptr;
    QLineEdit* Edit3 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QSlider* ShadowTrackBar = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLabel* SchattenabstandLabel = nullptr;
    QPushButton* BitBtn2 = nullptr; // text colour
    QPushButton* BitBtn3 = nullptr; // light colour
    QPushButton* BitBtn4 = nullptr; // shadow colour
    QPushButton* BitBtn22 = nullptr; // pick the colour from the picture
    QLabel* ColorPanel = nullptr;
    QLabel* PickerHelpLabel = nullptr;
    QTimer* PickerHelpTimer = nullptr;
    QPushButton* OKBitBtn = nullptr;
    QPushButton* AbortBitBtn = nullptr;

    bool FChanged = false;
    bool FPicking = false;
    bool FDragging = false;

    QColor textColour() const { return m_colour; }
    QColor lightColour() const { return m_light; }
    QColor shadowColour() const { return m_shadowColour; }
    const QString& fontName() const { return m_fontName; }

public Q_SLOTS:
    void done(int result) override;

protected:
    void applyTexts() override;

private:
    void readSettings();
    void writeSettings();
    void draw();
    void changed();
    void setTextColour(const QColor& colour);
    void effectChange(int index);
    void startPicking();
    void endPicking();
    void pickerTick();
    void takeColourAt(const QPointF& at);
    void pressed(const QPointF& at, Qt::MouseButton button);
    void moved(const QPointF& at, Qt::MouseButtons buttons);
    void released(const QPointF& at, Qt::MouseButton button);
    void bindEdit(QSlider* bar, QLineEdit* edit, int fallback);
    void chooseColour(QColor& colour, QPushButton* button);

    QImage m_picture;
    QImage m_small;
    QImage m_result;
    QString m_settingsFile;
    QString m_fontName;
    QColor m_colour;
    QColor m_light;
    QColor m_shadowColour;
    QPointF m_centre;
    QPointF m_lastMouse { -1, -1 }; // over the preview, in preview pixels
    bool m_preparing = false;
    QLabel* m_fontLabel = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QLabel* m_rotationLabel = nullptr;
    QLabel* m_effectLabel = nullptr;
};

} // namespace vx
