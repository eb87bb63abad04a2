#pragma once

#include "editor/PicInPicLayers.h"

#include <QColor>
#include <QDialog>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QStatusBar;
class QToolButton;

namespace vx {

// The composer's picture view: the background and its layers at a scale over
// a checkerboard, and the selection frame with its eight handles. A click on
// a layer selects it, a click beside every layer deselects; dragging the
// frame moves the layer, dragging a handle sizes it (with Ctrl held
// symmetrically about its centre).
class PicInPicView : public QWidget {
    Q_OBJECT
public:
    explicit PicInPicView(PicInPicComposition& composition, QWidget* parent = nullptr);

    double scale() const { return m_scale; }
    void setScale(double scale);
    int selected() const { return m_selected; }
    void select(int index);

    // The picture's origin and the mapping between view and picture.
    QPointF origin() const;
    QPointF toPicture(const QPointF& viewPoint) const;
    QRectF toView(const QRectF& pictureRect) const;
    // The eight handles of the selection frame in view coordinates, clockwise
    // from the top left.
    QList<QRectF> handles() const;

Q_SIGNALS:
    void selectionChanged();
    void clicked();
    void layerChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PicInPicComposition& m_composition;
    double m_scale = 1.0;
    int m_selected = -1;
    int m_handle = -1; // the handle dragged, 8 for the whole frame
    QPointF m_pressAt; // in picture coordinates
    QRectF m_startRect;
};

// The picture-in-picture composer: objects on top of a background picture,
// each in a layer of its own, merged into one picture on OK. The background
// is read from the exchange file when the window is shown, and the merged
// picture written back to it only on a confirmed merge.
class TPicInPicForm : public QDialog {
    Q_OBJECT
public:
    explicit TPicInPicForm(QWidget* parent = nullptr);

    // Settings of the caller (the image editor).
    QString FExchangeFile;
    int FComposeMode = 4;
    QString FLanguageId = QStringLiteral("GERMAN");
    QString FProductName;
    QString FProgramFolder; // installed content: masks/, cliparts/
    QString FWorkFolder; // the symbol and text work files
    QString FDataFolder; // text_picinpic.ini
    QString FHeaderPicture;
    QString FOpenFolder; // where the picture dialog starts
    QColor FGradientStartColor;
    QColor FGradientEndColor;
    bool FShowGradients = true;

    bool FModified = false;
    bool FMerged = false; // the exchange file holds a merged picture
    bool FPadPictures = true;
    QString FSymbolFile;
    QString FSymbolMaskFile;
    QString FHintText;

    // How the composer's own dialogs are shown modally; tests replace it.
    std::function<int(QDialog*)> ExecModal = [](QDialog* dialog) { return dialog->exec(); };

    void FormShow();
    // Fits the picture into the view; sets the zoom to 100 %.
    void EinpassenClick();
    void Prozent100Click();

    // The object tools.
    void WeiteresBildClick();
    void WeiteresBildMitEffektClick();
    void SymboleClick();
    void TextClick();
    // Adds a picture (with its mask, none: opaque) as the selected layer.
    void AddLayer(const QImage& picture, const QImage& mask);

    void Rot90Click();
    void Rot180Click();
    void FlipHClick();
    void FlipVClick();
    void FrontClick();
    void BackClick();
    void DeleteClick();
    void UpdateButtons();

    PicInPicComposition& composition() { return m_composition; }
    QScrollArea* ViewScrollBox = nullptr;
    PicInPicView* ImgView = nullptr;

    QLabel* TopLabel = nullptr;
    QToolButton* WeiteresBildSpeedButton = nullptr;
    QToolButton* WeiteresBildMitEffektSpeedButton = nullptr;
    QToolButton* SymboleSpeedButton = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* HelpPanel = nullptr;
    QToolButton* Rot90ToolButton = nullptr;
    QToolButton* Rot180ToolButton = nullptr;
    QToolButton* FlipHToolButton = nullptr;
    QToolButton* FlipVToolButton = nullptr;
    QToolButton* BackToolButton = nullptr;
    QToolButton* FrontToolButton = nullptr;
    QToolButton* DeleteToolButton = nullptr;
    QWidget* TransparenzToolBar = nullptr;
    QLabel* TransparenzPanel = nullptr;
    QSlider* TransparenzTrackBar = nullptr;
    QWidget* RotationToolBar = nullptr;
    QLabel* Panel2 = nullptr;
    QSlider* RotationTrackBar = nullptr;
    QLabel* ZoomLabel = nullptr;
    QSlider* ZoomTrackBar = nullptr;
    QPushButton* Prozent100BitBtn = nullptr;
    QPushButton* EinpassenBitBtn = nullptr;
    QPushButton* SaveBitBtn = nullptr;
    QPushButton* AbortBitBtn = nullptr;
    QStatusBar* StatusBar1 = nullptr;

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString text(int id) const;
    void applyTexts();
    void applyColours();
    void selectionChanged();
    void zoomChanged(int position);
    void showHint();
    bool mergeAndSave();

    PicInPicComposition m_composition;
    QWidget* m_topPanel = nullptr;
    QWidget* m_bottomPanel = nullptr;
    bool m_settingZoom = false;
    bool m_shown = false;
};

} // namespace vx
