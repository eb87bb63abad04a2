/*
 * Turns a slide into a finished screen picture, using a style fixed at construction. compose()
 * draws either the closing picture or the slide's own file, and adds the file name last, on top of
 * the frame.
 */
#include "SlideComposer.h"

#include <QFont>
#include <QPainter>

namespace vx {

// Copies what it needs, so the show may change or go away afterwards.
SlideComposer::SlideComposer(const PlayerShow& show, QSize screen, bool photoArchiveMode, bool german)
    : m_fileNames(show.fileNamesVisible)
    , m_photoArchiveMode(photoArchiveMode)
    , m_german(german)
{
    m_style.frame = screen.expandedTo(QSize(16, 16));
    m_style.background = colorRefToQColor(show.backgroundColor);
    m_style.textColor = colorRefToQColor(show.textColor);
    m_style.captions = show.captionsVisible;
    m_style.fontName = show.fontName;
    m_style.fontSize = show.fontSize;
    m_style.bold = show.fontBold;
    m_style.textOffset = show.textOffset;
}

QImage SlideComposer::compose(const PlayerSlide& slide, QString* error) const
{
    if (slide.path.isEmpty()) {
        const QImage end = EndPicture(m_photoArchiveMode, m_german, m_style.frame.height() > 576);
        // Changed in a copy, as m_style serves all other slides and compose() is const.
        KeyFrameStyle plain = m_style;
        plain.captions = false;
        const QSize fitted = FitPictureRect(end.size(), m_style.frame).size();
        return ComposeKeyFrame(
            end.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), QString(), plain);
    }
    const QImage picture = LoadPictureForFrame(slide.path, m_style.frame, error);
    if (picture.isNull()) {
        return {};
    }
    QImage frame = ComposeKeyFrame(picture, slide.caption.trimmed(), m_style);
    if (m_fileNames) {
        QPainter painter(&frame);
        QFont font(m_style.fontName);
        // A fortieth of the height, but at least 10: 1080 gives 27, 300 gives 10.
        font.setPixelSize(std::max(10, m_style.frame.height() / 40));
        painter.setFont(font);
        const QRect box = painter.fontMetrics().boundingRect(slide.fileName).adjusted(-6, -3, 6, 3);
        // Text bounds start above the baseline, at a negative top. A top of -20 is shifted by 28,
        // which puts the box at 8.
        const QRect placed = box.translated(8 - box.left(), 8 - box.top());
        painter.fillRect(placed, m_style.background);
        painter.setPen(m_style.textColor);
        painter.drawText(placed, Qt::AlignCenter, slide.fileName);
    }
    return frame;
}

} // namespace vx
