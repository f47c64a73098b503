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
        if (v == target || approximatelyEqual (v, target))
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

    // Moves each ramp on by n values, exactly as n calls of getNextValue would. The ramps' chains
    // of additions run side by side instead of one after another (each is n dependent additions).
    static void skipTogether (LinearRamp* const* ramps, int count, int n) noexcept
    {
        constexpr int maxTogether = 32;
        double values[maxTogether], steps[maxTogether];
        LinearRamp* moving[maxTogether];
        int m = 0;
        for (int r = 0; r < count; ++r)
        {
            auto& ramp = *ramps[r];
            if (ramp.countdown <= 0)
                continue;
            if (n >= ramp.countdown)
            {
                ramp.current = ramp.target; // the last step lands on the target
                ramp.countdown = 0;
                continue;
            }
            if (m == maxTogether)
            {
                for (int j = 0; j < n; ++j)
                    ramp.getNextValue();
                continue;
            }
            ramp.countdown -= n;
            values[m] = ramp.current;
            steps[m] = ramp.step;
            moving[m++] = &ramp;
        }
        for (int k = 0; k < m; k += chainWidth)
        {
            double v[chainWidth], d[chainWidth];
            for (int i = 0; i < chainWidth; ++i)
            {
                v[i] = k + i < m ? values[k + i] : 0.0;
                d[i] = k + i < m ? steps[k + i] : 0.0;
            }
            addChains (v, d, n);
            for (int i = 0; i < chainWidth && k + i < m; ++i)
                moving[k + i]->current = v[i];
        }
    }

    // Ramps' chains of additions, v[i] += d[i] n times, eight side by side in registers (a row
    // in memory would put a store and a load into every link of the chains).
    static constexpr int chainWidth = 8;
    [[gnu::always_inline]] static void addChains (double (&v)[chainWidth], const double (&d)[chainWidth], int n) noexcept
    {
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < chainWidth; ++i)
                v[i] += d[i];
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
    friend class ControlRamps;

    double current = 0.0, target = 0.0, step = 0.0;
    int countdown = 0, stepsToTarget = 0;
};

} // namespace orvektamlo
