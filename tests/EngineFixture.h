/*
 * Drives a Processor with generated signals, block by block, and gathers the output so that tests
 * can measure it. A test sets up bands with setBandParams, calls render with an input function
 * such as sine, and passes a channel of the result to rms. The input function gets the absolute
 * sample index, so a signal runs on unbroken across block borders.
 */
#pragma once

#include "engine/Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <vector>

namespace tamlotest
{
constexpr double pi = 3.14159265358979323846;

// The processor with its audio-path state opened up for inspection.
struct InspectableProcessor : orvektamlo::Processor
{
    using Processor::bandStates;
};

inline void setParam (orvektamlo::Processor& p, const juce::String& id, float value)
{
    // The id has to exist, and the value is in the parameter's own units: the host setter takes 0
    // to 1, so the range converts it first.
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Stores a raw value straight into the atomic the audio path reads, bypassing the range.
inline void setRaw (orvektamlo::Processor& p, const juce::String& id, float value)
{
    p.parameters.getRawParameterValue (id)->store (value);
}

inline juce::String bandId (int band, const char* word)
{
    return orvektamlo::Processor::bandParameterId (band, word);
}

inline void setBandParams (orvektamlo::Processor& p, int band, int type, float hz, float gain, float q, int slope = 0, int channel = 0)
{
    setParam (p, bandId (band, "enabled"), 1.0f);
    setParam (p, bandId (band, "type"), (float) type);
    setParam (p, bandId (band, "channel"), (float) channel);
    setParam (p, bandId (band, "hz"), hz);
    setParam (p, bandId (band, "gain"), gain);
    setParam (p, bandId (band, "q"), q);
    setParam (p, bandId (band, "slope"), (float) slope);
}

// Runs generator-filled blocks through the processor; returns the processed channels.
struct Render
{
    std::vector<float> left, right;
};

inline Render render (orvektamlo::Processor& p, int numChannels, int numSamples, int blockSize,
                      const std::function<float (int ch, int n)>& input,
                      const std::function<void (int blockStart)>& beforeBlock = {})
{
    Render out;
    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = std::min (blockSize, numSamples - start);
        // The last block may be shorter: 1000 samples in blocks of 512 end with one of 488. The
        // final argument keeps the memory already allocated.
        buffer.setSize (numChannels, n, false, false, true);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, input (ch, start + i));

        // Runs with the input in place, so a parameter changed here is set before this block is
        // processed.
        if (beforeBlock)
            beforeBlock (start);

        p.process (buffer, false);

        for (int i = 0; i < n; ++i)
        {
            out.left.push_back (buffer.getSample (0, i));
            if (numChannels > 1)
                out.right.push_back (buffer.getSample (1, i));
        }
    }
    return out;
}

inline std::function<float (int, int)> sine (double hz, double fs, float amplitude = 0.5f)
{
    return [=] (int, int n) { return amplitude * (float) std::sin (2.0 * pi * hz * n / fs); };
}

// Covers from up to but not including to, which must be the larger of the two.
inline double rms (const std::vector<float>& v, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) v[i] * v[i];
    return std::sqrt (sum / (double) (to - from));
}
} // namespace tamlotest
