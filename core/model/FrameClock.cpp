/*
 * Turns display link callbacks into onTick calls that carry a step in seconds. start() obtains the
 * link and hooks it up through the proxy, handle() measures each frame against lastMediaTime_, and
 * sleep() and wake() pause and resume the link without dropping it.
 */
#include "core/model/FrameClock.h"

namespace tovrinel {

FrameClock::FrameClock(DisplayPort& display)
    : display_(display)
{
}

void FrameClock::start()
{
    if (link_)
        return;

    proxy_->handler = [clock = anchor_.handle()](DisplayLink& link) {
        if (auto* self = clock.lock())
            self->handle(link);
    };

    auto screen = display_.mainScreen();
    if (!screen) {
        auto all = display_.screens();
        if (all.empty())
            return; // stays stopped; a later start() tries again
        screen = all.front();
    }

    auto link = display_.displayLink(*screen, proxy_);
    if (!link)
        return;
    link->setPreferredFrameRateRange(preferredFrameRateRange);
    // A sleep() that came before the link existed still counts, so the new link starts paused.
    link->setPaused(asleep_);
    link->addToMainRunLoop();
    link_ = std::move(link);
    lastMediaTime_ = 0;
}

void FrameClock::sleep()
{
    if (asleep_)
        return;
    asleep_ = true;
    if (link_)
        link_->setPaused(true);
}

void FrameClock::wake()
{
    if (!asleep_)
        return;
    asleep_ = false;
    lastMediaTime_ = 0; // the rest is no stall: the next frame takes the first frame's step
    if (link_)
        link_->setPaused(false);
}

void FrameClock::handle(DisplayLink& link)
{
    const double ts = link.timestamp();
    const double duration = link.duration();
    const double fallback = duration > 0 ? duration : nominalStep;

    double dt = lastMediaTime_ != 0 ? ts - lastMediaTime_ : fallback;
    lastMediaTime_ = ts;
    // Negated so that a NaN step falls back too; a 0.2 s gap exceeds largestStep and becomes one
    // ordinary frame.
    if (!(dt > 0 && dt <= largestStep))
        dt = fallback;

    if (onTick)
        onTick(dt);
}

} // namespace tovrinel
