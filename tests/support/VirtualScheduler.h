#pragma once

#include "core/Scheduler.h"

#include <functional>
#include <memory>
#include <vector>

namespace tovrinel::test {

// Virtual time for the main loop: nothing runs until advance() moves the clock. Work queued
// with runLater() runs on the next turn, after the turn that queued it.
class VirtualScheduler : public Scheduler {
public:
    std::unique_ptr<RepeatingTimer> scheduleRepeating(double intervalSeconds, std::function<void()> action) override;
    void runAfter(double delaySeconds, std::function<void()> action) override;
    void runLater(std::function<void()> action) override;

    // Moves time forward, running every timer, delayed action and queued turn that falls due,
    // in time order.
    void advance(double seconds);
    // Runs the queued turns (and the turns they queue) without moving time.
    void runPending();

    double now() const { return now_; }
    int liveTimers() const;
    int timersMade() const { return timersMade_; }

private:
    struct Timer;
    struct Entry {
        double due;
        long sequence;
        std::function<void()> action;
        std::shared_ptr<Timer> timer; // set for repeating timers
    };
    void runDue(double until);

    double now_ = 0;
    long sequence_ = 0;
    int timersMade_ = 0;
    std::vector<Entry> entries_;
    std::vector<std::weak_ptr<Timer>> timers_;
};

} // namespace tovrinel::test
