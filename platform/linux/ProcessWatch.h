#pragma once

#include <cstdint>

namespace tovrinel {

// Whether a process has ended, told by the kernel through a process file descriptor: once
// opened, asking costs one poll and no reading of /proc. Where the kernel has no pidfd, the
// process's /proc entry is read on each ask instead.
class ProcessWatch {
public:
    explicit ProcessWatch(std::int32_t pid);
    ~ProcessWatch();
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;

    // It exited (a zombie counts) or was never there.
    bool hasEnded() const;

private:
    bool endedByProc() const;

    std::int32_t pid_;
    int fd_ = -1;
    bool goneAtStart_ = false;
};

} // namespace tovrinel
