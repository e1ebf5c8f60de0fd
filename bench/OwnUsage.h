#pragma once

#include <string>

namespace tovrinel::bench {

// The number after "key:" in a /proc status file, or 0.
long statusField(const std::string& path, const std::string& key);

// The processor seconds this process has used so far, all its threads together: for the
// island hosted in the bench program, whose loop is all that runs while it is measured.
double ownCpuSeconds();

// The peak resident memory of this process from the moment it is made: the kernel's peak is
// reset to what the process holds then (clear_refs 5), once the allocator has given back what
// is free, so a row measures its own peak above what the island already held.
class OwnPeakMemory {
public:
    OwnPeakMemory();
    // MiB of the peak since then above what was resident then.
    double aboveStartMiB() const;

private:
    long startKiB_ = 0;
};

} // namespace tovrinel::bench
