#pragma once

#include "core/ports/DisplayLink.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tovrinel {

class WaylandConnection;
class WaylandFrameLink;
class WaylandOutput;

// The compositor's outputs in the core's terms. Wayland has no primary output: the one the
// compositor announced first stands in for it, and its bottom-left corner is the origin of
// the core's coordinates (y up). Display links are the frame events of the panel's surface,
// which the panel hands on through frame().
class WaylandDisplayPort final : public DisplayPort {
public:
    explicit WaylandDisplayPort(WaylandConnection& connection);

    std::optional<Screen> mainScreen() const override;
    std::vector<Screen> screens() const override;
    std::unique_ptr<DisplayLink> displayLink(const Screen& screen, std::shared_ptr<TickProxy> target) override;

    // The output a Screen's id stands for, or null when it is gone.
    WaylandOutput* output(std::uintptr_t id) const;

    // Called when a link starts and wants frames from the panel's surface.
    std::function<void()> onFramesWanted;
    bool wantsFrames() const;
    // One frame of the panel's surface, to every running link.
    void frame(std::uint32_t milliseconds);

    void addLink(WaylandFrameLink& link);
    void removeLink(WaylandFrameLink& link);
    void framesWanted();

private:
    Screen toScreen(const WaylandOutput& output, const WaylandOutput& reference) const;

    WaylandConnection& connection_;
    std::vector<WaylandFrameLink*> links_;
};

} // namespace tovrinel
