/*
 * Builds a libswresample context from the properties of one decoded frame and returns it in a
 * pointer that frees it through ResamplerFreer.
 */
#include "platform/AudioResampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace vx {

void ResamplerFreer::operator()(SwrContext* c) const
{
    swr_free(&c);
}

ResamplerPointer makeS16Resampler(const AVFrame* frame, int outRate, int outChannels)
{
    if (frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0) {
        return {};
    }
    // A WAV file may not say which speaker each channel is meant for.
    AVChannelLayout from {};
    // An unspecified order carries only a channel count, so the default layout for that count
    // stands in: 2 channels are taken as stereo.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&from, frame->ch_layout.nb_channels);
    } else if (av_channel_layout_copy(&from, &frame->ch_layout) < 0) {
        return {};
    }
    AVChannelLayout to {};
    av_channel_layout_default(&to, outChannels);
    SwrContext* context = nullptr;
    const int ret = swr_alloc_set_opts2(&context, &to, AV_SAMPLE_FMT_S16, outRate, &from,
        AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    // The context keeps its own copies of both layouts, so they can be released before it is
    // initialised.
    av_channel_layout_uninit(&from);
    av_channel_layout_uninit(&to);
    // Taking ownership before the checks lets a failed swr_init free the context on return.
    ResamplerPointer resampler(context);
    if (ret < 0 || !resampler || swr_init(resampler.get()) < 0) {
        return {};
    }
    return resampler;
}

} // namespace vx
