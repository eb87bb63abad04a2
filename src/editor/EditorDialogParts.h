#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QString>
#include <QWidget>

namespace vx {

// What the editor's small dialogs take from the editor when they are shown:
// the caption, the language and the background.
struct EditorDialogLook {
    QString productName;
    int languageIndex = 1; // 1 German, 2 English, 3 Spanish, 4 Italian, 5 French
    QColor gradientStart;
    QColor gradientEnd;
    bool showGradients = true;
};

// The base of the editor's dialogs: the editor's caption and, when the
// editor shows gradients, its gradient behind the controls.
class TEditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit TEditorDialog(QWidget* parent = nullptr);

    void setLook(const EditorDialogLook& look);
    const EditorDialogLook& look() const { return m_look; }
    // The language identifier of the look ("GERMAN", "ENGLISH", ...).
    QString languageId() const;

protected:
    // Puts the texts of the current language on the controls.
    virtual void applyTexts() = 0;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyBackground();
    EditorDialogLook m_look;
};

// A picture fitted into the widget and centred, never enlarged; reports the
// mouse in the picture's pixels.
class FittedPicture : public QWidget {
    Q_OBJECT
public:
    explicit FittedPicture(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }
    // Where the picture is drawn, in widget pixels.
    QRectF pictureRect() const;
    // A widget point in picture pixels (may lie outside the picture).
    QPointF toPicture(const QPointF& at) const;
    QSize sizeHint() const override { return { 240, 180 }; }

Q_SIGNALS:
    void pressed(const QPointF& at, Qt::MouseButton button);
    void moved(const QPointF& at, Qt::MouseButtons buttons);
    void released(const QPointF& at, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
};

// A copy of the picture that fits into the box (never enlarged), for the
// previews of long operations.
QImage previewCopy(const QImage& picture, const QSize& box);

} // namespace vx
