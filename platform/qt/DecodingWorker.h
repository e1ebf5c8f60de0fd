#pragma once

#include <QThreadPool>

#include <functional>
#include <memory>

namespace tovrinel {

// The one thread that decodes outside pictures (covers, icon files, SVGs) so that the main
// thread never waits for them. Shared by everyone who decodes while any of them lives; its
// jobs run one at a time, in the order given.
class DecodingWorker {
public:
    static std::shared_ptr<DecodingWorker> shared();

    DecodingWorker();
    // Waits for the job that runs, if any.
    ~DecodingWorker();
    DecodingWorker(const DecodingWorker&) = delete;
    DecodingWorker& operator=(const DecodingWorker&) = delete;

    void run(std::function<void()> job);

private:
    QThreadPool pool_;
};

} // namespace tovrinel
