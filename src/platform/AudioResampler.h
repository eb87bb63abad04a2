#pragma once

#include <memory>

struct AVFrame;
struct SwrContext;

namespace vx {

struct ResamplerFreer {
    void operator()(SwrContext* c) const;
};
using ResamplerPointer = std::unique_ptr<SwrContext, ResamplerFreer>;

// A resampler from the sample format, rate and channels of `frame` to
// interleaved 16-bit samples at `outRate` with `outChannels`, as the sound
// device takes them; empty when FFmpeg cannot make one.
ResamplerPointer makeS16Resampler(const AVFrame* frame, int outRate, int outChannels);

} // namespace vx
