#include "platform/qt/WorkerImageDecoder.h"

#include <QMetaObject>

#include <mutex>
#include <vector>

namespace tovrinel {

// What the two threads share: the bytes waiting to be decoded, and whether the worker runs.
struct WorkerImageDecoder::Worker {
    std::mutex mutex;
    std::optional<std::pair<QtImageDecoder::Fingerprint, std::vector<std::uint8_t>>> waiting;
    bool running = false;
};

WorkerImageDecoder::WorkerImageDecoder(int targetSide, QtImageDecoder::Scaling scaling)
    : targetSide_(targetSide)
    , scaling_(scaling)
    , worker_(std::make_shared<Worker>())
{
    pool_.setMaxThreadCount(1);
    // Covers change seldom: the thread is not kept waiting for the next one.
    pool_.setExpiryTimeout(2000);
}

WorkerImageDecoder::~WorkerImageDecoder()
{
    {
        const std::lock_guard lock(worker_->mutex);
        worker_->waiting.reset();
    }
    pool_.waitForDone();
}

ImagePtr WorkerImageDecoder::decode(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return nullptr;
    const auto fingerprint = QtImageDecoder::fingerprintOf(bytes);
    if (published_ && published_->first == fingerprint) {
        wanted_ = fingerprint;
        return published_->second;
    }
    if (wanted_ == fingerprint)
        return nullptr; // still decoding
    wanted_ = fingerprint;
    const std::lock_guard lock(worker_->mutex);
    worker_->waiting.emplace(fingerprint, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    if (worker_->running)
        return nullptr;
    worker_->running = true;
    pool_.start([worker = worker_, side = targetSide_, scaling = scaling_, receiver = this] {
        QtImageDecoder decoder(side, scaling);
        for (;;) {
            std::unique_lock lock(worker->mutex);
            if (!worker->waiting) {
                worker->running = false;
                return;
            }
            auto [fingerprint, bytes] = std::move(*worker->waiting);
            worker->waiting.reset();
            lock.unlock();
            auto image = decoder.decode(bytes);
            // Queued to the receiver's thread; dropped if the receiver is gone by then.
            QMetaObject::invokeMethod(receiver, [receiver, fingerprint, image] { receiver->publish(fingerprint, image); }, Qt::QueuedConnection);
        }
    });
    return nullptr;
}

void WorkerImageDecoder::publish(QtImageDecoder::Fingerprint fingerprint, ImagePtr image)
{
    // A picture no longer wanted is dropped; the one wanted may still be on its way.
    if (wanted_ != fingerprint)
        return;
    published_.emplace(fingerprint, std::move(image));
    if (onDecoded_)
        onDecoded_();
}

} // namespace tovrinel
