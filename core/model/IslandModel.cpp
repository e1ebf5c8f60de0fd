/*
 * Moves the island's two springs and gathers the data it shows. setExpanded() gives the springs
 * new targets and wakes the frame clock, whose ticks advance them and publish size and fade until
 * both rest and the clock sleeps again. Separately, refreshUseful() samples media, metrics,
 * battery, apps and time; the poll timer, transport commands and player switch all lead to it.
 * Callbacks set up here lock a weak handle before they touch the model.
 */
#include "core/model/IslandModel.h"

#include "core/services/AppsService.h"
#include "core/services/BatteryService.h"
#include "core/model/DisplayTexts.h"

#include <algorithm>
#include <cmath>

namespace tovrinel {

IslandModel::IslandModel(const IslandPorts& ports)
    : ports_(ports)
    , widthSpring_(idleWidthFraction, idleWidthFraction)
    , heightSpring_(idleHeightFraction, idleHeightFraction)
    , mediaService_(ports.registry, ports.scripts, ports.images)
    , metricsService_(ports.host)
    , frameClock_(ports.display)
{
    widthScale_ = idleWidthFraction;
    heightScale_ = idleHeightFraction;
    frameClock_.onTick = [model = anchor_.handle()](double dt) {
        if (auto* self = model.lock())
            self->tick(dt);
    };
    frameClock_.start();
    // The springs start on their targets, so the clock sleeps at once and stays asleep until
    // setExpanded() moves a target.
    sleepIfSettled();
    refreshUseful();
}

void IslandModel::setExpanded(bool expanded)
{
    expanded_ = expanded;
    widthSpring_.target = expanded ? 1.0 : idleWidthFraction;
    heightSpring_.target = expanded ? 1.0 : idleHeightFraction;
    // Setting the same targets again leaves resting springs settled, and the clock asleep.
    if (!settled())
        frameClock_.wake();
    if (expanded) {
        mediaService_.followPositions(true);
        startPolling();
        refreshUseful();
    } else if (pollTimer_) {
        mediaService_.followPositions(false);
        pollTimer_->invalidate();
        pollTimer_.reset();
    }
}

void IslandModel::tick(double dt)
{
    const double w = widthSpring_.update(dt);
    const double h = heightSpring_.update(dt);
    const double o = opacityForWidth(w);

    // The comparison is with the last published values, not the last step, so slow drift adds up
    // and is published once it passes a threshold.
    if (differsFromPublished(w, h, o)) {
        widthScale_ = w;
        heightScale_ = h;
        contentOpacity_ = o;
    }
    sleepIfSettled();
}

double IslandModel::opacityForWidth(double w)
{
    // Smoothstep from idle to full width, flat at both ends: p = 0.25 gives 0.0625 * 2.5 = 0.156.
    // A spring past full width is held at 1.
    double p = (w - idleWidthFraction) / widthSpan;
    p = p >= 0 ? std::min(p, 1.0) : 0.0; // negative or NaN: 0
    return p * p * (3 - 2 * p);
}

bool IslandModel::differsFromPublished(double w, double h, double o) const
{
    return std::abs(w - widthScale()) > 0.00005 || std::abs(h - heightScale()) > 0.00005
        || std::abs(o - contentOpacity()) > 0.0005;
}

bool IslandModel::settled() const
{
    // At rest a spring gives its target on every step, so once both rest and their values
    // are published as far as they will be, every later frame would assign nothing.
    auto atRest = [](const SpringSimulator& s) { return s.value == s.target && s.velocity == 0; };
    const double w = widthSpring_.value;
    const double h = heightSpring_.value;
    return atRest(widthSpring_) && atRest(heightSpring_) && !differsFromPublished(w, h, opacityForWidth(w));
}

void IslandModel::sleepIfSettled()
{
    if (settled())
        frameClock_.sleep();
}

void IslandModel::refreshUseful()
{
    // Every reading comes before any text is assigned, the processor before the memory.
    media_ = mediaService_.snapshot();
    const double cpu = metricsService_.sampleCPU();
    const double ram = metricsService_.sampleRAM();
    cpuText_ = DisplayTexts::cpuText(cpu, ports_.texts);
    ramText_ = DisplayTexts::ramText(ram, ports_.texts);
    batteryText_ = DisplayTexts::batteryText(BatteryService::sample(ports_.power), ports_.texts);
    apps_ = AppsService::runningApps(ports_.registry, appsLimit);

    DisplayTexts::DateFormatter formatter(DisplayTexts::calendarDate);
    calendarTitle_ = formatter.format(ports_.clock.now());
    formatter.setPattern(DisplayTexts::calendarTime);
    calendarSubtitle_ = DisplayTexts::nowLabel(ports_.texts) + "  " + formatter.format(ports_.clock.now());
}

void IslandModel::startPolling()
{
    // Only one timer may run; expanding twice replaces it instead of doubling the refreshes.
    if (pollTimer_)
        pollTimer_->invalidate();
    // The firing only queues the refresh; it runs on a later turn of the main loop.
    pollTimer_ = ports_.scheduler.scheduleRepeating(pollInterval, [model = anchor_.handle(), &scheduler = ports_.scheduler] {
        scheduler.runLater([model] {
            if (auto* self = model.lock())
                self->refreshUseful();
        });
    });
}

void IslandModel::togglePlayPause()
{
    mediaService_.sendPlayPause();
    afterTransport();
}

void IslandModel::next()
{
    mediaService_.sendNextTrack();
    afterTransport();
}

void IslandModel::previous()
{
    mediaService_.sendPreviousTrack();
    afterTransport();
}

void IslandModel::seek(double fraction)
{
    const auto& progress = media().progress;
    // Written as !(fraction >= 0) so that NaN is refused along with negative values.
    if (!progress || !progress->canSeek || !(fraction >= 0))
        return;
    mediaService_.sendSetPosition(std::min(fraction, 1.0) * progress->length);
    afterTransport();
}

void IslandModel::turnVolume(double delta)
{
    // While a volume is shown, further turns build on it, since the last snapshot may still hold
    // the volume from before the change.
    const auto from = shownVolume() ? shownVolume() : media().volume;
    if (!from || !std::isfinite(delta))
        return;
    wheelTurned_ += delta;
    // Rounds towards zero, so the remainder keeps its sign: 300 makes 2 notches, 10 % up, and
    // leaves 60 for the next turn, while -90 sends nothing yet.
    const double notches = std::trunc(wheelTurned_ / wheelNotch);
    if (notches == 0)
        return;
    wheelTurned_ -= notches * wheelNotch;
    const double to = std::clamp(*from + notches * volumeStep, 0.0, 100.0);
    mediaService_.sendSetVolume(to);
    shownVolume_ = to;
    // Each change takes a new number, so only the latest one's callback hides the volume and drops
    // the partial notch; earlier callbacks find a different count and do nothing.
    ports_.scheduler.runAfter(volumeShownFor, [model = anchor_.handle(), change = ++volumeChanges_] {
        auto* self = model.lock();
        if (self && self->volumeChanges_ == change) {
            self->shownVolume_ = std::nullopt;
            self->wheelTurned_ = 0;
        }
    });
}

void IslandModel::nextPlayer()
{
    mediaService_.sendNextPlayer();
    // The choice is made at once; the tab shows it without waiting for the next refresh.
    refreshUseful();
}

void IslandModel::raisePlayer() { mediaService_.sendActivate(); }

void IslandModel::afterTransport()
{
    ports_.scheduler.runAfter(transportRefreshDelay, [model = anchor_.handle()] {
        if (auto* self = model.lock())
            self->refreshUseful();
    });
}

} // namespace tovrinel
