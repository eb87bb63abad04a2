#pragma once

#include "PlayerShow.h"

#include "video/KeyFrames.h"

#include <QImage>
#include <QSize>

namespace vx {

// Makes the screen picture of one slide the way the video export makes its
// key frames: the picture fitted into the screen on the background colour,
// the caption on its band, and, when the show asks for it, the picture's
// file name in the top left corner. Safe to use from worker threads.
class SlideComposer {
public:
    SlideComposer(const PlayerShow& show, QSize screen, bool photoArchiveMode, bool german);

    QSize screen() const { return m_style.frame; }
    // Null, with the reason in *error, when the picture cannot be read. A
    // slide without a path is the maker's closing picture.
    QImage compose(const PlayerSlide& slide, QString* error) const;

private:
    KeyFrameStyle m_style;
    bool m_fileNames = false;
    bool m_photoArchiveMode = false;
    bool m_german = false;
};

} // namespace vx
