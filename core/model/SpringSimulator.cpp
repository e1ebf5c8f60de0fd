#include "core/model/SpringSimulator.h"

#include <cmath>

namespace tovrinel {

SpringSimulator::SpringSimulator(double initialValue, double target_)
    : target(target_)
    , value(initialValue)
{
}

double SpringSimulator::update(double dt)
{
    // Written as !(dt > 0) so that NaN is refused too.
    if (!(dt > 0))
        return value;
    if (dt > largestStep)
        dt = largestStep; // after a stall, carry on instead of jumping

    int n = static_cast<int>(std::ceil(dt / subStep));
    if (n < 1)
        n = 1;
    const double h = dt / n;

    const double damping = -2 * angularFrequency;
    const double stiffness = angularFrequency * angularFrequency;
    double x = value;
    double v = velocity;
    for (int i = 0; i < n; ++i) {
        const double a = damping * v - stiffness * (x - target);
        v = v + h * a;
        x = x + h * v; // semi-implicit: uses the speed just updated
    }

    value = x;
    velocity = v;
    if (std::abs(target - x) < restTolerance && std::abs(v) < restTolerance) {
        value = target;
        velocity = 0;
        return target;
    }
    return x;
}

} // namespace tovrinel
