#pragma once

#include "app/x11/HostingView.h"
#include "ui/host/ViewHost.h"

#include <QMetaObject>

#include <functional>
#include <vector>

namespace tovrinel::test {

// A view tree in a hosting view, wired as the X11 surface wires the island's: repainted when
// the host asks, rebuilt on a later turn, the pointer-sensitive regions recorded.
struct HostedView {
    explicit HostedView(ui::ViewHost::RootBuilder build, QWidget* parent = nullptr)
        : host(std::move(build), QSizeF(),
              {
                  .needsDisplay = [this] { view.update(); },
                  .needsRebuild = [this] { QMetaObject::invokeMethod(&view, [this] { host.rebuildIfNeeded(); }, Qt::QueuedConnection); },
                  .pointerSensitiveRegionChanged = [this](const QRegion& region) { regions.push_back(region); },
              })
        , view(host, parent)
    {
        host.setCanvas(QSizeF(view.size())); // as the widget is before its first resize event
    }

    std::vector<QRegion> regions;
    ui::ViewHost host;
    HostingView view;
};

} // namespace tovrinel::test
