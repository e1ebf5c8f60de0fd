/*
 * Forwards the model's content and motion signals to a view host, which paints the island into a
 * caller's image.
 */
#include "bench/HostedIsland.h"

#include "bench/OffscreenGui.h"

#include <QPainter>

namespace tovrinel::bench {

HostedIsland::HostedIsland(IslandModel& model, std::function<ui::View()> body)
    : model_(model)
    , host_(std::move(body), islandCanvas, {})
    , contentObserver_(model.contentWillChange.subscribe([this] { host_.invalidate(); }))
    , motionObserver_(model.motionWillChange.subscribe([this] { host_.motionChanged(); }))
{
}

HostedIsland::~HostedIsland()
{
    // Both handlers capture this and use host_, so they go before it is destroyed; the model must
    // still be alive here.
    model_.contentWillChange.unsubscribe(contentObserver_);
    model_.motionWillChange.unsubscribe(motionObserver_);
}

void HostedIsland::paint(QImage& image)
{
    QPainter painter(&image);
    host_.paint(painter);
}

} // namespace tovrinel::bench
