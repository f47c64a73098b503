#pragma once

#include "HeavySet.h"

#include "engine/Processor.h"

#include <cstdint>
#include <memory>
#include <string>

// Output fingerprints of the block routine over fixed runs (FNV-1a over the output floats' bits).
// They must not change when the routine is made faster: the values taken before any speed-up
// are the golden ones.
namespace tamlobaseline
{
// Sets the bands of the heavy set.
void applyHeavySet (orvektamlo::Processor& p);

// The heavy set, prepared at 48 kHz.
std::unique_ptr<orvektamlo::Processor> makeHeavyProcessor (int maximumBlockSize = blockSize);

// A fixed stereo noise stream at -12 dBFS, long enough that no two neighbouring blocks match.
void copyInputBlock (int index, juce::AudioBuffer<float>& dest, int numSamples = blockSize) noexcept;

// Moves every band's frequency each block, a new target before the previous glide has landed,
// so the ramps and the periodic redesigns never rest. Values are normalised up front, as a host
// delivers them.
class FrequencyMover
{
public:
    explicit FrequencyMover (orvektamlo::Processor& p);
    void move() noexcept;

private:
    juce::AudioProcessorParameter* params[orvektamlo::numBands] {};
    float values[2][orvektamlo::numBands] {};
    int phase = 0;
};

uint64_t fnv1a (uint64_t h, const float* data, int n) noexcept;
std::string hex (uint64_t v);

// 200 blocks of the heavy set, static or gliding.
uint64_t audioPathFingerprint (bool glide);

// A run that walks through everything the path does: type, channel-mode and slope changes with
// their crossfades, bands switched on and off, gain and Q moves, gain match, bypass and output
// gain, odd block sizes, and hostile input samples; stereo or mono.
uint64_t audioPathWorkoutFingerprint (int numChannels);
} // namespace tamlobaseline
