// Painting probed at a few pixels, and renders of a busy graph in every palette for a person to look at.
#include "GraphTestSupport.h"

using namespace graphtest;

namespace
{
// Reads single pixels of rendered snapshots. The probes call no tick, so a test that changes state
// and renders must mark curves stale itself, as areaContrast does.
struct PaintTest : GraphFixture
{
    juce::Colour plotColour() const { return theme.panel.darker (0.025f); }

    // A +18 dB Bell at 632 Hz: its area fill is probed 60 px below its node, clear of halo and grid.
    juce::Point<int> areaProbe() { return (graph.getBandNodePosition (0) + juce::Point<float> (0.0f, 60.0f)).toInt(); }

    // Tells how strongly band 0's area stands out at the probe: 0 means the pixel equals the bare
    // plot, and a larger sum means a more opaque fill. Band 0 must be shown first, since the probe
    // hangs off its node.
    int areaContrast()
    {
        // No updateDisplay runs between a test's parameter change and the snapshot, so the curves
        // are marked stale by hand.
        graph.curvesDirty = true;
        const auto image = snapshot (graph);
        const auto p = areaProbe();
        return colourDistance (image.getPixelAt (p.x, p.y), plotColour());
    }
};

TEST_F (PaintTest, NodesShowEnabledAndBypassedBands)
{
    showBand (processor, 0, bell, 632.456f, 6.0f, mid);
    showBand (processor, 1, bell, 3000.0f, -6.0f, side, defaultQ, slope12, false);
    selected = 0;
    const auto image = snapshot (graph);

    // The nodes lie near (458, 176) and (643, 314), too far apart for one to cover the other's
    // probe.
    const auto n0 = graph.getBandNodePosition (0).toInt();
    const auto n1 = graph.getBandNodePosition (1).toInt();
    EXPECT_LE (colourDistance (image.getPixelAt (n0.x - 5, n0.y), theme.getBandColour (mid)), 6);
    EXPECT_LE (colourDistance (image.getPixelAt (n1.x - 5, n1.y), theme.panel), 6) << "bypassed: panel-coloured body";
}

TEST_F (PaintTest, BypassDrawsBandAreasAtReducedOpacityButNodesInFull)
{
    showBand (processor, 0, bell, 632.456f, 18.0f);
    // A 0 dB bell is flat and adds no fill at the probe. Selecting it leaves band 0 unselected for
    // both measurements.
    showBand (processor, 1, bell, 5000.0f, 0.0f);
    selected = 1;
    const int normal = areaContrast();
    const auto node = graph.getBandNodePosition (0).toInt();
    const auto nodeColour = snapshot (graph).getPixelAt (node.x - 5, node.y);

    setParam (processor, "bypass", 1.0f);
    const int bypassed = areaContrast();
    // A faint fill would make the integer bounds below meaningless. With normal at 40, bypassed
    // must lie from 9 to 19, and 35 % gives 14.
    ASSERT_GT (normal, 10);
    EXPECT_GT (bypassed, normal / 5);
    EXPECT_LT (bypassed, normal / 2) << "35 % opacity";
    EXPECT_EQ (snapshot (graph).getPixelAt (node.x - 5, node.y), nodeColour);
}

TEST_F (PaintTest, DraggingDimsBandsOfOtherChannels)
{
    showBand (processor, 0, bell, 632.456f, 18.0f, stereo);
    // The selected band is on mid while the probed one is stereo, so band 0 counts as another
    // channel during the drag.
    showBand (processor, 1, bell, 5000.0f, 0.0f, mid);
    selected = 1;
    const int normal = areaContrast();

    graph.dragging = true;
    const int focused = areaContrast();
    // Cleared before the assertions, because a failed ASSERT_GT leaves the test at once.
    graph.dragging = false;
    ASSERT_GT (normal, 10);
    EXPECT_LT (focused, normal / 3) << "dimmed to 0.18";
}

TEST_F (PaintTest, SpectrumIsFilledOnlyWhileTheAnalyzerIsOn)
{
    // Writes the smoothed levels directly, so neither the ring nor the FFT is involved. The path
    // must then be rebuilt by hand, since no tick does it.
    std::fill (std::begin (graph.analyzer.displaySpectrum), std::end (graph.analyzer.displaySpectrum), -30.0f);
    graph.rebuildSpectrumPath (false);
    const int x = 290, y = 350; // below the -30 dB line at y = B - 0.7 H = 162, away from grid lines

    setParam (processor, "analyzer", 1.0f);
    const auto filled = plotColour().interpolatedWith (theme.textDim, 0.16f);
    EXPECT_LE (colourDistance (snapshot (graph).getPixelAt (x, y), filled), 6);

    // No tick follows the switch, so the path built above still exists. The exact match shows that
    // painting itself obeys the parameter.
    setParam (processor, "analyzer", 0.0f);
    EXPECT_EQ (snapshot (graph).getPixelAt (x, y), plotColour());
}

TEST_F (PaintTest, InfoBoxShowsForTheHoveredBandAndStaysInThePlot)
{
    showBand (processor, 0, bell, 632.456f, 18.0f);
    // Taken before hovering, to prove that the panel colour found there later comes from the box.
    EXPECT_NE (snapshot (graph).getPixelAt (385, 55), theme.panel);

    graph.hoveredBand = 0;
    // Node at (458, T): box (380, T, 156, 26), its top pinned to the plot.
    const auto image = snapshot (graph);
    EXPECT_EQ (image.getPixelAt (385, 55), theme.panel);
    // The box spans y 38 to 64, so 66 lies just below it.
    EXPECT_NE (image.getPixelAt (385, 66), theme.panel) << "26 px high";

    // hoveredBand is still 0, so the redefined band gets the box. Its node is at x 868, the right
    // edge of the plot.
    showBand (processor, 0, highShelf, 20000.0f, 0.0f);
    const auto edge = snapshot (graph);
    // Box pinned to R - 156 = 712, 43 px above the node at C.
    EXPECT_EQ (edge.getPixelAt (716, (int) C - 30), theme.panel);
    EXPECT_NE (edge.getPixelAt (708, (int) C - 30), theme.panel);
}

// Feeds the analyzer a few ticks of a tone mixture, as the audio thread would.
void feedSpectrum (Processor& p, Graph& g)
{
    // The fixed seed gives the same noise in each run.
    juce::Random random (7);
    // Twelve ticks of 1600 frames make 0.4 s at 48 kHz. n runs on across ticks, so the tones have
    // no phase jump at block borders.
    for (int tick = 0, n = 0; tick < 12; ++tick)
    {
        for (int i = 0; i < 1600; ++i, ++n)
        {
            const double t = n / 48000.0;
            const float s = (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)
                                     + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 1250.0 * t)
                                     + 0.02 * std::sin (2.0 * juce::MathConstants<double>::pi * 7000.0 * t))
                          + 0.01f * (random.nextFloat() - 0.5f);
            AnalyzerFrame frame;
            frame.values[2] = frame.values[3] = s;
            p.analyzerFifo.push (frame);
        }
        g.updateDisplay();
    }
}

TEST_F (PaintTest, RendersInEveryPaletteForReview)
{
    showBand (processor, 0, lowCut, 35.0f, 0.0f, stereo, defaultQ, slope24);
    showBand (processor, 1, bell, 250.0f, 4.5f, mid, 1.2f);
    showBand (processor, 2, bell, 2000.0f, -6.0f, side, 2.0f);
    showBand (processor, 3, highShelf, 8000.0f, 3.0f, stereo);
    showBand (processor, 4, highCut, 16000.0f, 0.0f, stereo, defaultQ, slope48);
    showBand (processor, 5, bell, 600.0f, -3.0f, stereo, 1.0f, slope12, false);
    selected = 1;
    feedSpectrum (processor, graph);
    // The analyzer is not switched on by this test, so it stops here rather than write images
    // without a spectrum.
    ASSERT_TRUE (graph.spectrumReceived);

    // The variable must hold an absolute path, as juce::File expects. When it is not set, the temp
    // directory is used.
    const auto dir = juce::File (juce::SystemStats::getEnvironmentVariable ("TAMLO_TEST_OUTPUT",
                                     juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()))
                         .getChildFile ("graph");
    ASSERT_TRUE (dir.createDirectory());
    // Indexed by the palette number, so the names must keep the order of setPalette, and the loop
    // bound must match their count.
    const char* const names[] { "white", "light-gray", "dark-gray", "graphite" };

    for (int palette = 0; palette < 4; ++palette)
    {
        theme.setPalette (palette);
        // Tells the parent and its children that the theme's colours changed, so that components
        // holding copies can take the new ones.
        parent.sendLookAndFeelChange();
        graph.showCard (3, graph.getBandNodePosition (3));
        graph.hoveredBand = 1;
        const auto image = snapshot (graph);
        graph.hoveredBand = -1;

        const auto file = dir.getChildFile (juce::String ("graph-") + names[palette] + ".png");
        // FileOutputStream appends to an existing file, so an earlier image would stay in front of
        // the new one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        // plotColour reads the theme again on each pass, so a plot that kept the previous
        // palette's background fails here.
        EXPECT_EQ (image.getPixelAt (300, 100).withAlpha (1.0f), plotColour()) << names[palette];
    }
    // A failed ASSERT skips this call, and the fixture's destructor then closes the card.
    graph.closeCard();
}
} // namespace
