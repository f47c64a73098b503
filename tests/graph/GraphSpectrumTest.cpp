// The spectrum analyzer: ring drain, FFT levels, smoothing and the spectrum path.
#include "GraphTestSupport.h"

using namespace graphtest;

namespace
{
constexpr double fs = 48000.0;

// Puts the same sample on both processed outputs. ASSERT_TRUE returns only from this helper, so
// after a full ring the calling test still runs on, marked as failed.
void pushFrames (AnalyzerFifo& fifo, int count, const std::function<float (int)>& sample)
{
    for (int n = 0; n < count; ++n)
    {
        AnalyzerFrame frame;
        frame.values[2] = frame.values[3] = sample (n);
        ASSERT_TRUE (fifo.push (frame));
    }
}

// One period is 48 samples at fs. Callers must pass a running index to keep the phase continuous.
float sine1k (int n) { return (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * n / fs); }

TEST (SpectrumAnalyzer, FullScaleSineSettlesNearMinus3DbAroundItsBins)
{
    AnalyzerFifo fifo;
    SpectrumAnalyzer analyzer;

    for (int tick = 0, n = 0; tick < 20; ++tick, n += 1600)
    {
        // 1600 samples are 33.33 periods, so restarting at 0 in each block would break the phase
        // and spread energy into the far bins checked below.
        pushFrames (fifo, 1600, [n] (int i) { return sine1k (n + i); });
        analyzer.pullFromFifo (fifo, fs, SpectrumAnalyzer::fallRate, true);
    }

    // 1 kHz lies between bins 42 (984 Hz) and 43 (1008 Hz).
    EXPECT_NEAR (analyzer.spectrum[42], -3.0f, 1.0f);
    // The tone sits at bin 42.67, two thirds of a bin from 42 and one third from 43. The two
    // levels therefore differ, and the 1 dB tolerance allows for it.
    EXPECT_NEAR (analyzer.spectrum[43], -3.0f, 1.0f);
    // Bins 200 (4688 Hz) and 5 (117 Hz) are far from the tone and must stay low.
    EXPECT_LT (analyzer.spectrum[200], -60.0f);
    EXPECT_LT (analyzer.spectrum[5], -60.0f);
    EXPECT_EQ (fifo.numReady(), 0);
}

TEST (SpectrumAnalyzer, OnlyTheNewest2048FramesAreReadButAllCountTowardTheFall)
{
    AnalyzerFifo fifo;
    SpectrumAnalyzer analyzer;
    // Starts at 0 dB so that the limited fall towards silence can be measured.
    std::fill (std::begin (analyzer.spectrum), std::end (analyzer.spectrum), 0.0f);

    // 2952 loud frames, then 2048 silent ones: the loud ones must be skipped unread.
    pushFrames (fifo, 2952, [] (int) { return 0.5f; });
    pushFrames (fifo, 2048, [] (int) { return 0.0f; });

    EXPECT_TRUE (analyzer.pullFromFifo (fifo, fs, 24.0f, true));
    EXPECT_EQ (fifo.numReady(), 0);
    // A single loud frame read into a history would make these counts nonzero.
    EXPECT_EQ (analyzer.nonZeroCount[0], 0);
    EXPECT_EQ (analyzer.nonZeroCount[1], 0);
    EXPECT_EQ (analyzer.pendingFrames, 0);

    // Silent target -120 dB, but 5000 frames at 48 kHz allow a fall of only 2.5 dB.
    EXPECT_FLOAT_EQ (analyzer.spectrum[0], -2.5f);
    // 5000 / 48000 s times 24 dB/s is 2.5 dB. Counting just the 2048 frames read would give about
    // 1.02 dB.
    EXPECT_FLOAT_EQ (analyzer.spectrum[700], -2.5f);
}

TEST (SpectrumAnalyzer, RiseIsSmoothedAndNothingNewMeansNoChange)
{
    AnalyzerFifo fifo;
    SpectrumAnalyzer analyzer;

    EXPECT_FALSE (analyzer.pullFromFifo (fifo, fs, 24.0f, true)) << "no frame, no analysis";

    pushFrames (fifo, 2048, sine1k);
    EXPECT_TRUE (analyzer.pullFromFifo (fifo, fs, 24.0f, true));
    // Solves level = 0.35 * old + 0.65 * target for the target, with old at the initial -120 dB. A
    // level of -43.95 dB gives -3 dB.
    const float target = (analyzer.spectrum[42] - 0.35f * -120.0f) / 0.65f;
    EXPECT_NEAR (target, -3.0f, 1.5f) << "one analysis moves 65 % of the way";
}

TEST (SpectrumAnalyzer, DisabledDrainsTheRingAndFreezesTheLevels)
{
    AnalyzerFifo fifo;
    SpectrumAnalyzer analyzer;
    analyzer.spectrum[10] = -40.0f;
    // A leftover count, set so that the drain can be seen to clear it.
    analyzer.pendingFrames = 77;
    pushFrames (fifo, 5000, [] (int) { return 0.25f; });

    EXPECT_FALSE (analyzer.pullFromFifo (fifo, fs, 24.0f, false));
    EXPECT_EQ (fifo.numReady(), 0);
    EXPECT_EQ (analyzer.pendingFrames, 0);
    EXPECT_EQ (analyzer.nonZeroCount[0], 0) << "nothing reaches the histories";
    EXPECT_FLOAT_EQ (analyzer.spectrum[10], -40.0f);
}

TEST (SpectrumAnalyzer, DisplayFollowsWithFixedStepAndSnapsWhenClose)
{
    SpectrumAnalyzer analyzer;
    std::fill (std::begin (analyzer.spectrum), std::end (analyzer.spectrum), 0.0f);

    EXPECT_TRUE (analyzer.smoothDisplay());
    // One step covers 73.64 % of the gap from the initial -120 dB to 0 dB, reaching about -31.6
    // dB.
    EXPECT_NEAR (analyzer.displaySpectrum[0], -120.0f + 0.73640287f * 120.0f, 1.0e-3f);

    // A plain step from -0.015 would leave about -0.004 dB. The snap lands on 0 exactly, and the
    // false result lets the caller stop repainting.
    std::fill (std::begin (analyzer.displaySpectrum), std::end (analyzer.displaySpectrum), -0.015f);
    EXPECT_FALSE (analyzer.smoothDisplay());
    EXPECT_FLOAT_EQ (analyzer.displaySpectrum[500], 0.0f);
}

TEST (SpectrumAnalyzer, HannWindowIsSymmetric)
{
    SpectrumAnalyzer analyzer;
    EXPECT_FLOAT_EQ (analyzer.window[0], 0.0f);
    EXPECT_FLOAT_EQ (analyzer.window[2047], 0.0f);
    EXPECT_NEAR (analyzer.window[1023], 1.0f, 1.0e-5f);
    // Both ends being zero means a period of 2047 samples: the sum is 2048 / 2 - 0.5 = 1023.5,
    // while a periodic window would give 1024. The peak falls between samples 1023 and 1024, hence
    // the tolerance above.
    EXPECT_NEAR (analyzer.windowSum, 1023.5f, 0.05f);
}

struct SpectrumPathTest : GraphFixture
{
    void flatDisplay (float level)
    {
        std::fill (std::begin (graph.analyzer.displaySpectrum), std::end (graph.analyzer.displaySpectrum), level);
    }

    // Expected height of a level: 0 dB lies at the plot's top, -range and anything lower at its
    // bottom. For -30 dB and a range of 100, y is 452 - 0.7 * 414 = 162.2.
    static float yFor (float level, float range) { return B - (juce::jlimit (-range, 0.0f, level) + range) / range * H; }
};

TEST_F (SpectrumPathTest, TiltPivotsAt1kHzAndFloorsDiffer)
{
    flatDisplay (-30.0f);
    graph.rebuildSpectrumPath (false);
    auto raw = pathPoints (graph.spectrumPath);
    // Stops before front, back or a fixed index is used on a path of another size.
    ASSERT_EQ (raw.size(), 361u);
    EXPECT_FLOAT_EQ (raw.front().x, L);
    EXPECT_NEAR (raw.back().x, R, 1.0e-3f);
    EXPECT_NEAR (raw.front().y, yFor (-30.0f, 100.0f), 0.01f);
    EXPECT_NEAR (raw.back().y, yFor (-30.0f, 100.0f), 0.01f);

    graph.rebuildSpectrumPath (true);
    auto tilt = pathPoints (graph.spectrumPath);
    // 4.5 dB/oct from 1 kHz: 20 Hz is 5.64 octaves below (-25.4 dB), 20 kHz 4.32 above (+19.4 dB).
    EXPECT_NEAR (tilt.front().y, yFor (-30.0f - 25.3966f, 90.0f), 0.02f);
    EXPECT_NEAR (tilt.back().y, yFor (-30.0f + 19.4485f, 90.0f), 0.02f);
    // Points are spaced evenly in log frequency, so index 180 of 0 to 360 is the middle, 632 Hz.
    // The tilt there is -2.97 dB.
    EXPECT_NEAR (tilt[180].y, yFor (-30.0f + 4.5f * std::log2 (632.456f / 1000.0f), 90.0f), 0.02f);

    // Index 240 is 2 kHz, one octave above the pivot. The tilt lifts -95 to -90.5 dB, still under
    // the -90 dB floor, while the untilted -95 dB stays 5 dB above its own floor.
    flatDisplay (-95.0f);
    graph.rebuildSpectrumPath (true);
    EXPECT_FLOAT_EQ (pathPoints (graph.spectrumPath)[240].y, B) << "below the -90 dB floor";
    graph.rebuildSpectrumPath (false);
    EXPECT_LT (pathPoints (graph.spectrumPath)[240].y, B) << "above the -100 dB floor";
}

TEST_F (SpectrumPathTest, InterpolatesBetweenBinsAndClampsAtNyquist)
{
    // The other bins sit on the floor, so reading a wrong bin shows up as a much lower point.
    flatDisplay (-100.0f);
    graph.analyzer.displaySpectrum[928] = -20.0f;
    graph.analyzer.displaySpectrum[929] = -40.0f;
    processor.currentSampleRate.store (44100.0);
    graph.rebuildSpectrumPath (false);

    // 20 kHz at 44.1 kHz is bin 928.798: 80 % of the way from -20 to -40 dB.
    const float level = -20.0f + (-40.0f + 20.0f) * (float) (20000.0 * 2048.0 / 44100.0 - 928.0);
    EXPECT_NEAR (pathPoints (graph.spectrumPath).back().y, yFor (level, 100.0f), 0.05f);

    flatDisplay (-100.0f);
    graph.analyzer.displaySpectrum[1024] = -10.0f;
    // At this rate 20 kHz would be bin 1857.6, far past Nyquist at bin 1024, so the lookup must
    // stop at that last bin.
    processor.currentSampleRate.store (22050.0);
    graph.rebuildSpectrumPath (false);
    EXPECT_NEAR (pathPoints (graph.spectrumPath).back().y, yFor (-10.0f, 100.0f), 0.01f) << "above 11025 Hz: bin 1024";
}
} // namespace
