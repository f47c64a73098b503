// The per-tick refresh: when it recomputes, what it reports, and the hidden-band rule.
#include "GraphTestSupport.h"

using namespace graphtest;

namespace
{
// Drives the graph tick by tick. The result of updateDisplay tells whether something changed, so
// many tests follow a change with a second tick that must report nothing.
struct UpdateTest : GraphFixture
{
    void analyzerOn (bool on) { setParam (processor, "analyzer", on ? 1.0f : 0.0f); }

    // A sine of about 993 Hz at 48 kHz on the processed left and right outputs (third and fourth value).
    void pushSine (int count, bool left = true, bool right = true)
    {
        // The phase restarts at 0 in each call. With 2048 frames per call, one full analysis
        // window, the newest frames are the same signal each time.
        for (int n = 0; n < count; ++n)
        {
            AnalyzerFrame frame;
            const auto x = (float) std::sin (0.13 * n);
            frame.values[2] = left ? x : 0.0f;
            frame.values[3] = right ? x : 0.0f;
            processor.analyzerFifo.push (frame);
        }
    }

    // A spectrum received, then held by switching the analyzer off.
    void freezeSpectrum()
    {
        analyzerOn (true);
        pushSine (2048);
        graph.updateDisplay();
        // The switch needs its own tick before the display is quiet. That tick keeps the path,
        // which is what later changes are compared with.
        analyzerOn (false);
        graph.updateDisplay();
    }

    // Applies the change, runs one tick that must report it, and tells whether any point moved
    // vertically. Just y is compared, since the points keep their x positions.
    bool pathChangedBy (const std::function<void()>& change)
    {
        const auto before = pathPoints (graph.spectrumPath);
        change();
        EXPECT_TRUE (graph.updateDisplay());
        const auto after = pathPoints (graph.spectrumPath);
        EXPECT_EQ (after.size(), before.size());
        bool changed = false;
        // A failed size check does not stop the function, so the loop is limited to the shorter
        // path.
        for (size_t i = 0; i < std::min (after.size(), before.size()); ++i)
            changed = changed || after[i].y != before[i].y;
        return changed;
    }
};

TEST_F (UpdateTest, QuietTickReportsNothing)
{
    // With the analyzer off, the spectrum cannot be the reason for a reported change.
    analyzerOn (false);
    EXPECT_TRUE (graph.updateDisplay()) << "first tick computes the curves";
    EXPECT_FALSE (graph.curvesDirty);
    EXPECT_FALSE (graph.updateDisplay());
}

TEST_F (UpdateTest, BandChangeSampleRateAndChannelCountMakeCurvesStale)
{
    analyzerOn (false);
    graph.updateDisplay();

    showBand (processor, 0, bell, 1000.0f, 3.0f);
    EXPECT_TRUE (graph.updateDisplay());
    // The tick stores the settings it drew from, and the next tick finds them equal and stays
    // quiet.
    EXPECT_EQ (graph.bandCache[0], processor.getBandSettings (0));
    EXPECT_FALSE (graph.updateDisplay());

    processor.currentSampleRate.store (96000.0);
    EXPECT_TRUE (graph.updateDisplay());
    EXPECT_DOUBLE_EQ (graph.curveSampleRate, 96000.0);
    EXPECT_FALSE (graph.updateDisplay());

    // Switches to one input and one output. The rate stays at 96 kHz, so the channel count is what
    // makes the curves stale.
    processor.setPlayConfigDetails (1, 1, 96000.0, 256);
    EXPECT_TRUE (graph.updateDisplay());
    EXPECT_TRUE (graph.curveMono);
}

TEST_F (UpdateTest, EnabledHiddenBandBecomesVisibleOutsideTheUndoHistory)
{
    analyzerOn (false);
    setParam (processor, Processor::bandParameterId (4, "enabled"), 1.0f);
    // Removes the enabling itself from the history, so that canUndo below can react just to what
    // the tick does.
    resetHistory();

    graph.updateDisplay();
    EXPECT_TRUE (processor.isBandVisible (4));
    // Brings any pending parameter change into the history before it is checked.
    processor.flushParameters();
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (UpdateTest, SpectrumAppearsOnlyAfterTheFirstSignal)
{
    analyzerOn (true);
    graph.updateDisplay();
    // An enabled analyzer without frames must not draw a line at the floor.
    EXPECT_TRUE (graph.spectrumPath.isEmpty()) << "no analysis yet";

    pushSine (2048);
    EXPECT_TRUE (graph.updateDisplay());
    EXPECT_TRUE (graph.spectrumReceived);
    EXPECT_EQ (pathPoints (graph.spectrumPath).size(), 361u);
}

TEST_F (UpdateTest, TiltToggleRebuildsAFrozenSpectrum)
{
    freezeSpectrum();
    ASSERT_FALSE (graph.updateDisplay());

    // Inverts the current value, so the test does not depend on the default tilt. No new frames
    // arrive, so the rebuild has to use the kept levels.
    EXPECT_TRUE (pathChangedBy ([this] { processor.analyzerTilt.store (! processor.analyzerTilt.load()); }));
    EXPECT_FALSE (graph.updateDisplay());
}

// The curves step reports a new rate anyway; the frozen spectrum must be redrawn for it too.
TEST_F (UpdateTest, SampleRateChangeRebuildsAFrozenSpectrum)
{
    freezeSpectrum();
    ASSERT_FALSE (graph.updateDisplay());

    // Doubling the rate doubles the width of a bin: 1 kHz moves from bin 42.7 to 21.3, so the same
    // levels give another line.
    EXPECT_TRUE (pathChangedBy ([this] { processor.currentSampleRate.store (96000.0); }));
    EXPECT_FALSE (graph.updateDisplay());
}

// Each output channel reaches the spectrum once: left alone and right alone read the same, both
// together 3 dB more (their powers add).
TEST_F (UpdateTest, SpectrumAddsThePowerOfBothChannels)
{
    analyzerOn (true);
    // Forty ticks let the level settle, since rises are smoothed and falls are limited in speed.
    // The 993 Hz tone is at bin 42.4, so bin 42 is read.
    const auto settledPeak = [this] (bool left, bool right) {
        for (int tick = 0; tick < 40; ++tick)
        {
            pushSine (2048, left, right);
            graph.updateDisplay();
        }
        return graph.analyzer.spectrum[42];
    };

    const float leftOnly = settledPeak (true, false);
    const float rightOnly = settledPeak (false, true);
    const float both = settledPeak (true, true);
    // Rules out a match between two levels that are merely both near the floor.
    EXPECT_GT (leftOnly, -20.0f);
    EXPECT_NEAR (rightOnly, leftOnly, 0.05f);
    // Equal powers added together double the power, which is 10 * log10 (2) = 3.01 dB.
    EXPECT_NEAR (both - leftOnly, 10.0f * std::log10 (2.0f), 0.05f);
}

TEST_F (UpdateTest, AnalyzerOffEmptiesTheRingEveryTick)
{
    analyzerOn (false);
    // More than one analysis window, so the ring must be emptied completely and not just read for
    // 2048 frames.
    pushSine (3000);
    graph.updateDisplay();
    EXPECT_EQ (processor.analyzerFifo.numReady(), 0);
    EXPECT_FALSE (graph.spectrumReceived);
}

TEST_F (UpdateTest, OpenCardIsRefreshedEachTick)
{
    analyzerOn (false);
    showBand (processor, 1, bell, 1000.0f, 0.0f);
    graph.showCard (1, { 100.0f, 100.0f });
    ASSERT_NE (graph.card, nullptr);
    EXPECT_EQ (graph.card->enableButton.getButtonText(), "Band On");

    // Changes the parameter behind the card's back, so the new text can come just from the tick.
    setParam (processor, Processor::bandParameterId (1, "enabled"), 0.0f);
    graph.updateDisplay();
    EXPECT_EQ (graph.card->enableButton.getButtonText(), "Bypassed");
}
} // namespace
