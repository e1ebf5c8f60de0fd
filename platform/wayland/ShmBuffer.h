#pragma once

#include <QImage>
#include <QSize>

struct wl_buffer;
struct wl_shm;

namespace tovrinel {

// One shared-memory buffer of premultiplied ARGB pixels that the compositor reads from, with
// a QImage over the same memory to paint into. It is busy from the commit that shows it until
// the compositor releases it; a busy buffer is never painted.
class ShmBuffer {
public:
    // Nothing when the memory cannot be had.
    static std::unique_ptr<ShmBuffer> create(wl_shm* shm, QSize pixels);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    QSize size() const { return image_.size(); }
    QImage& image() { return image_; }
    wl_buffer* handle() const { return buffer_; }
    bool isBusy() const { return busy_; }
    // Handed to the compositor with the next commit.
    void markBusy() { busy_ = true; }

private:
    ShmBuffer(wl_buffer* buffer, void* memory, std::size_t bytes, QSize pixels);

    wl_buffer* buffer_;
    void* memory_;
    std::size_t bytes_;
    QImage image_;
    bool busy_ = false;
};

} // namespace tovrinel
