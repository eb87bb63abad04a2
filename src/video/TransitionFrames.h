#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

namespace vx {

// The progress values (0..99) at which a transition's frames are taken when
// every (60 div transitionFrames)-th step of 0, 1, 2, ... is kept: with the
// program's value 12 every fifth step, 4, 9, ..., 99, so 20 frames; the pure
// end picture at 100 is never kept, since the next key frame follows it.
// A value outside 1..60 keeps no step.
std::vector<int> TransitionFrameProgresses(int transitionFrames);

// True for the effects that draw from the program-wide random generator in
// every frame (the uneven shreds and speckles): their frames depend on the
// order in which transitions are rendered, so they must be rendered one
// after the other in show order to come out the same on every run.
bool EffectUsesProgramGenerator(int effect);

// One transition between two neighbouring key frames.
struct TransitionJob {
    int pair = 0; // index of the key frame the transition starts from
    QString fromFile; // key frame `pair`
    QString toFile; // key frame `pair` + 1
    int effect = 0; // effect number; 0 or an unknown number shows the old picture
    QSize frame { 720, 576 };
    bool aviTarget = false; // "-" between pair and counter in the names
    int transitionFrames = 12;
};

struct TransitionResult {
    int framesWritten = 0;
    QStringList unreadable; // key frames that could not be loaded
    QString error; // a frame that could not be written; empty when all went well
    bool stopped = false; // the frames' taker wanted no more
};

// Takes frame `counter` (1, 2, ...) of a transition; false = no more frames.
using TransitionFrameSink = std::function<bool(int counter, QImage frame)>;

// Renders the frames of one transition as RenderTransitionFrames below, but
// hands each to `sink` (an image of its own) instead of writing a file.
TransitionResult RenderTransitionFrames(const TransitionJob& job, quint32 token,
    const TransitionFrameSink& sink, const std::atomic<bool>* abort = nullptr);

// Renders the frames of one transition without a window and writes them as
// folder + TransitionFrameFileName(pair, 1..n, aviTarget), JPEG quality 100.
// An unreadable start frame gives a start from black, an unreadable end
// frame a transition into the start frame (the view keeps its previous
// picture); with neither, black frames keep the frame count. `token` seeds
// the effects that draw one random pattern per transition. Stops between
// frames when `abort` is set.
TransitionResult RenderTransitionFrames(
    const TransitionJob& job, const QString& folder, quint32 token, const std::atomic<bool>* abort = nullptr);

} // namespace vx
