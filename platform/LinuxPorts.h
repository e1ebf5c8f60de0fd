#pragma once

#include "core/ports/IslandPorts.h"
#include "platform/CombinedApplicationRegistry.h"
#include "platform/a11y/AccessibilityStatus.h"
#include "platform/dbus/SessionBus.h"
#include "platform/mpris/MprisPlayerRegistry.h"
#include "platform/mpris/MprisPlayers.h"
#include "platform/mpris/PlayerScriptHost.h"
#include "platform/linux/ProcHostStatistics.h"
#include "platform/qt/QtDisplayPort.h"
#include "platform/qt/WorkerImageDecoder.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/QtTextCatalogue.h"
#include "platform/linux/SysfsPowerSources.h"
#include "platform/qt/SystemClock.h"
#include "platform/x11/X11ApplicationRegistry.h"

namespace tovrinel {

// The desktop's implementation of every port of the island model, made once and kept for
// the whole run. Needs the Qt application.
class LinuxPorts {
public:
    // What the program's start has already opened or begun to read, for the ports to take
    // over; whatever is null they make themselves.
    struct HeadStart {
        std::shared_ptr<X11Connection> x11;
        std::shared_ptr<DesktopEntryIndex> applications;
    };

    LinuxPorts() : LinuxPorts(HeadStart {}) {}
    explicit LinuxPorts(HeadStart start);
    LinuxPorts(const LinuxPorts&) = delete;
    LinuxPorts& operator=(const LinuxPorts&) = delete;

    IslandPorts ports();

    QtDisplayPort& display() { return display_; }
    QtScheduler& scheduler() { return scheduler_; }

    // Whether what the desktop tells has come in: the players' first readings, or the news
    // that there is no bus that answers. The island never waits for this; a one-shot reader
    // such as the status tool may, for a bounded time.
    bool isSettled() const;

    // Covers are decoded on a worker thread; called on the main thread when one is published,
    // so that a refresh shows it.
    void onPictureDecoded(std::function<void()> decoded) { images_.setOnDecoded(std::move(decoded)); }
    // Whether the cover asked for last is published: for one-shot readers.
    bool picturesDecoded() const { return images_.isIdle(); }

    // For diagnosis and the benchmarks: the island's own name on the session bus, and how many
    // replies of the X server the application registry has waited for so far.
    std::optional<QString> busName() const { return bus_.uniqueName(); }
    std::uint64_t windowRepliesAwaited() const { return windows_.repliesAwaited(); }

private:
    QtDisplayPort display_;
    QtScheduler scheduler_;
    MprisPlayers players_;
    AccessibilityStatus accessibility_;
    SessionBus bus_;
    X11ApplicationRegistry windows_;
    MprisPlayerRegistry playerApplications_;
    CombinedApplicationRegistry registry_;
    PlayerScriptHost scripts_;
    WorkerImageDecoder images_;
    ProcHostStatistics host_;
    SysfsPowerSources power_;
    SystemClock clock_;
    QtTextCatalogue texts_;
};

} // namespace tovrinel
