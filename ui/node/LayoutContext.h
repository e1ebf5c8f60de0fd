#pragma once

#include "ui/node/Environment.h"
#include "ui/node/ProposedSize.h"

#include <QSizeF>

#include <cstddef>
#include <vector>

namespace tovrinel::ui {

class RenderCaches;
class View;
class ViewNode;

// What one layout pass hands down the tree: the environment of the views at this depth,
// the host's caches, and the sizes measured so far in this pass, so that each view answers
// each proposal once however often its ancestors ask.
class LayoutContext {
public:
    // The sizes measured in one pass, by view and proposal: an open-addressing table kept in
    // one block, since a pass asks a thousand questions or more and each is asked again.
    class Measured {
    public:
        Measured();
        const QSizeF* find(const ViewNode* node, double width, double height) const;
        void insert(const ViewNode* node, double width, double height, QSizeF size);
        std::size_t size() const { return count_; }

    private:
        struct Slot {
            const ViewNode* node = nullptr;
            double width = 0;
            double height = 0;
            QSizeF size;
        };
        std::size_t slotOf(const ViewNode* node, double width, double height) const;
        std::vector<Slot> slots_;
        std::size_t count_ = 0;
    };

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
