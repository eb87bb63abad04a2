#include "video/VideoProbe.h"

#include <QFile>

#include <algorithm>
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vx::test {

Probe probe(const QString& path)
{
    Probe p;
    AVFormatContext* input = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&input, name.constData(), nullptr, nullptr) < 0) {
        return p;
    }
    if (avformat_find_stream_info(input, nullptr) < 0) {
        avformat_close_input(&input);
        return p;
    }
    p.opened = true;
    p.container = QLatin1String(input->iformat->name);
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (video >= 0) {
        const AVCodecParameters* par = input->streams[video]->codecpar;
        p.videoCodec = QLatin1String(avcodec_get_name(par->codec_id));
        p.width = par->width;
        p.height = par->height;
        p.rate = input->streams[video]->avg_frame_rate.num != 0 ? input->streams[video]->avg_frame_rate
                                                                : input->streams[video]->r_frame_rate;
        char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
        av_fourcc_make_string(tag, par->codec_tag);
        p.videoTag = QLatin1String(tag);
    }
    if (audio >= 0) {
        const AVCodecParameters* par = input->streams[audio]->codecpar;
        p.hasAudio = true;
        p.audioCodec = QLatin1String(avcodec_get_name(par->codec_id));
        p.sampleRate = par->sample_rate;
        p.channels = par->ch_layout.nb_channels;
    }
    int64_t videoStart = INT64_MAX;
    int64_t videoEnd = INT64_MIN;
    int64_t audioStart = INT64_MAX;
    int64_t audioEnd = INT64_MIN;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input, packet) >= 0) {
        const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (pts != AV_NOPTS_VALUE && packet->stream_index == video) {
            ++p.videoPackets;
            videoStart = std::min(videoStart, pts);
            videoEnd = std::max(videoEnd, pts + std::max<int64_t>(packet->duration, 0));
        } else if (pts != AV_NOPTS_VALUE && packet->stream_index == audio) {
            audioStart = std::min(audioStart, pts);
            audioEnd = std::max(audioEnd, pts + std::max<int64_t>(packet->duration, 0));
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (video >= 0 && videoEnd > videoStart) {
        p.videoSeconds = (videoEnd - videoStart) * av_q2d(input->streams[video]->time_base);
    }
    if (audio >= 0 && audioEnd > audioStart) {
        p.audioSeconds = (audioEnd - audioStart) * av_q2d(input->streams[audio]->time_base);
    }
    avformat_close_input(&input);
    return p;
}

} // namespace vx::test
