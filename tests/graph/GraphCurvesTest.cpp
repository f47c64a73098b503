// Response curves: the same design as the audio path, the combined curve of the selected channel.
#include "GraphTestSupport.h"

using namespace graphtest;

namespace
{
// Expected curves are computed here from BandFilter and the axis formulas, so the graph's paths
// are compared with values that do not come from the graph itself.
struct CurvesTest : GraphFixture
{
    // Expected y of the curve points from independently designed filters.
    std::vector<float> expectedYs (const std::function<std::complex<double> (double hz)>& response, int n)
    {
        std::vector<float> ys;
        // Both ends are included, so n = 820 gives 821 points.
        for (int i = 0; i <= n; ++i)
        {
            // Equal steps in i are equal ratios in frequency: i = 0 gives 20 Hz, i = n / 2 about
            // 632 Hz and i = n 20 kHz.
            const double hz = 20.0 * std::pow (1000.0, (double) i / n);
            // The lower bound keeps the logarithm finite when the response is zero; 1.0e-9 is -180
            // dB.
            const double dB = 20.0 * std::log10 (std::max (std::abs (response (hz)), 1.0e-9));
            // The plot height spans 36 dB. Values are not limited to the plot, so -180 dB lies 5 *
            // H below the centre line.
            ys.push_back ((float) (C - dB * H / 36.0));
        }
        return ys;
    }

    static BandFilter designed (const BandSettings& s, double fs)
    {
        BandFilter f;
        f.design (s, fs);
        return f;
    }

    void expectCurve (const juce::Path& path, const std::vector<float>& ys, const char* what)
    {
        const auto points = pathPoints (path);
        // Guards the indexing below. A failed ASSERT leaves this helper but not the test that
        // called it.
        ASSERT_EQ (points.size(), ys.size()) << what;
        // Checks every 41st point. With 821 points this ends exactly on the last one, since 20 *
        // 41 = 820; the check after the loop covers the end for other lengths.
        for (size_t i = 0; i < ys.size(); i += 41)
            EXPECT_NEAR (points[i].y, ys[i], 0.05f) << what << " point " << i;
        EXPECT_NEAR (points.back().y, ys.back(), 0.05f) << what;
    }
};

TEST_F (CurvesTest, PointCountFollowsPlotWidthWithinLimits)
{
    struct Case { int graphWidth; size_t points; };
    // The plot is 96 px narrower than the graph, and the curve has one point more than the plot
    // width held within 200 to 900. So 916 gives 820 + 1, 200 gives 104 and thus 200 + 1, and 1096
    // gives 1000 and thus 900 + 1.
    const Case cases[] { { 916, 821 }, { 200, 201 }, { 1096, 901 }, { 1400, 901 } };

    for (const auto& c : cases)
    {
        graph.setSize (c.graphWidth, 400);
        graph.updateResponseCurves();
        EXPECT_EQ (pathPoints (graph.bandCurves[0]).size(), c.points) << c.graphWidth;
        EXPECT_EQ (pathPoints (graph.combinedCurve).size(), c.points) << c.graphWidth;
        EXPECT_FLOAT_EQ (pathPoints (graph.combinedCurve).front().x, 48.0f);
    }
}

TEST_F (CurvesTest, BandCurvesMatchTheFilterDesign)
{
    // Differs from the 48 kHz the other curve tests expect, so a curve designed at a fixed rate
    // would not match.
    processor.currentSampleRate.store (44100.0);
    showBand (processor, 0, bell, 1000.0f, 9.0f, stereo, 2.0f);
    showBand (processor, 1, lowCut, 120.0f, 0.0f, mid, defaultQ, slope18);
    showBand (processor, 2, highShelf, 6000.0f, -6.0f, side, 0.9f);
    graph.updateResponseCurves();

    for (int b = 0; b < 3; ++b)
    {
        const auto filter = designed (processor.getBandSettings (b), 44100.0);
        expectCurve (graph.bandCurves[b], expectedYs ([&] (double hz) { return filter.response (hz, 44100.0); }, 820),
                     "band");
        // The cache has to hold the settings the curve was drawn from.
        EXPECT_EQ (graph.bandCache[b], processor.getBandSettings (b));
    }

    EXPECT_DOUBLE_EQ (graph.curveSampleRate, 44100.0);
    EXPECT_FALSE (graph.curvesDirty);
}

TEST_F (CurvesTest, LowCutFallsToTheFloorBelowThePlot)
{
    showBand (processor, 0, lowCut, 2000.0f, 0.0f, stereo, defaultQ, slope48);
    graph.updateResponseCurves();
    const auto points = pathPoints (graph.bandCurves[0]);
    // 20 Hz is more than six octaves below the cutoff, so at 48 dB/oct the curve lies far under
    // the plot. The path keeps that position and does not stop at the bottom edge.
    EXPECT_GT (points.front().y, B + 100.0f);
    EXPECT_NEAR (points.back().y, C, 0.5f);
}

TEST_F (CurvesTest, CombinedCurveFollowsTheSelectedChannel)
{
    showBand (processor, 0, bell, 200.0f, 6.0f, stereo);
    showBand (processor, 1, bell, 2000.0f, -6.0f, mid);
    showBand (processor, 2, bell, 8000.0f, 9.0f, side);
    showBand (processor, 3, bell, 500.0f, 12.0f, mid, defaultQ, slope12, false); // disabled: no part
    const double fs = 48000.0;
    // Entry b is designed from band b, and the cases multiply these responses, because bands in
    // series multiply.
    BandFilter f[4];
    for (int b = 0; b < 4; ++b)
        f[b] = designed (processor.getBandSettings (b), fs);

    struct Case { int selectedBand; bool focus; std::function<std::complex<double> (double)> response; const char* what; };
    const Case cases[] {
        { 0, false, [&] (double hz) { return f[0].response (hz, fs); }, "stereo: stereo bands only" },
        { 1, false, [&] (double hz) { return f[0].response (hz, fs) * f[1].response (hz, fs); }, "mid joins stereo" },
        { 2, false, [&] (double hz) { return f[0].response (hz, fs) * f[2].response (hz, fs); }, "side joins stereo" },
        { 1, true, [&] (double hz) { return f[1].response (hz, fs); }, "focus drops stereo" },
    };

    for (const auto& c : cases)
    {
        selected = c.selectedBand;
        // Sets the flag directly in place of a mouse drag; while it is set, the combined curve
        // shows the selected band's own channel without the stereo bands.
        graph.dragging = c.focus;
        graph.updateResponseCurves();
        expectCurve (graph.combinedCurve, expectedYs (c.response, 820), c.what);
    }
    // Puts the flag back, so the graph is not left in the middle of a drag that never started.
    graph.dragging = false;

    // The disabled band still has its own curve, ready for when it is switched on.
    expectCurve (graph.bandCurves[3], expectedYs ([&] (double hz) { return f[3].response (hz, fs); }, 820), "disabled band");
}

TEST_F (CurvesTest, MonoInputFlattensSideBands)
{
    showBand (processor, 0, bell, 200.0f, 6.0f, stereo);
    showBand (processor, 1, bell, 2000.0f, -6.0f, mid);
    showBand (processor, 2, bell, 8000.0f, 9.0f, side);
    // One input and one output channel. Mono has no difference between left and right, so side
    // bands have nothing to act on.
    processor.setPlayConfigDetails (1, 1, 48000.0, 512);
    ASSERT_EQ (processor.getTotalNumInputChannels(), 1);

    selected = 2;
    graph.updateResponseCurves();
    EXPECT_TRUE (graph.curveMono);
    // 821 points on the 0 dB line. The combined curve must be flat as well, so the stereo band
    // does not show while the side channel is selected.
    const std::vector<float> flat (821, C);
    expectCurve (graph.bandCurves[2], flat, "side band");
    expectCurve (graph.combinedCurve, flat, "side channel");

    // Mid is not affected by mono input: the stereo and mid bands still multiply.
    selected = 1;
    graph.updateResponseCurves();
    const auto f0 = designed (processor.getBandSettings (0), 48000.0);
    const auto f1 = designed (processor.getBandSettings (1), 48000.0);
    expectCurve (graph.combinedCurve,
                 expectedYs ([&] (double hz) { return f0.response (hz, 48000.0) * f1.response (hz, 48000.0); }, 820),
                 "mid channel");
}

TEST (CombinedResponse, ProductOfTheChannelsEnabledBands)
{
    BandSettings cache[numBands];
    BandFilter filters[numBands];
    for (int b = 0; b < numBands; ++b)
    {
        // Bands 0 and 1 are stereo and band 2 is side; the others are switched off but have
        // filters too. All share one design, so the power of oneBand tells how many bands took
        // part.
        cache[b].enabled = b < 3;
        cache[b].type = bell;
        cache[b].hz = 1000.0f;
        cache[b].gain = 6.0f;
        cache[b].channel = b == 2 ? side : stereo;
        filters[b].design (cache[b], 48000.0);
    }

    const double oneBand = std::abs (filters[0].response (1000.0, 48000.0));
    // Two bands for stereo, three for side, one for side with focus. In decibels that is nominally
    // 12, 18 and 6.
    EXPECT_NEAR (std::abs (computeCombinedResponse (cache, filters, stereo, false, false, 1000.0, 48000.0)), oneBand * oneBand, 1e-9);
    EXPECT_NEAR (std::abs (computeCombinedResponse (cache, filters, side, false, false, 1000.0, 48000.0)), oneBand * oneBand * oneBand, 1e-9);
    EXPECT_NEAR (std::abs (computeCombinedResponse (cache, filters, side, true, false, 1000.0, 48000.0)), oneBand, 1e-9);
    // With mono input the side channel gives exactly 1, the value of an empty product.
    EXPECT_EQ (computeCombinedResponse (cache, filters, side, false, true, 1000.0, 48000.0), std::complex<double> (1.0));
}
} // namespace
