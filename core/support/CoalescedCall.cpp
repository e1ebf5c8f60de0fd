/*
 * Merges requests through one flag: the first schedules a run, and later ones return at once until
 * that run starts.
 */
#include "core/support/CoalescedCall.h"

namespace tovrinel {

CoalescedCall::CoalescedCall(Scheduler& scheduler, std::function<void()> action, double delaySeconds)
    : scheduler_(scheduler)
    , action_(std::move(action))
    , delaySeconds_(delaySeconds)
{
}

void CoalescedCall::request()
{
    if (pending_)
        return;
    pending_ = true;
    // Holds a weak handle instead of this, because the scheduler may keep the lambda after the
    // object is gone.
    auto run = [self = anchor_.handle()] {
        if (auto* call = self.lock()) {
            // Cleared first: the action may ask again, for another turn.
            call->pending_ = false;
            if (call->action_)
                call->action_();
        }
    };
    if (delaySeconds_ > 0)
        scheduler_.runAfter(delaySeconds_, std::move(run));
    else
        scheduler_.runLater(std::move(run));
}

} // namespace tovrinel
