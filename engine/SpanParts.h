#pragma once

// The block routine's spans, shared by its two files (AudioPath.cpp: the block and the bands
// apart; WavefrontSpan.cpp: the bands that run as one wavefront cascade).
#include "Processor.h"

#include <algorithm>

namespace orvektamlo
{

// Up to spanCapacity samples of one block, cut into chunks that end where a redesign check falls.
struct Processor::Span
{
    int length = 0;
    int firstChunkLength = 0;
    bool firstChunkRedesigns = false;
    bool mono = false;
    SimdPath rows = SimdPath::sse2; // the rows take two, four or eight samples at a time

    template <typename Fn>
    void forEachChunk (Fn&& fn) const
    {
        for (int start = 0, c = 0; start < length; ++c)
        {
            const int len = c == 0 ? firstChunkLength : std::min (BlockWorkspace::redesignInterval, length - start);
            fn (c, start, len, c > 0 || firstChunkRedesigns);
            start += len;
        }
    }
};

// Whether a band's ramps and redesign check must run for a chunk. At rest the ramps stay put, and
// after one redesign check the further checks of the span would see the same values and find
// nothing to do, so a band at rest runs its controls once per span.
struct Processor::SpanControls
{
    bool atRest = false;
    bool checked = false;

    SpanControls() = default;
    explicit SpanControls (const BandState& st) noexcept
        : atRest (! st.logFrequencyRamp.isSmoothing() && ! st.gainRamp.isSmoothing() && ! st.qRamp.isSmoothing())
    {
    }

    bool due (bool redesignDue) noexcept
    {
        if (! atRest)
            return true;
        if (checked || ! redesignDue)
            return false;
        checked = true;
        return true;
    }
};


} // namespace orvektamlo
