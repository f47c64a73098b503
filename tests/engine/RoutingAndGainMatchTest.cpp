/*
 * Renders tones through a Processor and judges the output samples. The routing tests play one
 * signal through processors that differ in their band's channel mode and compare the results
 * sample by sample. The gain-match tests play several seconds so that a slowly moving factor can
 * settle, then measure the RMS level near the end. Where a test renders one processor repeatedly,
 * each call builds on what the previous one left, so the order and length of the calls matter.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

using namespace orvektamlo;
using namespace tamlotest;

namespace
{
constexpr double fs = 48000.0;

// A processor with one enabled band, ready to play.
std::unique_ptr<Processor> oneBand (int type, int channel, float gain = 9.0f)
{
    auto p = std::make_unique<Processor>();
    setBandParams (*p, 0, type, 1000.0f, gain, 1.0f, 0, channel);
    p->prepareToPlay (fs, 256);
    return p;
}

void expectSame (const std::vector<float>& a, const std::vector<float>& b, float tolerance, const char* what)
{
    ASSERT_EQ (a.size(), b.size());
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    EXPECT_LE (worst, tolerance) << what;
}

auto stereoPair (float leftScale, float rightScale)
{
    // Equal scales leave no difference between the channels, opposite scales leave no sum, and a
    // scale of 0 silences one side. The 1000 Hz part sits on the band's frequency, so the band
    // clearly changes it.
    return [=] (int ch, int n) {
        const float v = 0.3f * (float) std::sin (2.0 * pi * 1000.0 * n / fs) + 0.2f * (float) std::sin (2.0 * pi * 170.0 * n / fs);
        return ch == 0 ? leftScale * v : rightScale * v;
    };
}
} // namespace

TEST (Routing, MonoBlocks)
{
    auto input = [] (int, int n) { return 0.4f * (float) std::sin (2.0 * pi * 1000.0 * n / fs); };

    auto side = oneBand (bell, ChannelMode::side);
    auto sideOut = render (*side, 1, 2048, 256, input);
    for (int n = 0; n < 2048; ++n)
        ASSERT_EQ (sideOut.left[(size_t) n], input (0, n)) << "a Side band does nothing on a mono signal";

    auto stereoBand = oneBand (bell, ChannelMode::stereo);
    auto midBand = oneBand (bell, ChannelMode::mid);
    const auto expected = render (*stereoBand, 1, 2048, 256, input);
    expectSame (render (*midBand, 1, 2048, 256, input).left, expected.left, 0.0f, "Mid acts like Stereo in mono");
    // The Side output equals the input, so it serves as the unboosted level. A 9 dB boost is a
    // factor of about 2.82 at 1000 Hz, well above 1.5, and starting at sample 1024 skips the
    // filter's onset.
    EXPECT_GT (rms (expected.left, 1024, 2048), 1.5 * rms (sideOut.left, 1024, 2048)) << "and it does boost";
}

TEST (Routing, StereoBlocks)
{
    // Identical channels: no difference signal, so Side leaves them alone and Mid equals Stereo.
    auto side = oneBand (bell, ChannelMode::side);
    auto same = stereoPair (1.0f, 1.0f);
    const auto sideOut = render (*side, 2, 2048, 256, same);
    for (int n = 0; n < 2048; ++n)
        ASSERT_NEAR (sideOut.left[(size_t) n], same (0, n), 1e-7f);

    auto mid = oneBand (bell, ChannelMode::mid);
    auto stereo = oneBand (bell, ChannelMode::stereo);
    const auto stereoOut = render (*stereo, 2, 2048, 256, same);
    const auto midOut = render (*mid, 2, 2048, 256, same);
    expectSame (midOut.left, stereoOut.left, 2e-6f, "Mid on a centred signal");
    expectSame (midOut.right, stereoOut.right, 2e-6f, "Mid on a centred signal");

    // Opposite channels: all difference, so Mid leaves them alone and Side equals Stereo.
    auto opposite = stereoPair (1.0f, -1.0f);
    auto mid2 = oneBand (bell, ChannelMode::mid);
    auto side2 = oneBand (bell, ChannelMode::side);
    auto stereo2 = oneBand (bell, ChannelMode::stereo);
    const auto midOpp = render (*mid2, 2, 2048, 256, opposite);
    for (int n = 0; n < 2048; ++n)
        ASSERT_NEAR (midOpp.right[(size_t) n], opposite (1, n), 1e-7f);
    const auto stereoOpp = render (*stereo2, 2, 2048, 256, opposite);
    expectSame (render (*side2, 2, 2048, 256, opposite).left, stereoOpp.left, 2e-6f, "Side on an out-of-phase signal");
}

TEST (Routing, StereoBandTreatsChannelsIndependently)
{
    auto p = oneBand (bell, ChannelMode::stereo);
    auto leftOnly = render (*p, 2, 1024, 256, stereoPair (1.0f, 0.0f));
    for (float v : leftOnly.right)
        ASSERT_EQ (v, 0.0f);
}

// Gain match settles on the factor that undoes the equalizer's power change.
struct GainMatchCase
{
    const char* name;
    float bandGainDb;
    int boostingBands;
    // Linear amplitude factor: +6.02 dB doubles the amplitude and needs 0.5. Two such bands would
    // need 0.25 but are held at 0.5, and two at -9 dB would need about 7.9 but are held at 2.
    double expectedFactor;
};

class GainMatch : public ::testing::TestWithParam<GainMatchCase> {};

TEST_P (GainMatch, SettlesOnTheInverseLevelChange)
{
    const auto c = GetParam();
    Processor p;
    for (int b = 0; b < c.boostingBands; ++b)
        setBandParams (p, b, bell, 1000.0f, c.bandGainDb, 0.3f);
    setParam (p, "gainMatch", 1.0f);
    p.prepareToPlay (fs, 512);

    // At the 1.2 s time constant that SwitchingOffReturnsToExactlyUnity expects, 12 s leaves about
    // e^-10 of the way to go, far inside the 0.2 % tolerance.
    const int seconds = 12;
    auto out = render (p, 2, seconds * (int) fs, 512, sine (1000.0, fs, 0.25f));
    // 4800 samples are 0.1 s, or 100 whole periods of 1000 Hz, so the RMS does not depend on the
    // phase at which the window starts.
    const size_t end = out.left.size(), start = end - 4800;
    const double inputRms = 0.25 / std::sqrt (2.0);
    // The gain is read back from the parameter, since the stored value may differ slightly from
    // the one asked for. Dividing by it leaves the match factor alone.
    const double eqGain = std::pow (10.0, c.boostingBands * (double) p.parameters.getRawParameterValue ("band1_gain")->load() / 20.0);
    EXPECT_NEAR (rms (out.left, start, end) / (inputRms * eqGain), c.expectedFactor, 2e-3 * c.expectedFactor);
}

INSTANTIATE_TEST_SUITE_P (Levels, GainMatch, ::testing::Values (
    GainMatchCase { "FourTimesThePower", 6.02f, 1, 0.5 },
    GainMatchCase { "SixteenTimesIsHeldAtTheLimit", 6.02f, 2, 0.5 },
    GainMatchCase { "AQuarterOfThePower", -6.02f, 1, 2.0 },
    GainMatchCase { "FarBelowIsHeldAtTheOtherLimit", -9.0f, 2, 2.0 },
    GainMatchCase { "ThreeDecibels", 3.0f, 1, std::pow (10.0, -3.0 / 20.0) }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (GainMatchBehaviour, SilenceHoldsTheLastFactor)
{
    Processor p;
    setBandParams (p, 0, bell, 1000.0f, 6.02f, 0.3f);
    setParam (p, "gainMatch", 1.0f);
    p.prepareToPlay (fs, 512);
    render (p, 2, 10 * (int) fs, 512, sine (1000.0, fs, 0.25f));
    render (p, 2, 10 * (int) fs, 512, [] (int, int) { return 0.0f; });

    // Once the signal returns, the level is matched straight away.
    auto back = render (p, 2, 4800, 512, sine (1000.0, fs, 0.25f));
    // The window covers 50 to 100 ms after the signal returns, too short to settle anew. A factor
    // that had drifted to 1 during the silence would give a ratio near 2.
    EXPECT_NEAR (rms (back.left, 2400, 4800) / (0.25 / std::sqrt (2.0)), 1.0, 0.01);
}

TEST (GainMatchBehaviour, SwitchingOffReturnsToExactlyUnity)
{
    Processor matched, plain;
    for (auto* p : { &matched, &plain })
    {
        setBandParams (*p, 0, bell, 1000.0f, 6.02f, 0.3f);
        p->prepareToPlay (fs, 512);
    }
    setParam (matched, "gainMatch", 1.0f);
    render (matched, 2, 6 * (int) fs, 512, sine (1000.0, fs, 0.25f));
    render (plain, 2, 6 * (int) fs, 512, sine (1000.0, fs, 0.25f));

    setParam (matched, "gainMatch", 0.0f);
    auto halfway = render (matched, 2, (int) (1.2 * fs), 512, sine (1000.0, fs, 0.25f));
    auto reference = render (plain, 2, (int) (1.2 * fs), 512, sine (1000.0, fs, 0.25f));
    const double ratio = rms (halfway.left, halfway.left.size() - 4800, halfway.left.size())
                       / rms (reference.left, reference.left.size() - 4800, reference.left.size());
    // At switch-off the factor is close to 0.5, so its distance to 1 shrinks from 0.5 to about
    // 0.18 and the ratio reaches 0.816. The tolerance also covers measuring over the last 0.1 s
    // rather than at its end.
    EXPECT_NEAR (ratio, 1.0 - 0.5 * std::exp (-1.0), 0.02) << "one 1.2 s time constant on the way back";

    // Long after: the factor has snapped to exactly 1, so the output is bit-identical.
    render (matched, 2, 30 * (int) fs, 512, sine (1000.0, fs, 0.25f));
    // The plain processor plays the same lengths, since a bit-for-bit comparison needs both
    // filters to have seen the same input.
    render (plain, 2, 30 * (int) fs, 512, sine (1000.0, fs, 0.25f));
    const auto a = render (matched, 2, 2048, 512, sine (1000.0, fs, 0.25f));
    const auto b = render (plain, 2, 2048, 512, sine (1000.0, fs, 0.25f));
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

TEST (GainMatchBehaviour, OutputGainActsAfterTheMatch)
{
    Processor p;
    setBandParams (p, 0, bell, 1000.0f, 6.02f, 0.3f);
    setParam (p, "gainMatch", 1.0f);
    setParam (p, "output", -6.0f);
    p.prepareToPlay (fs, 512);
    auto out = render (p, 2, 12 * (int) fs, 512, sine (1000.0, fs, 0.25f));
    const double outputGain = std::pow (10.0, p.parameters.getRawParameterValue ("output")->load() / 20.0);
    // If the match measured the level after the output gain, it would cancel the -6 dB and the
    // result would be about 0.177 instead of 0.089.
    EXPECT_NEAR (rms (out.left, out.left.size() - 4800, out.left.size()), outputGain * 0.25 / std::sqrt (2.0), 1e-3);
}
