/*
 * Paints the editor off screen, writes the pictures out as PNG files for viewing and checks a few
 * single pixels against the current theme's colours. The first two tests share populate(), which
 * fills the processor before the editor opens; each then changes size or palette and refreshes
 * before taking the snapshot. The last one calls paint() itself, so that no child component covers
 * the surfaces it samples.
 */
#include "EditorTestSupport.h"

using namespace editortest;

namespace
{
// Three bands in three channel modes, both panels shown: the busiest picture of the window.
void populate (orvektamlo::Processor& processor)
{
    processor.loadFactoryPreset (3);
    // resetBand() counts bands from 0 and the parameter names from 1, so index 4 and "band5" are
    // the same band.
    processor.resetBand (4, true);
    processor.setParameterValue ("band5_channel", 2.0f);
    processor.setParameterValue ("band5_gain", -4.0f);
    processor.showBandControls = true;
    processor.showBandBar = true;
}
} // namespace

TEST_F (EditorTest, RendersAtThePresetSizes)
{
    populate (*processor);
    auto& e = open();
    e.selectBand (1);

    const char* const names[] { "size-compact", "size-standard", "size-expanded" };
    for (int mode = 0; mode < 3; ++mode)
    {
        e.setSizeMode (mode);
        // Refreshes directly, as no timer runs between the size change and the snapshot.
        e.refreshTick (true);
        const auto image = snapshot (e);
        ASSERT_EQ (image.getWidth(), orvektamlo::Editor::presetSizeForMode (mode).x);
        writePng (image, names[mode]);

        // Opaque everywhere, and the header strip is darker than the panel colour it derives from.
        EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() - 3).getAlpha(), 255);
        EXPECT_EQ (image.getPixelAt (2, 20), e.theme.panel.darker (0.12f));
    }
}

TEST_F (EditorTest, RendersInEveryPalette)
{
    populate (*processor);
    auto& e = open();
    e.setSizeMode (1);

    const char* const names[] { "palette-0-white", "palette-1-light-gray", "palette-2-dark-gray", "palette-3-graphite" };
    for (int palette = 0; palette < 4; ++palette)
    {
        e.setTheme (palette, false);
        e.refreshTick (true);
        const auto image = snapshot (e);
        writePng (image, names[palette]);
        EXPECT_EQ (image.getPixelAt (2, 300), e.theme.background) << palette;
    }
}

TEST_F (EditorTest, BandPanelBoxIsPaintedOnlyWithThePanel)
{
    auto& e = open();
    // The editor's own surfaces, without the children drawn over them.
    const auto surface = [&] {
        // Starts out cleared to transparent, so a spot that paint() leaves out cannot pass for a
        // theme colour.
        juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
        juce::Graphics g (image);
        e.paint (g);
        return image;
    };

    // Written as offsets from the right and bottom edges of a 940 x 600 window: the points are
    // (16, 370) and (724, 450). They need adjusting if the default size or the panel layout
    // changes.
    const juce::Point<int> inBox (16, 600 - 230), onSeparator (940 - 216, 600 - 150);
    auto image = surface();
    EXPECT_EQ (image.getPixelAt (inBox.x, inBox.y), e.theme.background);
    EXPECT_EQ (image.getPixelAt (onSeparator.x, onSeparator.y), e.theme.background);

    e.setShowBandControls (true);
    image = surface();
    EXPECT_EQ (image.getPixelAt (inBox.x, inBox.y), e.theme.panel);
    EXPECT_NE (image.getPixelAt (onSeparator.x, onSeparator.y), e.theme.panel);
    // Three pixels to the right the panel colour is back, so the separator is a thin line and not
    // the edge of another area.
    EXPECT_EQ (image.getPixelAt (onSeparator.x + 3, onSeparator.y), e.theme.panel);

    // The bottom bar is always there.
    EXPECT_EQ (image.getPixelAt (30, 600 - 40), e.theme.panel);
}
