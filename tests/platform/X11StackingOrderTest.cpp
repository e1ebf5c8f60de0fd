// The root's stacking order as the panel follows it, and which window covers the panel.
#include "platform/x11/X11StackingOrder.h"

#include <gtest/gtest.h>

#include <optional>

using tovrinel::X11StackingOrder;

namespace {

constexpr X11StackingOrder::Window panel = 0x200006;
// The bits under this mask number a client's own windows and the rest name the client: 0x400010
// belongs to 0x400000, the panel to 0x200000.
constexpr X11StackingOrder::Window idMask = 0x1fffff;
constexpr X11StackingOrder::Window managerBase = 0xe00000; // a manager's client

// Bottom to top: a managed frame, the panel on top of it.
X11StackingOrder start()
{
    X11StackingOrder order;
    // Both windows count as shown from the start: cases raise the frame without a mapped call and
    // expect it to cover the panel.
    order.reset({ { 0x400010, false, true }, { panel, true, true } });
    return order;
}

} // namespace

TEST(X11StackingOrder, TellsWhichWindowCoversThePanel)
{
    // Of the override-redirect windows here, only the manager's counts as a cover: 0xe00005
    // without its idMask bits is 0xe00000, the manager's base, while the menu's 0x600001 gives
    // 0x600000 and is passed over. A configured call without a sibling leaves the order alone. A
    // hidden panel has no cover, even with the frame above it.
    const struct {
        const char* what;
        void (*change)(X11StackingOrder&);
        std::optional<X11StackingOrder::Window> cover;
    } cases[] = {
        { "nothing above it", [](X11StackingOrder&) {}, std::nullopt },
        { "a frame raised above it", [](X11StackingOrder& o) { o.configured(0x400010, panel, false); }, 0x400010 },
        { "a frame moved without restacking", [](X11StackingOrder& o) { o.configured(0x400010, std::nullopt, false); },
            std::nullopt },
        { "a new frame, not yet shown", [](X11StackingOrder& o) { o.created(0x400020, false); }, std::nullopt },
        { "a new frame shown", [](X11StackingOrder& o) { o.created(0x400020, false); o.mapped(0x400020, false); }, 0x400020 },
        { "another program's menu", [](X11StackingOrder& o) { o.created(0x600001, true); o.mapped(0x600001, true); },
            std::nullopt },
        { "the manager's own override-redirect frame",
            [](X11StackingOrder& o) { o.created(managerBase + 5, true); o.mapped(managerBase + 5, true); }, managerBase + 5 },
        { "the highest of two", [](X11StackingOrder& o) {
             // Neither window was announced by created, yet mapping puts each on top. The answer
             // is the topmost one, not the one nearest the panel.
             o.mapped(0x400030, false);
             o.mapped(0x400040, false);
         }, 0x400040 },
        { "a frame that went again", [](X11StackingOrder& o) { o.mapped(0x400030, false); o.destroyed(0x400030); }, std::nullopt },
        { "a client its dying manager put back on the root",
            [](X11StackingOrder& o) { o.reparentedToRoot(0x400050, false, true); }, 0x400050 },
        { "a frame stacked above a window never heard of",
            [](X11StackingOrder& o) { o.configured(0x400010, 0x999999, false); }, 0x400010 },
        { "a frame circulated to the top", [](X11StackingOrder& o) { o.circulated(0x400010, true); }, 0x400010 },
        { "the panel circulated to the bottom", [](X11StackingOrder& o) { o.circulated(panel, false); }, 0x400010 },
        { "the panel itself hidden", [](X11StackingOrder& o) { o.configured(0x400010, panel, false); o.unmapped(panel); },
            std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh order, so no change carries over into the next.
        X11StackingOrder order = start();
        c.change(order);
        EXPECT_EQ(order.highestManagedAbove(panel, managerBase, idMask), c.cover);
    }
}

TEST(X11StackingOrder, RaisingThePanelAboveItsCoverUncoversIt)
{
    X11StackingOrder order = start();
    // With the menu added below, the order from the bottom is 0x400010, the panel, 0x400020,
    // 0x600001.
    order.mapped(0x400020, false);
    order.mapped(0x600001, true); // a menu on top of all
    ASSERT_EQ(order.highestManagedAbove(panel, 0, idMask), 0x400020u);
    // The server's answer to the panel restacking itself directly above its cover.
    order.configured(panel, 0x400020, true);
    // The order is now 0x400010, 0x400020, the panel, 0x600001, so only the menu is left above the
    // panel.
    EXPECT_EQ(order.highestManagedAbove(panel, 0, idMask), std::nullopt);
    // The answer would be just as empty if the panel had jumped above the menu, so the top entry
    // is checked as well.
    ASSERT_EQ(order.entries().back().window, 0x600001u) << "the menu stays above the panel";
}
