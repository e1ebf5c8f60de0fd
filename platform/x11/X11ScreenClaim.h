#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tovrinel {

class X11Connection;

// One island per X screen, claimed the way window managers and compositors claim theirs:
// by owning a selection named for the screen. The server drops the selection with the
// owner's connection, so a process that crashed or was killed leaves nothing stale.
class X11ScreenClaim {
public:
    enum class Result {
        claimed,       // ours until the process ends
        heldByAnother, // another island runs on this screen
        noServer,      // no X server answers on $DISPLAY
    };

    // Claims the selection _NAME_Sn of the default screen n of $DISPLAY, as ICCCM names
    // manager selections.
    static X11ScreenClaim claim(const std::string& name);
    ~X11ScreenClaim();
    X11ScreenClaim(X11ScreenClaim&&) noexcept;
    X11ScreenClaim& operator=(X11ScreenClaim&&) noexcept;

    Result result() const { return result_; }
    // The process id the other island's owner window carries, when held by another.
    std::optional<std::uint32_t> holder() const { return holder_; }
    // The connection that holds the claim, open for the rest of the run: others may use it
    // rather than open one of their own. Null unless claimed.
    const std::shared_ptr<X11Connection>& connection() const { return connection_; }

private:
    X11ScreenClaim(Result result, std::shared_ptr<X11Connection> connection);

    Result result_;
    std::optional<std::uint32_t> holder_;
    std::shared_ptr<X11Connection> connection_; // kept open while the claim holds
};

} // namespace tovrinel
