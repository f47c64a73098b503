#pragma once

#include <cmath>
#include <limits>

namespace orvektamlo
{

// A linear ramp with the framework's smoothed-value semantics, except that a new target
// within rounding distance of the present one is ignored (instead of only an identical one),
// so float noise in a host's parameter values never restarts a glide.
class LinearRamp
{
public:
    // Stores the length and jumps to the target: nothing moves afterwards.
    void reset (int numSteps) noexcept
    {
        stepsToTarget = numSteps;
        setCurrentAndTargetValue (target);
    }

    void setCurrentAndTargetValue (double v) noexcept
    {
        target = current = v;
        countdown = 0;
    }

    void setTargetValue (double v) noexcept
    {
        if (approximatelyEqual (v, target))
            return;

        if (stepsToTarget <= 0)
        {
            setCurrentAndTargetValue (v);
            return;
        }

        target = v;
        countdown = stepsToTarget;
        step = (target - current) / (double) countdown;
    }

    double getNextValue() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;
        current = countdown > 0 ? current + step : target;
        return current;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }
    double getCurrentValue() const noexcept { return current; }
    double getTargetValue() const noexcept { return target; }
    int getLength() const noexcept { return stepsToTarget; }

    static bool approximatelyEqual (double a, double b) noexcept
    {
        if (! (std::isfinite (a) && std::isfinite (b)))
            return a == b;

        const auto diff = std::abs (a - b);
        return diff <= std::numeric_limits<double>::min()
            || diff <= std::numeric_limits<double>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

private:
    double current = 0.0, target = 0.0, step = 0.0;
    int countdown = 0, stepsToTarget = 0;
};

} // namespace orvektamlo
