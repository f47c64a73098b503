#pragma once

#include "BandFilter.h"
#include "LinearRamp.h"

#include <cstdint>
#include <cstring>

namespace orvektamlo
{

inline constexpr int numRawBandValues = 7;

// A parameter value's bits: "unchanged" means bit for bit (a NaN that stays is unchanged, -0 is
// not +0).
inline uint32_t bitsOf (float v) noexcept
{
    uint32_t u;
    std::memcpy (&u, &v, sizeof (u));
    return u;
}

// The audio path's engine for one band: the filter in use, the one fading out after a
// type, channel or slope change, and the ramps that glide its settings.
struct BandState
{
    BandFilter current;
    BandFilter previous;
    BandSettings lastSeen;
    BandSettings lastDesigned;
    LinearRamp logFrequencyRamp;
    LinearRamp gainRamp;
    LinearRamp qRamp;
    LinearRamp enabledRamp;
    LinearRamp crossfadeRamp;
    double lastLogFrequency = 0.0;
    float cachedFrequency = 1000.0f;
    bool needsInit = true;
    bool needsRedesign = true;
    // The sample rate of the last redesign (a retune needs the same).
    double designedRate = 0.0;
    BandFilter::AmplitudeMemo amplitude;
    BandFilter::ShapeMemo shapes;
    // ln of the last target frequency, kept while the target stays.
    float loggedHz = 0.0f;
    double loggedLogFrequency = 0.0;
    bool loggedValid = false;
    // The parameter values as last read, bit for bit. While they are settled (lastSeen and the
    // ramps' targets hold exactly what they give), the same values again leave the block start
    // nothing to do; a crossfade that held back a type, channel or slope change leaves them
    // unsettled until it has ended and the change gone through.
    uint32_t rawSeen[numRawBandValues] {};
    bool rawSettled = false;
};

} // namespace orvektamlo
