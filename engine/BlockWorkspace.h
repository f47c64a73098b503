#pragma once

#include "BandModel.h"
#include "Wavefront.h"

namespace orvektamlo
{

// The output gain's factor 10^(o / 20) for the last parameter value, kept while the value
// stays (the same function of the same value, so the same bits).
struct OutputGainMemo
{
    float raw = 0.0f;
    double factor = 1.0;
    bool valid = false;
};

// Scratch for the block routine, inside the processor so the audio thread never allocates:
// a span of samples in double precision with the per-sample ramp values of the output stage,
// and the wavefront jobs with their coefficient changes.
struct BlockWorkspace
{
    static constexpr int redesignInterval = 16;
    static constexpr int spanCapacity = 512;
    // A span starts with a partial chunk when the redesign counter is not at 0.
    static constexpr int maxChunks = spanCapacity / redesignInterval + 1;
    // Six 48 dB/oct bands hold 24 sections; the narrowest path takes at most eight to a job.
    static constexpr int maxRunSections = numBands * 4;
    static constexpr int minJobSections = 8;
    static constexpr int maxJobs = maxRunSections / minJobSections;

    alignas (64) double dryL[spanCapacity];
    alignas (64) double dryR[spanCapacity];
    alignas (64) double wetL[spanCapacity];
    alignas (64) double wetR[spanCapacity];
    alignas (64) double outputGain[spanCapacity];
    alignas (64) double wetShare[spanCapacity];
    alignas (64) double matchGain[spanCapacity];
    wavefront::Job jobs[maxJobs];
    // Each section changes coefficients at most once per chunk after the first.
    wavefront::Event events[(maxChunks - 1) * maxRunSections];
};

} // namespace orvektamlo
