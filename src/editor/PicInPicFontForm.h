#pragma once

#include "editor/PicInPicLayers.h"

#include <QDialog>

class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace vx {

// The composer's text dialog: the text, its font and colour, and the colour
// and distance of its shadow. The choices are kept in text_picinpic.ini in
// the data folder.
class TPicInPicFontForm : public QDialog {
    Q_OBJECT
public:
    explicit TPicInPicFontForm(QWidget* parent = nullptr);

    QString FLanguageId = QStringLiteral("GERMAN");
    QString FDataFolder;
    QString FProductName;
    QString FHeaderPicture;

    QString settingsFile() const;
    // Reads the settings into the controls; the text starts as "Your text".
    void FormShow();
    // Writes the settings (after OK and after Cancel alike).
    void FormClose();
    // The text (the starting text when the field was emptied) and its look.
    TextSettings settings() const;

    void setTextColor(const QColor& colour);
    void setShadowColor(const QColor& colour);

    QLabel* HeaderImage = nullptr;
    QLineEdit* TextEdit = nullptr;
    QLabel* FontLabel = nullptr;
    QFontComboBox* FontComboBox = nullptr;
    QPushButton* FontColorPanel = nullptr;
    QPushButton* ShadowColorPanel = nullptr;
    QLabel* ShadowLabel = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QPushButton* OkBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;

private:
    QString text(int id) const;
    void paintPanel(QPushButton* panel, const QString& caption, const QColor& colour);
    void edit4Changed();

    QColor m_color = Qt::red;
    QColor m_shadowColor = Qt::black;
};

} // namespace vx
