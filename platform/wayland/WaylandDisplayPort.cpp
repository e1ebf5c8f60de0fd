/*
 * Turns the connection's outputs into Screens and hands the surface's frames to the links that
 * run. The queries read the connection's list anew, so a Screen is a snapshot, and its id, the
 * output's registry name, leads back to the live output. Links add and remove themselves in
 * links_, which owns none of them.
 */
#include "platform/wayland/WaylandDisplayPort.h"

#include "platform/Diagnostics.h"

#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandFrameLink.h"
#include "platform/wayland/WaylandOutput.h"

#include <algorithm>

namespace tovrinel {

WaylandDisplayPort::WaylandDisplayPort(WaylandConnection& connection)
    : connection_(connection)
{
}

Screen WaylandDisplayPort::toScreen(const WaylandOutput& output, const WaylandOutput& reference) const
{
    // Positions count from the reference's bottom-left corner, and y turns over. With a reference
    // of 1920x1080 at (0, 0), an output of 2560x1440 at (1920, 0) gets x 1920 and y 1080 - 1440 =
    // -360: its bottom edge lies 360 below the origin.
    const auto at = output.geometry();
    const auto origin = reference.geometry();
    const double referenceBottom = double(origin.y) + origin.height;
    return {
        std::uintptr_t(output.name()),
        { double(at.x) - origin.x, referenceBottom - (double(at.y) + at.height), double(at.width), double(at.height) },
    };
}

std::optional<Screen> WaylandDisplayPort::mainScreen() const
{
    const auto outputs = connection_.outputs();
    if (outputs.empty()) {
        Diagnostics::report(waylandLog, "output", [] { return QStringLiteral("no output to hang the island from: the compositor announces none"); });
        return std::nullopt;
    }
    return toScreen(*outputs.front(), *outputs.front());
}

std::vector<Screen> WaylandDisplayPort::screens() const
{
    const auto outputs = connection_.outputs();
    std::vector<Screen> all;
    for (const WaylandOutput* output : outputs)
        all.push_back(toScreen(*output, *outputs.front()));
    return all;
}

WaylandOutput* WaylandDisplayPort::output(std::uintptr_t id) const
{
    for (WaylandOutput* output : connection_.outputs()) {
        if (std::uintptr_t(output->name()) == id)
            return output;
    }
    return nullptr;
}

std::unique_ptr<DisplayLink> WaylandDisplayPort::displayLink(const Screen& screen, std::shared_ptr<TickProxy> target)
{
    const WaylandOutput* on = output(screen.id);
    if (!on)
        return nullptr;
    // The rate is read once here; a link keeps it even if the output later changes its mode.
    return std::make_unique<WaylandFrameLink>(*this, on->refreshRate(), std::move(target));
}

bool WaylandDisplayPort::wantsFrames() const
{
    return std::any_of(links_.begin(), links_.end(), [](const WaylandFrameLink* link) { return link->isRunning(); });
}

void WaylandDisplayPort::frame(std::uint32_t milliseconds)
{
    // A copy: a tick may end a link.
    const auto links = links_;
    // A pointer from the copy is looked up in the live list before it is followed, since its link
    // may be destroyed by now. Links added during a tick wait for the next frame.
    for (WaylandFrameLink* link : links) {
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            link->frame(milliseconds);
    }
}

void WaylandDisplayPort::addLink(WaylandFrameLink& link) { links_.push_back(&link); }

void WaylandDisplayPort::removeLink(WaylandFrameLink& link) { std::erase(links_, &link); }

void WaylandDisplayPort::framesWanted()
{
    if (onFramesWanted)
        onFramesWanted();
}

} // namespace tovrinel
