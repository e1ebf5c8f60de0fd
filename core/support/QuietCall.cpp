#include "core/support/QuietCall.h"

namespace tovrinel {

QuietCall::QuietCall(Scheduler& scheduler, double periodSeconds, std::function<void()> action)
    : scheduler_(scheduler)
    , period_(periodSeconds)
    , action_(std::move(action))
{
}

void QuietCall::request()
{
    ++requests_;
    if (!pending_)
        schedule();
}

void QuietCall::schedule()
{
    pending_ = true;
    scheduler_.runAfter(period_, [self = anchor_.handle(), requests = requests_] {
        if (auto* call = self.lock())
            call->check(requests);
    });
}

void QuietCall::check(long requestsAtSchedule)
{
    // A request since the check was set up: not quiet yet, look again a period later.
    if (requests_ != requestsAtSchedule) {
        schedule();
        return;
    }
    pending_ = false;
    if (action_)
        action_();
}

} // namespace tovrinel
