#pragma once

#include "core/records/Image.h"
#include "core/support/WeakHandle.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tovrinel {

class DecodingWorker;

// Windows' _NET_WM_ICON properties turned into pictures (see netWmIcon) on the decoding worker
// thread, so that the main thread never picks, premultiplies or scales an icon. decode() takes
// a copy of the property's words and answers at once; the picture comes later through
// `published`, on the main thread. Only the latest words of a window count: words handed over
// again, or forget(), drop whatever was on its way for it, so no stale icon is ever published.
// The words still waiting or being decoded stay within wordsInFlight; a caller asks hasRoom()
// before reading another property, and may read more after roomFreed. Needs the Qt application, whose thread it publishes on.
class NetWmIconWorker {
public:
    using Published = std::function<void(xcb_window_t window, ImagePtr icon)>;
    // roomFreed: after each answer, published or dropped, when words handed over are done.
    NetWmIconWorker(Published published, std::function<void()> roomFreed);
    ~NetWmIconWorker();
    NetWmIconWorker(const NetWmIconWorker&) = delete;
    NetWmIconWorker& operator=(const NetWmIconWorker&) = delete;

    // Four properties of the largest size the client list reads: 16 MiB.
    static constexpr std::size_t wordsInFlight = std::size_t(4) << 20;

    bool hasRoom(std::size_t words) const { return inFlight_ + words <= wordsInFlight; }
    void decode(xcb_window_t window, std::vector<std::uint32_t> words, int pixelSize);
    void forget(xcb_window_t window);
    // Whether nothing is on its way.
    bool isIdle() const { return wanted_.empty(); }
    bool isPending(xcb_window_t window) const { return wanted_.contains(window); }

private:
    struct Shared;
    void publish(xcb_window_t window, std::uint64_t ticket, std::size_t words, ImagePtr icon);

    Published published_;
    std::function<void()> roomFreed_;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<DecodingWorker> thread_;
    std::map<xcb_window_t, std::uint64_t> wanted_; // the ticket of each window's latest words
    std::uint64_t tickets_ = 0;
    std::size_t inFlight_ = 0; // words handed over and not yet dropped or published back
    WeakAnchor<NetWmIconWorker> anchor_ { this };
};

} // namespace tovrinel
