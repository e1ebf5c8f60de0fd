/*
 * Keeps timers, delayed actions and queued turns in one unsorted list and runs them against a
 * virtual clock. advance() and runPending() both go through runDue(), which repeatedly picks the
 * earliest entry, moves the clock to its due time if that is ahead, and calls it. stall() moves
 * the clock alone, which is how entries become late.
 */
#include "tests/support/VirtualScheduler.h"

#include <algorithm>
#include <cmath>

namespace tovrinel::test {

struct VirtualScheduler::Timer : RepeatingTimer {
    Nanoseconds interval = 0;
    bool valid = true;
    void invalidate() override { valid = false; }
};

namespace {

// Queue entries share ownership of the timer, so dropping the caller's handle would not destroy
// it; the destructor invalidates it instead.
struct TimerHandle : RepeatingTimer {
    std::shared_ptr<RepeatingTimer> timer;
    explicit TimerHandle(std::shared_ptr<RepeatingTimer> t) : timer(std::move(t)) {}
    ~TimerHandle() override { timer->invalidate(); }
    void invalidate() override { timer->invalidate(); }
};

} // namespace

VirtualScheduler::Nanoseconds VirtualScheduler::fromSeconds(double seconds)
{
    // Negative or not a number: no time.
    return seconds > 0 ? std::llround(seconds * 1e9) : 0;
}

std::unique_ptr<RepeatingTimer> VirtualScheduler::scheduleRepeating(double intervalSeconds, std::function<void()> action)
{
    auto timer = std::make_shared<Timer>();
    // A zero interval would fire forever within one instant.
    timer->interval = std::max<Nanoseconds>(fromSeconds(intervalSeconds), 1);
    timers_.push_back(timer);
    ++timersMade_;
    entries_.push_back({ now_ + timer->interval, sequence_++, std::move(action), timer });
    return std::make_unique<TimerHandle>(timer);
}

void VirtualScheduler::runAfter(double delaySeconds, std::function<void()> action)
{
    entries_.push_back({ now_ + fromSeconds(delaySeconds), sequence_++, std::move(action), nullptr });
}

void VirtualScheduler::runLater(std::function<void()> action)
{
    entries_.push_back({ now_, sequence_++, std::move(action), nullptr });
}

double VirtualScheduler::now() const { return static_cast<double>(now_) / 1e9; }

int VirtualScheduler::liveTimers() const
{
    // Timers already destroyed fail to lock and are not counted.
    return static_cast<int>(std::count_if(timers_.begin(), timers_.end(), [](const auto& weak) {
        auto timer = weak.lock();
        return timer && timer->valid;
    }));
}

void VirtualScheduler::advance(double seconds)
{
    const Nanoseconds target = now_ + fromSeconds(seconds);
    runDue(target);
    // An action that stalled may have carried time past the target already.
    now_ = std::max(now_, target);
}

void VirtualScheduler::runPending() { runDue(now_); }

void VirtualScheduler::stall(double seconds) { now_ += fromSeconds(seconds); }

void VirtualScheduler::runDue(Nanoseconds until)
{
    for (;;) {
        auto next = std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            // Entries due at the same instant run in the order they were queued.
            return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
        });
        // Using now_ as well includes entries that fell due while an action stalled past the
        // target.
        if (next == entries_.end() || next->due > std::max(until, now_))
            return;
        // Taken out before it runs, because the action may queue more work and invalidate the
        // iterator.
        Entry entry = std::move(*next);
        entries_.erase(next);
        if (entry.timer && !entry.timer->valid)
            continue;
        now_ = std::max(now_, entry.due);
        if (entry.timer) {
            // The next firing is queued before this one runs, like a run-loop timer; a late
            // firing keeps the rhythm and skips the firings it missed.
            Nanoseconds due = entry.due + entry.timer->interval;
            // With interval 10, a firing due at 10 that runs at 35 first gets 20, then adds 10 +
            // 10 and lands on 40, the next multiple still ahead.
            if (due <= now_)
                due += (now_ - due) / entry.timer->interval * entry.timer->interval + entry.timer->interval;
            entries_.push_back({ due, sequence_++, entry.action, entry.timer });
        }
        entry.action();
    }
}

} // namespace tovrinel::test
