/*
 * Moves icon decoding off the calling thread. decode() parks the words under their window and
 * starts a job if none runs; the job empties the map one window at a time and queues each answer
 * to the application's thread, where publish() settles the accounts. The mutex guards only the
 * shared part: wanted_, tickets_ and inFlight_ have no lock, so decode() and forget() must be
 * called on the application's thread.
 */
#include "platform/x11/NetWmIconWorker.h"

#include "platform/qt/DecodingWorker.h"
#include "platform/x11/NetWmIcon.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <mutex>

namespace tovrinel {

// What the two threads share: the words waiting to be decoded, and whether a job runs.
struct NetWmIconWorker::Shared {
    struct Waiting {
        std::uint64_t ticket;
        std::vector<std::uint32_t> words;
        int pixelSize;
    };
    std::mutex mutex;
    std::map<xcb_window_t, Waiting> waiting;
    // Changed only under the mutex, together with the look at `waiting`: new words are either
    // found by the running job or start another.
    bool running = false;
};

NetWmIconWorker::NetWmIconWorker(Published published, std::function<void()> roomFreed)
    : published_(std::move(published))
    , roomFreed_(std::move(roomFreed))
    , shared_(std::make_shared<Shared>())
    , thread_(DecodingWorker::shared())
{
}

NetWmIconWorker::~NetWmIconWorker()
{
    // The job knows only the shared part; what it still publishes finds no one.
    const std::lock_guard lock(shared_->mutex);
    shared_->waiting.clear();
}

void NetWmIconWorker::decode(xcb_window_t window, std::vector<std::uint32_t> words, int pixelSize)
{
    auto* application = QCoreApplication::instance();
    if (!application)
        return;
    const auto ticket = ++tickets_;
    wanted_[window] = ticket;
    // Counted before the words are moved into the map below.
    inFlight_ += words.size();
    const std::lock_guard lock(shared_->mutex);
    // Words no job has taken will never reach publish(), so their count is given back here. Those
    // already being decoded stay counted until their answer arrives.
    if (const auto older = shared_->waiting.find(window); older != shared_->waiting.end()) {
        inFlight_ -= older->second.words.size();
        shared_->waiting.erase(older);
    }
    shared_->waiting.emplace(window, Shared::Waiting { ticket, std::move(words), pixelSize });
    if (shared_->running)
        return;
    shared_->running = true;
    // The job does not capture `this`: it shares ownership of the shared part and reaches the
    // worker through a weak handle, locked only on the application's thread.
    thread_->run([shared = shared_, self = anchor_.handle(), application] {
        for (;;) {
            std::unique_lock lock(shared->mutex);
            if (shared->waiting.empty()) {
                shared->running = false;
                return;
            }
            auto job = shared->waiting.extract(shared->waiting.begin());
            // Decoding runs unlocked, so decode() and forget() need not wait for it.
            lock.unlock();
            const auto window = job.key();
            const auto ticket = job.mapped().ticket;
            // Noted before the words are released, because publish() must subtract the same count.
            const auto size = job.mapped().words.size();
            auto icon = netWmIcon(job.mapped().words, job.mapped().pixelSize);
            job = {}; // the words go before the answer waits for its turn
            QMetaObject::invokeMethod(application, [self, window, ticket, size, icon] {
                if (auto* worker = self.lock())
                    worker->publish(window, ticket, size, icon);
            }, Qt::QueuedConnection);
        }
    });
}

void NetWmIconWorker::forget(xcb_window_t window)
{
    // Words in the waiting map always have a ticket in wanted_, so with no ticket there is nothing
    // to remove there.
    if (wanted_.erase(window) == 0)
        return;
    const std::lock_guard lock(shared_->mutex);
    if (const auto waiting = shared_->waiting.find(window); waiting != shared_->waiting.end()) {
        inFlight_ -= waiting->second.words.size();
        shared_->waiting.erase(waiting);
    }
}

void NetWmIconWorker::publish(xcb_window_t window, std::uint64_t ticket, std::size_t words, ImagePtr icon)
{
    inFlight_ -= words;
    // Superseded by newer words, or the window went: dropped.
    if (const auto wanted = wanted_.find(window); wanted != wanted_.end() && wanted->second == ticket) {
        // Erased before the callback, so isPending() is already false there and the callback may
        // call decode() for the same window.
        wanted_.erase(wanted);
        if (published_)
            published_(window, std::move(icon));
    }
    if (roomFreed_)
        roomFreed_();
}

} // namespace tovrinel
