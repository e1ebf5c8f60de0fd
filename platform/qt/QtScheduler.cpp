#include "platform/qt/QtScheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>

#include <cmath>
#include <limits>

namespace tovrinel {

// The handle the caller keeps. It refers to the scheduler weakly, so it may outlive it.
class QtRepeatingTimer final : public RepeatingTimer {
public:
    QtRepeatingTimer(QtScheduler& scheduler, int timerId) : scheduler_(&scheduler), timerId_(timerId) {}
    ~QtRepeatingTimer() override { invalidate(); }

    void invalidate() override
    {
        if (scheduler_ && timerId_ != 0)
            scheduler_->cancel(timerId_);
        timerId_ = 0;
    }

private:
    QPointer<QtScheduler> scheduler_;
    int timerId_;
};

QtScheduler::QtScheduler(QObject* parent)
    : QObject(parent)
{
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

QtScheduler::~QtScheduler()
{
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

int QtScheduler::milliseconds(double seconds)
{
    if (!(seconds > 0)) // also NaN
        return 0;
    const double ms = std::round(seconds * 1000);
    return ms < std::numeric_limits<int>::max() ? int(ms) : std::numeric_limits<int>::max();
}

std::unique_ptr<RepeatingTimer> QtScheduler::scheduleRepeating(double intervalSeconds, std::function<void()> action)
{
    // An interval of 0 would fire on every pass of the event loop.
    const int id = startTimer(std::max(1, milliseconds(intervalSeconds)), Qt::PreciseTimer);
    if (id == 0)
        return std::make_unique<QtRepeatingTimer>(*this, 0);
    repeating_[id] = std::make_shared<Repeating>(Repeating { std::move(action) });
    return std::make_unique<QtRepeatingTimer>(*this, id);
}

void QtScheduler::runAfter(double delaySeconds, std::function<void()> action)
{
    QTimer::singleShot(milliseconds(delaySeconds), Qt::PreciseTimer, this, std::move(action));
}

void QtScheduler::runLater(std::function<void()> action)
{
    // A queued call is a posted event: it runs when control is back in the event loop,
    // never inside the caller's turn.
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

void QtScheduler::cancel(int timerId)
{
    const auto found = repeating_.find(timerId);
    if (found == repeating_.end())
        return;
    // The action itself stays until the entry goes: it may be the one running now.
    found->second->live = false;
    repeating_.erase(found);
    killTimer(timerId);
}

void QtScheduler::timerEvent(QTimerEvent* event)
{
    const auto found = repeating_.find(event->timerId());
    if (found == repeating_.end())
        return QObject::timerEvent(event);
    // Keep the entry alive through the call: the action may invalidate its own timer.
    const std::shared_ptr<Repeating> entry = found->second;
    if (menuIsOpen()) {
        entry->due = true;
        return;
    }
    entry->due = false;
    if (entry->action)
        entry->action();
}

bool QtScheduler::menuIsOpen()
{
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->type() == Qt::Popup && window->isVisible())
            return true;
    }
    return false;
}

bool QtScheduler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && !heldBackQueued_) {
        const auto* window = qobject_cast<QWindow*>(watched);
        if (window && window->type() == Qt::Popup) {
            // The window may still count as visible while its hide event is delivered.
            heldBackQueued_ = true;
            runLater([this] { runHeldBack(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void QtScheduler::runHeldBack()
{
    heldBackQueued_ = false;
    if (menuIsOpen())
        return;
    // Copy first: an action may schedule or invalidate timers.
    std::vector<std::shared_ptr<Repeating>> due;
    for (const auto& [id, entry] : repeating_) {
        if (entry->due)
            due.push_back(entry);
    }
    for (const auto& entry : due) {
        // Skip those invalidated by an earlier action in this loop.
        if (!entry->live || !entry->due)
            continue;
        entry->due = false;
        if (entry->action)
            entry->action();
    }
}

} // namespace tovrinel
