#pragma once

#include "editor/EditorDialogParts.h"

#include <QSize>

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vx {

// The largest picture the editor makes, in pixels, and the longest side.
inline constexpr qint64 kMaxResizePixels = 25'000'000;
inline constexpr int kMaxResizeSide = 32767;

// A length in the size dialog's unit from pixels: pixels / dpi * 2.54 cm,
// times 10 for millimetres.
double lengthOfPixels(int pixels, int dpi, int unitFactor);
// Pixels of a length: round(length / 2.54 * dpi / unitFactor), half to even.
qint64 pixelsOfLength(double length, int dpi, int unitFactor);
// A length as the dialog writes it: two decimals and a point.
QString lengthText(double length);
// A length typed with "." or ","; none for anything else.
std::optional<double> readLength(const QString& text);

// Whether the editor makes a picture of this size: each side 1..32767 and
// at most 25 000 000 pixels.
bool resizeAllowed(const QSize& size);

// The new size of the picture, in pixels, centimetres or millimetres at a
// resolution, with the proportions kept when asked.
class TSizeForm : public TEditorDialog {
    Q_OBJECT
public:
    enum Unit { Pixel = 0, Centimetre = 1, Millimetre = 2 };

    explicit TSizeForm(QWidget* parent = nullptr);

    // Prepares a showing for a picture of this size.
    void prepare(int width, int height, const QString& sidePicture);

    int FOrigWidth = 0;
    int FOrigHeight = 0;
    int FNewWidth = 0; // the result, read after OK
    int FNewHeight = 0;
    double FRatio = 1.0; // height / width
    int FDpi = 300;
    int FUnitFactor = 1; // 1 for centimetres, 10 for millimetres

    QLabel* TopLabel = nullptr;
    QLabel* Image1 = nullptr;
    QComboBox* EinheitComboBox = nullptr;
    QGroupBox* PixelGroupBox = nullptr;
    QLabel* WidthPixelLabel = nullptr;
    QLabel* HeightPixelLabel = nullptr;
    QSpinBox* SpinEditW = nullptr;
    QSpinBox* SpinEditH = nullptr;
    QGroupBox* cmGroupBox = nullptr;
    QLabel* WidthLengthLabel = nullptr;
    QLabel* HeightLengthLabel = nullptr;
    QLineEdit* BreitEdit = nullptr;
    QLineEdit* HochEdit = nullptr;
    QLabel* DpiLabel = nullptr;
    QComboBox* DPIComboBox = nullptr;
    QCheckBox* SeitenCheckBox = nullptr;
    QPushButton* OKBitBtn = nullptr;
    QPushButton* AbortBitBtn = nullptr;

    // OK: converts typed lengths, checks the size and accepts; a refused
    // size shows why and keeps the dialog open.
    void OKBitBtnClick();

protected:
    void applyTexts() override;

private:
    void unitChange(int index);
    void widthChange(int value);
    void heightChange(int value);
    void lengthWidthChange();
    void lengthHeightChange();
    void pixelsToLengths();
    // False (after a message) when a length is no number.
    bool lengthsToPixels();
    // The pixels the typed lengths ask for (a side beyond the limit as
    // 32768); none when a needed length is no number.
    std::optional<QSize> typedPixels() const;
    QLabel* m_unitLabel = nullptr;
    bool m_syncingWidth = false; // FSyncingWidth
    bool m_syncingHeight = false; // FSyncingHeight
    int m_unit = Pixel;
};

} // namespace vx
