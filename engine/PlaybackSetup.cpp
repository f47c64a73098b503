// What the host asks of the processor outside the audio callback: preparing for a sample rate, the
// tail after the input ends, the channel layouts it takes.
#include "Processor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvektamlo
{
namespace
{
// A ramp's length in samples. A rate no host should give (not finite, not positive, or so high
// that the length passes int, where the conversion is undefined) still gives one: none, or the
// longest an int holds.
int rampSamples (double seconds, double sampleRate) noexcept
{
    const double n = std::floor (seconds * sampleRate);
    if (! (n > 0.0))
        return 0;
    return n < (double) std::numeric_limits<int>::max() ? (int) n : std::numeric_limits<int>::max();
}
} // namespace

void Processor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate.store (sampleRate);

    const int longLength = rampSamples (0.015, sampleRate);
    const int shortLength = rampSamples (0.01, sampleRate);

    for (auto& st : bandStates)
    {
        st.logFrequencyRamp.reset (longLength);
        st.gainRamp.reset (longLength);
        st.qRamp.reset (longLength);
        st.enabledRamp.reset (shortLength);
        st.crossfadeRamp.reset (shortLength);
    }
    outputGainRamp.reset (longLength);
    wetRamp.reset (shortLength);

    gainMatchPowerCoefficient = std::exp (-1.0 / (0.8 * sampleRate));
    gainMatchGainCoefficient = std::exp (-1.0 / (1.2 * sampleRate));
    gainMatchInputPower = gainMatchOutputPower = 0.0;
    gainMatchGain = gainMatchTarget = 1.0;
    gainMatchCounter = 0;

    reset();
    setLatencySamples (0);
}

double Processor::getTailLengthSeconds() const
{
    const double fs = currentSampleRate.load();
    if (! std::isfinite (fs) || fs < 8000.0)
        return 16.0;

    double longest = 0.0;
    int stages = 0;
    auto consider = [&] (double r) {
        if (r > 0.0 && r < 1.0)
            longest = std::max (longest, -1.0 / (fs * std::log (r)));
    };

    for (int b = 0; b < numBands; ++b)
    {
        const auto s = getBandSettings (b);
        if (! s.enabled)
            continue;

        BandFilter f;
        f.design (s, fs);

        for (int i = 0; i < f.numSections; ++i)
        {
            const auto& c = f.sections[i];
            const double T = 2.0 * (c.a1 - c.a3);
            const double D = 4.0 * c.a2 * c.a2 + (1.0 - 2.0 * c.a3) * (2.0 * c.a1 - 1.0);
            const double disc = T * T - 4.0 * D;
            consider (disc <= 0.0 ? std::sqrt (std::max (D, 0.0)) : (std::abs (T) + std::sqrt (disc)) / 2.0);
        }

        if (f.hasOnePole)
        {
            const double p = 1.0 - 2.0 * f.onePoleCoefficient;
            if (p != 0.0)
                consider (std::abs (p));
        }

        stages += f.numSections + (f.hasOnePole ? 1 : 0);
    }

    return std::max (0.25, (2.0 * stages + 16.0) * longest + 0.03);
}

bool Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    return in == out && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
}

} // namespace orvektamlo
