#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovrinel {

class WaylandConnection;

// The compositor's toplevel windows as one of its window-list protocols tells them, kept up to
// date from its events: each window's app id, its process when told, whether it is the
// activated one, and the order in which windows were last activated. Reading it never asks
// the compositor. Each protocol's listener fills it in; what is done with the list is shared.
class ToplevelWindows {
public:
    struct Toplevel {
        void* handle = nullptr; // the protocol's object for the window
        std::string appId;
        std::uint32_t processId = 0; // 0: not told
        bool activated = false;
        bool skipTaskbar = false;
        std::uint64_t lastActivated = 0; // 0: never seen activated
        bool described = false; // the compositor told its first complete state
    };

    // The windows of the protocol the compositor offers: wlr foreign-toplevel management
    // (wlroots compositors), else KDE's plasma window management (KWin); an empty list when
    // it offers neither.
    static std::unique_ptr<ToplevelWindows> of(WaylandConnection& connection);

    virtual ~ToplevelWindows();
    ToplevelWindows(const ToplevelWindows&) = delete;
    ToplevelWindows& operator=(const ToplevelWindows&) = delete;

    // Described windows that a task bar shows, oldest first.
    std::vector<const Toplevel*> toplevels() const;
    // Asks the compositor to activate the window of that app id it activated last, else its
    // newest one; false when it has none.
    bool activate(const std::string& appId);

    // A count of the activation changes told so far.
    std::uint64_t activationChanges() const { return activationChanges_; }
    // When no window is active now and one lost its activation after the count was `since`,
    // asks the compositor to give it back. KWin activates a clicked layer surface that takes
    // no keyboard (its own kind of window), leaving the window the user typed in inactive;
    // the island hands the activation back to it.
    void restoreActivationLostSince(std::uint64_t since);

protected:
    ToplevelWindows() = default;

    Toplevel& add(void* handle);
    Toplevel* find(void* handle);
    void setActivated(Toplevel& toplevel, bool activated);
    // Forgets the window; the caller destroys its object.
    void remove(void* handle);
    std::vector<void*> handles() const;

    // Sends the protocol's activation request; false when it cannot (no seat).
    virtual bool requestActivation(void* handle) = 0;

private:
    std::vector<std::unique_ptr<Toplevel>> toplevels_;
    std::uint64_t activations_ = 0;
    std::uint64_t activationChanges_ = 0;
    void* lostActivation_ = nullptr; // the window that lost it last, while none has it
    std::uint64_t lostAt_ = 0;
};

} // namespace tovrinel
