/*
 * Checks the theme's drawing of menu items, combo boxes and sliders by rendering into an image and
 * reading pixels or the bounds of what was drawn. The menu tests pass a MenuItem through drawItem
 * and, where an element has to be located, let addedColumns compare two renderings that differ by
 * that element. The knob and slider tests call the theme's draw methods with chosen positions, so
 * the expected pixels follow from simple geometry. Alpha tells coverage and fading; colour tells
 * which layer lies on top.
 */
#include "UikitTestSupport.h"

#include "uikit/Theme.h"

using veskaroui::Theme;

namespace
{
// The tests fill this by position, so the field order matters: { "Item", {}, true, false, true }
// is active, not highlighted and ticked. The icon is only pointed to and must outlive the drawing.
struct MenuItem
{
    juce::String text, shortcut {};
    bool active = true, highlighted = false, ticked = false, subMenu = false;
    const juce::Drawable* icon = nullptr;
};

juce::Image drawItem (Theme& theme, const MenuItem& item, int width = 300, int height = 24)
{
    return uikittest::render (width, height, [&] (juce::Graphics& g) {
        theme.drawPopupMenuItem (g, { 0, 0, width, height }, false, item.active, item.highlighted, item.ticked,
                                 item.subMenu, item.text, item.shortcut, item.icon, nullptr);
    });
}

// Columns that hold any pixel of b that a does not hold.
juce::Range<int> addedColumns (const juce::Image& a, const juce::Image& b)
{
    // The first difference sets both ends. With none, the range is built from (width, 0), which
    // JUCE turns into an empty range at the width, 300 here, so the upper-limit checks fail for an
    // element that was not drawn. Alpha differences up to 30 are ignored as faint edge pixels.
    int lo = b.getWidth(), hi = -1;
    for (int y = 0; y < b.getHeight(); ++y)
        for (int x = 0; x < b.getWidth(); ++x)
            if (std::abs ((int) a.getPixelAt (x, y).getAlpha() - (int) b.getPixelAt (x, y).getAlpha()) > 30)
                lo = juce::jmin (lo, x), hi = juce::jmax (hi, x);
    return { lo, hi + 1 };
}

TEST (PopupMenuItem, TickedItemDrawsTheTickOnlyWithoutAnIcon)
{
    Theme theme;
    // m = 1 + 22 / 2 = 12: the tick's first stroke passes through (12.5, 15.5).
    EXPECT_EQ (drawItem (theme, { "Item" }).getPixelAt (12, 15).getAlpha(), 0);
    EXPECT_GT (drawItem (theme, { "Item", {}, true, false, true }).getPixelAt (12, 15).getAlpha(), 100);

    juce::DrawableRectangle icon;
    icon.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0, 0, 10, 10)));
    icon.setFill (juce::Colours::red);
    MenuItem withIcon { "Item", {}, true, false, true };
    withIcon.icon = &icon;
    const auto pixel = drawItem (theme, withIcon).getPixelAt (12, 15);
    EXPECT_TRUE (uikittest::colourNear (pixel, juce::Colours::red, 4)) << "icon instead of the tick";

    withIcon.active = false;
    EXPECT_NEAR (drawItem (theme, withIcon).getPixelAt (12, 15).getAlpha(), 0.4 * 255, 3);
}

TEST (PopupMenuItem, SubmenuArrowThenShortcutThenText)
{
    Theme theme;
    // r = (7, 1, 286, 22); text space from 26; ">" in 283..293; shortcut in 198..283.
    MenuItem arrowOnly { {}, {}, true, false, false, true };
    // Each item adds one element to the one before, so comparing neighbouring renderings isolates
    // the shortcut and then the text.
    MenuItem withShortcut = arrowOnly;
    withShortcut.shortcut = "Ctrl+Z";
    MenuItem full = withShortcut;
    full.text = "A rather long menu item text that cannot fit in the space it is given";

    const auto a = drawItem (theme, arrowOnly), b = drawItem (theme, withShortcut), c = drawItem (theme, full);

    const auto arrow = addedColumns (juce::Image (juce::Image::ARGB, 300, 24, true), a);
    EXPECT_GE (arrow.getStart(), 283);
    EXPECT_LE (arrow.getEnd(), 293);

    const auto shortcut = addedColumns (a, b);
    EXPECT_GE (shortcut.getStart(), 198);
    EXPECT_LE (shortcut.getEnd(), 283);
    EXPECT_GE (shortcut.getEnd(), 276) << "right-aligned against the arrow";

    const auto label = addedColumns (b, c);
    EXPECT_GE (label.getStart(), 26);
    EXPECT_LE (label.getEnd(), 198);
}

TEST (PopupMenuItem, HighlightOnlyWhenActiveAndDisabledTextFades)
{
    Theme theme;
    const auto on = drawItem (theme, { "Item", {}, true, true });
    EXPECT_TRUE (uikittest::colourNear (on.getPixelAt (2, 2), theme.accent, 2));
    const auto inactive = drawItem (theme, { "Item", {}, false, true });
    EXPECT_EQ (inactive.getPixelAt (2, 2).getAlpha(), 0);

    // Strokes thinner than a pixel would not reach the text's full alpha. At triple size some
    // pixels are covered entirely, so the maximum is the text's own 0.45, about 115.
    theme.scale = 3.0f;
    EXPECT_NEAR (uikittest::maxAlpha (drawItem (theme, { "Item", {}, false }, 300, 60)), 0.45 * 255, 3);
}

TEST (PopupMenuItem, NarrowItemDrawsNoText)
{
    Theme theme;
    // The content is inset by 7 on both sides, as 300 becomes 286 above, so a width of 13 leaves
    // no room.
    EXPECT_EQ (uikittest::maxAlpha (drawItem (theme, { "Item" }, 13, 24)), 0);
}

TEST (PopupMenuItem, SeparatorIsOneFadedLineInsetByEight)
{
    Theme theme;
    const auto image = uikittest::render (100, 9, [&] (juce::Graphics& g) {
        // The other flags and both texts are set too, to show that a separator ignores them.
        theme.drawPopupMenuItem (g, { 0, 0, 100, 9 }, true, true, true, true, true, "x", "y", nullptr, nullptr);
    });
    EXPECT_EQ (uikittest::opaqueBounds (image), juce::Rectangle<int> (8, 4, 84, 1));
    EXPECT_NEAR (image.getPixelAt (50, 4).getAlpha(), 0.5 * 255, 2);
}

TEST (ComboBoxLook, EqRangeChipHidesItsLabel)
{
    Theme theme;
    juce::ComboBox box;
    box.setLookAndFeel (&theme);
    box.setComponentID ("eqRange");
    box.setBounds (0, 0, 60, 22);
    box.addItem ("Twelve", 1);
    box.setSelectedId (1);

    const auto image = uikittest::snapshot (box);
    EXPECT_TRUE (uikittest::colourNear (image.getPixelAt (4, 11), theme.accent, 2));
    for (auto* child : box.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            EXPECT_FALSE (label->isVisible());
        }
    }

    box.setComponentID ("plain");
    // A new ID does not lay the box out again by itself, so resized() is called directly.
    box.resized();
    EXPECT_TRUE (uikittest::colourNear (uikittest::snapshot (box).getPixelAt (30, 2), theme.controlHighlight, 8));
    box.setLookAndFeel (nullptr);
}

struct KnobFixture : ::testing::Test
{
    Theme theme;
    juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };

    void SetUp() override
    {
        // Distinct, opaque ring colours make the geometry readable from single pixels.
        theme.textDim = juce::Colour (0xff00ff00);
        theme.text = juce::Colours::transparentBlack;
        knob.setRange (0.0, 1.0);
    }

    // JUCE measures rotary angles clockwise from 12 o'clock. The default sweep runs from pi,
    // straight down, to 2.8 pi, so position 0.5 ends at 1.9 pi, past the left side and just short
    // of the top.
    juce::Image draw (int size, float position, float start = juce::MathConstants<float>::pi,
                      float end = juce::MathConstants<float>::pi * 2.8f)
    {
        return uikittest::render (size, size, [&] (juce::Graphics& g) {
            theme.drawRotarySlider (g, 0, 0, size, size, position, start, end, knob);
        });
    }
};

TEST_F (KnobFixture, RadiusRules)
{
    // 20 px: centre 10, R 7 -> track ring 5.5..8.5 above the centre, body radius 5.
    const auto big = draw (20, 0.0f);
    // Above the centre the ring covers y 1.5 to 4.5: row 0 lies outside, row 2 fully inside, and
    // row 1 is half covered.
    EXPECT_EQ (big.getPixelAt (10, 0).getAlpha(), 0);
    EXPECT_GT (big.getPixelAt (10, 2).getGreen(), 200);
    EXPECT_GT (big.getPixelAt (10, 2).getAlpha(), 200);
    EXPECT_LT (big.getPixelAt (10, 1).getAlpha(), 180) << "outer edge of the ring at 1.5";
    const auto body = big.getPixelAt (10, 6);
    EXPECT_GT (body.getRed(), 200) << "light body just inside radius 5, not the green ring";

    // 6 px: R would be 0 but is held at 2, so the ring reaches 3.5 from the centre (3, 3).
    const auto small = draw (6, 0.0f);
    // Row 0 lies 2 to 3 above the centre. With R at 0 the ring would reach only 1.5 and leave it
    // empty.
    EXPECT_GT (small.getPixelAt (3, 0).getAlpha(), 100);
    EXPECT_GT (small.getPixelAt (3, 0).getGreen(), 150);
}

TEST_F (KnobFixture, ValueArcStartsEmptyAndUsesTheSlidersOwnFill)
{
    // Start at pi (pointing down): the arc runs clockwise through the left side.
    const auto left = [] (const juce::Image& im) { return im.getPixelAt (3, 50); };
    // At 100 px R is 47 and the ring spans 45.5 to 48.5 from the centre, so column 3 and row 96,
    // both 46 to 47 away, lie within it.
    const auto empty = draw (100, 0.0f);
    const auto half = draw (100, 0.5f);
    EXPECT_TRUE (uikittest::colourNear (left (half), theme.accent, 4));
    EXPECT_FALSE (uikittest::colourNear (left (empty), theme.accent, 60));

    // Nothing of the arc colour at the start point either: no dot for a zero-length arc.
    EXPECT_FALSE (uikittest::colourNear (empty.getPixelAt (50, 96), theme.accent, 60));

    // Until the slider sets a fill colour of its own, the arc takes the theme's accent.
    knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red);
    EXPECT_TRUE (uikittest::colourNear (left (draw (100, 0.5f)), juce::Colours::red, 4));
}

TEST_F (KnobFixture, DisabledKnobKeepsGeometryAtReducedAlpha)
{
    knob.setEnabled (false);
    const auto image = draw (100, 0.5f);
    // Top: the track ring alone (the arc ends before 12 o'clock); left: the arc over the ring.
    const double ring = 0.85 * 0.35;
    // 0.85 * 0.35 is 0.2975, an alpha near 76. On the left the arc's 0.35 lies over that: 1 -
    // 0.7025 * 0.65 = 0.543, near 139.
    EXPECT_NEAR (image.getPixelAt (50, 3).getAlpha(), ring * 255, 4) << "track ring";
    EXPECT_NEAR (image.getPixelAt (3, 50).getAlpha(), (1.0 - (1.0 - ring) * (1.0 - 0.35)) * 255, 4) << "arc";
}

TEST (LinearSlider, BarStopsAtTheEndAndThumbFollowsThePosition)
{
    Theme theme;
    juce::Slider slider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    // The style passed is vertical, yet the expectations below read along x, so the drawing must
    // not turn with it.
    const auto draw = [&] (float pos) {
        return uikittest::render (200, 20, [&] (juce::Graphics& g) {
            theme.drawLinearSlider (g, 10, 0, 100, 20, pos, 10.0f, 110.0f, juce::Slider::LinearVertical, slider);
        });
    };

    const auto beyond = draw (150.0f);
    EXPECT_TRUE (uikittest::colourNear (beyond.getPixelAt (100, 10), theme.accent, 2));
    EXPECT_EQ (beyond.getPixelAt (120, 10).getAlpha(), 0) << "no bar past x + width";
    EXPECT_TRUE (uikittest::colourNear (beyond.getPixelAt (150, 10), theme.controlHighlight, 2)) << "thumb at sliderPos";

    // At the start, or before it, no bar: the thumb at 10 covers 4-16, a bar from the start to a
    // position before it would cover 0-10.
    const auto atStart = draw (10.0f);
    EXPECT_TRUE (uikittest::colourNear (atStart.getPixelAt (60, 10), theme.outline.withAlpha (0.65f), 3));
    const auto beforeStart = draw (-20.0f);
    for (int px : { 1, 5, 9 })
        EXPECT_FALSE (uikittest::colourNear (beforeStart.getPixelAt (px, 10), theme.accent, 40)) << px;
    for (int px = 17; px < 110; ++px)
        EXPECT_FALSE (uikittest::colourNear (atStart.getPixelAt (px, 10), theme.accent, 40)) << px;

    slider.setEnabled (false);
    const auto disabled = draw (80.0f);
    // A bar at 0.3 over a track at 0.65 gives 0.3 + 0.65 * 0.7 = 0.755, an alpha near 193.
    EXPECT_NEAR (disabled.getPixelAt (40, 10).getAlpha(), 0.3 * 255 + 0.65 * 255 * 0.7, 4) << "faded bar over track";
    EXPECT_TRUE (uikittest::colourNear (disabled.getPixelAt (80, 10), theme.controlHighlight, 2)) << "thumb keeps full strength";
}

TEST (SliderTextBox, PlainElevenCentredWithSideBorders)
{
    Theme theme;
    juce::Slider slider;
    std::unique_ptr<juce::Label> label (theme.createSliderTextBox (slider));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 11.0f);
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    // A minimum scale of 1 keeps JUCE from squeezing long values. The border below is given as
    // top, left, bottom, right.
    EXPECT_FLOAT_EQ (label->getMinimumHorizontalScale(), 1.0f);
    EXPECT_EQ (label->getBorderSize(), juce::BorderSize<int> (0, 2, 0, 2));
}
} // namespace
