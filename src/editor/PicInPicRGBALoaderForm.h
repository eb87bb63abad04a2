#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QScrollArea;

namespace vx {

// The composer's "further picture with effect" dialog: a picture and one of
// the installed effect masks (masks/ in the program folder), which cuts the
// picture out when it becomes a layer.
class TPicInPicRGBALoaderForm : public QDialog {
    Q_OBJECT
public:
    explicit TPicInPicRGBALoaderForm(QWidget* parent = nullptr);

    QString FProgramFolder;
    QString FOpenFolder;
    QString FLanguageId = QStringLiteral("GERMAN");
    // The maker's page of further effect masks; the button is hidden without one.
    QString FEffectsPage;

    // Lists the masks and preselects the first.
    void FormShow();
    // Chooses the mask of list entry n (from 0).
    void selectMask(int index);
    // Asks for the picture; OK is enabled once one was read.
    void openPicture();

    QStringList masks() const { return m_thumbs; }
    QString maskPath() const { return m_mask; }
    QString picturePath() const { return m_picture; }

    QLabel* HeadingLabel = nullptr;
    QScrollArea* MaskScrollBox = nullptr;
    QLabel* MaskPreview = nullptr;
    QLabel* PicturePreview = nullptr;
    QPushButton* OpenBitBtn = nullptr;
    QPushButton* EnlargeBitBtn = nullptr;
    QPushButton* ReduceBitBtn = nullptr;
    QPushButton* DownloadBitBtn = nullptr;
    QPushButton* OkBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPicture();

    QStringList m_thumbs;
    QString m_mask;
    QString m_picture;
    QImage m_pictureImage;
    double m_pictureScale = 0.24;
    bool m_shown = false;
};

} // namespace vx
