#pragma once

#include "platform/wayland/ShmBuffer.h"

#include <memory>
#include <vector>

namespace tovrinel {

// The surface's buffers, taken in turn: two while the compositor releases each in time, a
// third (and more) only when all are still busy. A change of size starts afresh.
class ShmBufferRing {
public:
    explicit ShmBufferRing(wl_shm* shm) : shm_(shm) {}

    // A buffer of that size the compositor does not hold, or null without memory.
    ShmBuffer* next(QSize pixels);
    // These pixels change on screen: every buffer has them to paint before it is shown.
    void damage(const QRect& pixels);

private:
    wl_shm* shm_;
    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
    std::size_t turn_ = 0;
};

} // namespace tovrinel
