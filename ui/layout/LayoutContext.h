#pragma once

#include "ui/Environment.h"
#include "ui/layout/ProposedSize.h"

#include <QSizeF>

#include <map>
#include <tuple>

namespace tovrinel::ui {

class RenderCaches;
class View;
class ViewNode;

// What one layout pass hands down the tree: the environment of the views at this depth,
// the host's caches, and the sizes measured so far in this pass, so that each view answers
// each proposal once however often its ancestors ask.
class LayoutContext {
public:
    using Measured = std::map<std::tuple<const ViewNode*, double, double>, QSizeF>;

    LayoutContext(RenderCaches& caches, Measured& measured, Environment environment = {})
        : caches_(&caches)
        , measured_(&measured)
        , environment_(std::move(environment))
    {
    }

    const Environment& environment() const { return environment_; }
    RenderCaches& caches() const { return *caches_; }

    // The same pass one level down, under a changed environment.
    LayoutContext with(Environment environment) const { return { *caches_, *measured_, std::move(environment) }; }

    // The size `view` chooses for `proposal`, asked of it once per pass.
    QSizeF measure(const View& view, ProposedSize proposal) const;
    QSizeF measure(const ViewNode& node, ProposedSize proposal) const;

private:
    RenderCaches* caches_;
    Measured* measured_;
    Environment environment_;
};

} // namespace tovrinel::ui
