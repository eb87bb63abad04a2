#pragma once

#include "common/FileError.h"
#include "platform/JpegIO.h"
#include "show/PictureTurn.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace vx {

class GradientPage;
class TTransitionView;

// What the settings dialog needs from the window that holds the picture list.
class EffectSelectHost {
public:
    virtual ~EffectSelectHost() = default;
    // The row of the picture being edited (negative: none).
    virtual int currentRow() const = 0;
    // The picture file of a row (empty when the row does not exist).
    virtual QString picturePath(int row) const = 0;
    // Rotates or mirrors the current picture's file and refreshes its row.
    virtual void turnCurrentPicture(PictureTurn turn) = 0;
    // Opens the program's help.
    virtual void showHelp() = 0;
};

// The settings of one picture of the open show: display time, transition
// and caption, with a live preview of the transition from the picture before
// it (black for the first one) to this one.
//
// The window fills the controls, shows the dialog modally and, when it returns
// Accepted (Apply or Enter), reads timeText(), caption() and effectName(). The
// dialog never writes into the picture list itself: the effect list, the time
// and the caption are edited here only, and the picture buttons are collected
// and handed to the host as turns when the dialog is accepted (the preview
// shows them meanwhile). Cancel, Esc or closing the window therefore leave
// the show as it was, and put the controls back to the values they were
// filled with.
class TFEffectSelect : public QDialog {
    Q_OBJECT
public:
    // Results besides Accepted (1, Apply or Enter): Cancel and closing the
    // window give CancelResult, Esc gives AbortResult.
    static constexpr int CancelResult = 2;
    static constexpr int AbortResult = 3;
    // The size every picture of the preview is letterboxed into.
    static constexpr int kPreviewWidth = 440;
    static constexpr int kPreviewHeight = 329;

    explicit TFEffectSelect(EffectSelectHost* host, QWidget* parent = nullptr);
    // Stops the preview.
    ~TFEffectSelect() override;

    void setHost(EffectSelectHost* host) { m_host = host; }

    // --- filling and reading --------------------------------------------------

    // The effect names offered (the picture grid's list).
    void setEffectNames(const QStringList& names);
    // Selects the name; a name not in the list leaves the choice empty.
    void setEffectName(const QString& name);
    QString effectName() const;
    // The number of seconds, without " sec"; not a whole number gives 1, and
    // the value is kept within 1..750.
    void setTimeText(const QString& seconds);
    QString timeText() const;
    void setCaption(const QString& text);
    QString caption() const;
    // The picture's file name shown above the preview.
    void setFileName(const QString& name);
    // The thumbnail of the picture lying under the preview.
    void setThumbnail(const QImage& image);

    // The turns of the picture buttons since the dialog was shown, reduced
    // to at most two (a mirror, then a rotation); handed to the host on OK.
    QList<PictureTurn> pendingTurns() const;

    // --- the preview -----------------------------------------------------------

    // Starts the preview over: the start picture at once, then the chosen
    // transition to the current picture.
    void PlayPreview();
    // 0 while the start picture goes up, 1 while the transition to the
    // current picture plays.
    int previewPhase() const { return FPreviewPhase; }

    // A picture file decoded as the preview loads it: at half size from 400
    // KB, at a quarter above 3000 KB, again at full size when that fails.
    // Throws FileError; a picture whose header promises more than
    // kMaxJpegPixels is refused before decoding (OversizedPicture).
    static QImage LoadScaledJpeg(const QString& fileName);
    // The decoding scale for a file of that many kilobytes.
    static JpegScale PreviewScale(double kilobytes);
    // The size (width, height) of a picture of h x w fitted into a box of
    // bh x bw, keeping its proportions; 170 x 150 when a side is 0.
    static QSize FitSize(qint64 h, qint64 w, qint64 bh, qint64 bw);
    // The picture fitted into a black box of `box` size (nearest neighbour),
    // centred along the side it does not fill; `at` receives where it went.
    static QImage Letterbox(const QImage& picture, QSize box, QPoint* at = nullptr);
    // The picture after the turns, in order.
    static QImage Turned(const QImage& picture, const QList<PictureTurn>& turns);

    // Thrown by LoadScaledJpeg for a picture refused for its size.
    struct OversizedPicture : FileError {
        using FileError::FileError;
    };

    // --- controls ----------------------------------------------------------------

    GradientPage* Background = nullptr;
    QLabel* FilenameLabel = nullptr;
    QLabel* ActImage = nullptr;
    TTransitionView* TransitionView1X = nullptr;
    QLabel* TimeLabel = nullptr;
    QSpinBox* TimeEdit = nullptr;
    QLabel* Label1 = nullptr;
    QToolButton* BtnBildLinks = nullptr;
    QToolButton* BtnBildRechts = nullptr;
    QToolButton* BtNBildDrehen = nullptr;
    QToolButton* BtnHorzSpiegeln = nullptr;
    QToolButton* BtnVertSpiegeln = nullptr;
    QLabel* EffectLabel = nullptr;
    QComboBox* EffectCombo = nullptr;
    QPushButton* btnRepeateffect = nullptr;
    QLabel* TextLabel = nullptr;
    QLineEdit* TextEdit = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* AbortBitBtn = nullptr;

    // The picture's path, set by the window (kept for it, not used here).
    QString PictureFile;

    // Ends the dialog: Accepted hands the collected turns to the host; any
    // other result puts the controls back as they were filled. Either way
    // the preview stops.
    void done(int result) override;
    // Cancel and closing the window.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetTexts();
    void EffectComboChange();
    void TurnClick(PictureTurn turn);
    void TransitionView1XComplete();
    void StopPreview();
    // The letterboxed preview picture of a row; a null image when the file
    // cannot be loaded (a refused oversized picture is also reported).
    QImage LoadPreviewPicture(int row);

    EffectSelectHost* m_host;
    int FPreviewPhase = 0;
    // The pending turns as one: mirror left to right first when set, then
    // m_quarterTurns clockwise quarter turns.
    bool m_mirrored = false;
    int m_quarterTurns = 0;
    // The values the dialog was shown with, restored when it is cancelled.
    QString m_shownTime;
    QString m_shownCaption;
    QString m_shownEffect;
    // Oversized pictures already reported while this dialog is open.
    QSet<QString> m_reported;
};

} // namespace vx
