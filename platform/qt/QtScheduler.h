#pragma once

#include "core/ports/Scheduler.h"

#include <QObject>

#include <map>
#include <memory>

namespace tovrinel {

// The main thread's timers and queued calls on Qt's event loop. Repeating timers are precise
// (no coalescing) and hold back while a popup menu is open: a firing that falls due then
// runs once when the last menu closes, missed ones are not repeated. Delayed and queued
// actions run regardless. Everything is dropped with the scheduler.
class QtScheduler final : public QObject, public Scheduler {
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    std::unique_ptr<RepeatingTimer> scheduleRepeating(double intervalSeconds, std::function<void()> action) override;
    void runAfter(double delaySeconds, std::function<void()> action) override;
    void runLater(std::function<void()> action) override;

    // True while a popup (a context menu) is shown.
    static bool menuIsOpen();

protected:
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class QtRepeatingTimer;
    struct Repeating {
        std::function<void()> action;
        bool due = false; // fell due while a menu was open
        bool live = true; // false once invalidated
    };

    void cancel(int timerId);
    void runHeldBack();
    static int milliseconds(double seconds);

    std::map<int, std::shared_ptr<Repeating>> repeating_;
    bool heldBackQueued_ = false;
};

} // namespace tovrinel
