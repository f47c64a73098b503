#pragma once

#include "reference/HeavySet.h"

#include "engine/BandFilter.h"
#include "engine/BandModel.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace tamlobench
{
using tamlobaseline::blockSize;
using tamlobaseline::heavyBands;
using tamlobaseline::numCascadeSections;
using tamlobaseline::sampleRate;

// The twelve sections the audio path runs for these band settings, designed by the band filter
// itself from the frequency the path derives from its log-frequency ramp.
std::vector<orvektamlo::SvfSection> designCascade (const std::array<orvektamlo::BandSettings, orvektamlo::numBands>& bands);

// The least code that runs the same sections with the same guards and the same sample
// sanitising: no ramps, no routing, no mixing.
class MinimalSvfCascade
{
public:
    explicit MinimalSvfCascade (const std::vector<orvektamlo::SvfSection>& sections);

    void process (float* left, float* right, int numSamples) noexcept;

private:
    struct State
    {
        double ic1 = 0.0, ic2 = 0.0;
    };

    orvektamlo::SvfSection sections[numCascadeSections];
    State state[2][numCascadeSections] {};
};

// The minimal cascade with both channels in one SSE2 register, the way the audio path runs a
// stereo band: a baseline for how much of the path's cost is more than its filter arithmetic.
class MinimalSvfCascadeSse2
{
public:
    explicit MinimalSvfCascadeSse2 (const std::vector<orvektamlo::SvfSection>& sections);

    void process (float* left, float* right, int numSamples) noexcept;

private:
    orvektamlo::SvfSection sections[numCascadeSections];
    alignas (16) double ic1[numCascadeSections][2] {};
    alignas (16) double ic2[numCascadeSections][2] {};
};

// The same transfer functions as framework biquads: juce::dsp::IIR::Filter<double>, one per
// section and channel.
class JuceBiquadCascade
{
public:
    explicit JuceBiquadCascade (const std::vector<orvektamlo::SvfSection>& sections);

    void process (float* left, float* right, int numSamples) noexcept;

private:
    juce::dsp::IIR::Filter<double> filters[2][numCascadeSections];
};

// b0, b1, b2, a0, a1, a2 of the biquad equal to an SVF section.
std::array<double, 6> biquadFromSvf (const orvektamlo::SvfSection& s) noexcept;

} // namespace tamlobench
