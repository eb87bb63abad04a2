#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace vx {

// The look of the key frames of one export.
struct KeyFrameStyle {
    QSize frame { 720, 576 }; // FrameWidth x FrameHeight
    QColor background = Qt::black; // FBackgroundColor
    QColor textColor = Qt::white; // FTextColor
    bool captions = false; // TextCheckBox
    QString fontName = QStringLiteral("Arial"); // NxFontComboBox1
    int fontSize = 18; // in points, by target and frame size
    bool bold = false;
    int textOffset = 0; // FTextOffset: pixels between the caption band and the bottom edge
    // The aspect (4:3) at which players show the whole frame, whatever its
    // size; empty for square pixels. The frame is then laid out on
    // KeyFrameCanvas and squeezed onto its own pixel grid, so that pictures
    // and captions keep their shape on the screen.
    QSize displayAspect;
};

// The square-pixel picture of a frame as it is shown: the frame itself for
// square pixels, else the smallest size of the display aspect that is at
// least as wide and as high as the frame (PAL 720 x 576 at 4:3: 768 x 576;
// NTSC 720 x 480: 720 x 540).
QSize KeyFrameCanvas(const KeyFrameStyle& style);

// Where a picture of `picture` size is drawn in a frame: landscape and square
// pictures fill the width (cut at top and bottom when they are relatively
// higher than the frame), portrait pictures fill the height, centred.
QRect FitPictureRect(QSize picture, QSize frame);

// Loads a picture for a frame, already resized to the size FitPictureRect
// gives. JPEGs are decoded at the strongest DCT reduction that still covers
// that size, other formats through Qt. Returns a null image and sets *error
// when the file cannot be read.
QImage LoadPictureForFrame(const QString& path, QSize frame, QString* error = nullptr);

// Composes one key frame: the background colour, the picture (already
// resized to FitPictureRect(picture, KeyFrameCanvas(style)).size()) at its
// fitted place, and with captions on the band in the background colour
// holding the centred caption. A null picture gives a frame of the
// background alone (the blank start frame). The frame is laid out on the
// canvas and then scaled to style.frame; the caption's font size and offset
// count in the frame's lines, so the band covers the same lines whatever
// the canvas.
QImage ComposeKeyFrame(const QImage& picture, const QString& caption, const KeyFrameStyle& style);

// The band the caption covers (captions on): from H - th - offset to
// H - offset over the whole width, th being the font's line height (in the
// frame's pixels, rounded to whole lines where the canvas is higher).
QRect CaptionBand(const KeyFrameStyle& style);

// The maker's closing picture shown after the last picture when branding is
// on, in the show mode's or the photo-archive mode's design, with German or
// English wording; `hd` gives the finer variant meant for the large frame sizes.
QImage EndPicture(bool photoArchiveMode, bool german, bool hd);

// "inp" + four-digit index + "000Key.jpg".
QString KeyFrameFileName(int index);
// "inp" + four-digit pair + ("-" for the AVI target) + three-digit counter + ".jpg".
QString TransitionFrameFileName(int pair, int counter, bool aviTarget);

// Key frames and transition frames are written at the best JPEG quality.
inline constexpr int kFrameJpegQuality = 100;

} // namespace vx
