// Audio through the hosted plug-in against the band filter driven directly.
#include "HostFixture.h"

#include "engine/BandFilter.h"

#include <cmath>

namespace
{
using orvektamlo::BandFilter;
using orvektamlo::BandSettings;

// Route applies this once on the way into mid or side and once on the way back. The two factors
// multiply to one half, so an unfiltered pair returns at unity gain.
constexpr double sqrtHalf = 0.7071067811865476;

// The plug-in's own ranges (start, end, interval, skew), so that normalised host values map to
// exactly the floats the plug-in holds: skewed, then snapped to the step.
const juce::NormalisableRange<float> frequencyRange (20.0f, 20000.0f, 0.0f, 0.22990455f);
// The range is linear, so 0.75 gives -18 + 36 * 0.75 = 9 dB, 1/3 gives -6 dB and 5/6 gives +12 dB.
const juce::NormalisableRange<float> gainRange (-18.0f, 18.0f, 0.01f, 1.0f);
const juce::NormalisableRange<float> qRange (0.1f, 12.0f, 0.001f, 0.26846412f);

// Convert first, then snap: convertFrom0to1 undoes the skew and snapToLegalValue rounds to the
// interval and clamps. An interval of 0, as for frequency, leaves the value unrounded. A frequency
// of 0.5 comes out at about 1000 Hz and a Q of 0.5 at 1.0.
float plain (const juce::NormalisableRange<float>& range, float normalised)
{
    return range.snapToLegalValue (range.convertFrom0to1 (normalised));
}

// The plug-in keeps frequencies to six significant digits.
float sixDigits (float hz)
{
    // The step is the weight of the sixth digit. For 1234.567 Hz the logarithm floors to 3, the
    // step is 10^-2 and the result is 1234.57. The input must be above zero, which the 20 Hz start
    // of the range guarantees.
    const double step = std::pow (10.0, std::floor (std::log10 ((double) hz)) - 5.0);
    return (float) (std::round ((double) hz / step) * step);
}

// Bands count from 1 and take six consecutive indices each, so the frequency (offset 3) of band 4
// is 6 * 3 + 3 = 21.
int bandIndex (int bandNumber, int offset) { return 6 * (bandNumber - 1) + offset; }
// The cut slopes follow the 36 band parameters and four global ones, so band 1 is at 40 and band 6
// at 45.
int slopeIndex (int bandNumber) { return 39 + bandNumber; }
constexpr int outputIndex = 36, bypassIndex = 37;

// Deterministic broadband test signal, different on each channel.
juce::AudioBuffer<float> testSignal (int channels, int samples)
{
    juce::AudioBuffer<float> b (channels, samples);
    // The fixed seed makes each call return the same samples for the same size, so failures can be
    // reproduced. The second channel continues the random sequence and doubles the sine's rate.
    // Identical channels would leave the side signal empty and hide routing mistakes.
    juce::Random random (0x7a3d1);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, random.nextFloat() - 0.5f + 0.3f * std::sin (0.01f * (float) (i * (ch + 1))));
    return b;
}

// Runs the signal through the plug-in in blocks of varying length, as hosts do.
juce::AudioBuffer<float> processInBlocks (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input)
{
    // No length exceeds the 512 samples the plug-in is prepared for. The short blocks put block
    // boundaries at uneven places, where state carried from one block to the next has to hold up.
    static constexpr int blockLengths[] { 512, 100, 512, 37, 512 };
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    int start = 0;
    for (int i = 0; start < output.getNumSamples(); ++i)
    {
        // The last block is cut to what remains. With 4096 samples, two rounds of 1673 leave 750,
        // so 512, 100 and finally 138 samples follow.
        const int n = juce::jmin (blockLengths[i % 5], output.getNumSamples() - start);
        // This buffer only refers to a stretch of the output's memory, so processBlock works in
        // place and nothing has to be copied back. The caller's input stays intact for the
        // comparison.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        plugin.processBlock (block, midi);
        start += n;
    }
    return output;
}

// One stereo frame in double precision. For mono only the left value counts.
struct Pair
{
    double l, r;
};

// The band routing rules: Stereo per channel, Mid on the sum, Side on the difference.
Pair route (BandFilter& f, Pair x, bool mono)
{
    // A lone channel has no side part, so a side band returns it unchanged, while stereo and mid
    // bands both filter it directly.
    if (mono)
        return f.channel == orvektamlo::side ? x : Pair { f.processSample (x.l, 0), 0.0 };
    if (f.channel == orvektamlo::stereo)
        return { f.processSample (x.l, 0), f.processSample (x.r, 1) };

    const bool isMid = f.channel == orvektamlo::mid;
    const double u = (isMid ? x.l + x.r : x.l - x.r) * sqrtHalf;
    // Only the change made by the filter is added back, so the other component stays as it was.
    // With the pair (1, 0) and a mid filter that doubles its input, u is 0.7071, d is 0.5 and the
    // result is (1.5, 0.5): the sum doubles and the difference is still 1.
    const double d = (f.processSample (u, 0) - u) * sqrtHalf;
    return isMid ? Pair { x.l + d, x.r + d } : Pair { x.l + d, x.r - d };
}

// One enabled band at static settings, started from scratch: its filter is designed at the
// frequency the log-domain ramp lands on, exp of the single-precision logarithm.
juce::AudioBuffer<float> expectedBand (BandSettings s, const juce::AudioBuffer<float>& input, double fs)
{
    // The logarithm uses the float overload and is rounded before it is widened for exp. Computing
    // it in double could land on a slightly different frequency than the ramp does.
    s.hz = (float) std::exp ((double) std::log (s.hz));
    BandFilter filter;
    filter.design (s, fs);

    const bool mono = input.getNumChannels() == 1;
    juce::AudioBuffer<float> out (input);
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        // A mono buffer has no channel 1 to read, so the right value is set to zero and never
        // written out.
        const Pair x { input.getSample (0, i), mono ? 0.0 : input.getSample (1, i) };
        const Pair y = route (filter, x, mono);
        out.setSample (0, i, (float) y.l);
        if (! mono)
            out.setSample (1, i, (float) y.r);
    }
    return out;
}

// The first buffer's size drives the loops, so the second must have at least as many channels and
// samples.
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return worst;
}

// Type, channel and slope are choice indices, while the three normalised values are host positions
// from 0 to 1. The slope is left at 0 for the types that are not cuts.
struct BandCase
{
    const char* name;
    int bandNumber;
    int type, channel, slope;
    float hzNormalised, gainNormalised, qNormalised;
    bool mono;
};

// Each case uses a different band, so all six index blocks are exercised. The last one asks for
// the full +18 dB, so an unchanged signal there must come from the routing and not from a flat
// band.
const BandCase bandCases[] {
    { "Bell, stereo, 1 kHz +9 dB Q 1", 1, orvektamlo::bell, orvektamlo::stereo, 0, 0.5f, 0.75f, 0.5f, false },
    { "Low Cut 48 dB/oct at 1 kHz", 4, orvektamlo::lowCut, orvektamlo::stereo, orvektamlo::slope48, 0.5f, 0.5f, 0.5f, false },
    { "High Cut 18 dB/oct (one-pole) on the side", 2, orvektamlo::highCut, orvektamlo::side, orvektamlo::slope18, 0.4f, 0.5f, 0.6f, false },
    { "High Shelf -6 dB on the mid", 6, orvektamlo::highShelf, orvektamlo::mid, 0, 0.5f, 1.0f / 3.0f, 0.5f, false },
    { "Low Shelf +12 dB, mono", 3, orvektamlo::lowShelf, orvektamlo::stereo, 0, 0.3f, 5.0f / 6.0f, 0.45f, true },
    { "Side Bell on a mono signal does nothing", 5, orvektamlo::bell, orvektamlo::side, 0, 0.5f, 1.0f, 0.5f, true },
};

// Input and output get the same set, and the test buffers must have the same channel count. The
// layout is chosen before the instance is prepared.
void useLayout (juce::AudioPluginInstance& plugin, bool mono)
{
    const auto set = mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (set);
    l.outputBuses.add (set);
    EXPECT_TRUE (plugin.setBusesLayout (l));
}
} // namespace

using HostedAudio = HostedPluginTest;

// The same normalised numbers take two paths: through the host into the plug-in, and through the
// ranges above into BandSettings for the bare filter. Both then process the same signal.
TEST_F (HostedAudio, OneBandEqualsTheBandFilterDrivenDirectly)
{
    for (const auto& c : bandCases)
    {
        SCOPED_TRACE (c.name);
        // A fresh instance per case keeps the band enabled by the previous case from adding to
        // this one.
        ASSERT_TRUE (reload());
        useLayout (*plugin, c.mono);

        using tamlohost::setNormalised;
        setNormalised (*plugin, bandIndex (c.bandNumber, 0), 1.0f);
        // A choice index is divided by the number of choices minus one, so five filter types or
        // slopes lie 0.25 apart and three channels 0.5 apart.
        setNormalised (*plugin, bandIndex (c.bandNumber, 1), (float) c.type / 4.0f);
        setNormalised (*plugin, bandIndex (c.bandNumber, 2), (float) c.channel / 2.0f);
        setNormalised (*plugin, bandIndex (c.bandNumber, 3), c.hzNormalised);
        setNormalised (*plugin, bandIndex (c.bandNumber, 4), c.gainNormalised);
        setNormalised (*plugin, bandIndex (c.bandNumber, 5), c.qNormalised);
        setNormalised (*plugin, slopeIndex (c.bandNumber), (float) c.slope / 4.0f);
        // Without the restart the plug-in could still be moving from its defaults to the new
        // values, while the reference runs at fixed settings from the first sample.
        tamlohost::restartWithCurrentParameters (*plugin, sampleRate, blockSize);

        BandSettings s;
        s.enabled = true;
        s.type = c.type;
        s.channel = c.channel;
        s.hz = sixDigits (plain (frequencyRange, c.hzNormalised));
        s.gain = plain (gainRange, c.gainNormalised);
        s.q = plain (qRange, c.qNormalised);
        s.slope = c.slope;

        const auto input = testSignal (c.mono ? 1 : 2, 4096);
        const auto expected = expectedBand (s, input, sampleRate);
        const auto actual = processInBlocks (*plugin, input);

        // The band must actually change the signal, except where it is meant not to.
        const bool inert = c.mono && c.channel == orvektamlo::side;
        if (inert)
            EXPECT_EQ (maxDifference (actual, input), 0.0f);
        else
            EXPECT_GT (maxDifference (expected, input), 0.01f);

        // The reference rounds from double to float only at the end, so a few float steps of
        // difference are allowed; near 1.0 one step is about 1.2e-7.
        EXPECT_LT (maxDifference (actual, expected), 1.0e-6f);
    }
}

TEST_F (HostedAudio, OutputGainScalesTheSignal)
{
    struct GainCase
    {
        float normalised;
        double decibels;
    };
    const GainCase cases[] { { 0.5f, 0.0 }, { 0.75f, 9.0 }, { 0.0f, -18.0 }, { 1.0f, 18.0 }, { 0.25f, -9.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.decibels);
        ASSERT_TRUE (reload());
        tamlohost::setNormalised (*plugin, outputIndex, c.normalised);
        tamlohost::restartWithCurrentParameters (*plugin, sampleRate, blockSize);

        const auto input = testSignal (2, 2048);
        const auto actual = processInBlocks (*plugin, input);
        // Decibels become an amplitude factor: 9 dB gives about 2.82 and 18 dB about 7.94.
        const double factor = std::pow (10.0, c.decibels / 20.0);

        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (actual.getSample (ch, i) - (float) (input.getSample (ch, i) * factor)));
        EXPECT_LT (worst, 1.0e-6f);

        if (c.decibels == 0.0)
            EXPECT_EQ (maxDifference (actual, input), 0.0f); // untouched, bit for bit
    }
}

TEST_F (HostedAudio, BypassPassesTheInputBitForBit)
{
    // A loud band and output gain that bypass must both hide.
    tamlohost::setNormalised (*plugin, bandIndex (2, 0), 1.0f);
    // The filter type stays at its default Bell, so this is a boost of 18 dB at about 1 kHz, with
    // 18 dB of output gain on top.
    tamlohost::setNormalised (*plugin, bandIndex (2, 3), 0.5f);
    tamlohost::setNormalised (*plugin, bandIndex (2, 4), 1.0f);
    tamlohost::setNormalised (*plugin, outputIndex, 1.0f);
    tamlohost::setNormalised (*plugin, bypassIndex, 1.0f);
    tamlohost::restartWithCurrentParameters (*plugin, sampleRate, blockSize);

    const auto input = testSignal (2, 3000);
    EXPECT_EQ (maxDifference (processInBlocks (*plugin, input), input), 0.0f);

    // Bypass off again: the processed signal returns once the 10 ms crossfade (480 samples) is over.
    tamlohost::setNormalised (*plugin, bypassIndex, 0.0f);
    // There is no restart here, because the switch has to happen while the plug-in is running. The
    // input is played again from its first sample.
    const auto after = processInBlocks (*plugin, input);
    juce::AudioBuffer<float> tail (2, 1000), inputTail (2, 1000);
    for (int ch = 0; ch < 2; ++ch)
    {
        // Sample 2000 lies well beyond the crossfade, so the compared stretch holds only the
        // processed signal.
        tail.copyFrom (ch, 0, after, ch, 2000, 1000);
        inputTail.copyFrom (ch, 0, input, ch, 2000, 1000);
    }
    EXPECT_GT (maxDifference (tail, inputTail), 0.5f);
}
