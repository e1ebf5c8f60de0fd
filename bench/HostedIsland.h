#pragma once

#include "core/model/IslandModel.h"
#include "ui/host/ViewHost.h"

#include <QImage>

#include <functional>

namespace tovrinel::bench {

// A view host of the island fed by its model as the panels feed theirs: the tree built again
// when the content changes, kept through the motion.
class HostedIsland {
public:
    HostedIsland(IslandModel& model, std::function<ui::View()> body);
    ~HostedIsland();
    HostedIsland(const HostedIsland&) = delete;
    HostedIsland& operator=(const HostedIsland&) = delete;

    ui::ViewHost& host() { return host_; }
    // One whole frame into the image.
    void paint(QImage& image);

private:
    IslandModel& model_;
    ui::ViewHost host_;
    int contentObserver_;
    int motionObserver_;
};

} // namespace tovrinel::bench
