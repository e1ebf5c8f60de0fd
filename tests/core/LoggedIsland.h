#pragma once

#include "core/model/IslandModel.h"
#include "tests/support/FakePlatform.h"

#include <memory>
#include <vector>

namespace tovrinel::test {

// Host statistics that note the virtual time of each processor reading. A refresh reads the
// processor exactly once and nothing else reads it, so the notes are the refresh times.
class RefreshTimes : public FakeHost {
public:
    explicit RefreshTimes(const VirtualScheduler& scheduler) : scheduler_(scheduler) {}

    std::optional<CpuLoadInfo> cpuLoad() override
    {
        times.push_back(scheduler_.now());
        return FakeHost::cpuLoad();
    }

    std::vector<double> times;

private:
    const VirtualScheduler& scheduler_;
};

// Players that take answerTime seconds to answer each script; the main thread waits meanwhile.
class SlowPlayers : public ScriptRunner {
public:
    SlowPlayers(ScriptRunner& players, VirtualScheduler& scheduler) : players_(players), scheduler_(scheduler) {}

    std::optional<ScriptReply> execute(std::string_view source) override
    {
        scheduler_.stall(answerTime);
        return players_.execute(source);
    }

    double answerTime = 0;

private:
    ScriptRunner& players_;
    VirtualScheduler& scheduler_;
};

// Passes everything on to the virtual scheduler, watching the repeating timers' firings: it
// counts the refreshes that ran inside a firing and runs afterFiring once each firing returns.
class WatchedFirings : public Scheduler {
public:
    WatchedFirings(VirtualScheduler& scheduler, const RefreshTimes& refreshes) : scheduler_(scheduler), refreshes_(refreshes) {}

    std::unique_ptr<RepeatingTimer> scheduleRepeating(double interval, std::function<void()> action) override
    {
        return scheduler_.scheduleRepeating(interval, [this, action = std::move(action)] {
            const auto before = refreshes_.times.size();
            action();
            refreshesInsideFirings += static_cast<int>(refreshes_.times.size() - before);
            ++firings;
            if (afterFiring)
                afterFiring();
        });
    }
    void runAfter(double delay, std::function<void()> action) override { scheduler_.runAfter(delay, std::move(action)); }
    void runLater(std::function<void()> action) override { scheduler_.runLater(std::move(action)); }

    int firings = 0;
    int refreshesInsideFirings = 0;
    std::function<void()> afterFiring;

private:
    VirtualScheduler& scheduler_;
    const RefreshTimes& refreshes_;
};

// An island model on fake ports, with the refresh times logged. The model is held by pointer
// so a test can let it go while work that refers to it is still pending.
struct LoggedIsland {
    FakePlatform platform;
    RefreshTimes refreshes { platform.scheduler };
    SlowPlayers players { platform.scripts, platform.scheduler };
    WatchedFirings scheduler { platform.scheduler, refreshes };
    std::unique_ptr<IslandModel> model;

    // The fakes are set up before the model exists, so its first refresh already sees them.
    template <class Setup>
    explicit LoggedIsland(Setup setup)
    {
        setup(*this);
        model = std::make_unique<IslandModel>(ports());
    }
    LoggedIsland() : LoggedIsland([](LoggedIsland&) {}) {}
    LoggedIsland(const LoggedIsland&) = delete; // the fakes refer to each other

    IslandPorts ports()
    {
        return { platform.display, scheduler, platform.registry, players, platform.images, refreshes, platform.power, platform.clock, platform.texts };
    }

    double now() const { return platform.scheduler.now(); }
    // Lets virtual time run up to the given moment.
    void runUntil(double time) { platform.scheduler.advance(time - now()); }
};

} // namespace tovrinel::test
