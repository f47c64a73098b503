/*
 * Checks an EQ band's filter through its coefficients, its computed frequency response and the
 * samples it puts out. The two main helpers turn band settings into a designed filter, which the
 * tests then read through its public fields or run one sample at a time. The filter's memory is
 * held per channel and section, and copying a filter copies that memory too, which lets a test run
 * a copy without disturbing the original. The guard tests feed a running filter extreme input and
 * look at both the output and the memory left behind.
 */
#include "engine/BandFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace orvektamlo;

namespace
{
constexpr double pi = 3.14159265358979323846;

// The defaults give a 0 dB band at the lowest slope index, so a test spells out only what it
// varies. The channel is not set here and keeps what BandSettings gives it.
BandSettings band (int type, float hz, float gain = 0.0f, float q = defaultQ, int slope = 0)
{
    BandSettings s;
    s.enabled = true;
    s.type = type;
    s.hz = hz;
    s.gain = gain;
    s.q = q;
    s.slope = slope;
    return s;
}

// Designs a new filter, so its memory has seen no samples yet. A test at another sample rate must
// pass it here and again to the response calls, which take their own fs.
BandFilter designed (const BandSettings& s, double fs = 48000.0)
{
    BandFilter f;
    f.design (s, fs);
    return f;
}

// The response measured from the running filter: DFT of its impulse response.
std::complex<double> measuredResponse (BandFilter f, double hz, double fs, int length)
{
    // The filter came in by value, so this run leaves the caller's state alone. It has to arrive
    // with cleared state, or old history would be added to the impulse response.
    std::complex<double> sum = 0.0;
    for (int n = 0; n < length; ++n)
    {
        // Only sample 0 is 1, so y is the impulse response at n. Whatever still rings after the
        // last sample is cut off, so length must cover the decay.
        const double y = f.processSample (n == 0 ? 1.0 : 0.0, 0);
        sum += y * std::polar (1.0, -2.0 * pi * hz * n / fs);
    }
    return sum;
}
} // namespace

TEST (BandFilterDesign, CornerFrequencyIsLimitedBelowNyquist)
{
    struct Case { double fs; float hz; double expectedFc; };
    const Case cases[] {
        { 48000.0, 20000.0f, 20000.0 },   // fmax 22800: unchanged
        { 32000.0, 20000.0f, 15200.0 },   // 0.475 fs
        { 44100.0, 20000.0f, 20000.0 },
        { 44100.0, 21000.0f, 20947.5 },   // the limit itself at 44.1 kHz
        { 192000.0, 40000.0f, 30000.0 },  // never above 30 kHz
        { 48000.0, 5.0f, 10.0 },          // never below 10 Hz
        { 48000.0, std::numeric_limits<float>::quiet_NaN(), 10.0 },
    };

    for (const auto& c : cases)
    {
        // For a bell, g is tan(pi * fc / fs), so the coefficient reveals the limited corner. At 32
        // kHz a 20 kHz band is held at 0.475 * 32000 = 15200 Hz, which gives g = tan(0.475 pi),
        // about 12.7.
        const auto f = designed (band (bell, c.hz, 3.0f), c.fs);
        const double gBell = std::tan (pi * c.expectedFc / c.fs);
        EXPECT_NEAR (f.sections[0].g, gBell, 1e-12) << c.fs << " Hz, band at " << c.hz;
    }
}

TEST (BandFilterDesign, GainsHitTheirNominalValues)
{
    // Each type is read where its gain is fully reached: the bell at its centre, the low shelf at
    // 0 Hz, the high shelf at Nyquist.
    const double fs = 48000.0;
    EXPECT_NEAR (designed (band (bell, 1000.0f, 18.0f, 2.0f)).magnitudeDb (1000.0, fs), 18.0, 1e-9);
    EXPECT_NEAR (designed (band (bell, 1000.0f, -7.5f, 0.5f)).magnitudeDb (1000.0, fs), -7.5, 1e-9);
    EXPECT_NEAR (designed (band (lowShelf, 300.0f, -12.0f)).magnitudeDb (0.0, fs), -12.0, 1e-9);
    EXPECT_NEAR (designed (band (highShelf, 3000.0f, 6.0f)).magnitudeDb (fs / 2.0, fs), 6.0, 1e-9);
    // Shelves reach half their gain at the corner.
    EXPECT_NEAR (designed (band (lowShelf, 300.0f, -12.0f)).magnitudeDb (300.0, fs), -6.0, 0.05);
    EXPECT_NEAR (designed (band (highShelf, 3000.0f, 6.0f)).magnitudeDb (3000.0, fs), 3.0, 0.05);
}

TEST (BandFilterDesign, ZeroGainBellAndShelvesPassUnchanged)
{
    for (int type : { (int) bell, (int) lowShelf, (int) highShelf })
    {
        auto f = designed (band (type, 700.0f, 0.0f, 3.0f));
        // With m0 = 1 and the other two at 0 the output is the input itself, which is why the
        // samples below are compared exactly and not within a tolerance.
        EXPECT_EQ (f.sections[0].m0, 1.0);
        EXPECT_EQ (f.sections[0].m1, 0.0);
        EXPECT_EQ (f.sections[0].m2, 0.0);

        for (int n = 0; n < 200; ++n)
        {
            // Squaring n makes the sine sweep upwards, so more than a single tone is tried.
            const double x = std::sin (0.01 * n * n);
            EXPECT_EQ (f.processSample (x, 0), x);
        }
        EXPECT_NE (f.state[0][0].ic1, 0.0) << "integrators keep running, ready for a gain change";
    }
}

TEST (BandFilterDesign, CutSlopesUseTheRightSectionsAndQs)
{
    struct Case { int slope; float q; int sections; bool onePole; std::vector<double> qs; };
    // The user's Q counts relative to 0.7071, here a factor of about 1.98, and scales only the
    // last section. At slope48 and Q 1.4 the final Q becomes 2.562915 * 1.98, about 5.07, while
    // the first three stay put.
    const double userScale = 1.4 / 0.70710678;
    const Case cases[] {
        { slope12, defaultQ, 1, false, { 0.70710677 } },
        { slope12, 2.5f, 1, false, { 2.5 } },
        { slope18, defaultQ, 1, true, { 0.70710677 / 0.70710678 } },
        { slope18, 1.4f, 1, true, { userScale } },
        { slope24, defaultQ, 2, false, { 0.541196, 1.306563 } },
        { slope36, defaultQ, 3, false, { 0.517638, 0.707107, 1.931852 } },
        { slope48, defaultQ, 4, false, { 0.509796, 0.601345, 0.899976, 2.562915 } },
        { slope48, 1.4f, 4, false, { 0.509796, 0.601345, 0.899976, 2.562915 * userScale } },
    };

    for (int type : { (int) lowCut, (int) highCut })
        for (const auto& c : cases)
        {
            const auto f = designed (band (type, 500.0f, 0.0f, c.q, c.slope));
            ASSERT_EQ (f.numSections, c.sections);
            EXPECT_EQ (f.hasOnePole, c.onePole);
            if (c.onePole)
            {
                // The 18 dB slope is one second-order section plus a first-order stage, and that
                // stage must cut in the same direction.
                EXPECT_EQ (f.onePoleHighpass, type == lowCut);
            }

            for (int i = 0; i < c.sections; ++i)
                EXPECT_NEAR (1.0 / f.sections[i].k, c.qs[(size_t) i], 2e-6) << "slope " << c.slope << " section " << i;
        }
}

TEST (BandFilterDesign, NonCutTypesIgnoreTheSlope)
{
    // Settings carry a slope whatever the type, so one left over from a cut must not add sections
    // to a bell or shelf.
    for (int type : { (int) bell, (int) lowShelf, (int) highShelf })
        for (int slope = 0; slope < 5; ++slope)
        {
            const auto f = designed (band (type, 500.0f, 4.0f, 1.0f, slope));
            EXPECT_EQ (f.numSections, 1);
            EXPECT_FALSE (f.hasOnePole);
        }
}

TEST (BandFilterDesign, QIsClampedBetweenPointOneAndTwenty)
{
    // k is 1 / Q: a Q of 0.05 is raised to 0.1 and gives 10, and the ceiling of 20 gives 0.05.
    EXPECT_DOUBLE_EQ (designed (band (lowCut, 500.0f, 0.0f, 0.05f)).sections[0].k, 10.0);
    // 48 dB/oct with Q 12 puts the last section far above 20.
    EXPECT_DOUBLE_EQ (designed (band (lowCut, 500.0f, 0.0f, 12.0f, slope48)).sections[3].k, 0.05);
    // NaN ends at the lower limit, not at the default Q.
    EXPECT_DOUBLE_EQ (designed (band (lowCut, 500.0f, 0.0f, std::numeric_limits<float>::quiet_NaN())).sections[0].k, 10.0);
}

TEST (BandFilterDesign, NonFiniteGainFallsBackToMinus48)
{
    // Infinity is not held at some highest boost: the band turns into a deep cut instead.
    const auto f = designed (band (bell, 1000.0f, std::numeric_limits<float>::infinity(), 1.0f));
    EXPECT_NEAR (f.magnitudeDb (1000.0, 48000.0), -48.0, 1e-9);
}

TEST (BandFilterDesign, DefaultFilterPassesThrough)
{
    BandFilter f;
    for (double x : { 0.25, -1.0, 3.5 })
        EXPECT_EQ (f.processSample (x, 1), x);
    EXPECT_EQ (f.channel, (int) stereo);
    EXPECT_EQ (f.numSections, 1);
}

// The transfer functions the editor draws must be exactly what the processing does.
TEST (BandFilterResponse, MatchesTheRunningFilter)
{
    const BandSettings designs[] {
        band (bell, 1000.0f, 9.0f, 3.0f),
        band (lowShelf, 200.0f, -8.0f, 0.9f),
        band (highShelf, 6000.0f, 5.0f, 1.5f),
        band (lowCut, 150.0f, 0.0f, defaultQ, slope18),
        band (highCut, 4000.0f, 0.0f, 2.0f, slope48),
        band (lowCut, 80.0f, 0.0f, 1.0f, slope36),
        band (highCut, 12000.0f, 0.0f, defaultQ, slope18),
    };

    for (const auto& s : designs)
    {
        const auto f = designed (s);
        for (double hz : { 30.0, 150.0, 1000.0, 4000.0, 15000.0 })
        {
            const auto expected = f.response (hz, 48000.0);
            // 65536 samples are about 1.37 s at 48 kHz, enough for these filters to ring out. The
            // difference is taken between complex numbers, so a wrong phase fails as well as a
            // wrong level.
            const auto measured = measuredResponse (f, hz, 48000.0, 1 << 16);
            EXPECT_NEAR (std::abs (measured - expected), 0.0, 1e-6 * std::max (1.0, std::abs (expected)))
                << "type " << s.type << " slope " << s.slope << " at " << hz << " Hz";
        }
    }
}

TEST (BandFilterResponse, CutSlopesFallAtTheirRate)
{
    const double fs = 96000.0;
    const int expectedDbPerOctave[] { 12, 18, 24, 36, 48 };
    for (int slope = 0; slope < 5; ++slope)
    {
        // An octave well below the corner, where the slope has reached its asymptote.
        const auto f = designed (band (lowCut, 2000.0f, 0.0f, defaultQ, slope), fs);
        const double fall = f.magnitudeDb (200.0, fs) - f.magnitudeDb (100.0, fs);
        EXPECT_NEAR (fall, expectedDbPerOctave[slope], 0.3) << "slope " << slope;
        // -3.0103 dB is 10 * log10(1/2): half power at the corner, however many sections the slope
        // uses.
        EXPECT_NEAR (f.magnitudeDb (2000.0, fs), -3.0103, 0.001) << "Butterworth alignment at the default Q";
    }
}

TEST (BandFilterGuards, DivergingSectionsClearThemselves)
{
    for (int type : { (int) bell, (int) lowCut, (int) highShelf })
    {
        auto f = designed (band (type, 500.0f, 6.0f, defaultQ, slope12));
        // Leaves something in the integrators, so the zeros checked below come from the guard and
        // not from an unused filter.
        f.processSample (0.5, 0);
        // 1e200 is a finite number, so checking the input for NaN and infinity alone would let it
        // through.
        EXPECT_EQ (f.processSample (1e200, 0), 0.0);
        EXPECT_EQ (f.state[0][0].ic1, 0.0);
        EXPECT_EQ (f.state[0][0].ic2, 0.0);
        EXPECT_TRUE (std::isfinite (f.processSample (0.5, 0))) << "recovers on the next sample";
    }
}

TEST (BandFilterGuards, ADivergingOnePoleFeedsSilenceToTheNextSection)
{
    auto f = designed (band (highCut, 500.0f, 0.0f, defaultQ, slope18));
    f.processSample (0.5, 0);
    f.processSample (0.25, 0);

    // Copied after the warm-up, so its section holds the same history. Without the one-pole, the
    // 0.0 reaches the section directly, just as it must when the one-pole clears itself.
    auto withoutOnePole = f;
    withoutOnePole.hasOnePole = false;
    const double expected = withoutOnePole.processSample (0.0, 0);

    EXPECT_EQ (f.processSample (1e200, 0), expected);
    EXPECT_EQ (f.onePoleState[0], 0.0);
    EXPECT_EQ (f.state[0][0].ic1, withoutOnePole.state[0][0].ic1);
}

TEST (BandFilterGuards, NonFiniteInputClearsInsteadOfPoisoning)
{
    auto f = designed (band (bell, 1000.0f, 6.0f, 1.0f));
    EXPECT_EQ (f.processSample (std::numeric_limits<double>::quiet_NaN(), 1), 0.0);
    // A NaN left in the state would come out again here, even with silent input.
    EXPECT_EQ (f.processSample (0.0, 1), 0.0);
    EXPECT_EQ (f.state[1][0].ic1, 0.0);
}

TEST (BandFilterGuards, DecayingStatesFlushToExactZero)
{
    auto f = designed (band (lowCut, 40.0f, 0.0f, defaultQ, slope18));
    f.processSample (1.0, 0);
    int n = 0;
    // Two million samples are about 42 s at 48 kHz, a bound that keeps a failing run from looping
    // forever. Plain exponential decay would pass through subnormal numbers, which many processors
    // handle slowly.
    for (; n < 2'000'000; ++n)
    {
        f.processSample (0.0, 0);
        if (f.state[0][0].ic1 == 0.0 && f.state[0][0].ic2 == 0.0 && f.onePoleState[0] == 0.0)
            break;
    }
    EXPECT_LT (n, 2'000'000) << "the integrators must reach exactly 0";

    for (int i = 0; i < 1000; ++i)
    {
        const double y = f.processSample (0.0, 0);
        EXPECT_EQ (y, 0.0);
        ASSERT_NE (std::fpclassify (f.state[0][0].ic1), FP_SUBNORMAL);
    }
}

TEST (BandFilterChannels, ChannelsKeepSeparateStates)
{
    auto f = designed (band (bell, 1000.0f, 12.0f, 2.0f));
    f.processSample (1.0, 0);
    // The first index of state is the channel, the second the section.
    EXPECT_EQ (f.state[1][0].ic1, 0.0);
    EXPECT_EQ (f.processSample (0.0, 1), 0.0);
}
