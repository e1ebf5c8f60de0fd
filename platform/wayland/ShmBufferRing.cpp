#include "platform/wayland/ShmBufferRing.h"

namespace tovrinel {

ShmBuffer* ShmBufferRing::next(QSize pixels)
{
    if (!buffers_.empty() && buffers_.front()->size() != pixels) {
        // Buffers the compositor still holds go with their wl_buffer; it keeps its own copy
        // of what it shows, and the released event of a destroyed buffer never comes.
        buffers_.clear();
        turn_ = 0;
    }
    for (std::size_t tried = 0; tried < buffers_.size(); ++tried) {
        ShmBuffer* candidate = buffers_[(turn_ + tried) % buffers_.size()].get();
        if (!candidate->isBusy()) {
            turn_ = (turn_ + tried + 1) % buffers_.size();
            return candidate;
        }
    }
    auto added = ShmBuffer::create(shm_, pixels);
    if (!added)
        return nullptr;
    buffers_.push_back(std::move(added));
    turn_ = 0;
    return buffers_.back().get();
}

void ShmBufferRing::damage(const QRect& pixels)
{
    for (const auto& buffer : buffers_)
        buffer->addStale(pixels);
}

} // namespace tovrinel
