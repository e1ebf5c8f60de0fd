#pragma once

#include <QImage>
#include <QRect>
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

    // The pixels that changed on screen since this buffer last had them all: a buffer keeps
    // what it was painted with, so only these need painting before it is shown again.
    QRect stale() const { return stale_; }
    void addStale(const QRect& pixels) { stale_ |= pixels; }
    void markPainted() { stale_ = {}; }

private:
    ShmBuffer(wl_buffer* buffer, void* memory, std::size_t bytes, QSize pixels);

    wl_buffer* buffer_;
    void* memory_;
    std::size_t bytes_;
    QImage image_;
    QRect stale_; // all of it, until first painted
    bool busy_ = false;
};

} // namespace tovrinel
