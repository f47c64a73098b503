// The rendered-image cache and the graph's background grid.
#include "GraphTestSupport.h"

#include "editor/RenderedImageCache.h"

using namespace graphtest;

namespace
{
using Key = RenderedImageCache::Key;

// Height is fixed at 10 and the last field at 0, so two keys made here differ in width or theme
// alone. The height matches smallImage, so key and image agree on size.
Key keyFor (int width, int theme = 1) { return { RenderedImageCache::graphBackgroundKind, width, 10, theme, 0 }; }

// The cache counts such an image as width * 10 * 4 bytes, for example 120 bytes for width 3.
juce::Image smallImage (int width) { return juce::Image (juce::Image::RGB, width, 10, true); }

TEST (RenderedImageCache, ThirteenthImageEvictsTheLeastRecentlyUsed)
{
    RenderedImageCache cache;
    for (int i = 1; i <= 12; ++i)
        cache.insert (keyFor (i), smallImage (i));

    EXPECT_TRUE (cache.find (keyFor (1)).isValid()); // refreshes entry 1, so entry 2 is now the oldest
    cache.insert (keyFor (13), smallImage (13));

    EXPECT_EQ (cache.entries.size(), 12u);
    EXPECT_TRUE (cache.find (keyFor (1)).isValid());
    EXPECT_FALSE (cache.find (keyFor (2)).isValid());
    EXPECT_TRUE (cache.find (keyFor (13)).isValid());

    // RGB rows take three bytes a pixel, padded to whole 32-bit words.
    int64_t expectedBytes = 0;
    for (int i = 1; i <= 13; ++i)
        expectedBytes += i == 2 ? 0 : ((3 * i + 3) / 4) * 4 * 10;
    EXPECT_EQ (cache.totalBytes, expectedBytes);
}

TEST (RenderedImageCache, KeysDifferInEveryField)
{
    RenderedImageCache cache;
    cache.insert (keyFor (5, 1), smallImage (5));

    EXPECT_FALSE (cache.find (keyFor (5, 3)).isValid());
    EXPECT_FALSE (cache.find ({ 1002, 5, 10, 1, 0 }).isValid());
    EXPECT_FALSE (cache.find ({ 1001, 5, 11, 1, 0 }).isValid());
    EXPECT_FALSE (cache.find ({ 1001, 5, 10, 1, 7 }).isValid());
    EXPECT_FALSE (cache.find ({ 1001, 5, 10, 1, 0, 2.0f }).isValid()) << "drawn at another scale";
    EXPECT_TRUE (cache.find (keyFor (5, 1)).isValid());
}

TEST (RenderedImageCache, PresentKeyKeepsItsImageAndSharesPixels)
{
    RenderedImageCache cache;
    const auto first = smallImage (4);
    cache.insert (keyFor (4), first);
    // The second image has the same size but its own pixels, so the cache has to choose, and the
    // one already stored must win.
    cache.insert (keyFor (4), smallImage (4));

    EXPECT_EQ (cache.entries.size(), 1u);
    // Compares the identity of the pixel data. Both images are blank, so comparing colours could
    // not tell them apart.
    EXPECT_EQ (cache.find (keyFor (4)).getPixelData(), first.getPixelData());
}

// The limit counts the bytes the pixels really take: a background kept at 2x is four times the
// pixels of one at 1:1, and an RGB image takes three bytes a pixel, not four.
TEST (RenderedImageCache, ByteLimitCountsThePixelsRealBytes)
{
    RenderedImageCache cache;
    // 3000 x 2100 x 4 = 25,200,000 bytes: over 24 MiB.
    cache.insert ({ 1001, 3000, 2100, 1, 0 }, juce::Image (juce::Image::ARGB, 3000, 2100, false));
    EXPECT_TRUE (cache.entries.empty());
    EXPECT_EQ (cache.totalBytes, 0);

    // As RGB the same size takes 18,900,000 bytes and is kept.
    cache.insert ({ 1001, 3000, 2100, 1, 0 }, juce::Image (juce::Image::RGB, 3000, 2100, false));
    ASSERT_EQ (cache.entries.size(), 1u);
    EXPECT_EQ (cache.totalBytes, 3000 * 3 * 2100);

    // Two RGB images of 2048 x 2048 (12 MiB each) fit together, but not beside the first.
    cache.insert ({ 1001, 2048, 2048, 1, 0 }, juce::Image (juce::Image::RGB, 2048, 2048, false));
    cache.insert ({ 1001, 2048, 2048, 2, 0 }, juce::Image (juce::Image::RGB, 2048, 2048, false));
    ASSERT_EQ (cache.entries.size(), 2u);
    EXPECT_EQ (cache.entries[0].key.themeIndex, 1);
    EXPECT_EQ (cache.entries[1].key.themeIndex, 2);
    EXPECT_EQ (cache.totalBytes, 2 * 2048 * 3 * 2048);

    // A one-byte-per-pixel image counts one byte a pixel (rows padded to words).
    RenderedImageCache single;
    single.insert ({ 1001, 4095, 4096, 1, 0 }, juce::Image (juce::Image::SingleChannel, 4095, 4096, false));
    EXPECT_EQ (single.totalBytes, 4096 * 4096);
}

struct BackgroundTest : GraphFixture {};

TEST_F (BackgroundTest, GridLinesAndPlotColour)
{
    graph.renderBackground();
    const auto& image = graph.backgroundImage;
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getFormat(), juce::Image::RGB);

    const auto plotColour = theme.panel.darker (0.025f);
    EXPECT_EQ (image.getPixelAt (300, 100), plotColour) << "between grid lines";

    // A one-pixel line on an integer coordinate covers half of the pixels on either side.
    // 1 kHz lies at x = L + 820 ln 50 / ln 1000 = 512.4, truncated 512; +6 dB at y = C - 69 = 176.
    auto halfLine = [&] (float alpha) { return plotColour.interpolatedWith (theme.outline, alpha / 2.0f); };
    // Each line has its own strength: after halving, 0.24 for 1 kHz, 0.21 for +6 dB and 0.45 for 0
    // dB.
    for (int x : { 511, 512 })
        EXPECT_LE (colourDistance (image.getPixelAt (x, 100), halfLine (0.48f)), 6) << x;
    for (int y : { 175, 176 })
        EXPECT_LE (colourDistance (image.getPixelAt (300, y), halfLine (0.42f)), 6) << y;
    EXPECT_LE (colourDistance (image.getPixelAt (300, (int) C), halfLine (0.90f)), 6) << "0 dB line";
    // Column 513 is the first one past the 1 kHz line, so it must show the plain plot colour.
    EXPECT_EQ (image.getPixelAt (513, 100), plotColour);
}

TEST_F (BackgroundTest, GraphsOfOneSizeAndThemeShareOneImage)
{
    graph.setSize (701, 333);
    Graph other (processor, selected, [] (int) {});
    // A child component inherits its parent's look and feel, so both graphs draw with the same
    // theme. Nothing here calls renderBackground: sizing the graph has to be enough to get the
    // image.
    parent.addAndMakeVisible (other);
    other.setSize (701, 333);

    ASSERT_TRUE (graph.backgroundImage.isValid());
    EXPECT_EQ (other.backgroundImage.getPixelData(), graph.backgroundImage.getPixelData());
    parent.removeChildComponent (&other);
}

TEST_F (BackgroundTest, ThemeSwitchRendersOncePerThemeThenReuses)
{
    graph.setSize (703, 335);
    // A plain pointer does not keep the pixels alive. The test compares the address later and
    // never reads through it.
    auto* lightPixels = graph.backgroundImage.getPixelData();

    theme.setPalette (3);
    // Changing the palette is not enough in itself; this call tells the components, and the graph
    // then drops its image.
    parent.sendLookAndFeelChange();
    EXPECT_FALSE (graph.backgroundImage.isValid()) << "dropped until the next paint";
    snapshot (graph);
    auto* darkPixels = graph.backgroundImage.getPixelData();
    EXPECT_NE (darkPixels, lightPixels);
    EXPECT_EQ (graph.backgroundImage.getPixelAt (300, 100), theme.panel.darker (0.025f));

    theme.setPalette (1);
    parent.sendLookAndFeelChange();
    snapshot (graph);
    // The same address as before the two switches means that the first image was found again and
    // not drawn anew.
    EXPECT_EQ (graph.backgroundImage.getPixelData(), lightPixels);
}

TEST_F (BackgroundTest, SizelessGraphKeepsNoBackground)
{
    // A new component is 0 x 0 until it is given a size, and rendering at that size must leave the
    // image invalid.
    Graph unsized (processor, selected, [] (int) {});
    unsized.renderBackground();
    EXPECT_FALSE (unsized.backgroundImage.isValid());
}
} // namespace
