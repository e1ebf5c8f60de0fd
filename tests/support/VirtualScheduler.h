#pragma once

#include "core/ports/Scheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tovrinel::test {

// Virtual time for the main loop: nothing runs until advance() moves the clock. Work queued
// with runLater() runs on the next turn, after the turn that queued it. Time is kept in
// whole nanoseconds, so 0.5 + 0.8 is exactly 1.3 and due times never drift.
class VirtualScheduler : public Scheduler {
public:
    std::unique_ptr<RepeatingTimer> scheduleRepeating(double intervalSeconds, std::function<void()> action) override;
    void runAfter(double delaySeconds, std::function<void()> action) override;
    void runLater(std::function<void()> action) override;

    // Moves time forward, running every timer, delayed action and queued turn that falls due,
    // in time order, each at its due time.
    void advance(double seconds);
    // Runs the queued turns (and the turns they queue) without moving time.
    void runPending();
    // The main thread is busy for that long (a player slow to answer): time moves and
    // nothing runs. What fell due meanwhile runs late, on the next advance() or runPending();
    // a repeating timer then fires once and keeps its rhythm, missed firings are not repeated.
    void stall(double seconds);

    double now() const;
    int liveTimers() const;
    int timersMade() const { return timersMade_; }

private:
    using Nanoseconds = std::int64_t;
    struct Timer;
    struct Entry {
        Nanoseconds due;
        long sequence;
        std::function<void()> action;
        std::shared_ptr<Timer> timer; // set for repeating timers
    };
    static Nanoseconds fromSeconds(double seconds);
    void runDue(Nanoseconds until);

    Nanoseconds now_ = 0;
    long sequence_ = 0;
    int timersMade_ = 0;
    std::vector<Entry> entries_;
    std::vector<std::weak_ptr<Timer>> timers_;
};

} // namespace tovrinel::test
