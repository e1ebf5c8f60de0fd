#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct wl_output;
struct zxdg_output_v1;
struct zxdg_output_manager_v1;

namespace tovrinel {

// One output of the compositor: where it lies in the compositor's logical space (from
// xdg-output when offered, else its mode divided by its scale), its integer scale and refresh
// rate. `changed` is called each time the compositor finishes describing it.
class WaylandOutput {
public:
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0; // logical, y down from the top-left
        bool operator==(const Geometry&) const = default;
    };

    WaylandOutput(std::uint32_t name, wl_output* output, zxdg_output_manager_v1* xdgOutputs, std::function<void()> changed);
    ~WaylandOutput();
    WaylandOutput(const WaylandOutput&) = delete;
    WaylandOutput& operator=(const WaylandOutput&) = delete;

    std::uint32_t name() const { return name_; } // the registry's name of the global
    wl_output* handle() const { return output_; }
    // True once the compositor has described it in full.
    bool isComplete() const { return complete_; }
    Geometry geometry() const;
    int scale() const { return scale_; }
    // Frames a second; 0 when the compositor did not say.
    double refreshRate() const { return refreshMilliHertz_ / 1000.0; }

private:
    void done();

    std::uint32_t name_;
    wl_output* output_;
    zxdg_output_v1* xdgOutput_ = nullptr;
    std::function<void()> changed_;
    bool complete_ = false;
    int modeWidth_ = 0, modeHeight_ = 0, transform_ = 0, positionX_ = 0, positionY_ = 0;
    int scale_ = 1;
    std::int32_t refreshMilliHertz_ = 0;
    Geometry logical_;
    bool hasLogical_ = false;

    friend struct WaylandOutputEvents;
};

} // namespace tovrinel
