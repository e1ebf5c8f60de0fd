#include "platform/qt/DecodingWorker.h"

#include <mutex>

namespace tovrinel {

std::shared_ptr<DecodingWorker> DecodingWorker::shared()
{
    static std::mutex mutex;
    static std::weak_ptr<DecodingWorker> current;
    const std::lock_guard lock(mutex);
    auto worker = current.lock();
    if (!worker) {
        worker = std::make_shared<DecodingWorker>();
        current = worker;
    }
    return worker;
}

DecodingWorker::DecodingWorker()
{
    pool_.setMaxThreadCount(1);
    // Pictures come seldom: the thread is not kept waiting for the next one.
    pool_.setExpiryTimeout(2000);
}

DecodingWorker::~DecodingWorker()
{
    pool_.waitForDone();
}

void DecodingWorker::run(std::function<void()> job)
{
    pool_.start(std::move(job));
}

} // namespace tovrinel
