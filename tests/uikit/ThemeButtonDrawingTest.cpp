#include "UikitTestSupport.h"

#include "uikit/Theme.h"

using veskaroui::Theme;

namespace
{
// A button drawn by the theme, painted the way JUCE paints it.
struct ButtonFixture : ::testing::Test
{
    Theme theme;
    juce::TextButton button { "BUY" };

    void SetUp() override
    {
        theme.setPalette (1);
        button.setLookAndFeel (&theme);
        button.setBounds (0, 0, 80, 24);
    }

    void TearDown() override { button.setLookAndFeel (nullptr); }

    juce::Image background (bool highlighted, bool down)
    {
        return uikittest::render (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) {
            theme.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
        });
    }

    juce::Image text()
    {
        return uikittest::render (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) {
            theme.drawButtonText (g, button, false, false);
        });
    }
};

// Counts pixels close to a colour inside the button's text area.
int countNear (const juce::Image& image, juce::Colour colour, int tolerance)
{
    int n = 0;
    for (int y = 4; y < image.getHeight() - 4; ++y)
        for (int x = 6; x < image.getWidth() - 6; ++x)
            if (uikittest::colourNear (image.getPixelAt (x, y), colour, tolerance))
                ++n;
    return n;
}

TEST_F (ButtonFixture, LinkButtonsAreAlwaysFilledWithTheOnColourAndWhiteText)
{
    for (const auto* id : { "trialBuy", "tamloBuyFull" })
    {
        button.setComponentID (id);
        button.setToggleState (false, juce::dontSendNotification);

        const auto body = uikittest::snapshot (button);
        EXPECT_TRUE (uikittest::colourNear (body.getPixelAt (3, 12), theme.accent, 6)) << id;
        EXPECT_GT (countNear (body, juce::Colours::white, 12), 10) << id << ": white caption";

        // Hovering changes neither the fill nor the outline.
        const auto still = background (false, false), hovered = background (true, false);
        for (auto [x, y] : { std::pair { 40, 12 }, std::pair { 0, 12 } })
            EXPECT_EQ (still.getPixelAt (x, y), hovered.getPixelAt (x, y)) << id;

        // The outline is the on colour darkened by 0.05.
        EXPECT_TRUE (uikittest::colourNear (still.getPixelAt (0, 12).withAlpha (1.0f),
                                            theme.accent.darker (0.05f), 8)) << id;
    }

    // A plain button with the same caption draws it in the dark text colour, not white.
    button.setComponentID ("plain");
    EXPECT_EQ (countNear (uikittest::snapshot (button), juce::Colours::white, 12), 0);
}

TEST_F (ButtonFixture, FillFollowsToggleHoverAndPress)
{
    const auto centre = [this] (bool toggled, bool highlighted, bool down) {
        button.setToggleState (toggled, juce::dontSendNotification);
        return background (highlighted, down).getPixelAt (40, 12);
    };
    // Half way down the faint gradient from fill.brighter (0.025) to fill.darker (0.035).
    const auto mid = [] (juce::Colour fill) {
        return fill.brighter (0.025f).interpolatedWith (fill.darker (0.035f), 0.5f);
    };

    EXPECT_TRUE (uikittest::colourNear (centre (false, false, false), mid (theme.control), 3));
    EXPECT_TRUE (uikittest::colourNear (centre (false, true, false), mid (theme.controlHighlight), 3));
    EXPECT_TRUE (uikittest::colourNear (centre (true, false, true), mid (theme.accent.darker (0.08f)), 3));

    // The button's own on colour wins over the theme's.
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff20a040));
    EXPECT_TRUE (uikittest::colourNear (centre (true, false, false), mid (juce::Colour (0xff20a040)), 3));
}

TEST_F (ButtonFixture, DisabledButtonFadesBodyAndTextButNotTheTopLine)
{
    button.setEnabled (false);
    const auto body = background (false, false);
    EXPECT_NEAR (body.getPixelAt (40, 12).getAlpha(), 0.35 * 255, 3);
    // Row 1 carries the top line at its full 0.6 alpha over the faded body.
    EXPECT_GT (body.getPixelAt (40, 1).getAlpha(), 0.55 * 255);

    // The text alone, large enough for solid glyph pixels, tops out at 0.4 alpha.
    theme.scale = 3.0f;
    button.setBounds (0, 0, 160, 60);
    EXPECT_NEAR (uikittest::maxAlpha (text()), 0.4 * 255, 3);
    button.setEnabled (true);
    EXPECT_GT (uikittest::maxAlpha (text()), 250);
}

TEST_F (ButtonFixture, AnalyzerOptionsHasNoBody)
{
    button.setComponentID ("analyzerOptions");
    EXPECT_EQ (uikittest::maxAlpha (background (true, true)), 0);
    EXPECT_GT (uikittest::maxAlpha (text()), 0);
}

TEST_F (ButtonFixture, ThemeSwitchIsAHalfFilledCircleWithoutCaption)
{
    button.setComponentID ("themeSwitch");
    button.setButtonText ("Theme");
    button.setBounds (0, 0, 30, 28);
    const auto icon = text();

    // Area (4, 1, 22, 26): the circle spans 7.5..22.5 x 6.5..21.5, centre (15, 14).
    EXPECT_EQ (uikittest::opaqueBounds (icon, 60), juce::Rectangle<int> (7, 6, 16, 16));
    EXPECT_TRUE (uikittest::colourNear (icon.getPixelAt (11, 14), theme.text, 6)) << "left half filled";
    EXPECT_EQ (icon.getPixelAt (18, 14).getAlpha(), 0) << "right half empty";
    EXPECT_GT (icon.getPixelAt (15, 6).getAlpha(), 60) << "ring at the top";
}

TEST_F (ButtonFixture, NarrowButtonDrawsNoTextButKeepsIcons)
{
    button.setBounds (0, 0, 7, 24);
    EXPECT_EQ (uikittest::maxAlpha (text()), 0);

    // The X of "closeBand" is still drawn around the centre of the empty area (x 4).
    button.setComponentID ("closeBand");
    const auto cross = text();
    EXPECT_GT (cross.getPixelAt (4, 12).getAlpha(), 100);
    EXPECT_GT (cross.getPixelAt (3, 11).getAlpha(), 100);
    EXPECT_GT (cross.getPixelAt (1, 9).getAlpha(), 100);
}

struct ToggleFixture : ::testing::Test
{
    Theme theme;
    juce::ToggleButton toggle;

    void SetUp() override
    {
        toggle.setLookAndFeel (&theme);
        toggle.setBounds (0, 0, 120, 30);
    }
    void TearDown() override { toggle.setLookAndFeel (nullptr); }

    // The caption's pixels: everything right of the switch.
    juce::Rectangle<int> captionBounds()
    {
        auto image = uikittest::snapshot (toggle);
        auto caption = image.getClippedImage ({ 31, 0, 89, 30 });
        return uikittest::opaqueBounds (caption, 40).translated (31, 0);
    }
};

TEST_F (ToggleFixture, ClipCaptionIsLargerAndFurtherRight)
{
    toggle.setButtonText ("ON");
    const auto plain = captionBounds();
    toggle.setButtonText ("CLIP");
    const auto clip = captionBounds();

    // Text starts 33 (plain) or 40 ("CLIP") right of the area's left edge at x 2.
    EXPECT_GE (plain.getX(), 35);
    EXPECT_LE (plain.getX(), 37);
    EXPECT_GE (clip.getX(), 42);
    EXPECT_LE (clip.getX(), 44);
    EXPECT_GT (clip.getHeight(), plain.getHeight() + 4) << "18 px against 10.5 px";
}

TEST_F (ToggleFixture, SwitchKnobMovesAndDisabledFades)
{
    toggle.setButtonText ({});
    // Switch 27 x 15 at (2, 7.5); knob 11 px wide at x 4 (off) or 16 (on), 2 px below the top.
    auto image = uikittest::snapshot (toggle);
    EXPECT_TRUE (uikittest::colourNear (image.getPixelAt (9, 17), juce::Colours::white, 4));
    EXPECT_TRUE (uikittest::colourNear (image.getPixelAt (22, 17), theme.outline, 4));

    toggle.setToggleState (true, juce::dontSendNotification);
    image = uikittest::snapshot (toggle);
    EXPECT_TRUE (uikittest::colourNear (image.getPixelAt (21, 17), juce::Colours::white, 4));
    EXPECT_TRUE (uikittest::colourNear (image.getPixelAt (6, 17), theme.accent, 4));

    toggle.setEnabled (false);
    EXPECT_NEAR (uikittest::snapshot (toggle).getPixelAt (6, 17).getAlpha(), 0.35 * 255, 3);
}

TEST_F (ToggleFixture, TraceChipIsFilledWhenOn)
{
    toggle.setComponentID ("trace");
    toggle.setButtonText ("T");
    toggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (uikittest::colourNear (uikittest::snapshot (toggle).getPixelAt (10, 15), theme.accent, 3));
    toggle.setToggleState (false, juce::dontSendNotification);
    EXPECT_TRUE (uikittest::colourNear (uikittest::snapshot (toggle).getPixelAt (10, 15), theme.control, 3));
}
} // namespace
