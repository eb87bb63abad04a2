/*
 * Encodes one GOP of a still picture and copies its packets to each place where the picture stays
 * that long. The stored packets count their time from 0; append() shifts the copies to the wanted
 * frame and, for MPEG-2, rewrites the time code in the first one. The store is found by file name
 * and shared between worker threads under a lock.
 */
#include "video/StillGops.h"

#include "video/EncodeVideo.h"
#include "video/EncodeWriter.h"

#include <algorithm>
#include <cstdint>

namespace vx {

StillGops::StillGops(const VideoWriteSettings& settings, const AVCodec* codec, bool globalHeader,
    int encoderThreads, int initialOccupancy)
    : m_settings(settings)
    , m_codec(codec)
    , m_globalHeader(globalHeader)
    , m_encoderThreads(encoderThreads)
    , m_initialOccupancy(initialOccupancy)
{
}

bool StillGops::append(
    const QString& name, const AVFrame* picture, int start, std::vector<PacketPtr>* packets, QString* error)
{
    // The shared pointer keeps the GOP alive while it is copied, even if another thread drops it
    // from the store meanwhile.
    std::shared_ptr<const std::vector<PacketPtr>> gop = encoded(name, picture, error);
    if (!gop) {
        return false;
    }
    for (size_t k = 0; k < gop->size(); ++k) {
        PacketPtr copy = OwnPacketCopy((*gop)[k].get());
        if (!copy) {
            *error = QStringLiteral("out of memory");
            return false;
        }
        // An unset time stamp is a special value, and adding to it would make it look like a real
        // time.
        if (copy->pts != AV_NOPTS_VALUE) {
            copy->pts += start;
        }
        if (copy->dts != AV_NOPTS_VALUE) {
            copy->dts += start;
        }
        if (k == 0 && m_codec->id == AV_CODEC_ID_MPEG2VIDEO) {
            setGopTimeCode(copy.get(), start);
        }
        packets->push_back(std::move(copy));
    }
    return true;
}

std::shared_ptr<const std::vector<PacketPtr>> StillGops::encoded(
    const QString& name, const AVFrame* picture, QString* error)
{
    {
        std::lock_guard guard(m_lock);
        for (const auto& [key, packets] : m_stills) {
            if (key == name) {
                return packets;
            }
        }
    }
    // The slow encoding runs outside the lock so that other workers are not held up. Two threads
    // asking for the same new picture may therefore both encode it and store it twice; the lookup
    // takes the first entry.
    CodecPtr video = OpenVideoEncoder(
        m_settings, m_codec, m_globalHeader, m_encoderThreads, 0, error, m_initialOccupancy);
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!video || !packet || !frame) {
        if (error->isEmpty()) {
            *error = QStringLiteral("out of memory");
        }
        return nullptr;
    }
    auto packets = std::make_shared<std::vector<PacketPtr>>();
    for (int k = 0; k < m_settings.gop; ++k) {
        av_frame_unref(frame.get());
        if (av_frame_ref(frame.get(), picture) < 0) {
            *error = QStringLiteral("out of memory");
            return nullptr;
        }
        frame->pts = k;
        if (!EncodeVideoFrame(video.get(), frame.get(), packet.get(), packets.get(), error)) {
            return nullptr;
        }
    }
    if (!EncodeVideoFrame(video.get(), nullptr, packet.get(), packets.get(), error)) {
        return nullptr;
    }
    // The caller moves on by exactly one GOP of frames, so a packet too few or too many would put
    // the stream out of step.
    if (int(packets->size()) != m_settings.gop) {
        *error = QStringLiteral("cannot encode the video: a still GOP came out with %1 pictures")
                     .arg(packets->size());
        return nullptr;
    }
    std::lock_guard guard(m_lock);
    m_stills.emplace_back(name, packets);
    // The pictures come in show order: only the last few are asked for again.
    while (m_stills.size() > kStillsKept) {
        m_stills.pop_front();
    }
    return packets;
}

// Packs hours, minutes, a marker bit, seconds and pictures into 25 bits. At 25 frames a second,
// frame 1540 becomes 1 minute, 1 second, 15 pictures. The rate is rounded, so 30000/1001 counts as
// 30.
void StillGops::setGopTimeCode(AVPacket* packet, int frame) const
{
    const int fps = std::max(1, (m_settings.rate.num + m_settings.rate.den / 2) / m_settings.rate.den);
    const uint32_t code = (uint32_t(frame / (fps * 3600) % 24) << 19)
        | (uint32_t(frame / (fps * 60) % 60) << 13) | (1u << 12) | (uint32_t(frame / fps % 60) << 6)
        | uint32_t(frame % fps);
    // The bound leaves 8 bytes from `i`: the start code and the four bytes rewritten.
    for (int i = 0; i + 7 < packet->size; ++i) {
        uint8_t* p = packet->data + i;
        if (p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xB8) {
            const uint32_t old
                = (uint32_t(p[4]) << 24) | (uint32_t(p[5]) << 16) | (uint32_t(p[6]) << 8) | p[7];
            // The time code fills the upper 25 bits; the lower 7, which hold the closed-GOP and
            // broken-link flags, stay as the encoder set them.
            const uint32_t bits = (code << 7) | (old & 0x7Fu);
            p[4] = uint8_t(bits >> 24);
            p[5] = uint8_t(bits >> 16);
            p[6] = uint8_t(bits >> 8);
            p[7] = uint8_t(bits);
            return;
        }
    }
}

} // namespace vx
