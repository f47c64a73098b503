#pragma once

#include "engine/BandFilter.h"
#include "engine/BandModel.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace tamlobench
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numCascadeSections = 12;

// The heavy configuration: a 48 dB/oct Low Cut, four Bells and a 48 dB/oct High Cut,
// twelve second-order sections in series.
struct BandPreset
{
    int type;
    float hz, gain, q;
    int slope;
};

inline constexpr BandPreset heavyBands[orvektamlo::numBands] {
    { orvektamlo::lowCut, 40.0f, 0.0f, orvektamlo::defaultQ, orvektamlo::slope48 },
    { orvektamlo::bell, 200.0f, 4.0f, 1.0f, orvektamlo::slope12 },
    { orvektamlo::bell, 800.0f, -3.0f, 1.5f, orvektamlo::slope12 },
    { orvektamlo::bell, 2500.0f, 2.5f, 0.8f, orvektamlo::slope12 },
    { orvektamlo::bell, 7000.0f, -4.0f, 2.0f, orvektamlo::slope12 },
    { orvektamlo::highCut, 16000.0f, 0.0f, orvektamlo::defaultQ, orvektamlo::slope48 },
};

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
