#pragma once

#include "ui/Environment.h"
#include "ui/layout/ProposedSize.h"

#include <QSizeF>

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace tovrinel::ui {

class RenderCaches;
class View;
class ViewNode;

// What one layout pass hands down the tree: the environment of the views at this depth,
// the host's caches, and the sizes measured so far in this pass, so that each view answers
// each proposal once however often its ancestors ask.
class LayoutContext {
public:
    // A view and a proposal, absent dimensions as negative infinity.
    struct Asked {
        const ViewNode* node;
        double width;
        double height;
        bool operator==(const Asked&) const = default;
    };
    struct AskedHash {
        std::size_t operator()(const Asked& asked) const
        {
            std::uint64_t w, h;
            std::memcpy(&w, &asked.width, sizeof w);
            std::memcpy(&h, &asked.height, sizeof h);
            std::uint64_t x = reinterpret_cast<std::uintptr_t>(asked.node) * 0x9e3779b97f4a7c15ull;
            x ^= (w + 0x7f4a7c159e3779b9ull + (x << 6) + (x >> 2));
            x ^= (h + 0x94d049bb133111ebull + (x << 6) + (x >> 2));
            return std::size_t(x);
        }
    };
    using Measured = std::unordered_map<Asked, QSizeF, AskedHash>;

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
