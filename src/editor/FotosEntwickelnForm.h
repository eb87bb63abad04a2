#pragma once

#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QStringList>
#include <QTableWidget>

class QPushButton;

namespace vx {

// A picture that tells when the mouse enters and leaves it.
class TImagenew : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// The ordering list: the user drags a row to another place.
class TOrderGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TOrderGrid(QWidget* parent = nullptr);
    // Moves a row with its cells before the row `to` (the end for rowCount()).
    void moveRow(int from, int to);

protected:
    void dropEvent(QDropEvent* event) override;
};

// The photo-ordering dialog: the user marks pictures of the image editor,
// which are handed as JPEG files to the ordering program in a private order
// folder, listed in the order's list file.
class TFotosEntwickelnForm : public QDialog {
    Q_OBJECT
public:
    explicit TFotosEntwickelnForm(QWidget* parent = nullptr);

    // Set by the editor before the dialog is shown.
    bool FShowGradients = true;
    QString FProductName;
    QColor FGradientStartColor;
    QColor FGradientEndColor;
    QStringList FPictureList; // thumbnail path "|" working-copy name
    QString FCopiesFolder; // the editor's working copies
    QString FProgramFolder; // where the ordering program is installed
    QString FTempFolder; // where order folders are made

    void FormShow();
    void BitBtn1Click(); // mark all
    void BitBtn2Click(); // unmark all
    // Hands the marked pictures over; closes the dialog once the ordering
    // program was started (or could not be).
    void PrintBitBtnClick();

    bool isMarked(int row) const;
    void setMarked(int row, bool marked);

    QLabel* HeadingLabel = nullptr;
    QLabel* InstructionLabel = nullptr;
    TOrderGrid* GalleryNextGrid = nullptr;
    TImagenew* Imagenew1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* PrintBitBtn = nullptr;
    QPushButton* AbortBitBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
};

} // namespace vx
