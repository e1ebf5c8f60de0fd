/*
 * Makes pixel memory shared with the compositor and wraps it both as a wl_buffer and as a QImage.
 * create() does the steps that can fail, so the constructor merely ties the results together and
 * listens for the release that ends the busy state. The destructor undoes both views before the
 * mapping.
 */
#include "platform/wayland/ShmBuffer.h"

#include "platform/Diagnostics.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tovrinel {

namespace {

std::nullptr_t refused(QSize pixels, const char* step)
{
    // Taken first, since the calls that build the message may change errno.
    const int error = errno;
    Diagnostics::report(waylandLog, "buffer", [&] {
        return QStringLiteral("no %1x%2 buffer to draw in: %3 failed: %4").arg(pixels.width()).arg(pixels.height()).arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(error)));
    });
    return nullptr;
}

} // namespace

std::unique_ptr<ShmBuffer> ShmBuffer::create(wl_shm* shm, QSize pixels)
{
    if (pixels.isEmpty())
        return nullptr;
    const int stride = pixels.width() * 4;
    // Rows have no padding: 300 x 40 pixels give a stride of 1200 and 48000 bytes.
    const std::size_t bytes = std::size_t(stride) * std::size_t(pixels.height());
    const int fd = ::memfd_create("tovrinel-buffer", MFD_CLOEXEC);
    if (fd < 0)
        return refused(pixels, "memfd_create");
    // Starting as failed lets a failed ftruncate share the branch of a failed mmap.
    void* memory = MAP_FAILED;
    if (::ftruncate(fd, off_t(bytes)) == 0)
        memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        refused(pixels, "ftruncate or mmap");
        ::close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int(bytes));
    // ARGB8888 is little-endian 32-bit ARGB, which is Qt's premultiplied ARGB32 on this machine.
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, pixels.width(), pixels.height(), stride, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive at the compositor, and the mapping outlasts its
    // descriptor, so neither is needed any more.
    wl_shm_pool_destroy(pool);
    ::close(fd);
    return std::unique_ptr<ShmBuffer>(new ShmBuffer(buffer, memory, bytes, pixels));
}

ShmBuffer::ShmBuffer(wl_buffer* buffer, void* memory, std::size_t bytes, QSize pixels)
    : buffer_(buffer)
    , memory_(memory)
    , bytes_(bytes)
    , image_(static_cast<uchar*>(memory), pixels.width(), pixels.height(), pixels.width() * 4, QImage::Format_ARGB32_Premultiplied)
    , stale_(QPoint(0, 0), pixels)
{
    static constexpr wl_buffer_listener listener {
        [](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy_ = false; },
    };
    // The listener holds this address, so the object must not move.
    wl_buffer_add_listener(buffer_, &listener, this);
}

ShmBuffer::~ShmBuffer()
{
    // The image only borrows the memory and must not outlive the mapping.
    image_ = QImage();
    wl_buffer_destroy(buffer_);
    ::munmap(memory_, bytes_);
}

} // namespace tovrinel
