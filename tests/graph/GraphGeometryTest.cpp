// Axis maps, node hit tests, the add-type zones and adding a band by position.
#include "GraphTestSupport.h"

using namespace graphtest;

namespace
{
struct GeometryTest : GraphFixture {};

TEST_F (GeometryTest, PlotAreaLeavesMarginsForLabels)
{
    EXPECT_EQ (graph.getPlotArea(), juce::Rectangle<float> (L, T, W, H));

    // Smaller than the margins: 50 - 96 and 40 - 68 are both negative, so width and height must
    // stop at 0 while the corner stays put.
    graph.setSize (50, 40);
    EXPECT_EQ (graph.getPlotArea(), juce::Rectangle<float> (48.0f, 38.0f, 0.0f, 0.0f));
}

TEST_F (GeometryTest, FrequencyAxisIsLogarithmicAndClamped)
{
    struct Case { float hz, x; };
    // x = L + W ln (hz / 20) / ln 1000
    const Case cases[] { { 10.0f, L }, { 20.0f, L }, { 632.45553f, L + W / 2.0f },
                         { 2000.0f, L + W * 2.0f / 3.0f }, { 20000.0f, R }, { 25000.0f, R } };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (graph.frequencyToX (c.hz), c.x, 0.01f) << c.hz;
        // The way back is checked inside the axis range alone. 10 Hz is drawn at the left edge and
        // would read back as 20 Hz.
        if (c.hz >= 20.0f && c.hz <= 20000.0f)
        {
            // The tolerance grows with the frequency, because a fixed error in pixels is a fixed
            // ratio in hertz on this axis.
            EXPECT_NEAR (graph.xToFrequency (c.x), c.hz, c.hz * 1.0e-4f) << c.hz;
        }
    }

    EXPECT_FLOAT_EQ (graph.xToFrequency (L - 5.0f), 20.0f);
    EXPECT_FLOAT_EQ (graph.xToFrequency (R + 5.0f), 20000.0f);
}

TEST_F (GeometryTest, GainAxisMapsPlusMinus18ToTheEdges)
{
    EXPECT_FLOAT_EQ (graph.dbToY (18.0f), T);
    EXPECT_FLOAT_EQ (graph.dbToY (-18.0f), B);
    EXPECT_FLOAT_EQ (graph.dbToY (0.0f), C);
    EXPECT_FLOAT_EQ (graph.dbToY (24.0f), C - 24.0f * H / 36.0f); // above the plot, not clamped
    EXPECT_LT (graph.dbToY (24.0f), T);

    // 69 px at 414 / 36 = 11.5 px per dB is 6 dB.
    EXPECT_FLOAT_EQ (graph.yToDb (C - 69.0f), 6.0f);
    // Unlike dbToY, this direction is clamped: y = 0 would otherwise read as about 21 dB.
    EXPECT_FLOAT_EQ (graph.yToDb (0.0f), 18.0f);
    EXPECT_FLOAT_EQ (graph.yToDb (B + 40.0f), -18.0f);
}

TEST_F (GeometryTest, NodeOfCutBandSitsOnZeroDb)
{
    showBand (processor, 0, bell, 2000.0f, 6.0f);
    // The cut band stores a gain of 6 dB too, but its node must ignore it.
    showBand (processor, 1, lowCut, 2000.0f, 6.0f);

    // 2000 Hz is 100 times 20 Hz, and ln 100 / ln 1000 = 2 / 3 of the width.
    EXPECT_NEAR (graph.getBandNodePosition (0).x, L + W * 2.0f / 3.0f, 0.01f);
    EXPECT_FLOAT_EQ (graph.getBandNodePosition (0).y, C - 69.0f);
    EXPECT_FLOAT_EQ (graph.getBandNodePosition (1).y, C);
}

TEST_F (GeometryTest, HitTestTakesNearestVisibleNodeWithinReach)
{
    // Two cuts at one frequency have their nodes on the same spot, which makes the distances
    // equal.
    showBand (processor, 1, lowCut, 2000.0f, 0.0f);
    showBand (processor, 2, highCut, 2000.0f, 0.0f);
    const auto node = graph.getBandNodePosition (1);

    EXPECT_EQ (graph.findBandAt (node), 1) << "equal distances: the lower index wins";
    // The reach is less than 18 px, with 18 itself excluded.
    EXPECT_EQ (graph.findBandAt (node + juce::Point<float> (0.0f, 17.5f)), 1);
    EXPECT_EQ (graph.findBandAt (node + juce::Point<float> (0.0f, 18.0f)), -1) << "18 px is out of reach";

    showBand (processor, 3, lowCut, 2000.0f, 0.0f, stereo, defaultQ, slope12, false);
    // Hides bands 1 and 2, so that band 3, at the same place, is the one left to hit.
    processor.parameters.state.setProperty (Processor::visibleProperty (1), false, nullptr);
    processor.parameters.state.setProperty (Processor::visibleProperty (2), false, nullptr);
    EXPECT_EQ (graph.findBandAt (node), 3) << "a visible but disabled band can be hit";

    processor.parameters.state.setProperty (Processor::visibleProperty (3), false, nullptr);
    // Now the opposite case: band 3 is switched on but hidden. Visibility decides, not the enabled
    // setting.
    setParam (processor, Processor::bandParameterId (3, "enabled"), 1.0f);
    EXPECT_EQ (graph.findBandAt (node), -1) << "an enabled but hidden band is never hit";
}

TEST_F (GeometryTest, AddTypeZonesAcrossThePlot)
{
    struct Case { float x, y; int type; };
    // 40 Hz lies 82.3 px in, 10 kHz 737.7 px, 16 kHz 793.5 px (beyond R - 32).
    const Case cases[] {
        { L - 1.0f, C, -1 }, { L, C, lowCut }, { L + 31.9f, C, lowCut }, { L + 32.0f, C, lowShelf },
        { L + 82.0f, C, lowShelf }, { L + 83.0f, C, bell }, { L + 400.0f, T, bell },
        { L + 737.0f, C, bell }, { L + 738.0f, C, highShelf }, { L + 793.0f, C, highShelf },
        { L + 794.0f, C, highCut }, { R - 0.5f, C, highCut }, { R, C, -1 },
        { L + 400.0f, B - 0.5f, bell }, { L + 400.0f, B, -1 }, { L + 400.0f, T - 0.5f, -1 } };

    for (const auto& c : cases)
        EXPECT_EQ (graph.getAddTypeAt ({ c.x, c.y }), c.type) << "x - L = " << c.x - L << ", y = " << c.y;
}

TEST_F (GeometryTest, AddedBandTakesPositionTypeAndSelectedChannel)
{
    // The new bands below must take over this band's mid channel.
    showBand (processor, 0, bell, 1000.0f, 0.0f, mid);

    // T stands for +18 dB, so a gain of 0 shows that the height was ignored. Band 0 is in use, so
    // the new band gets index 1.
    const int cut = graph.addBandAt ({ L + 10.0f, T }, lowCut);
    ASSERT_EQ (cut, 1);
    auto s = processor.getBandSettings (cut);
    EXPECT_EQ (s.type, lowCut);
    EXPECT_EQ (s.channel, mid);
    EXPECT_FLOAT_EQ (s.gain, 0.0f) << "cuts ignore the click height";
    // 10 px from the left edge is about 21.8 Hz.
    EXPECT_NEAR (s.hz, 20.0f * std::pow (1000.0f, 10.0f / W), 0.01f);
    EXPECT_TRUE (processor.isBandVisible (cut));

    // Cleared first, so that the check below can show that adding a band sets it.
    graph.curvesDirty = false;
    const int peak = graph.addBandAt ({ L + W / 2.0f, T }, bell);
    ASSERT_EQ (peak, 2);
    s = processor.getBandSettings (peak);
    EXPECT_FLOAT_EQ (s.gain, 18.0f);
    EXPECT_NEAR (s.hz, 632.456f, 0.05f);
    EXPECT_TRUE (graph.curvesDirty);
}

TEST_F (GeometryTest, AddingWithAllBandsShownChangesNothing)
{
    for (int b = 0; b < numBands; ++b)
        showBand (processor, b, bell, 100.0f * (float) (b + 1), 0.0f);
    // Showing the bands may leave undo steps. Without them, canUndo() speaks for addBandAt alone.
    resetHistory();

    EXPECT_EQ (graph.addBandAt ({ L + 100.0f, C }, highShelf), -1);
    processor.flushParameters();
    EXPECT_FALSE (processor.undoManager.canUndo());
    // No band may have become the requested high shelf.
    for (int b = 0; b < numBands; ++b)
        EXPECT_EQ (processor.getBandSettings (b).type, bell);
}

} // namespace
