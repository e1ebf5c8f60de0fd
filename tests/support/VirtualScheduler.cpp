#include "tests/support/VirtualScheduler.h"

#include <algorithm>

namespace tovrinel::test {

struct VirtualScheduler::Timer : RepeatingTimer {
    double interval = 0;
    bool valid = true;
    void invalidate() override { valid = false; }
};

namespace {

struct TimerHandle : RepeatingTimer {
    std::shared_ptr<RepeatingTimer> timer;
    explicit TimerHandle(std::shared_ptr<RepeatingTimer> t) : timer(std::move(t)) {}
    ~TimerHandle() override { timer->invalidate(); }
    void invalidate() override { timer->invalidate(); }
};

} // namespace

std::unique_ptr<RepeatingTimer> VirtualScheduler::scheduleRepeating(double intervalSeconds, std::function<void()> action)
{
    auto timer = std::make_shared<Timer>();
    timer->interval = intervalSeconds;
    timers_.push_back(timer);
    ++timersMade_;
    entries_.push_back({ now_ + intervalSeconds, sequence_++, std::move(action), timer });
    return std::make_unique<TimerHandle>(timer);
}

void VirtualScheduler::runAfter(double delaySeconds, std::function<void()> action)
{
    entries_.push_back({ now_ + delaySeconds, sequence_++, std::move(action), nullptr });
}

void VirtualScheduler::runLater(std::function<void()> action)
{
    entries_.push_back({ now_, sequence_++, std::move(action), nullptr });
}

int VirtualScheduler::liveTimers() const
{
    return static_cast<int>(std::count_if(timers_.begin(), timers_.end(), [](const auto& weak) {
        auto timer = weak.lock();
        return timer && timer->valid;
    }));
}

void VirtualScheduler::advance(double seconds)
{
    runDue(now_ + seconds + 1e-9);
    now_ += seconds;
}

void VirtualScheduler::runPending() { runDue(now_); }

void VirtualScheduler::runDue(double until)
{
    for (;;) {
        auto next = std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
        });
        if (next == entries_.end() || next->due > until)
            return;
        Entry entry = std::move(*next);
        entries_.erase(next);
        if (entry.timer && !entry.timer->valid)
            continue;
        now_ = std::max(now_, entry.due);
        if (entry.timer) // the next firing is queued before this one runs, like a run-loop timer
            entries_.push_back({ entry.due + entry.timer->interval, sequence_++, entry.action, entry.timer });
        entry.action();
    }
}

} // namespace tovrinel::test
