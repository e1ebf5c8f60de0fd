/*
 * Supplies controllable versions of the ports an island model works with: display, scheduler,
 * applications, scripts, images, host statistics, power and clock. Their state is mostly public
 * fields, which a test sets before or between calls and which the overrides return as they stand
 * at that moment. Other fields work the other way and record what the code under test did, such as
 * link creation, activations and executed scripts. Time comes from two separate sources, the
 * scheduler's virtual clock and FixedClock, and moving one does not move the other.
 */
#pragma once

#include "core/ports/IslandPorts.h"
#include "core/model/TickProxy.h"
#include "tests/support/VirtualScheduler.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tovrinel::test {

// A display link that delivers frames only when the test calls frame(), and not while it is
// paused, unless it is told never to stop (as a link without pausing would be).
class FakeDisplayLink : public DisplayLink {
public:
    explicit FakeDisplayLink(std::shared_ptr<TickProxy> target) : target(std::move(target)) {}

    void setPreferredFrameRateRange(FrameRateRange r) override { range = r; }
    void addToMainRunLoop() override { added = true; }
    void setPaused(bool p) override { paused = p; }
    double timestamp() const override { return ts; }
    double duration() const override { return frameDuration; }

    // Whether a frame shown now reaches the target.
    bool delivers() const { return added && (!paused || neverStops); }

    // Stores the timing first, so a target that asks the link it is handed sees this frame's
    // values. The timing changes even when the frame is not delivered.
    void frame(double timestamp, double duration)
    {
        ts = timestamp;
        frameDuration = duration;
        if (delivers())
            target->tick(*this);
    }

    std::shared_ptr<TickProxy> target;
    FrameRateRange range;
    // Stays false until addToMainRunLoop(); until then no frame is delivered, whatever paused and
    // neverStops say.
    bool added = false;
    bool paused = false;
    // Taken from FakeDisplay::linksNeverStop when the display makes the link, so changing that
    // flag later affects only new links.
    bool neverStops = false;
    double ts = 0;
    double frameDuration = 0;
};

class FakeDisplay : public DisplayPort {
public:
    std::optional<Screen> mainScreen() const override { return main; }
    std::vector<Screen> screens() const override { return all; }
    std::unique_ptr<DisplayLink> displayLink(const Screen& screen, std::shared_ptr<TickProxy> target) override;

    // The most recent link made, or null.
    FakeDisplayLink* link() const { return lastLink; }

    // Held apart from the list below: a test that resizes or removes the main screen has to change
    // both to keep them consistent.
    std::optional<Screen> main = Screen { 1, { 0, 0, 1440, 900 } };
    std::vector<Screen> all = { Screen { 1, { 0, 0, 1440, 900 } } };
    int linksMade = 0;
    bool linksNeverStop = false;
    std::uintptr_t lastScreen = 0;
    FakeDisplayLink* lastLink = nullptr;
};

// The registry hands out shared pointers to these objects, so a test can keep the one it got from
// add() and change a field, such as terminated or active, while the code under test holds the same
// application.
class FakeApplication : public RunningApplication {
public:
    std::optional<std::string> bundleIdentifier() const override { return bundle; }
    ActivationPolicy activationPolicy() const override { return policy; }
    bool isTerminated() const override { return terminated; }
    bool isActive() const override { return active; }
    std::optional<std::string> localizedName() const override { return name; }
    std::int32_t processIdentifier() const override { return pid; }
    ImagePtr icon() const override { return image; }
    bool activate(unsigned options) override
    {
        // Requests are kept in call order with their options. Activation reports success but
        // leaves the active flag alone; a test that needs it changed sets it itself.
        activations.push_back(options);
        return true;
    }

    std::optional<std::string> bundle;
    ActivationPolicy policy = ActivationPolicy::regular;
    bool terminated = false;
    bool active = false;
    std::optional<std::string> name;
    std::int32_t pid = 0;
    ImagePtr image;
    std::vector<unsigned> activations;
};

class FakeRegistry : public ApplicationRegistry {
public:
    std::vector<RunningApplicationPtr> runningApplications() override
    {
        // Counts reads of the whole list only; lookups by pid or desktop entry leave it unchanged,
        // so a test can tell how often the list was fetched.
        ++listReads;
        return apps;
    }
    RunningApplicationPtr runningApplication(std::int32_t pid) override;
    ImagePtr desktopEntryIcon(std::string_view desktopEntry, double points) override
    {
        const auto icon = entryIcons.find(desktopEntry);
        // The size matters only in being positive: 16 and 64 points give the same icon, while 0 or
        // an unknown entry gives null.
        return icon != entryIcons.end() && points > 0 ? icon->second : nullptr;
    }

    std::shared_ptr<FakeApplication> add(std::int32_t pid, std::optional<std::string> name, bool active = false);
    std::shared_ptr<FakeApplication> addPlayer(std::string bundleIdentifier);

    std::vector<RunningApplicationPtr> apps;
    int listReads = 0;
    // The desktop entries' icons, by entry id.
    std::map<std::string, ImagePtr, std::less<>> entryIcons;
};

// Answers scripts from a table of replies; a script without a reply fails.
class FakeScriptRunner : public ScriptRunner {
public:
    std::optional<ScriptReply> execute(std::string_view source) override;

    void replyText(std::string_view script, std::string text);
    void replyData(std::string_view script, std::vector<std::uint8_t> bytes);

    // The transparent std::less<> lets execute() look up a string_view without building a string
    // first.
    std::map<std::string, ScriptReply, std::less<>> replies;
    // Scripts are recorded in call order, including those that had no reply and failed.
    std::vector<std::string> executed;
};

// "Decodes" bytes of the form "IMG w h" into a blank image of that size.
class FakeImageDecoder : public ImageDecoder {
public:
    ImagePtr decode(std::span<const std::uint8_t> bytes) override;
};

// Readings stay constant until a test changes them. Resetting cpu or vm to an empty optional makes
// that reading unavailable.
class FakeHost : public HostStatistics {
public:
    std::optional<CpuLoadInfo> cpuLoad() override { return cpu; }
    std::optional<VmStatistics> vmStatistics() override { return vm; }
    std::uint64_t pageSize() override { return page; }
    std::uint64_t memorySize() override { return memsize; }

    std::optional<CpuLoadInfo> cpu = CpuLoadInfo { { 100, 50, 800, 0 } };
    std::optional<VmStatistics> vm = VmStatistics { 1000, 0, 0 };
    std::uint64_t page = 4096;
    // 4000 pages of 4096 bytes, or 16,384,000 bytes. A test that changes page has to change this
    // as well to keep the page count.
    std::uint64_t memsize = 4096 * 4000;
};

class FakePower : public PowerSources {
public:
    std::optional<std::vector<PowerSourceDescription>> powerSources() override { return sources; }
    // Starts as an empty optional, which is a different answer from a list with no sources in it.
    std::optional<std::vector<PowerSourceDescription>> sources;
};

class FixedClock : public Clock {
public:
    std::chrono::system_clock::time_point now() override
    {
        // The value is picked before the queue shrinks. With times holding a and b, and fixed set
        // to c, four reads give a, b, c, c.
        const auto t = times.empty() ? fixed : times.front();
        if (!times.empty())
            times.erase(times.begin());
        return t;
    }
    std::chrono::system_clock::time_point fixed {};
    std::vector<std::chrono::system_clock::time_point> times; // consumed one per read, then fixed
};

// All the fakes at once, ready to hand to an IslandModel.
struct FakePlatform {
    FakeDisplay display;
    VirtualScheduler scheduler;
    FakeRegistry registry;
    FakeScriptRunner scripts;
    FakeImageDecoder images;
    FakeHost host;
    FakePower power;
    FixedClock clock;
    SourceTexts texts;

    // The initialisers are positional, so their order has to follow what IslandPorts expects.
    IslandPorts ports() { return { display, scheduler, registry, scripts, images, host, power, clock, texts }; }
};

} // namespace tovrinel::test
