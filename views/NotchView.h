#pragma once

#include "core/ports/ApplicationRegistry.h"
#include "core/model/IslandModel.h"
#include "ui/node/View.h"

#include <QString>

#include <functional>

namespace tovrinel {

// The root of the island's view tree, built anew from the model when what it shows changes:
// the island drawing, the pointer-sensitive areas whose hover expands and collapses it, the
// expanded layer with its tab bar and the four tabs, and the context menu that quits. The
// motion (scales and content opacity) is read at each paint, so one tree serves it all.
class NotchView {
public:
    // The published values the tree is drawn from.
    struct Values {
        bool expanded = false;
        double widthScale = IslandModel::idleWidthFraction;
        double heightScale = IslandModel::idleHeightFraction;
        double contentOpacity = 0;
    };

    // `registry` is asked for the application an apps-tab item stands for when it is clicked.
    NotchView(IslandModel& model, ApplicationRegistry& registry, std::function<void()> terminate);

    // The tree for the model's current values, following the model's motion as it paints.
    ui::View body() const;
    // The same tree for the given values (ones the model only passes through, such as a
    // content opacity of exactly the fading threshold); its handlers still act on the model.
    ui::View body(const Values& values) const;

    // The island drawing alone.
    ui::View visualNotch(double widthScale, double heightScale, double contentOpacity) const;

    static constexpr double canvasWidth = IslandModel::expandedSize.width;
    static constexpr double canvasHeight = IslandModel::expandedSize.height;
    static constexpr double hoverWidth = 120.96;
    static constexpr double hoverHeight = 34;
    // While collapsing, the expanded layer is drawn until the content fades to this.
    static constexpr double fadingThreshold = 0.05;
    // Scales at or below this are not undone in the glyph: dividing by them would blow it up.
    static constexpr double smallestCompensatedScale = 0.001;

    // The expanded layer's content, alone: tab bar and the selected tab.
    ui::View expandedBody() const;

    // The music tab's progress row, under its first row: the player's name, the elapsed
    // time, the bar and the length, across the content's width.
    static constexpr double progressGap = 8;
    static constexpr double progressRowHeight = 14;
    static constexpr double playerNameWidth = 80;
    // The player's desktop icon at the name's leading end, when it has one.
    static constexpr double playerIconSize = 12;
    static constexpr double playerIconSpacing = 3;
    static constexpr double progressTimeWidth = 40;
    static constexpr double progressSpacing = 6;
    static constexpr double progressBarWidth = canvasWidth - 24 - playerNameWidth - 3 * progressSpacing - 2 * progressTimeWidth;

    // What the system cards show of a model text: the text with every "<label>  " removed.
    static std::string metricValue(const std::string& text, const std::string& label);

private:
    ui::View tabBar() const;
    ui::View tabButton(IslandTab tab) const;
    ui::View tabContent() const;
    ui::View musicTab() const;
    ui::View artworkTile() const;
    ui::View progressRow(const MediaProgress& progress) const;
    ui::View playerLabel() const;
    ui::View controlButton(const QString& symbol, const QString& name, std::function<void()> action) const;
    ui::View systemTab() const;
    ui::View metricCard(const QString& title, const QString& value, const QString& symbol) const;
    ui::View calendarTab() const;
    ui::View appsTab() const;
    ui::View appItem(const AppInfo& app) const;

    // One of the view's own texts in the user's language, from the model's catalogue.
    QString translate(const char* context, const char* english) const;

    // The motion's values as the tree reads them at each paint.
    struct Motion {
        std::function<double()> widthScale;
        std::function<double()> heightScale;
        std::function<double()> contentOpacity;
    };
    ui::View body(bool expanded, const Motion& motion) const;
    ui::View visualNotch(const Motion& motion) const;
    ui::View collapsedHoverRegion(bool expanded) const;
    ui::View expandedLayer(bool expanded, const Motion& motion) const;
    std::function<void(bool)> islandHoverHandler() const;
    // The island to a screen reader: a button that opens it, a group that closes it.
    ui::AccessibleElement islandElement(bool expanded) const;
    ui::AccessibleAction press(std::function<void()> action) const;

    IslandModel& model_;
    ApplicationRegistry& registry_;
    std::function<void()> terminate_;
    // The island's shape with its outline and shadow, which never change: built once, so
    // every tree shares it and its shadow is blurred once, not on every frame of the motion.
    ui::View islandShape_;
    // Off only for the benchmark that weighs the progress row (TOVRINEL_BENCH_NO_PROGRESS_ROW).
    bool showsProgressRow_;
};

} // namespace tovrinel
