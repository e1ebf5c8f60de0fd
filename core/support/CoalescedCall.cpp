#include "core/support/CoalescedCall.h"

namespace tovrinel {

CoalescedCall::CoalescedCall(Scheduler& scheduler, std::function<void()> action)
    : scheduler_(scheduler)
    , action_(std::move(action))
{
}

void CoalescedCall::request()
{
    if (pending_)
        return;
    pending_ = true;
    scheduler_.runLater([self = anchor_.handle()] {
        if (auto* call = self.lock()) {
            // Cleared first: the action may ask again, for another turn.
            call->pending_ = false;
            if (call->action_)
                call->action_();
        }
    });
}

} // namespace tovrinel
