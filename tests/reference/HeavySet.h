#pragma once

#include "engine/BandModel.h"

// The heavy configuration the benchmarks and the output fingerprints use: a 48 dB/oct Low Cut,
// four Bells and a 48 dB/oct High Cut, twelve second-order sections in series, at 48 kHz in
// 512-sample blocks.
namespace tamlobaseline
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numCascadeSections = 12;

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
} // namespace tamlobaseline
