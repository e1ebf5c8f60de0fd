#pragma once

#include "core/records/Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrinel {

enum class ActivationPolicy {
    regular = 0,    // an ordinary application the user sees in a taskbar
    accessory = 1,  // windows, but no taskbar entry
    prohibited = 2, // no windows at all
};

// One running application. Every property is read anew from the system.
class RunningApplication {
public:
    virtual ~RunningApplication() = default;

    virtual std::optional<std::string> bundleIdentifier() const = 0;
    virtual ActivationPolicy activationPolicy() const = 0;
    virtual bool isTerminated() const = 0;
    virtual bool isActive() const = 0;
    virtual std::optional<std::string> localizedName() const = 0;
    virtual std::int32_t processIdentifier() const = 0;
    virtual ImagePtr icon() const = 0;

    static constexpr unsigned activateAllWindows = 1;
    static constexpr unsigned activateIgnoringOtherApps = 2;
    // Asks the system to make this the active application.
    virtual bool activate(unsigned options) = 0;
};

using RunningApplicationPtr = std::shared_ptr<RunningApplication>;

// The system's registry of running applications. Nothing is cached: each call reads afresh.
class ApplicationRegistry {
public:
    virtual ~ApplicationRegistry() = default;

    virtual std::vector<RunningApplicationPtr> runningApplications() = 0;
    // The entry of that process, or nothing when no such process runs any more.
    virtual RunningApplicationPtr runningApplication(std::int32_t processIdentifier) = 0;
    // The icon of the desktop entry with that id, to be drawn `points` wide, or nothing: none
    // found, or not ready yet (a registry that prepares icons away from the caller tells when).
    virtual ImagePtr desktopEntryIcon(std::string_view, double) { return nullptr; }
};

} // namespace tovrinel
