/*
 * Turns one frame picture, from memory or from a file, into an FFmpeg frame of the encoder's size
 * and pixel format. convert() asks the frame stream first, then tries to decode a JPEG straight
 * into the frame's planes, and otherwise goes through a QImage and the scaler. The converter's own
 * fields stay fixed after construction, and the buffer pool and the stream do their own locking,
 * so several threads may call convert() at once as long as each brings its own Tools.
 */
#include "video/FrameConverter.h"

#include "platform/JpegIO.h"
#include "video/FrameStream.h"

#include <QFile>

#include <cmath>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace vx {

namespace {

// A frame of that size and format without its picture buffer.
FramePtr emptyFrame(int width, int height, AVPixelFormat format)
{
    FramePtr frame(av_frame_alloc());
    if (frame) {
        frame->format = format;
        frame->width = width;
        frame->height = height;
    }
    return frame;
}

FramePtr allocateFrame(int width, int height, AVPixelFormat format)
{
    FramePtr frame = emptyFrame(width, height, format);
    // A frame that got no buffer is dropped, so callers need only one test for null.
    if (frame && av_frame_get_buffer(frame.get(), 0) < 0) {
        frame.reset();
    }
    return frame;
}

} // namespace

FramePtr BlackFrame(int width, int height, AVPixelFormat format)
{
    FramePtr frame = allocateFrame(width, height, format);
    if (!frame) {
        return nullptr;
    }
    // av_image_fill_black takes ptrdiff_t line sizes while AVFrame stores ints, hence the copy.
    ptrdiff_t lines[4] = {};
    for (int i = 0; i < 4; ++i) {
        lines[i] = frame->linesize[i];
    }
    av_image_fill_black(frame->data, lines, format, AVCOL_RANGE_MPEG, width, height);
    return frame;
}

FrameConverter::FrameConverter(int width, int height, AVPixelFormat format, FrameStream* stream)
    : m_stream(stream)
    , m_width(width)
    , m_height(height)
    , m_format(format)
{
    // The size must be computed with the same alignment that pooledFrame() uses to lay out the
    // planes, or they would not fit the pool's buffers.
    m_bufferSize = av_image_get_buffer_size(format, width, height, kFrameAlign);
    if (m_bufferSize > 0) {
        m_pool.reset(av_buffer_pool_init(size_t(m_bufferSize), nullptr));
    }
    // Tables from JPEG's full range to the video range. Luma 0 becomes 16 and 255 becomes 235; the
    // added 127 makes the integer division round to nearest. Chroma keeps 128 as its neutral
    // middle, while 0 becomes 16 and 255 becomes 240.
    for (int v = 0; v < 256; ++v) {
        m_lumaRange[v] = uint8_t(16 + (v * 219 + 127) / 255);
        m_chromaRange[v] = uint8_t(128 + int(std::nearbyint((v - 128) * 224 / 255.0)));
    }
}

FrameConverter::Tools::Tools()
    : m_tj(tjInitDecompress())
{
}

FrameConverter::Tools::~Tools()
{
    if (m_tj != nullptr) {
        tjDestroy(m_tj);
    }
}

void FrameConverter::Tools::ScalerFree::operator()(SwsContext* scaler) const
{
    sws_freeContext(scaler);
}

Picture FrameConverter::convert(const QString& path, Tools& tools) const
{
    Picture picture;
    // A name the stream knows is never looked up on disk, because such frames are not written
    // there. An empty result with stopped set means the stream was closed, not that the picture
    // was bad.
    if (m_stream != nullptr && m_stream->contains(path)) {
        FrameStream::Taken taken = m_stream->take(path);
        if (taken.image) {
            return fromImage(std::move(*taken.image), tools);
        }
        picture.stopped = taken.closed;
        return picture; // a frame taken before counts as unreadable
    }
    // On failure the picture is still untouched, so the general path below starts afresh.
    if (decodeToYuv(path, tools.m_tj, &picture)) {
        return picture;
    }
    QImage image;
    try {
        image = decodeJpeg(path);
    } catch (const std::exception&) {
        image = QImage(path); // not a JPEG after all? Let Qt try.
    }
    return fromImage(std::move(image), tools);
}

Picture FrameConverter::fromImage(QImage image, Tools& tools) const
{
    Picture picture;
    if (image.isNull()) {
        return picture;
    }
    // The scaler is set up for 32-bit RGB input only, so other formats are converted first.
    if (image.format() != QImage::Format_RGB32) {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    picture.frame = pooledFrame();
    if (!picture.frame) {
        picture.error = QStringLiteral("out of memory");
        return picture;
    }
    // A changed size or format frees the old scaler and makes a new one.
    tools.m_scaler.reset(sws_getCachedContext(tools.m_scaler.release(), image.width(), image.height(),
        AV_PIX_FMT_RGB32, m_width, m_height, m_format, SWS_BICUBIC, nullptr, nullptr, nullptr));
    // The half-made frame is dropped so that a picture with an error never carries unfilled
    // pixels.
    if (!tools.m_scaler) {
        picture.frame.reset();
        picture.error = QStringLiteral("cannot convert the frame pictures");
        return picture;
    }
    const uint8_t* source[1] = { image.constBits() };
    const int sourceStride[1] = { static_cast<int>(image.bytesPerLine()) };
    sws_scale(tools.m_scaler.get(), source, sourceStride, 0, image.height(), picture.frame->data,
        picture.frame->linesize);
    return picture;
}

FramePtr FrameConverter::pooledFrame() const
{
    // Without a pool each frame gets a buffer of its own.
    if (!m_pool) {
        return allocateFrame(m_width, m_height, m_format);
    }
    FramePtr frame = emptyFrame(m_width, m_height, m_format);
    if (!frame) {
        return nullptr;
    }
    // The frame owns this reference, so freeing the frame hands the buffer back to the pool. A
    // reused buffer still holds old pixels, which the caller must overwrite completely.
    frame->buf[0] = av_buffer_pool_get(m_pool.get());
    if (frame->buf[0] == nullptr
        || av_image_fill_arrays(
               frame->data, frame->linesize, frame->buf[0]->data, m_format, m_width, m_height, kFrameAlign)
            < 0) {
        frame.reset();
    }
    return frame;
}

bool FrameConverter::decodeToYuv(const QString& path, tjhandle tj, Picture* picture) const
{
    // Even sizes make each chroma plane exactly half as wide and high as the luma plane, which the
    // loops below rely on.
    if (tj == nullptr || m_format != AV_PIX_FMT_YUV420P || m_width % 2 != 0 || m_height % 2 != 0) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray jpeg = file.readAll();
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    int width = 0;
    int height = 0;
    int subsampling = -1;
    int colourSpace = -1;
    // The planes are written at the JPEG's own size without scaling, so size, subsampling and
    // colour space must all match.
    if (jpeg.isEmpty()
        || tjDecompressHeader3(
               tj, data, static_cast<unsigned long>(jpeg.size()), &width, &height, &subsampling, &colourSpace)
            != 0
        || width != m_width || height != m_height || subsampling != TJSAMP_420 || colourSpace != TJCS_YCbCr) {
        return false;
    }
    FramePtr frame = pooledFrame();
    if (!frame) {
        return false;
    }
    unsigned char* planes[3] = { frame->data[0], frame->data[1], frame->data[2] };
    int strides[3] = { frame->linesize[0], frame->linesize[1], frame->linesize[2] };
    if (tjDecompressToYUVPlanes(
            tj, data, static_cast<unsigned long>(jpeg.size()), planes, width, strides, height, 0)
        != 0) {
        return false; // damaged or unusual: the general path decides
    }
    // The samples are remapped in place, which must happen exactly once per frame; a second pass
    // would narrow the range again.
    for (int y = 0; y < m_height; ++y) {
        uint8_t* line = frame->data[0] + ptrdiff_t(y) * frame->linesize[0];
        for (int x = 0; x < m_width; ++x) {
            line[x] = m_lumaRange[line[x]];
        }
    }
    for (int plane = 1; plane < 3; ++plane) {
        for (int y = 0; y < m_height / 2; ++y) {
            uint8_t* line = frame->data[plane] + ptrdiff_t(y) * frame->linesize[plane];
            for (int x = 0; x < m_width / 2; ++x) {
                line[x] = m_chromaRange[line[x]];
            }
        }
    }
    picture->frame = std::move(frame);
    return true;
}

} // namespace vx
