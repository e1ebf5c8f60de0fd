#include "platform/wayland/WaylandFrameLink.h"

#include "core/model/TickProxy.h"
#include "platform/wayland/WaylandDisplayPort.h"

#include <algorithm>
#include <cmath>

namespace tovrinel {

WaylandFrameLink::WaylandFrameLink(WaylandDisplayPort& port, double outputRefreshRate, std::shared_ptr<TickProxy> target)
    : port_(port)
    , outputRate_(outputRefreshRate)
    , target_(std::move(target))
{
    port_.addLink(*this);
}

WaylandFrameLink::~WaylandFrameLink() { port_.removeLink(*this); }

void WaylandFrameLink::addToMainRunLoop()
{
    if (running_)
        return;
    running_ = true;
    if (!paused_)
        port_.framesWanted();
}

void WaylandFrameLink::setPaused(bool paused)
{
    if (paused == paused_)
        return;
    paused_ = paused;
    // Asleep, the panel asks the compositor for no frame events, so nothing wakes the
    // process; awake, the next one comes with the surface's next frame.
    if (!paused_ && running_)
        port_.framesWanted();
}

double WaylandFrameLink::rate() const
{
    // An output that gives no rate is taken to run at 60; a range that makes no sense gives
    // way to 60 to 120.
    const bool sensible = range_.minimum > 0 && range_.maximum >= range_.minimum;
    const double low = sensible ? range_.minimum : 60;
    const double high = sensible ? range_.maximum : 120;
    return std::clamp(std::isfinite(outputRate_) && outputRate_ > 0 ? outputRate_ : 60.0, low, high);
}

void WaylandFrameLink::frame(std::uint32_t milliseconds)
{
    if (!isRunning())
        return;
    if (duration_ > 0 && milliseconds < lastMilliseconds_ && lastMilliseconds_ - milliseconds > 0x80000000u)
        ++wraps_;
    lastMilliseconds_ = milliseconds;
    timestamp_ = (double(wraps_) * 4294967296.0 + milliseconds) / 1000.0;
    duration_ = 1 / rate();
    if (target_)
        target_->tick(*this);
}

} // namespace tovrinel
