#pragma once

#include "core/model/IslandModel.h"
#include "tests/support/FakePlatform.h"
#include "ui/layout/LayeredStack.h"
#include "ui/host/ViewTree.h"
#include "views/NotchView.h"

#include <QImage>
#include <QString>

#include <array>
#include <memory>

namespace tovrinel::test {

// A model on fakes with its view, and ways to bring it into each display state.
struct Island {
    FakePlatform platform;
    IslandModel model { platform.ports() };
    int terminations = 0;
    NotchView view { model, platform.registry, [this] { ++terminations; } };

    static constexpr QSizeF canvas { 380, 152 };

    std::unique_ptr<ui::ViewTree> tree() const { return std::make_unique<ui::ViewTree>(view.body(), canvas); }

    // Frames of 1/120 s.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            model.tick(1.0 / 120);
    }
    void expandToRest()
    {
        model.setExpanded(true);
        frames(120);
    }
    // Expanded, then let go partway: collapsing with the content still clearly visible.
    void fadeOut()
    {
        expandToRest();
        model.setExpanded(false);
        frames(4);
    }
    void collapseToRest()
    {
        model.setExpanded(false);
        frames(120);
    }
};

// The three layers of the root stack, each there or not: island, hover region, expanded.
std::array<bool, 3> layersPresent(const ui::ViewTree& tree);

// Saves a render for a person to look at, under the test temporary directory.
QString saveRender(const QImage& image, const QString& name);

} // namespace tovrinel::test
