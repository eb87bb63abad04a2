/*
 * Looks into finished video files so that tests can compare them with what was asked for. probe
 * reads the stream headers and then walks through all packets to measure the running times, and
 * displayAspect works on its result. decodeVideoFrame and mpegAspectCode open the file on their
 * own, the latter reading raw bytes without FFmpeg. Nothing is shared between calls, and failure
 * shows in the return value: opened left unset, a null image, or -1.
 */
#include "video/VideoProbe.h"

#include <QFile>

#include <algorithm>
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace vx::test {

Probe probe(const QString& path)
{
    Probe p;
    AVFormatContext* input = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // A failed open frees the context and leaves the pointer null, so there is nothing to close
    // here, unlike in the next step.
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
        p.sampleAspect = av_guess_sample_aspect_ratio(input, input->streams[video], nullptr);
        // An average rate of 0 means unknown; the stream's base rate then takes its place.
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
        p.audioBitRate = par->bit_rate;
    }
    // The limits start the wrong way round, so the first packet sets both. A stream without timed
    // packets keeps its end below its start and is skipped at the division into seconds.
    int64_t videoStart = INT64_MAX;
    int64_t videoEnd = INT64_MIN;
    int64_t audioStart = INT64_MAX;
    int64_t audioEnd = INT64_MIN;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input, packet) >= 0) {
        // Packets arrive in decoding order, which can differ from showing order, so the earliest
        // and latest times are tracked instead of the first and last packet. The decoding time
        // stands in where the showing time is absent.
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
        // The end includes the last packet's duration. With a time base of 1/90000, times from 0
        // to 180000 make 2 seconds.
        p.videoSeconds = (videoEnd - videoStart) * av_q2d(input->streams[video]->time_base);
    }
    if (audio >= 0 && audioEnd > audioStart) {
        p.audioSeconds = (audioEnd - audioStart) * av_q2d(input->streams[audio]->time_base);
    }
    avformat_close_input(&input);
    return p;
}

// Width over height as seen on the screen. For 720 x 576 with pixels of 16:15 this is 16 / 15 *
// 720 / 576 = 1.333. An unset pixel aspect counts as square, and a missing height gives 0 instead
// of a division by zero.
double displayAspect(const Probe& p)
{
    if (p.height <= 0) {
        return 0;
    }
    const double pixel = p.sampleAspect.num > 0 ? av_q2d(p.sampleAspect) : 1.0;
    return pixel * p.width / p.height;
}

// Returns the picture at a position counted from 0 in showing order, or a null image if the file
// fails to open or has too few pictures.
QImage decodeVideoFrame(const QString& path, int index)
{
    QImage result;
    AVFormatContext* input = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&input, name.constData(), nullptr, nullptr) < 0) {
        return result;
    }
    const AVCodec* codec = nullptr;
    const int video = avformat_find_stream_info(input, nullptr) < 0
        ? -1
        : av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* decoder = video >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    // A null decoder covers both a file without a usable video stream and a failed allocation.
    // Freeing a null context is allowed, so one exit serves all these cases.
    if (decoder == nullptr || avcodec_parameters_to_context(decoder, input->streams[video]->codecpar) < 0
        || avcodec_open2(decoder, codec, nullptr) < 0) {
        avcodec_free_context(&decoder);
        avformat_close_input(&input);
        return result;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int shown = 0;
    // One packet may yield no picture or several, so this takes whatever the decoder has ready.
    // The count in shown runs on across calls, and the pictures before the wanted one are dropped.
    const auto take = [&]() {
        while (result.isNull() && avcodec_receive_frame(decoder, frame) >= 0) {
            if (shown++ == index) {
                result = QImage(frame->width, frame->height, QImage::Format_RGB32);
                SwsContext* scaler = sws_getContext(frame->width, frame->height,
                    static_cast<AVPixelFormat>(frame->format), frame->width, frame->height, AV_PIX_FMT_RGB32,
                    SWS_BICUBIC, nullptr, nullptr, nullptr);
                uint8_t* target[1] = { result.bits() };
                // Rows of a QImage may be padded, so the scaler needs the real row length, not the
                // width times four.
                const int stride[1] = { static_cast<int>(result.bytesPerLine()) };
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, target, stride);
                sws_freeContext(scaler);
            }
            av_frame_unref(frame);
        }
    };
    while (result.isNull() && av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == video && avcodec_send_packet(decoder, packet) >= 0) {
            take();
        }
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input has ended, which releases the pictures it
    // still holds back for reordering. Without it the last pictures of a file could not be
    // reached.
    if (result.isNull() && avcodec_send_packet(decoder, nullptr) >= 0) {
        take();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return result;
}

int mpegAspectCode(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray bytes = file.read(1 << 20);
    // The length is given because the start code begins with zero bytes, which would otherwise end
    // the string at once.
    const int at = bytes.indexOf(QByteArray("\x00\x00\x01\xb3", 4));
    // The fields are read up to byte 7 after the start code: 4 bytes of code, 3 bytes of width and
    // height, then the aspect in the upper half of the next byte. A value of 0x23 there gives code
    // 2.
    if (at < 0 || at + 8 > bytes.size()) {
        return -1;
    }
    // 12 bits width, 12 bits height, then 4 bits aspect_ratio_information.
    return (static_cast<unsigned char>(bytes[at + 7]) >> 4) & 0x0f;
}

} // namespace vx::test
