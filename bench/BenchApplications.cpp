/*
 * Starts X clients as child processes, then polls the registry until their process ids turn up in
 * its list.
 */
#include "bench/BenchApplications.h"

#include "tests/support/Eventually.h"

#include <set>
#include <string>

namespace tovrinel::bench {

BenchApplications::BenchApplications(int count)
{
    // Even indexes start xterm, odd ones xlogo, so a count of 3 gives two xterms; each xterm exits
    // once its 600-second sleep ends.
    for (int i = 0; i < count; ++i) {
        const auto name = "bench-app-" + std::to_string(i);
        if (i % 2)
            clients_.push_back(std::make_unique<test::ChildProcess>(std::vector<std::string> { "xlogo", "-name", name }));
        else
            clients_.push_back(std::make_unique<test::ChildProcess>(
                std::vector<std::string> { "xterm", "-name", name, "-class", "Bench" + std::to_string(i), "-e", "sleep", "600" }));
    }
}

bool BenchApplications::waitUntilListed(ApplicationRegistry& registry)
{
    std::set<std::int32_t> pids;
    for (const auto& client : clients_)
        pids.insert(client->pid());
    return test::eventually([&] {
        std::size_t listed = 0;
        // Applications of other processes add 0, so four clients need a total of 4.
        for (const auto& app : registry.runningApplications())
            listed += pids.count(app->processIdentifier());
        return listed == pids.size();
    });
}

} // namespace tovrinel::bench
