#include "platform/qt/QtDisplayLink.h"

#include "core/model/TickProxy.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tovrinel {

namespace {
// What a screen that reports no usable rate is taken to run at.
constexpr double assumedScreenRate = 60;
} // namespace

QtDisplayLink::QtDisplayLink(double screenRefreshRate, std::shared_ptr<TickProxy> target)
    : screenRate_(screenRefreshRate)
    , target_(std::move(target))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { frame(); });
}

void QtDisplayLink::setPreferredFrameRateRange(FrameRateRange range)
{
    range_ = range;
}

double QtDisplayLink::rate() const
{
    double low = range_.minimum;
    double high = range_.maximum;
    if (!(low > 0) || !(high >= low)) { // a range that makes no sense: the usual one
        low = 60;
        high = 120;
    }
    const double screen = std::isfinite(screenRate_) && screenRate_ > 0 ? screenRate_ : assumedScreenRate;
    return std::clamp(screen, low, high);
}

double QtDisplayLink::monotonicNow()
{
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceEpoch).count();
}

void QtDisplayLink::addToMainRunLoop()
{
    if (period_ > 0)
        return;
    period_ = 1 / rate();
    if (!paused_)
        startCounting();
}

void QtDisplayLink::setPaused(bool paused)
{
    if (paused == paused_)
        return;
    paused_ = paused;
    if (paused)
        timer_.stop();
    else if (period_ > 0)
        startCounting();
}

void QtDisplayLink::startCounting()
{
    origin_ = monotonicNow();
    frameIndex_ = 0;
    scheduleNext(origin_);
}

void QtDisplayLink::scheduleNext(double now)
{
    const double due = origin_ + double(frameIndex_ + 1) * period_;
    const auto ms = std::lround(std::max(0.0, due - now) * 1000);
    timer_.start(int(ms));
}

void QtDisplayLink::frame()
{
    const double now = monotonicNow();
    ++frameIndex_;
    double due = origin_ + double(frameIndex_) * period_;
    if (now - due > period_) { // the main thread was held up: count from here
        origin_ = now;
        frameIndex_ = 0;
        due = now;
    }
    // Frames are stamped with the time they were due, as a display's refresh would be, so
    // the steps between them do not carry the timer's millisecond jitter.
    timestamp_ = due;
    duration_ = period_;
    if (target_)
        target_->tick(*this);
    if (!paused_ && !timer_.isActive()) // the tick may have paused the link, or paused and resumed it
        scheduleNext(monotonicNow());
}

} // namespace tovrinel
