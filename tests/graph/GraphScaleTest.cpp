// At display scales 1.5 and 2 the graph composites images kept at the device's pixels: every text
// in it is as sharp as the same text drawn live at that scale, and the whole picture is the
// live-drawn one up to anti-aliasing. The live picture comes from the same paint through a
// context that is not the software renderer, where nothing is kept.
#include "GraphTestSupport.h"

#include "support/ForwardingContext.h"
#include "support/PictureCompare.h"
#include "uikit/Fonts.h"

using namespace graphtest;

namespace
{
struct ScaleTest : GraphFixture
{
    ScaleTest()
    {
        showBand (processor, 0, lowCut, 40.0f, 0.0f, stereo, 2.0f, slope48);
        showBand (processor, 1, bell, 250.0f, 4.5f, mid, 1.2f);
        showBand (processor, 2, highShelf, 6000.0f, -5.0f, side);
        selected = 1;
        graph.hoveredBand = 2; // its information box
        setParam (processor, "analyzer", 1.0f);
        std::fill (std::begin (graph.analyzer.displaySpectrum), std::end (graph.analyzer.displaySpectrum), -30.0f);
        graph.rebuildSpectrumPath (false);
        graph.updateDisplay();
    }

    // The boxes (logical) that hold the graph's texts: the labels of the background, the legend,
    // the status line, the nodes' numbers and channel tags, and the information box.
    std::vector<juce::Rectangle<int>> textBoxes() const
    {
        std::vector<juce::Rectangle<int>> boxes { { 48, 12, 130, 16 }, { graphWidth - 36, 13, 28, 15 }, { 194, 12, 260, 16 } };
        for (const int f : { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 })
            boxes.push_back ({ (int) graph.frequencyToX ((float) f) - 20, (int) (B + 9.0f), 40, 16 });
        for (const int dB : { -18, -12, -6, 0, 6, 12, 18 })
            boxes.push_back ({ (int) (R + 7.0f), (int) graph.dbToY ((float) dB) - 8, 35, 16 });
        for (const int x0 : { graphWidth - 246, graphWidth - 188, graphWidth - 130 })
            boxes.push_back ({ x0 + 17, 12, 38, 16 });
        for (int b = 0; b < 3; ++b)
        {
            const auto node = graph.getBandNodePosition (b);
            boxes.push_back (juce::Rectangle<float> (node.x - 8.0f, node.y - 8.0f, 16.0f, 16.0f).toType<int>());
            boxes.push_back (juce::Rectangle<int> ((int) node.x + 12, (int) node.y - 8, 26, 16).getIntersection (juce::Rectangle<float> (L, T, W, H).toNearestInt()));
        }
        const auto info = graph.getBandNodePosition (2);
        boxes.push_back (juce::Rectangle<float> (info.x - 78.0f, info.y - 43.0f, 156.0f, 26.0f).toNearestInt());
        return boxes;
    }
};

juce::Rectangle<int> devicePixels (juce::Rectangle<int> logical, float scale)
{
    return juce::Rectangle<int>::leftTopRightBottom ((int) ((float) logical.getX() * scale), (int) ((float) logical.getY() * scale),
                                                     (int) std::ceil ((float) logical.getRight() * scale),
                                                     (int) std::ceil ((float) logical.getBottom() * scale));
}

// A label of the background drawn live at a scale onto the plot colour: its box in device pixels.
juce::Image liveLabel (const veskaroui::Theme& theme, const juce::String& text, juce::Rectangle<int> logical,
                       float fontHeight, int justification, float scale)
{
    const auto box = devicePixels (logical, scale);
    juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale).translated ((float) -box.getX(), (float) -box.getY()));
    g.fillAll (theme.panel.darker (0.025f));
    g.setColour (theme.textDim);
    g.setFont (veskaroui::makeFont (fontHeight, false));
    g.drawText (text, logical, juce::Justification (justification), true);
    return image;
}

// The background's labels against the same texts drawn live, at 1.5x and 2x.
TEST_F (ScaleTest, BackgroundLabelsAreTheTextsDrawnLiveAtEveryDisplayScale)
{
    struct Label { juce::String text; juce::Rectangle<int> box; float height; int justification; };
    std::vector<Label> labels { { "OUTPUT SPECTRUM", { 48, 12, 130, 16 }, 10.0f, 33 }, { "dB", { graphWidth - 36, 13, 28, 15 }, 10.0f, 33 } };
    for (const int f : { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 })
        labels.push_back ({ f < 1000 ? juce::String (f) : juce::String (f / 1000) + "k",
                            { (int) graph.frequencyToX ((float) f) - 20, (int) (B + 9.0f), 40, 16 }, 11.0f, 36 });
    for (const int dB : { -18, -12, -6, 0, 6, 12, 18 })
        labels.push_back ({ (dB > 0 ? "+" : "") + juce::String (dB), { (int) (R + 7.0f), (int) graph.dbToY ((float) dB) - 8, 35, 16 }, 11.0f, 33 });

    for (const float scale : { 1.5f, 2.0f })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));
        const auto picture = tamlotest::paintAtScale (graph, scale, false);
        for (const auto& label : labels)
        {
            SCOPED_TRACE (label.text);
            const auto live = liveLabel (theme, label.text, label.box, label.height, label.justification, scale);
            const auto box = devicePixels (label.box, scale);
            const auto d = tamlotest::compare (picture.getClippedImage (box), live);
            EXPECT_LE (d.largest, 2) << d.differing << " pixels differ; sharpness " << tamlotest::sharpness (picture, box)
                                     << ", live " << tamlotest::sharpness (live, live.getBounds());
        }
    }
}

TEST_F (ScaleTest, TextsAreAsSharpAsLiveTextAtEveryDisplayScale)
{
    for (const float scale : { 1.5f, 2.0f })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));
        tamlotest::paintAtScale (graph, scale, false); // the curves are kept from the second paint on
        const auto kept = tamlotest::paintAtScale (graph, scale, false);
        const auto live = tamlotest::paintAtScale (graph, scale, true);
        ASSERT_EQ (kept.getWidth(), juce::roundToInt ((float) graphWidth * scale));

        for (const auto& logical : textBoxes())
        {
            const auto box = devicePixels (logical, scale).getIntersection (kept.getBounds());
            SCOPED_TRACE ("text box " + logical.toString());
            const auto d = tamlotest::compare (kept.getClippedImage (box), live.getClippedImage (box));
            // The same pixels, but where a translucent shape's edge was composited over another's.
            EXPECT_LE (d.edgePixels * 200, box.getWidth() * box.getHeight())
                << d.edgePixels << " pixels differ by more than 2 levels, up to " << d.largest
                << "; sharpness kept " << tamlotest::sharpness (kept, box) << ", live " << tamlotest::sharpness (live, box);
            EXPECT_GE (tamlotest::sharpness (kept, box), tamlotest::sharpness (live, box) - 0.02f);
        }

        EXPECT_TRUE (tamlotest::pictureMatches (kept, live)) << "whole graph";
    }
}

// A paint at another scale after one at 1.5x keeps nothing of the first: 1:1 after 2x is the 1:1
// picture, and each scale shares one background per size and theme between graphs.
TEST_F (ScaleTest, EachScaleKeepsItsOwnImages)
{
    const auto first = tamlotest::paintAtScale (graph, 1.0f, false);
    tamlotest::paintAtScale (graph, 2.0f, false);
    tamlotest::paintAtScale (graph, 2.0f, false);
    const auto again = tamlotest::paintAtScale (graph, 1.0f, false);
    EXPECT_TRUE (tamlotest::pictureMatches (again, first));
    EXPECT_EQ (tamlotest::compare (again, first).largest, 0) << "the same kept images at 1:1";

    tamlotest::paintAtScale (graph, 1.5f, false);
    EXPECT_EQ (graph.backgroundScale, 1.5f);
    EXPECT_FALSE (graph.backgroundParts.empty()) << "away from 1:1 the margins' marks are kept packed";
    Graph other (processor, selected, [] (int) {});
    parent.addAndMakeVisible (other);
    other.setBounds (graph.getBounds());
    tamlotest::paintAtScale (other, 1.5f, false);
    EXPECT_EQ (other.backgroundImage.getPixelData(), graph.backgroundImage.getPixelData());
    parent.removeChildComponent (&other);
}
} // namespace
