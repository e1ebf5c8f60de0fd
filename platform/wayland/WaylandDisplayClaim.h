#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovrinel {

// One island per Wayland display, whichever backend it runs on: an exclusive lock (flock) on
// a file named for the display in the user's runtime directory. The kernel drops the lock
// with the process, however it ends, so nothing stale is left behind.
class WaylandDisplayClaim {
public:
    enum class Result {
        claimed,       // ours until the process ends
        heldByAnother, // another island runs on this display
        unavailable,   // no runtime directory to hold the lock: the island runs unclaimed
    };

    // For the display named `display` ($WAYLAND_DISPLAY), in `runtimeDirectory`.
    static WaylandDisplayClaim claim(const std::string& runtimeDirectory, const std::string& display);
    ~WaylandDisplayClaim();
    WaylandDisplayClaim(WaylandDisplayClaim&& other) noexcept;
    WaylandDisplayClaim& operator=(WaylandDisplayClaim&&) = delete;

    Result result() const { return result_; }
    // The process that holds the lock, when held by another and the kernel names it.
    std::optional<std::uint32_t> holder() const { return holder_; }

private:
    WaylandDisplayClaim(Result result, int fd) : result_(result), fd_(fd) {}

    Result result_;
    int fd_;
    std::optional<std::uint32_t> holder_;
};

} // namespace tovrinel
