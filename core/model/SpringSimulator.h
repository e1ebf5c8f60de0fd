#pragma once

namespace tovrinel {

// A critically damped spring that moves one number towards a target. update(dt) integrates
// in equal sub-steps of at most 1/240 s and snaps to the target once close and slow enough.
class SpringSimulator {
public:
    SpringSimulator(double initialValue, double target);

    double update(double dt);

    double angularFrequency = 28;
    double target;
    double value;
    double velocity = 0;

    static constexpr double largestStep = 1.0 / 30.0;
    static constexpr double subStep = 1.0 / 240.0;
    static constexpr double restTolerance = 0.00015;
};

} // namespace tovrinel
