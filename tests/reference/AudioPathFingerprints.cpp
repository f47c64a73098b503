/*
 * Runs the processor over repeatable input and folds the output's bits into one 64-bit hash, so
 * that even a change in the last bit of a sample shows up. One run feeds a looped noise stream to
 * the heavy set, with or without moving frequencies; the other changes settings, block sizes and
 * input at random. Random numbers come from fixed seeds, so the order of the draws is part of the
 * result: adding, dropping or moving one changes the fingerprint.
 */
#include "AudioPathFingerprints.h"

#include "EngineFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace tamlobaseline
{
using orvektamlo::Processor;
using tamlotest::setParam;

namespace
{
constexpr int inputBlocks = 64;
constexpr float glideFactor = 1.2f;
// More than the 64 blocks of input, so the stream wraps: three full passes and eight blocks.
constexpr int checkBlocks = 200;

struct InputSignal
{
    juce::AudioBuffer<float> samples { 2, inputBlocks * blockSize };

    InputSignal()
    {
        juce::Random random (0x7a3105);
        // Values lie between -0.25 and 0.25; a draw of 0.75 gives 0.125. The left channel is drawn
        // completely before the right, and swapping the loops would give another signal.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < samples.getNumSamples(); ++i)
                samples.setSample (ch, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
    }
};

const InputSignal& input()
{
    // Built on the first call, which allocates; later calls return the same stream.
    static const InputSignal signal;
    return signal;
}
} // namespace

void applyHeavySet (Processor& p)
{
    for (int b = 0; b < orvektamlo::numBands; ++b)
    {
        const auto& band = heavyBands[b];
        tamlotest::setBandParams (p, b, band.type, band.hz, band.gain, band.q, band.slope, orvektamlo::stereo);
    }
}

std::unique_ptr<Processor> makeHeavyProcessor (int maximumBlockSize)
{
    auto p = std::make_unique<Processor>();
    applyHeavySet (*p);
    p->prepareToPlay (sampleRate, maximumBlockSize);
    return p;
}

void copyInputBlock (int index, juce::AudioBuffer<float>& dest, int numSamples) noexcept
{
    const auto& samples = input().samples;
    const int total = samples.getNumSamples();
    // The product is taken in 64 bits so that a large index cannot overflow, then wrapped. At the
    // default block size index 65 lands on the same samples as index 1.
    const int offset = (int) (((int64_t) index * numSamples) % total);
    // The part up to the end of the stream; the rest is taken from its start. This holds for
    // requests no longer than the stream itself.
    const int first = std::min (numSamples, total - offset);
    for (int ch = 0; ch < dest.getNumChannels() && ch < 2; ++ch)
    {
        std::memcpy (dest.getWritePointer (ch), samples.getReadPointer (ch, offset), sizeof (float) * (size_t) first);
        std::memcpy (dest.getWritePointer (ch, first), samples.getReadPointer (ch), sizeof (float) * (size_t) (numSamples - first));
    }
}

// Keeps pointers to the processor's parameters, so the processor must outlive the mover. A band at
// 1000 Hz gets the targets 1200 Hz and about 833 Hz.
FrequencyMover::FrequencyMover (Processor& p)
{
    for (int b = 0; b < orvektamlo::numBands; ++b)
    {
        auto* param = p.parameters.getParameter (Processor::bandParameterId (b, "hz"));
        params[b] = param;
        values[0][b] = param->convertTo0to1 (heavyBands[b].hz * glideFactor);
        values[1][b] = param->convertTo0to1 (heavyBands[b].hz / glideFactor);
    }
}

void FrequencyMover::move() noexcept
{
    for (int b = 0; b < orvektamlo::numBands; ++b)
        params[b]->setValueNotifyingHost (values[phase][b]);
    // Flips between 0 and 1: the first call sends the raised frequencies, the second the lowered
    // ones.
    phase ^= 1;
}

// Takes the running hash and returns the new one, so calls chain over blocks and channels, and
// their order matters.
uint64_t fnv1a (uint64_t h, const float* data, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, data + i, sizeof bits);
        // Lowest byte first by shifting, which does not depend on the machine's byte order: 1.0f
        // (0x3f800000) feeds 00, 00, 80, 3f.
        for (int byte = 0; byte < 4; ++byte)
        {
            h ^= (bits >> (8 * byte)) & 0xffu;
            h *= 0x100000001b3ull;
        }
    }
    return h;
}

std::string hex (uint64_t v)
{
    // Padded so that leading zeros are kept and every value has 16 digits.
    return juce::String::toHexString ((juce::int64) v).paddedLeft ('0', 16).toStdString();
}

uint64_t audioPathFingerprint (bool glide)
{
    auto p = makeHeavyProcessor();
    FrequencyMover mover (*p);
    juce::AudioBuffer<float> buffer (2, blockSize);
    uint64_t h = 0xcbf29ce484222325ull;

    for (int i = 0; i < checkBlocks; ++i)
    {
        if (glide)
            mover.move();
        copyInputBlock (i, buffer);
        p->process (buffer, false);
        h = fnv1a (h, buffer.getReadPointer (0), blockSize);
        h = fnv1a (h, buffer.getReadPointer (1), blockSize);
    }
    return h;
}

uint64_t audioPathWorkoutFingerprint (int numChannels)
{
    auto p = makeHeavyProcessor();
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::Random random (0x51de);
    uint64_t h = 0xcbf29ce484222325ull;
    // Includes a single sample and the lengths just around 16, where the chunking of the block
    // routine has its edges.
    static constexpr int sizes[] { 512, 1, 7, 100, 256, 33, 512, 15, 16, 17 };

    for (int block = 0; block < 300; ++block)
    {
        const int b = block % orvektamlo::numBands;
        auto id = [&] (const char* word) { return Processor::bandParameterId (b, word); };
        // One setting changes per block, on the band whose turn it is; every eleventh block
        // changes none.
        switch (block % 11)
        {
            case 0: setParam (*p, id ("type"), (float) random.nextInt (5)); break;
            case 1: setParam (*p, id ("channel"), (float) random.nextInt (3)); break;
            case 2: setParam (*p, id ("slope"), (float) random.nextInt (5)); break;
            case 3: setParam (*p, id ("enabled"), random.nextBool() ? 1.0f : 0.0f); break;
            case 4: setParam (*p, id ("gain"), -18.0f + 36.0f * random.nextFloat()); break;
            case 5: setParam (*p, id ("q"), 0.1f + 11.9f * random.nextFloat()); break;
            // Spreads the draws evenly over the octaves from 20 Hz to 20 kHz: a draw of 0.5 gives
            // about 632 Hz.
            case 6: setParam (*p, id ("hz"), 20.0f * std::pow (1000.0f, random.nextFloat())); break;
            case 7: setParam (*p, "gainMatch", random.nextBool() ? 1.0f : 0.0f); break;
            case 8: setParam (*p, "bypass", random.nextInt (4) == 0 ? 1.0f : 0.0f); break;
            case 9: setParam (*p, "output", -18.0f + 36.0f * random.nextFloat()); break;
            default: break;
        }

        const int n = sizes[block % (int) std::size (sizes)];
        // Old contents are not kept, since the loop below writes every sample; the last argument
        // reuses the memory already there.
        buffer.setSize (numChannels, n, false, false, true);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

        // Block 91 has a single sample, so the writes to channel 0 all hit sample 0 and 5.0e6, the
        // last, remains.
        if (block % 13 == 0)
        {
            buffer.setSample (0, n / 2, std::numeric_limits<float>::quiet_NaN());
            buffer.setSample (numChannels - 1, n - 1, std::numeric_limits<float>::infinity());
            buffer.setSample (0, 0, 5.0e6f);
        }
        // Comes after the hostile samples, so in block 0, where both conditions hold, the clear
        // wins.
        if (block % 29 == 0)
            buffer.clear(); // silence lets states decay towards the flush threshold

        p->process (buffer, block % 37 == 36);
        for (int ch = 0; ch < numChannels; ++ch)
            h = fnv1a (h, buffer.getReadPointer (ch), n);
    }
    return h;
}
} // namespace tamlobaseline
