/*
 * Renders the in-between pictures of one transition and hands them, numbered from 1, to a sink.
 * The folder variant is a thin layer over the sink variant whose sink writes JPEG files. The
 * progress list fixes how many frames a transition has, so anyone who plans file names must ask it
 * as well. A separate probe finds out which effects move the program-wide random generator, since
 * those cannot be rendered in parallel with a repeatable result.
 */
#include "video/TransitionFrames.h"

#include "common/AtomicFile.h"
#include "common/FileError.h"
#include "common/RandomGen.h"
#include "effects/TransEffect.h"
#include "effects/view/TransitionView.h"
#include "platform/JpegIO.h"
#include "video/KeyFrames.h"

#include <array>

namespace vx {

std::vector<int> TransitionFrameProgresses(int transitionFrames)
{
    std::vector<int> result;
    if (transitionFrames < 1 || transitionFrames > 60) {
        return result;
    }
    // The division drops its remainder, so the count is not always proportional: 7 gives every 8th
    // step, 7, 15, ..., 95, which is 12 frames, while 60 keeps all 100 steps.
    const int every = 60 / transitionFrames;
    for (int progress = every - 1; progress < 100; progress += every) {
        result.push_back(progress);
    }
    return result;
}

bool EffectUsesProgramGenerator(int effect)
{
    static const std::array<bool, kEffectCount + 1> uses = [] {
        // Each effect draws one small frame; any draw moves the generator's seed.
        std::array<bool, kEffectCount + 1> result {};
        // The seed is put back after the probe, so asking this question does not shift the random
        // sequence of the show.
        const quint32 saved = RandSeed();
        Frame32 oldFrame(40, 30, 0xFF000000u);
        Frame32 newFrame(40, 30, 0xFFFFFFFFu);
        newFrame.setToken(1);
        for (int style = 1; style <= kEffectCount; ++style) {
            const quint32 probe = 0x2545F491u;
            SetRandSeed(probe);
            Frame32 display;
            RenderEffectFrame(style, display, oldFrame, newFrame, 50);
            result[size_t(style)] = RandSeed() != probe;
        }
        SetRandSeed(saved);
        return result;
    }();
    // The range is checked before the table is indexed; effect 0 and unknown numbers draw nothing
    // at random.
    return effect >= 1 && effect <= kEffectCount && uses[size_t(effect)];
}

namespace {

QImage loadKeyFrame(const QString& path)
{
    try {
        return decodeJpeg(path);
    } catch (const FileError&) {
        return QImage();
    }
}

} // namespace

TransitionResult RenderTransitionFrames(
    const TransitionJob& job, const QString& folder, quint32 token, const std::atomic<bool>* abort)
{
    QString error;
    // The lambda keeps the write error in the enclosing variable, because the sink can only answer
    // true or false.
    TransitionResult result = RenderTransitionFrames(
        job, token,
        [&](int counter, const QImage& frame) {
            const QString path = folder + TransitionFrameFileName(job.pair, counter, job.aviTarget);
            try {
                writeJpeg(frame, path, kFrameJpegQuality, JpegSubsampling::S420, Durability::Replaceable);
            } catch (const FileError& e) {
                error = QString::fromStdString(e.what());
                return false;
            }
            return true;
        },
        abort);
    // A failed write reaches this point as a stop by the sink. It is turned into an error here, so
    // that callers can tell it from a taker that wanted no more frames.
    if (!error.isEmpty()) {
        result.error = error;
        result.stopped = false;
    }
    return result;
}

TransitionResult RenderTransitionFrames(
    const TransitionJob& job, quint32 token, const TransitionFrameSink& sink, const std::atomic<bool>* abort)
{
    TransitionResult result;
    QImage from = loadKeyFrame(job.fromFile);
    if (from.isNull()) {
        result.unreadable << job.fromFile;
    }
    QImage to = loadKeyFrame(job.toFile);
    if (to.isNull()) {
        result.unreadable << job.toFile;
        // If the start frame is unreadable too, this leaves both images null and the black frames
        // below take over.
        to = from;
    }
    if (to.isNull()) {
        to = QImage(job.frame, QImage::Format_RGB32);
        to.fill(Qt::black);
        from = to;
    }
    // Opaque pictures of the frame's size compose onto the view's colour
    // unchanged, so the effect can work on them directly; the pictures are
    // then converted once per transition instead of once per frame.
    const bool direct = from.size() == job.frame && to.size() == job.frame;
    Frame32 oldFrame;
    Frame32 newFrame;
    if (direct) {
        oldFrame = Frame32(from);
        newFrame = Frame32(to);
        newFrame.setToken(token);
    }
    const bool effect = job.effect >= 1 && job.effect <= kEffectCount;
    Frame32 display;
    int counter = 0;
    for (const int progress : TransitionFrameProgresses(job.transitionFrames)) {
        // An abort leaves a shorter run of frames without setting an error or the stopped flag;
        // the caller has to look at its own abort flag.
        if (abort && abort->load()) {
            break;
        }
        QImage frame;
        if (!direct) {
            frame = RenderTransitionFrame(from, to, job.effect, progress, Qt::black, job.frame, token);
        } else if (effect) {
            RenderEffectFrame(job.effect, display, oldFrame, newFrame, progress);
            frame = display.image().copy(); // the display is drawn on again for the next frame
        } else {
            frame = oldFrame.image(); // no effect: the old picture stays until the end
        }
        ++counter;
        // The counter rises before the call, so names start at 1, while framesWritten counts just
        // the frames the sink accepted.
        if (!sink(counter, std::move(frame))) {
            result.stopped = true;
            break;
        }
        ++result.framesWritten;
    }
    return result;
}

} // namespace vx
