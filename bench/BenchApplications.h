#pragma once

#include "core/ports/ApplicationRegistry.h"
#include "tests/support/ChildProcess.h"

#include <memory>
#include <vector>

namespace tovrinel::bench {

// Application windows on the display for the benchmarks to list: xlogo and xterm processes
// in turn, each with one window of its own name, ended with the object.
class BenchApplications {
public:
    explicit BenchApplications(int count);

    // True once the registry lists every one of them.
    bool waitUntilListed(ApplicationRegistry& registry);

private:
    std::vector<std::unique_ptr<test::ChildProcess>> clients_;
};

} // namespace tovrinel::bench
