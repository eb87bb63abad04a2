#pragma once

#include "editor/EffectParameters.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QSlider;

namespace vx {

class TvekDrawImage;

// A picture drawn in proportion, centred in the widget.
class EffectPreview : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scale();
    QImage m_picture;
    QImage m_scaled;
};

// The effects dialog: the unchanged picture and a preview side by side, with
// one of three panels: brightness, contrast and colour; the effects list with
// its strength bar; the automatic enhancement. It runs the drawing image
// control's operations and hands the result to the editor once, on OK.
class TBildModulVekEffects : public QDialog, public EffectParameters {
    Q_OBJECT
public:
    enum class Panel { Brightness, Effects, Automatic };
    static constexpr int kEffectItems = 21;

    explicit TBildModulVekEffects(QWidget* owner = nullptr);

    void SetDrawImage(TvekDrawImage* DrawImage) { FDrawImage = DrawImage; }
    TvekDrawImage* DrawImage() const { return FDrawImage; }
    void SetEditor(EffectsEditor* editor) { m_editor = editor; }

    // List index 0..20 -> effect number; any other index gives 0.
    static int EffectNumberOfItem(int Index);
    // The list entry's text; English also serves Spanish, Italian and French.
    static QString EffectItemText(int Index, const QString& languageId);
    // The strength bar's range and start position of a list entry.
    struct StrengthRange {
        int max;
        int min;
        int start;
    };
    static StrengthRange StrengthOfItem(int Index);

    // Sets the strength bar's range and position, then applies the effect as
    // on a strength change.
    void SetStrengthRange(int Max, int Min, int Position);
    void RunAutoEnhance();
    // Sets the hidden centre bars from the dialog's size and chooses the
    // panel shown; called before every opening.
    void PrepareShowing(Panel panel);
    Panel shownPanel() const { return m_panel; }

    // The bars, as the drawing image control reads them.
    int strength() const override;
    int extra() const override;
    void setExtra(int position) override;
    int centreX() const override;
    int centreY() const override;
    void showPreview(const QImage& picture) override;
    void setBusy(bool busy) override;

    int FBrightness = 0;
    int FColour = 250;
    int FContrast = 0;
    bool FPending = false;

    QWidget* GradientPanel = nullptr;
    QWidget* HelligkeitPanel = nullptr;
    QWidget* EffectPanel = nullptr;
    QWidget* AutomaticPanel = nullptr;
    QListWidget* ListBox1 = nullptr;
    QScrollBar* EBar = nullptr;
    QLineEdit* Edit1 = nullptr;
    QScrollBar* cxbar = nullptr;
    QScrollBar* cybar = nullptr;
    QScrollBar* extrabar = nullptr;
    QLabel* HelligkeitLabel = nullptr;
    QSlider* HelligkeitTrackBar = nullptr;
    QLabel* FarbeLabel = nullptr;
    QSlider* FarbeTrackBar = nullptr;
    QLabel* KontrastLabel = nullptr;
    QSlider* KontrastTrackBar = nullptr;
    QPushButton* ZuruecksetzenButton = nullptr;
    QLabel* AutomaticLabel = nullptr;
    QLabel* OriginalLabel = nullptr;
    QLabel* PreviewLabel = nullptr;
    EffectPreview* OriginalImage = nullptr;
    EffectPreview* Image = nullptr;
    QProgressBar* BusyBar = nullptr;
    QPushButton* SaveBitBtn = nullptr;
    QPushButton* AbortBitBtn = nullptr;

public Q_SLOTS:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString languageId() const;
    void applyTexts();
    void applyGradient();
    void ListBox1Click(int index);
    void strengthChanged();
    void Edit1Change(const QString& text);
    void trackBarChange(QSlider* bar);
    void readBrightnessValues();
    void updateLabels();
    void applyBrightness();
    void setBrightnessPositions(int brightness, int colour, int contrast);
    void finish();

    TvekDrawImage* FDrawImage = nullptr;
    EffectsEditor* m_editor = nullptr;
    Panel m_panel = Panel::Effects;
    bool m_finishing = false;
    // The brightness values the preview shows.
    int m_applied[3] = { 0, 250, 0 };
};

} // namespace vx
