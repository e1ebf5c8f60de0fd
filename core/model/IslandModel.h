#pragma once

#include "core/records/AppInfo.h"
#include "core/support/ChangeSignal.h"
#include "core/support/CoalescedCall.h"
#include "core/model/FrameClock.h"
#include "core/records/Geometry.h"
#include "core/ports/IslandPorts.h"
#include "core/records/IslandTab.h"
#include "core/services/MediaService.h"
#include "core/records/MediaSnapshot.h"
#include "core/model/SpringSimulator.h"
#include "core/services/SystemMetricsService.h"
#include "core/support/WeakHandle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovrinel {

// The one state object of the island: what the views draw, the expand and collapse motion,
// and the refresh of the data it shows.
class IslandModel {
public:
    explicit IslandModel(const IslandPorts& ports);
    IslandModel(const IslandModel&) = delete;
    IslandModel& operator=(const IslandModel&) = delete;

    // Sent before every assignment to a published field.
    ChangeSignal objectWillChange;
    // Sent, after objectWillChange, before every assignment to a published field other than
    // the motion's (widthScale, heightScale, contentOpacity): what the island shows changes,
    // not only its size and fade.
    ChangeSignal contentWillChange;
    // Sent, after objectWillChange, before every assignment to one of the motion's fields:
    // only the island's size and fade change.
    ChangeSignal motionWillChange;

    // Published fields.
    bool expanded() const { return expanded_.get(); }
    IslandTab selectedTab() const { return selectedTab_.get(); }
    double widthScale() const { return widthScale_.get(); }
    double heightScale() const { return heightScale_.get(); }
    double contentOpacity() const { return contentOpacity_.get(); }
    const MediaSnapshot& media() const { return media_.get(); }
    const std::string& cpuText() const { return cpuText_.get(); }
    const std::string& ramText() const { return ramText_.get(); }
    const std::string& batteryText() const { return batteryText_.get(); }
    const std::vector<AppInfo>& apps() const { return apps_.get(); }
    const std::string& calendarTitle() const { return calendarTitle_.get(); }
    const std::string& calendarSubtitle() const { return calendarSubtitle_.get(); }

    // The tab bar's one write; it calls refreshUseful() after it.
    void setSelectedTab(IslandTab tab) { selectedTab_ = tab; }

    void setExpanded(bool expanded);
    void tick(double dt);
    void refreshUseful();
    // Something the island shows came in (a picture decoded off the main thread): a refresh
    // within a frame, one for all that come meanwhile, so a burst updates the model at most
    // once a frame.
    void refreshSoon() { soonRefresh_.request(); }
    void startPolling();
    // Starts the frame clock if there was no screen for it when the model was made; does
    // nothing once it runs. The host calls it when the screens change.
    void startFrameClock() { frameClock_.start(); }

    void togglePlayPause();
    void next();
    void previous();
    // Moves the track to this fraction of its length, when its player can seek.
    void seek(double fraction);
    // The wheel over the music tab turned by `delta` (120 a notch, positive away from the
    // user): the player's volume goes up or down 5 % a notch, and is shown for a moment.
    void turnVolume(double delta);
    // The volume the music tab shows in place of the position, from 0 to 100, for a moment
    // after the wheel changed it.
    std::optional<double> shownVolume() const { return shownVolume_.get(); }
    // The music tab shows the next of the desktop's players, when several run.
    void nextPlayer();
    // Brings the player the music tab shows to the front.
    void raisePlayer();

    const SpringSimulator& widthSpring() const { return widthSpring_; }
    const SpringSimulator& heightSpring() const { return heightSpring_; }
    const FrameClock& frameClock() const { return frameClock_; }
    // The catalogue the display texts are written from; the views take their texts from it.
    const TextCatalogue& texts() const { return ports_.texts; }
    bool isPolling() const { return pollTimer_ != nullptr; }

    static constexpr Size idleSize { 168, 34 };
    static constexpr Size expandedSize { 380, 152 };
    static constexpr double idleWidthFraction = idleSize.width / expandedSize.width;
    static constexpr double idleHeightFraction = idleSize.height / expandedSize.height;
    static constexpr double widthSpan = 1 - idleWidthFraction;

    static constexpr double pollInterval = 0.8;
    // A frame at the slowest rate the display link runs at.
    static constexpr double refreshSoonDelay = 1.0 / 60;
    static constexpr double transportRefreshDelay = 0.2;
    static constexpr int appsLimit = 6;
    static constexpr double wheelNotch = 120;
    static constexpr double volumeStep = 5;
    static constexpr double volumeShownFor = 1.5;

private:
    void afterTransport();
    static double opacityForWidth(double w);
    bool differsFromPublished(double w, double h, double o) const;
    // Nothing can move until a spring gets a new target: the frame clock may sleep.
    bool settled() const;
    void sleepIfSettled();

    Published<bool> expanded_ { objectWillChange, &contentWillChange, false };
    Published<IslandTab> selectedTab_ { objectWillChange, &contentWillChange, IslandTab::music };
    Published<double> widthScale_ { objectWillChange, &motionWillChange, idleWidthFraction };
    Published<double> heightScale_ { objectWillChange, &motionWillChange, idleHeightFraction };
    Published<double> contentOpacity_ { objectWillChange, &motionWillChange, 0.0 };
    Published<MediaSnapshot> media_ { objectWillChange, &contentWillChange, {} };
    Published<std::string> cpuText_ { objectWillChange, &contentWillChange, "CPU  \u2014" };
    Published<std::string> ramText_ { objectWillChange, &contentWillChange, "RAM  \u2014" };
    Published<std::string> batteryText_ { objectWillChange, &contentWillChange, "Battery  \u2014" };
    Published<std::vector<AppInfo>> apps_ { objectWillChange, &contentWillChange, {} };
    Published<std::string> calendarTitle_ { objectWillChange, &contentWillChange, "Today" };
    Published<std::string> calendarSubtitle_ { objectWillChange, &contentWillChange, "" };
    Published<std::optional<double>> shownVolume_ { objectWillChange, &contentWillChange, std::nullopt };
    double wheelTurned_ = 0; // what the wheel turned short of a notch
    std::uint64_t volumeChanges_ = 0;

    IslandPorts ports_;
    SpringSimulator widthSpring_;
    SpringSimulator heightSpring_;
    MediaService mediaService_;
    SystemMetricsService metricsService_;
    FrameClock frameClock_;
    std::unique_ptr<RepeatingTimer> pollTimer_;
    CoalescedCall soonRefresh_ { ports_.scheduler, [this] { refreshUseful(); }, refreshSoonDelay };
    WeakAnchor<IslandModel> anchor_ { this };
};

} // namespace tovrinel
