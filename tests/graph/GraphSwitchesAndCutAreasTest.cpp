// What the graph shows follows the analyzer switch and bypass at the next tick, and a cut band's
// area is shaded from its own curve, whatever its unused gain.
#include "GraphTestSupport.h"

using namespace graphtest;

namespace
{
struct SwitchTest : GraphFixture
{
    // One editor tick while the audio thread delivers a block of a tone.
    bool tickWithAudio()
    {
        for (int n = 0; n < 1600; ++n, ++sample)
        {
            AnalyzerFrame frame;
            frame.values[2] = frame.values[3] = 0.5f * (float) std::sin (0.07 * sample);
            processor.analyzerFifo.push (frame);
        }
        return graph.updateDisplay();
    }

    void settleQuietly()
    {
        for (int tick = 0; tick < 200 && graph.updateDisplay(); ++tick) {}
        ASSERT_FALSE (graph.updateDisplay()) << "the display did not settle";
    }

    // The processor's state with one parameter changed, as a preset or a host's project would bring it.
    juce::MemoryBlock stateWith (const juce::String& id, float value)
    {
        const float before = processor.parameters.getRawParameterValue (id)->load();
        setParam (processor, id, value);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        setParam (processor, id, before);
        return state;
    }

    long sample = 0;
};

TEST_F (SwitchTest, AnalyzerOffWhilePlayingRepaintsAtTheNextTickOnly)
{
    setParam (processor, "analyzer", 1.0f);
    for (int tick = 0; tick < 10; ++tick)
        tickWithAudio();
    ASSERT_TRUE (graph.spectrumReceived);

    setParam (processor, "analyzer", 0.0f);
    EXPECT_TRUE (tickWithAudio()) << "the frozen spectrum must go";
    EXPECT_FALSE (tickWithAudio()) << "nothing moves while the analyzer is off";

    setParam (processor, "analyzer", 1.0f);
    EXPECT_TRUE (graph.updateDisplay()) << "the kept spectrum comes back";
}

TEST_F (SwitchTest, EachSwitchRepaintsTheSettledGraphOnce)
{
    showBand (processor, 0, bell, 632.456f, 9.0f);

    struct Case
    {
        const char* what;
        const char* id;
        float value;
        bool throughState;
    };
    const Case cases[] {
        { "host sets bypass", "bypass", 1.0f, false },
        { "host clears bypass", "bypass", 0.0f, false },
        { "host switches the analyzer off", "analyzer", 0.0f, false },
        { "host switches the analyzer on", "analyzer", 1.0f, false },
        { "state load sets bypass", "bypass", 1.0f, true },
        { "state load switches the analyzer off", "analyzer", 0.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto state = stateWith (c.id, c.value);
        settleQuietly();

        if (c.throughState)
            processor.setStateInformation (state.getData(), (int) state.getSize());
        else
            setParam (processor, c.id, c.value);

        EXPECT_TRUE (graph.updateDisplay());
        EXPECT_FALSE (graph.updateDisplay());
    }
}

// A resize repaints at once, before the next tick rebuilds the spectrum for the new plot: the kept
// line is closed along the new bottom edge, so the grown part of the plot under it is filled.
TEST_F (SwitchTest, SpectrumAreaFollowsAResizeBeforeTheNextTick)
{
    setParam (processor, "analyzer", 1.0f);
    std::fill (std::begin (graph.analyzer.displaySpectrum), std::end (graph.analyzer.displaySpectrum), -30.0f);
    graph.rebuildSpectrumPath (false);
    snapshot (graph);

    graph.setSize (graphWidth, graphHeight + 100);
    const auto image = snapshot (graph);
    const auto filled = theme.panel.darker (0.025f).interpolatedWith (theme.textDim, 0.16f);
    // Between the old bottom (452) and the new one (552), away from grid lines and labels.
    EXPECT_LE (colourDistance (image.getPixelAt (290, 500), filled), 6) << image.getPixelAt (290, 500).toDisplayString (true);
}

struct CutAreaTest : GraphFixture
{
    // The fully shaded part of a selected band's area: the plot under the band colour at 0.22.
    juce::Colour shaded (int channel) const
    {
        return theme.panel.darker (0.025f).interpolatedWith (theme.getBandColour (channel), 0.22f);
    }
};

// Probes lie at -15 dB, off the grid lines, where each cut's curve is far below the plot.
TEST_F (CutAreaTest, CutAreasAreShadedFromTheirOwnCurveWhateverTheirGain)
{
    struct Case
    {
        const char* what;
        int type;
        float hz, gain, q;
        int slope;
        float probeHz;
    };
    const Case cases[] {
        { "new Low Cut, 12 dB/oct", lowCut, 300.0f, 0.0f, defaultQ, slope12, 70.0f },
        { "Low Cut that kept +12 dB", lowCut, 300.0f, 12.0f, defaultQ, slope12, 70.0f },
        { "Low Cut crossing 0 dB at its node", lowCut, 300.0f, 0.0f, 1.0f, slope12, 70.0f },
        { "High Cut, 48 dB/oct, kept -9 dB", highCut, 3000.0f, -9.0f, defaultQ, slope48, 12000.0f },
        { "High Cut, 18 dB/oct", highCut, 3000.0f, 0.0f, defaultQ, slope18, 14000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        showBand (processor, 0, c.type, c.hz, c.gain, stereo, c.q, c.slope);
        selected = 0;
        graph.curvesDirty = true;
        const auto image = snapshot (graph);

        const int x = (int) graph.frequencyToX (c.probeHz);
        const int y = (int) graph.dbToY (-15.0f);
        EXPECT_LE (colourDistance (image.getPixelAt (x, y), shaded (stereo)), 6)
            << "pixel " << image.getPixelAt (x, y).toDisplayString (true);
    }
}
} // namespace

namespace
{
// Where a cut's curve lies at a plot column, from the points of its path.
float curveYAt (const juce::Path& curve, float x)
{
    const auto points = pathPoints (curve);
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].x >= x)
        {
            const auto a = points[i - 1], b = points[i];
            return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
        }
    return points.empty() ? C : points.back().y;
}

// At every Q the stopband (between the centre line and the curve, two octaves past the node) is
// shaded: at three quarters of the way down it carries at least half of the area's full colour.
// A resonant cut's curve passes its node above 0 dB; its attenuated part must not fade out there.
TEST_F (CutAreaTest, TheStopbandIsShadedAtEveryQAndSlope)
{
    const float qs[] { 0.5f, defaultQ, 1.0f, 2.0f, 4.0f, 8.0f };
    const int slopes[] { slope12, slope48 };
    const struct { const char* name; int type; float hz, probeHz; } cuts[] {
        { "Low Cut", lowCut, 300.0f, 75.0f },
        { "High Cut", highCut, 3000.0f, 12000.0f },
    };
    const auto plotColour = theme.panel.darker (0.025f);
    const int full = colourDistance (shaded (stereo), plotColour);
    ASSERT_GT (full, 20);

    for (const auto& cut : cuts)
        for (const int slope : slopes)
            for (const float q : qs)
            {
                SCOPED_TRACE (juce::String (cut.name) + ", " + cutSlopeName (slope) + ", Q " + juce::String (q));
                showBand (processor, 0, cut.type, cut.hz, 0.0f, stereo, q, slope);
                selected = 0;
                graph.curvesDirty = true;
                const auto image = snapshot (graph);

                const float x = std::floor (graph.frequencyToX (cut.probeHz)) + 0.5f;
                const float depth = juce::jmin (curveYAt (graph.bandCurves[0], x), B);
                ASSERT_GT (depth - C, 40.0f) << "the probe lies in the stopband";
                int y = (int) (C + 0.75f * (depth - C));
                for (const int dB : { -18, -12, -6 })
                    if (std::abs (y - (int) graph.dbToY ((float) dB)) <= 2)
                        y -= 4; // off the grid line

                const auto pixel = image.getPixelAt ((int) x, y);
                EXPECT_GE (colourDistance (pixel, plotColour) * 2, full)
                    << "pixel " << pixel.toDisplayString (true) << " at (" << (int) x << ", " << y
                    << "), full shade " << shaded (stereo).toDisplayString (true);
            }
}
} // namespace
