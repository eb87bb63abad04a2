/*
 * Computes the buffer size itself, aligns large buffers to huge pages and gives them to the QImage
 * with a cleanup function, falling back to Qt's own allocation otherwise.
 */
#include "platform/ImageMemory.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace vx {

namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;
// Below this, ordinary allocation is as quick.
constexpr size_t kLargeBytes = 1024 * 1024;

} // namespace

QImage allocateLargeImage(const QSize& size, QImage::Format format)
{
    if (size.isEmpty()) {
        return QImage();
    }
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so (120 + 31) / 32
    // * 4 = 16 bytes.
    const qint64 bytesPerLine = (qint64(size.width()) * depth + 31) / 32 * 4;
    const qint64 bytes = bytesPerLine * size.height();
    if (bytes < qint64(kLargeBytes) || bytesPerLine > INT_MAX || bytes > qint64(SIZE_MAX / 2)) {
        return QImage(size, format);
    }
    // Rounded up to whole huge pages: 3,000,000 bytes become 4,194,304.
    const size_t rounded = (size_t(bytes) + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = nullptr;
    if (posix_memalign(&memory, kHugePage, rounded) != 0 || !memory) {
        return QImage(size, format);
    }
    ::madvise(memory, rounded, MADV_HUGEPAGE);
    QImage image(
        static_cast<uchar*>(memory), size.width(), size.height(), qsizetype(bytesPerLine), format,
        [](void* data) { std::free(data); }, memory);
    // A null image has not taken the buffer over, so it is freed here.
    if (image.isNull()) {
        std::free(memory);
        return QImage(size, format);
    }
    return image;
}

} // namespace vx
