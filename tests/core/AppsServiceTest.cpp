/*
 * Checks which running applications AppsService lists, in what order and under which names. Each
 * test fills a FakeRegistry, calls runningApps() with a limit and compares the result, mostly
 * through listed(), which keeps just ids and names. The handle that add() returns stays tied to
 * the registry's entry, so a test can change an application after adding it.
 */
#include "core/services/AppsService.h"
#include "core/support/OutsideText.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

using namespace tovrinel;
using tovrinel::test::FakeRegistry;

namespace {

// One application of a table row. Rows fill it by position, so the order of the fields matters;
// the defaults make { 1, "Files" } a live, regular, inactive one.
struct Entry {
    std::int32_t pid;
    std::optional<std::string> name;
    bool active = false;
    ActivationPolicy policy = ActivationPolicy::regular;
    bool terminated = false;
};

using Listed = std::vector<std::pair<std::int32_t, std::string>>;

Listed listed(const std::vector<AppInfo>& apps)
{
    Listed result;
    for (const auto& app : apps)
        result.emplace_back(app.id, app.name);
    return result;
}

// The same letter in two encodings: the bytes C3 A9 and 65 CC 81. They must compare equal when
// sorting, yet each name must come back in its own spelling.
const std::string composedE = "\u00e9";   // é
const std::string decomposedE = "e\u0301"; // e + combining acute accent

} // namespace

// Entries are filtered first, then sorted, then cut. With a, b and an active z at limit 1 the
// answer is z; cutting before sorting would give a. Names compare by code, not by alphabet, so Z
// (5A) precedes a (61), and ties keep the registry's order.
TEST(AppsService, ListsRegularLiveAppsActiveFirstThenByName)
{
    using P = ActivationPolicy;
    struct Case {
        const char* what;
        std::vector<Entry> apps;
        int limit;
        Listed expected;
    };
    const Case cases[] = {
        { "no applications", {}, 6, {} },
        { "limit 0", { { 1, "Files" }, { 2, "Mail" } }, 0, {} },
        { "a negative limit", { { 1, "Files" } }, -1, {} },
        { "fewer than the limit, sorted", { { 3, "Mail" }, { 1, "Files" }, { 2, "Terminal" } }, 6,
            { { 1, "Files" }, { 3, "Mail" }, { 2, "Terminal" } } },
        { "cut to the limit after sorting",
            { { 1, "g" }, { 2, "f" }, { 3, "e" }, { 4, "d" }, { 5, "c" }, { 6, "b" }, { 7, "a" } }, 6,
            { { 7, "a" }, { 6, "b" }, { 5, "c" }, { 4, "d" }, { 3, "e" }, { 2, "f" } } },
        { "the active one first whatever its name", { { 1, "Alpha" }, { 2, "zeta", true }, { 3, "Beta" } }, 6,
            { { 2, "zeta" }, { 1, "Alpha" }, { 3, "Beta" } } },
        { "the active one survives the cut", { { 1, "a" }, { 2, "b" }, { 3, "z", true } }, 1, { { 3, "z" } } },
        { "capital Z before small a", { { 1, "alpha" }, { 2, "Zulu" } }, 6, { { 2, "Zulu" }, { 1, "alpha" } } },
        { "a proper prefix first", { { 1, "Editor Pro" }, { 2, "Editor" } }, 6, { { 2, "Editor" }, { 1, "Editor Pro" } } },
        { "a missing name sorts first and shows as App", { { 1, "App Store" }, { 2, std::nullopt }, { 3, "" } }, 6,
            { { 2, "App" }, { 3, "" }, { 1, "App Store" } } },
        { "a missing name stays behind the active one", { { 1, "Mail", true }, { 2, std::nullopt } }, 6,
            { { 1, "Mail" }, { 2, "App" } } },
        { "equal names keep the platform order", { { 9, "Terminal" }, { 4, "Terminal" }, { 1, "Files" }, { 7, "Terminal" } }, 6,
            { { 1, "Files" }, { 9, "Terminal" }, { 4, "Terminal" }, { 7, "Terminal" } } },
        { "terminated entries left out", { { 1, "Files", false, P::regular, true }, { 2, "Mail" } }, 6, { { 2, "Mail" } } },
        { "a terminated active entry left out", { { 1, "Files", true, P::regular, true }, { 2, "Mail" } }, 6, { { 2, "Mail" } } },
        { "accessory and prohibited entries left out",
            { { 1, "Island", true, P::accessory }, { 2, "Daemon", false, P::prohibited }, { 3, "Mail" } }, 6, { { 3, "Mail" } } },
        // Without composition "e" + accent would sort before "fig"; composed é (U+00E9) sorts after it.
        { "a decomposed é sorts like the composed one",
            { { 1, decomposedE + "t" + decomposedE }, { 2, "fig" }, { 3, composedE + "t" + composedE }, { 4, "ez" } }, 6,
            { { 4, "ez" }, { 2, "fig" }, { 1, decomposedE + "t" + decomposedE }, { 3, composedE + "t" + composedE } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeRegistry registry;
        for (const auto& entry : c.apps) {
            auto app = registry.add(entry.pid, entry.name, entry.active);
            app->policy = entry.policy;
            app->terminated = entry.terminated;
        }
        EXPECT_EQ(listed(AppsService::runningApps(registry, c.limit)), c.expected);
    }
}

TEST(AppsService, KeepsEachIconWithItsApplication)
{
    FakeRegistry registry;
    auto icon = std::make_shared<Image>(Image { 2, 2, { 0, 0, 0, 0 } });
    // Added first but listed second, so the icon has to move with its application through the
    // sort.
    registry.add(1, "b")->image = icon;
    registry.add(2, "a");
    const auto apps = AppsService::runningApps(registry, 6);
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].icon, nullptr);
    // Compares pointers: the very same Image is expected, not an equal copy.
    EXPECT_EQ(apps[1].icon, icon);
}

TEST(AppsService, ReadsTheRegistryAfreshOnEachCall)
{
    FakeRegistry registry;
    auto mail = registry.add(1, "Mail");
    EXPECT_EQ(listed(AppsService::runningApps(registry, 6)), (Listed { { 1, "Mail" } }));
    // Changing the entry through its handle must show in the next answer, which a cached list
    // would miss.
    mail->terminated = true;
    registry.add(2, "Files");
    EXPECT_EQ(listed(AppsService::runningApps(registry, 6)), (Listed { { 2, "Files" } }));
    // One read of the list for each call.
    EXPECT_EQ(registry.listReads, 2);
}

TEST(AppsService, NamesAreCutToTheirFirstGraphemeClusters)
{
    FakeRegistry registry;
    registry.add(1, std::string(100000, 'n'));
    const auto apps = AppsService::runningApps(registry, 6);
    ASSERT_EQ(apps.size(), 1u);
    // Each n is one cluster of one byte, so the cluster limit is also the expected length in
    // bytes.
    EXPECT_EQ(apps[0].name, std::string(OutsideText::maxClusters, 'n'));
}
