#pragma once

#include "BandState.h"

#include <algorithm>
#include <climits>

namespace orvektamlo
{

// The frequency, gain and Q ramps of a run of bands over one span, a chunk at a time: step gives
// values[3 b + k], band b's ln frequency, gain or Q (k = 0, 1, 2), on the chunk's first sample and
// moves the ramps on over the rest of it, exactly as getNextValue would value by value. The moving
// ramps' states stay here in rows for the whole span (gathering them from the bands on every
// chunk cost more than the additions); a ramp at rest gives its target. A chunk in which a ramp
// lands on its target runs the ramps' own code.
class ControlRamps
{
public:
    static constexpr int maxRamps = 3 * numBands;

    void begin (BandState* const* bands, int count, double* values) noexcept
    {
        numMoving = 0;
        inRamps = false;
        for (int b = 0; b < count; ++b)
        {
            LinearRamp* bandRamps[3] { &bands[b]->logFrequencyRamp, &bands[b]->gainRamp, &bands[b]->qRamp };
            for (int k = 0; k < 3; ++k)
            {
                values[3 * b + k] = bandRamps[k]->target;
                ramps[numMoving] = bandRamps[k];
                slots[numMoving] = 3 * b + k;
                numMoving += bandRamps[k]->countdown > 0 ? 1 : 0;
            }
        }
        if (numMoving > 0)
            gather();
    }

    void step (int len, double* values) noexcept
    {
        if (numMoving == 0)
            return;
        if (inRamps)
            regather (values);
        if (numMoving == 0)
            return;

        if (len >= leastCountdown - elapsed)
        {
            // One of them lands in this chunk.
            putBack();
            for (int i = 0; i < numMoving; ++i)
                values[slots[i]] = ramps[i]->getNextValue();
            LinearRamp::skipTogether (ramps, numMoving, len - 1);
            inRamps = true;
            return;
        }

        if (len == fullChunk)
            advance<fullChunk> (len, values);
        else
            advance<0> (len, values);
        elapsed += len;
    }

    // The states back into the ramps.
    void end() noexcept
    {
        if (! inRamps)
            putBack();
    }

private:
    static constexpr int width = LinearRamp::chainWidth;
    static constexpr int fullChunk = 16;

    // The chains side by side as LinearRamp::addChains runs them; a fixed length unrolls.
    template <int fixedLength>
    void advance (int len, double* values) noexcept
    {
        const int n = fixedLength > 0 ? fixedLength : len;
        for (int k = 0; k < numMoving; k += width)
        {
            double v[width], d[width];
            for (int i = 0; i < width; ++i)
            {
                v[i] = current[k + i] + steps[k + i];
                d[i] = steps[k + i];
            }
            for (int i = 0; i < width && k + i < numMoving; ++i)
                values[slots[k + i]] = v[i];
            LinearRamp::addChains (v, d, n - 1);
            for (int i = 0; i < width; ++i)
                current[k + i] = v[i];
        }
    }

    void gather() noexcept
    {
        leastCountdown = INT_MAX;
        elapsed = 0;
        for (int i = 0; i < numMoving; ++i)
        {
            current[i] = ramps[i]->current;
            steps[i] = ramps[i]->step;
            countdowns[i] = ramps[i]->countdown;
            leastCountdown = std::min (leastCountdown, countdowns[i]);
        }
        // The rows' unused lanes add zeros.
        for (int i = numMoving; i < numMoving + width; ++i)
            current[i] = steps[i] = 0.0;
        inRamps = false;
    }

    // After a chunk in which ramps landed: those still moving back into the rows, the others give
    // their targets from now on.
    void regather (double* values) noexcept
    {
        int n = 0;
        for (int i = 0; i < numMoving; ++i)
        {
            if (ramps[i]->countdown > 0)
            {
                ramps[n] = ramps[i];
                slots[n++] = slots[i];
            }
            else
            {
                values[slots[i]] = ramps[i]->target;
            }
        }
        numMoving = n;
        gather();
    }

    void putBack() noexcept
    {
        for (int i = 0; i < numMoving; ++i)
        {
            ramps[i]->current = current[i];
            ramps[i]->countdown = countdowns[i] - elapsed;
        }
    }

    LinearRamp* ramps[maxRamps];
    int slots[maxRamps];
    int countdowns[maxRamps];
    double current[maxRamps + width];
    double steps[maxRamps + width];
    int numMoving = 0;
    int leastCountdown = INT_MAX;
    int elapsed = 0;
    bool inRamps = false;
};

} // namespace orvektamlo
