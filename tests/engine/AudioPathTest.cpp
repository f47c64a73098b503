/*
 * Drives the audio engine block by block with known signals and compares samples, ramp state and
 * analyzer frames with numbers worked out by hand. Each test builds its own Processor, or an
 * InspectableProcessor where it reads bandStates, and mostly sets the starting parameters before
 * prepareToPlay, then renders, changes something and renders again. Engine state carries over
 * between render calls on one processor, so sample counts and block sizes add up and many
 * expectations depend on them. At 48 kHz the output and frequency ramps take 720 samples and the
 * bypass fade takes 480.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvektamlo;
using namespace tamlotest;

namespace
{
// The generator takes (channel, sample) like the other signals passed to render, and ignores both.
auto dc (float v) { return [v] (int, int) { return v; }; }

// Samples until the output settles on `target` (the ramp's last step lands exactly).
int samplesUntil (const std::vector<float>& v, float target)
{
    // Exact equality is deliberate: a ramp that stops a rounding error short of its target counts
    // as not arrived. A hit at index 719 returns 720, the number of steps taken, and -1 means the
    // target never came.
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == target)
            return (int) i + 1;
    return -1;
}
} // namespace

TEST (Ramps, LengthsFollowTheSampleRate)
{
    // 15 ms and 10 ms in whole samples, rounded down: 44100 * 0.015 = 661.5 gives 661 steps.
    struct Case { double fs; int longSteps; int shortSteps; };
    for (const Case c : { Case { 48000.0, 720, 480 }, Case { 44100.0, 661, 441 } })
    {
        Processor p;
        p.prepareToPlay (c.fs, 512);
        render (p, 2, 64, 64, dc (0.25f));

        // Output gain: the 15 ms ramp; +6.02 dB on 0.25 lands on 0.25 * 10^(6.02/20).
        setParam (p, "output", 6.02f);
        // The gain is read back from the parameter instead of reusing 6.02, so the exact
        // comparison below uses the value the engine sees.
        const double gain = std::pow (10.0, (double) p.parameters.getRawParameterValue ("output")->load() / 20.0);
        const float target = (float) (0.25 * gain);
        auto out = render (p, 2, 2000, 100, dc (0.25f));
        EXPECT_EQ (samplesUntil (out.left, target), c.longSteps) << c.fs;
        // A third of the way, k = 240 of 720 steps, a ramp linear in gain gives about 0.25 * 1.333
        // = 0.333. One linear in decibels would give about 0.315, far outside the tolerance.
        const int k = c.longSteps / 3;
        EXPECT_NEAR (out.left[(size_t) k - 1], 0.25 * (1.0 + (gain - 1.0) * k / c.longSteps), 1e-6) << "linear in gain";

        // Bypass: the 10 ms crossfade to the dry signal.
        setParam (p, "bypass", 1.0f);
        // The 2000 samples before this outlast the gain ramp, so the fade starts from a steady
        // output of about 0.5 and its end is the first sample equal to the dry 0.25.
        out = render (p, 2, 2000, 100, dc (0.25f));
        EXPECT_EQ (samplesUntil (out.left, 0.25f), c.shortSteps) << c.fs;
    }
}

TEST (Ramps, FrequencyGlidesInTheLogDomain)
{
    InspectableProcessor p;
    setBandParams (p, 0, bell, 100.0f, 6.0f, 1.0f);
    p.prepareToPlay (48000.0, 512);
    render (p, 2, 32, 32, dc (0.0f));

    setParam (p, bandId (0, "hz"), 400.0f);
    // 360 samples are half of the 720-step ramp. The midpoint in log frequency is sqrt (100 * 400)
    // = 200 Hz; a glide linear in Hz would stand at 250.
    render (p, 2, 360, 360, dc (0.0f));
    EXPECT_NEAR (std::exp (p.bandStates[0].logFrequencyRamp.getCurrentValue()), 200.0, 1e-3) << "halfway sits at the geometric mean";

    render (p, 2, 392, 392, dc (0.0f));   // past the ramp's end and the next redesign
    EXPECT_FALSE (p.bandStates[0].logFrequencyRamp.isSmoothing());
    // The filter coefficient itself is checked, not just the ramp: a glide that ended without a
    // last redesign would leave g short of tan (pi * 400 / 48000), about 0.0262.
    EXPECT_NEAR (p.bandStates[0].current.sections[0].g, std::tan (pi * 400.0 / 48000.0) * 1.0, 1e-4);
    EXPECT_FLOAT_EQ (p.bandStates[0].lastDesigned.hz, 400.0f);
}

// A reset jumps every ramp to its target, also when no parameter has moved since the last block
// (the block start skips bands whose parameters are unchanged).
TEST (Ramps, ResetMidGlideJumpsToTheTargets)
{
    InspectableProcessor p;
    setBandParams (p, 0, bell, 100.0f, 6.0f, 1.0f);
    p.prepareToPlay (48000.0, 64);
    render (p, 2, 64, 64, dc (0.0f));

    setParam (p, bandId (0, "hz"), 400.0f);
    setParam (p, bandId (0, "gain"), -6.0f);
    // 128 samples are well inside the 720-step glide, so the reset below really interrupts it.
    render (p, 2, 128, 64, dc (0.0f));
    auto& st = p.bandStates[0];
    ASSERT_TRUE (st.logFrequencyRamp.isSmoothing());

    p.reset();
    // These 64 samples are too few to finish the glide, so ramps found at rest afterwards were
    // moved there by the reset. No parameter is touched in between, which is the case where the
    // block start could skip the band.
    render (p, 2, 64, 64, dc (0.0f));
    EXPECT_FALSE (st.logFrequencyRamp.isSmoothing());
    EXPECT_FALSE (st.gainRamp.isSmoothing());
    // The logarithm is taken in float and then widened, as the ramp's target is; std::log of a
    // double 400 would differ in the last digits and fail the exact comparison.
    EXPECT_EQ (st.logFrequencyRamp.getCurrentValue(), (double) std::log (400.0f));
    EXPECT_EQ (st.gainRamp.getCurrentValue(), -6.0);
    EXPECT_FLOAT_EQ (st.lastDesigned.hz, 400.0f);
}

TEST (Ramps, RedesignsHappenEvery16SamplesAcrossBlocks)
{
    InspectableProcessor p;
    setBandParams (p, 0, bell, 100.0f, 6.0f, 1.0f);
    p.prepareToPlay (48000.0, 512);
    render (p, 2, 10, 10, dc (0.0f));   // counter at 10

    setParam (p, bandId (0, "hz"), 400.0f);
    // Zero differs from the 100 Hz design already in use, so the first callback always records an
    // entry; that is the 0 at the head of the expected list.
    float designedHz = 0.0f;
    std::vector<int> changes;
    // One-sample blocks: watch on which samples the design moves.
    render (p, 2, 40, 1, dc (0.0f), [&] (int n) {
        if (p.bandStates[0].lastDesigned.hz != designedHz)
        {
            designedHz = p.bandStates[0].lastDesigned.hz;
            changes.push_back (n);
        }
    });
    // Observed before each block: the designs made on samples 16 and 32 show one sample later.
    EXPECT_EQ (changes, (std::vector<int> { 0, 7, 23, 39 }));
}

TEST (Crossfades, TypeChangeFadesAndASecondChangeWaits)
{
    InspectableProcessor p;
    setBandParams (p, 0, bell, 1000.0f, 6.0f, 1.0f);
    p.prepareToPlay (48000.0, 64);
    render (p, 2, 64, 64, sine (300.0, 48000.0));

    setParam (p, bandId (0, "type"), (float) lowCut);
    render (p, 2, 64, 64, sine (300.0, 48000.0));
    // A reference, so the checks after later renders read the live state and not a copy.
    auto& st = p.bandStates[0];
    // m2 of the first section tells the three types apart: 0 for the Bell, -1 for the Low Cut and
    // 1 for the High Cut.
    EXPECT_EQ (st.current.sections[0].m2, -1.0) << "the Low Cut is in use";
    EXPECT_EQ (st.previous.sections[0].m2, 0.0) << "the Bell fades out";
    EXPECT_TRUE (st.crossfadeRamp.isSmoothing());

    setParam (p, bandId (0, "type"), (float) highCut);
    render (p, 2, 128, 64, sine (300.0, 48000.0));
    EXPECT_EQ (st.lastSeen.type, (int) lowCut) << "the second change waits for the fade";
    EXPECT_EQ (st.current.sections[0].m2, -1.0);

    render (p, 2, 320, 64, sine (300.0, 48000.0));   // 512 samples since the change: fade over
    EXPECT_FALSE (st.crossfadeRamp.isSmoothing());
    // The waiting type is taken up only in a block that starts after the fade has ended. The block
    // in which it ended left the ramp at rest, so one more block is needed before the High Cut and
    // its own fade appear.
    render (p, 2, 64, 64, sine (300.0, 48000.0));
    EXPECT_EQ (st.lastSeen.type, (int) highCut);
    EXPECT_EQ (st.current.sections[0].m2, 1.0);
    EXPECT_TRUE (st.crossfadeRamp.isSmoothing());
}

TEST (Crossfades, NewFilterStartsEmptyAndTheFadeIsSmooth)
{
    InspectableProcessor p;
    setBandParams (p, 0, bell, 1000.0f, 12.0f, 1.0f);
    p.prepareToPlay (48000.0, 64);
    // 4800 samples are exactly 100 periods of 48 samples, so the sine meets itself in phase where
    // the next render begins, even if its sample index starts again at 0.
    auto before = render (p, 1, 4800, 64, sine (1000.0, 48000.0));

    setParam (p, bandId (0, "type"), (float) lowCut);
    auto after = render (p, 1, 960, 64, sine (1000.0, 48000.0));
    // No click: consecutive output samples never jump further than the signal itself can move.
    float worst = std::abs (after.left[0] - before.left.back());
    for (size_t i = 1; i < after.left.size(); ++i)
        worst = std::max (worst, std::abs (after.left[i] - after.left[i - 1]));
    EXPECT_LT (worst, 0.5f);
}

TEST (Crossfades, SlopeMattersOnlyForCutTypes)
{
    for (int type : { (int) bell, (int) lowCut })
    {
        InspectableProcessor p;
        setBandParams (p, 0, type, 500.0f, 3.0f, 1.0f);
        p.prepareToPlay (48000.0, 64);
        render (p, 2, 64, 64, dc (0.1f));

        setParam (p, bandId (0, "slope"), (float) slope48);
        render (p, 2, 64, 64, dc (0.1f));
        EXPECT_EQ (p.bandStates[0].crossfadeRamp.isSmoothing(), type == lowCut) << "type " << type;
        // Each section gives a cut 12 dB/oct, so 48 dB/oct takes four. The Bell keeps its single
        // section and starts no fade.
        EXPECT_EQ (p.bandStates[0].current.numSections, type == lowCut ? 4 : 1);
    }
}

TEST (Guards, NonFiniteAndHugeSamplesAreTamed)
{
    Processor p;
    p.prepareToPlay (48000.0, 16);
    // With no band enabled and the output at 0 dB the engine passes samples through unchanged, so
    // each result shows the input guard alone: non-finite values become 0, and finite ones are
    // limited to 1.0e6 either way.
    const float in[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), 5.0e6f, -5.0e6f, 0.5f };
    const float expected[] { 0.0f, 0.0f, 0.0f, 1.0e6f, -1.0e6f, 0.5f };
    auto out = render (p, 2, 6, 6, [&] (int, int n) { return in[n]; });
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (out.left[(size_t) i], expected[i]) << i;
        EXPECT_EQ (out.right[(size_t) i], expected[i]) << i;
    }
}

TEST (Guards, OutputStaysBoundedWithHotBands)
{
    Processor p;
    // All bands boost the same frequency by 18 dB, about 7.9 times each, and the output adds as
    // much again to a sine already at the 1.0e6 limit, so only a final limit can hold the result.
    for (int b = 0; b < numBands; ++b)
        setBandParams (p, b, bell, 1000.0f, 18.0f, 12.0f);
    setParam (p, "output", 18.0f);
    p.prepareToPlay (48000.0, 256);
    auto out = render (p, 2, 4096, 256, sine (1000.0, 48000.0, 1.0e6f));
    for (float v : out.left)
        ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 1.0e6f);
}

TEST (Guards, NonFiniteParameterValuesAreSanitised)
{
    Processor p;
    setBandParams (p, 0, bell, 1000.0f, 6.0f, 1.0f);
    p.prepareToPlay (48000.0, 64);
    for (const char* word : { "hz", "gain", "q", "type", "channel", "slope" })
        setRaw (p, bandId (0, word), std::numeric_limits<float>::quiet_NaN());
    setRaw (p, "output", std::numeric_limits<float>::infinity());
    setRaw (p, "bypass", std::numeric_limits<float>::quiet_NaN());
    const auto input = sine (440.0, 48000.0);
    auto out = render (p, 2, 2048, 64, input);
    for (float v : out.left)
        ASSERT_TRUE (std::isfinite (v));
    // The first 1024 samples are left out to let any ramp finish; the longest checked at this rate
    // takes 720.
    for (int n = 1024; n < 2048; ++n)
        ASSERT_NEAR (out.left[(size_t) n], input (0, n), 1e-6f) << "NaN gains mean 0 dB: the signal passes at unity";
}

TEST (Guards, BuffersWithoutChannelsOrSamplesChangeNothing)
{
    Processor touched, untouched;
    for (auto* p : { &touched, &untouched })
    {
        setBandParams (*p, 0, bell, 1000.0f, 9.0f, 2.0f);
        p->prepareToPlay (48000.0, 64);
    }

    // One buffer has a length but no channels, the other has channels but no length; either one
    // alone must count as empty.
    juce::AudioBuffer<float> noChannels (0, 64), noSamples (2, 0);
    touched.process (noChannels, false);
    touched.process (noSamples, false);

    // The engine state is as if those calls never happened.
    const auto a = render (touched, 2, 1024, 64, sine (1000.0, 48000.0));
    const auto b = render (untouched, 2, 1024, 64, sine (1000.0, 48000.0));
    // The vectors are compared bit for bit, so even a slight change in filter or ramp state would
    // show.
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

TEST (Bypass, OutputBecomesTheSanitisedInput)
{
    // Both ways into bypass are covered: the plug-in's own parameter, and a host calling
    // processBlockBypassed while the parameter stays off.
    for (bool hostBypass : { false, true })
    {
        Processor p;
        setBandParams (p, 0, bell, 1000.0f, 12.0f, 1.0f);
        setParam (p, "output", -6.0f);
        p.prepareToPlay (48000.0, 64);
        render (p, 2, 256, 64, sine (1000.0, 48000.0));

        if (! hostBypass)
            setParam (p, "bypass", 1.0f);

        juce::AudioBuffer<float> buffer (2, 64);
        std::vector<float> out, in;
        juce::MidiBuffer midi;
        for (int block = 0; block < 12; ++block)
        {
            // The index continues from the 256 samples already rendered, keeping the sine's phase
            // unbroken.
            for (int i = 0; i < 64; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, sine (1000.0, 48000.0) (ch, 256 + block * 64 + i));
            // processBlock overwrites the buffer in place, so the input is copied out first.
            for (int i = 0; i < 64; ++i)
                in.push_back (buffer.getSample (0, i));
            if (hostBypass)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);
            for (int i = 0; i < 64; ++i)
                out.push_back (buffer.getSample (0, i));
        }

        // 480 samples are the 10 ms fade at 48 kHz; from there on the output must equal the input
        // exactly, with no trace of the +12 dB band or the -6 dB output gain.
        for (size_t i = 480; i < out.size(); ++i)
            ASSERT_EQ (out[i], in[i]) << "sample " << i << (hostBypass ? " (host bypass)" : " (parameter)");
        EXPECT_NE (out[10], in[10]) << "the fade takes 10 ms, not zero";
    }
}

TEST (Analyzer, FramesCarryTheOutputInTheSecondPair)
{
    for (int channels : { 1, 2 })
    {
        Processor p;
        p.prepareToPlay (48000.0, 32);
        p.analyzerActive = true;
        // The two channels rise with different signs and slopes, so swapped sides or a frame out
        // of order would fail. In mono the right value repeats the left.
        render (p, channels, 32, 32, [] (int ch, int n) { return (ch == 0 ? 0.001f : -0.002f) * (float) n; });

        std::vector<AnalyzerFrame> frames;
        p.analyzerFifo.drain ([&] (const AnalyzerFrame& f) { frames.push_back (f); });
        ASSERT_EQ (frames.size(), 32u);
        for (int n = 0; n < 32; ++n)
        {
            const auto& v = frames[(size_t) n].values;
            const float l = 0.001f * (float) n, r = channels == 2 ? -0.002f * (float) n : l;
            EXPECT_EQ (v[0], 0.0f); EXPECT_EQ (v[1], 0.0f); EXPECT_EQ (v[4], 0.0f); EXPECT_EQ (v[5], 0.0f);
            EXPECT_EQ (v[2], l);
            EXPECT_EQ (v[3], r);
        }
    }
}

TEST (Analyzer, NoFramesWhileInactiveOrSwitchedOff)
{
    Processor p;
    p.prepareToPlay (48000.0, 32);
    render (p, 2, 64, 32, dc (0.5f));
    EXPECT_EQ (p.analyzerFifo.numReady(), 0);

    p.analyzerActive = true;
    setParam (p, "analyzer", 0.0f);
    render (p, 2, 64, 32, dc (0.5f));
    EXPECT_EQ (p.analyzerFifo.numReady(), 0);

    setParam (p, "analyzer", 1.0f);
    render (p, 2, 64, 32, dc (0.5f));
    // Neither earlier render left a frame behind, so these 64 all come from the last one: one
    // frame per sample, with both the flag and the parameter on.
    EXPECT_EQ (p.analyzerFifo.numReady(), 64);
}

TEST (Analyzer, FramesAreTheUnclampedOutput)
{
    Processor p;
    // Set before prepareToPlay so that the gain is already in force within these 8 samples; a ramp
    // from 0 dB would take 720.
    setParam (p, "output", 12.0f);
    p.prepareToPlay (48000.0, 8);
    p.analyzerActive = true;
    auto out = render (p, 2, 8, 8, dc (9.0e5f));
    float frameValue = 0.0f;
    p.analyzerFifo.drain ([&] (const AnalyzerFrame& f) { frameValue = f.values[2]; });
    EXPECT_EQ (out.left.back(), 1.0e6f);
    // 9.0e5 raised by 12 dB is about 3.58e6: the frame carries that value while the audio output
    // is held at 1.0e6.
    EXPECT_GT (frameValue, 3.0e6f);
}

TEST (TailLength, CoversTheSlowestBand)
{
    Processor p;
    EXPECT_EQ (p.getTailLengthSeconds(), 0.25) << "nothing enabled";

    // The rate is written directly, without preparing, to reach the 16 s answer given for a very
    // low or NaN rate even with no band enabled.
    p.currentSampleRate = 4000.0;
    EXPECT_EQ (p.getTailLengthSeconds(), 16.0);
    p.currentSampleRate = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ (p.getTailLengthSeconds(), 16.0);

    p.prepareToPlay (48000.0, 512);
    // The band counts at 0 dB gain too: the length follows from its Q and frequency, here 18 *
    // 0.191 + 0.03, about 3.47 s.
    setBandParams (p, 0, bell, 20.0f, 0.0f, 12.0f);
    const double ringing = p.getTailLengthSeconds();
    // A Q of 12 at 20 Hz decays with a time constant of Q / (pi f) = 0.19 s; 18 stages of it.
    EXPECT_NEAR (ringing, 18.0 * 12.0 / (pi * 20.0) + 0.03, 0.05 * ringing);

    setParam (p, bandId (0, "enabled"), 0.0f);
    EXPECT_EQ (p.getTailLengthSeconds(), 0.25);
    setBandParams (p, 1, lowCut, 30.0f, 0.0f, defaultQ, slope18);
    EXPECT_EQ (p.getTailLengthSeconds(), 0.25) << "a gentle cut rings out in well under 0.25 s";
    setBandParams (p, 1, lowCut, 20.0f, 0.0f, 6.0f, slope48);
    EXPECT_GT (p.getTailLengthSeconds(), 5.0) << "a resonant 48 dB/oct cut rings for seconds";
}

TEST (BusLayouts, SameMonoOrStereoOnBothSides)
{
    Processor p;
    using CS = juce::AudioChannelSet;
    auto layout = [] (CS in, CS out) {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (CS::mono(), CS::mono())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (CS::stereo(), CS::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (CS::mono(), CS::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (CS::stereo(), CS::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (CS::create5point1(), CS::create5point1())));
    // Equal sides are not enough: 5.1 and disabled buses match each other and are still refused.
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (CS::disabled(), CS::disabled())));
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

// A rate no host should give still prepares (the ramp lengths once converted a NaN, an infinity
// or a length past int's range to int, which is undefined; the sanitizer build stops on it) and
// the block routine gives finite samples with every band kind running.
TEST (Preparing, RatesNoHostShouldGiveStillPrepare)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // At 1.0e12 a 15 ms ramp would be 1.5e10 steps, past int's largest value of about 2.1e9; at
    // 1.0 it is less than one step.
    for (const double fs : { 0.0, -48000.0, nan, inf, 1.0e12, 1.0e300, 1.0 })
    {
        SCOPED_TRACE (fs);
        Processor p;
        p.prepareToPlay (fs, 512);
        // Parameters change after preparing, so the ramps run with lengths derived from the odd
        // rate. The sine keeps its own 48000, so the input stays ordinary.
        setBandParams (p, 0, bell, 1000.0f, 6.0f, 1.0f);
        setBandParams (p, 1, lowCut, 100.0f, 0.0f, 0.7f, slope36);
        setBandParams (p, 2, highShelf, 5000.0f, -4.0f, 0.7f, slope12, side);
        setParam (p, "output", 3.0f);
        const auto out = render (p, 2, 2048, 512, sine (440.0, 48000.0));
        for (size_t i = 0; i < out.left.size(); ++i)
            ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << i;
    }
}
