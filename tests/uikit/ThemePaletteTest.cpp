/*
 * Checks the theme's colours and fonts against literal expected values. slots gathers eight
 * colours in the order of the arrays below, so a whole palette is compared at once, and
 * parameterised tables repeat a check for valid and out-of-range indices. The later tests go on to
 * what builds on these colours: the framework's colour IDs, the band colours, the theme found for
 * a component and the pixels of a drawn panel. Tests that change a palette or the scale do so on a
 * Theme of their own.
 */
#include "UikitTestSupport.h"

#include "uikit/Theme.h"

#include <array>

using veskaroui::Theme;

namespace
{
struct PaletteCase
{
    int index;
    std::array<juce::uint32, 8> colours; // background, panel, control, highlight, outline, text, textDim, accent
};

constexpr std::array<juce::uint32, 8> white     { 0xfff1f3f6, 0xfffafbfc, 0xfff4f6f9, 0xffffffff, 0xffadb9c9, 0xff11213e, 0xff54647b, 0xff0064ff };
constexpr std::array<juce::uint32, 8> lightGray { 0xffcbd2da, 0xffd6dce3, 0xffe2e7ed, 0xfff1f4f8, 0xff94a2b3, 0xff11213e, 0xff54647b, 0xff0064ff };
constexpr std::array<juce::uint32, 8> darkGray  { 0xff25282d, 0xff2e3238, 0xff353a42, 0xff454b55, 0xff596371, 0xffe9eef8, 0xffaab5c6, 0xff1678ff };
constexpr std::array<juce::uint32, 8> graphite  { 0xff17191d, 0xff202329, 0xff292e36, 0xff373e49, 0xff4e5969, 0xffedf2fa, 0xffadb9cb, 0xff2582ff };

// The order must match the arrays above; two slots swapped on one side only would make a correct
// palette fail.
std::array<juce::uint32, 8> slots (const Theme& t)
{
    return { t.background.getARGB(), t.panel.getARGB(), t.control.getARGB(), t.controlHighlight.getARGB(),
             t.outline.getARGB(), t.text.getARGB(), t.textDim.getARGB(), t.accent.getARGB() };
}

class PaletteSelection : public ::testing::TestWithParam<PaletteCase> {};

// A new theme already holds light gray, so without the first call the light gray cases would pass
// even if setPalette did nothing. The index is kept unclamped: 5 shows the light gray column, but
// themeIndex stays 5.
TEST_P (PaletteSelection, CopiesTheColumnAndKeepsTheIndexAsGiven)
{
    Theme theme;
    theme.setPalette (3);                 // start elsewhere so every slot must change
    theme.setPalette (GetParam().index);

    EXPECT_EQ (slots (theme), GetParam().colours);
    EXPECT_EQ (theme.themeIndex, GetParam().index);
    // The colours must also reach the look-and-feel's own colour table, which JUCE components
    // read.
    EXPECT_EQ (theme.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), GetParam().colours[0]);
}

// 0 to 3 pick their own column; 5 and -1 are out of range and fall back to light gray.
INSTANTIATE_TEST_SUITE_P (AllIndices, PaletteSelection,
                          ::testing::Values (PaletteCase { 0, white }, PaletteCase { 1, lightGray },
                                             PaletteCase { 2, darkGray }, PaletteCase { 3, graphite },
                                             PaletteCase { 5, lightGray }, PaletteCase { -1, lightGray }),
                          [] (const auto& testInfo) {
                              // Test names may hold only letters, digits and underscores, so -1
                              // becomes minus1.
                              const int i = testInfo.param.index;
                              return i < 0 ? "minus" + std::to_string (-i) : "index" + std::to_string (i);
                          });

TEST (ThemeConstruction, StartsLightGrayAtScaleOne)
{
    Theme theme;
    EXPECT_EQ (theme.themeIndex, 1);
    EXPECT_EQ (slots (theme), lightGray);
    EXPECT_FLOAT_EQ (theme.scale, 1.0f);
}

TEST (ThemeColourIds, AllThirtyFourFollowThePalette)
{
    Theme theme;
    theme.setPalette (2);
    const auto w = juce::Colours::white;
    using namespace juce;

    // Two entries are written as numbers: 0xff596371 and 0xff1678ff are dark gray's outline and
    // accent from the table above. The rest come from the theme's fields or plain white, so this
    // test shows the mapping, while the palette tests check the fields themselves.
    const std::vector<std::pair<int, Colour>> expected {
        { ResizableWindow::backgroundColourId, theme.background },
        { Label::textColourId, theme.text },
        { Slider::textBoxTextColourId, theme.text },
        { Slider::textBoxBackgroundColourId, theme.control },
        { Slider::textBoxOutlineColourId, Colour (0xff596371).withAlpha (0.7f) },
        { Slider::textBoxHighlightColourId, theme.accent.withAlpha (0.25f) },
        { Slider::thumbColourId, theme.accent },
        { Slider::trackColourId, theme.accent },
        { Slider::backgroundColourId, theme.outline },
        { TextButton::buttonColourId, theme.control },
        { TextButton::buttonOnColourId, theme.accent },
        { TextButton::textColourOffId, theme.text },
        { TextButton::textColourOnId, w },
        { ToggleButton::textColourId, theme.text },
        { ToggleButton::tickColourId, theme.accent },
        { ComboBox::backgroundColourId, theme.control },
        { ComboBox::outlineColourId, theme.outline },
        { ComboBox::textColourId, theme.text },
        { PopupMenu::backgroundColourId, theme.panel },
        { PopupMenu::textColourId, theme.text },
        { PopupMenu::highlightedBackgroundColourId, Colour (0xff1678ff) },
        { PopupMenu::highlightedTextColourId, w },
        { PopupMenu::headerTextColourId, theme.textDim },
        { TooltipWindow::backgroundColourId, theme.controlHighlight },
        { TooltipWindow::textColourId, theme.text },
        { TooltipWindow::outlineColourId, theme.outline },
        { TextEditor::backgroundColourId, theme.control },
        { TextEditor::textColourId, theme.text },
        { TextEditor::highlightColourId, theme.accent.withAlpha (0.25f) },
        { AlertWindow::backgroundColourId, theme.panel },
        { AlertWindow::textColourId, theme.text },
        { AlertWindow::outlineColourId, theme.outline },
        { TextEditor::outlineColourId, theme.outline },
        { TextEditor::focusedOutlineColourId, theme.accent },
    };
    ASSERT_EQ (expected.size(), 34u);

    for (const auto& [id, colour] : expected)
        EXPECT_EQ (theme.findColour (id).getARGB(), colour.getARGB()) << "colour ID 0x" << juce::String::toHexString (id);

    // IDs the palette does not own keep the base look-and-feel's values.
    juce::LookAndFeel_V4 base;
    // The IDs come from different enums, so they are cast to int to share one list.
    for (int id : { (int) ListBox::backgroundColourId, (int) ScrollBar::thumbColourId, (int) Slider::rotarySliderFillColourId })
        EXPECT_EQ (theme.findColour (id), base.findColour (id));
}

struct BandCase
{
    int palette, index;
    juce::uint32 expected;
};

class BandColours : public ::testing::TestWithParam<BandCase> {};

TEST_P (BandColours, ClampAndFollowLightOrDarkList)
{
    Theme theme;
    theme.setPalette (GetParam().palette);
    EXPECT_EQ (theme.getBandColour (GetParam().index).getARGB(), GetParam().expected)
        << "palette " << GetParam().palette << ", index " << GetParam().index;
}

// Palettes 0 and 1 use the light list, 2 and 3 the dark one, and the out-of-range palettes the
// light one, so { 5, 2 } gives the same colour as { 1, 2 }. Index -3 becomes 0 and 9 becomes the
// last entry. Index 0 equals the palette's accent, which is why it differs between the two dark
// palettes.
INSTANTIATE_TEST_SUITE_P (Table, BandColours, ::testing::Values (
    BandCase { 0, 0, 0xff0064ff }, BandCase { 1, 0, 0xff0064ff }, BandCase { 2, 0, 0xff1678ff }, BandCase { 3, 0, 0xff2582ff },
    BandCase { 1, -3, 0xff0064ff }, BandCase { 3, -3, 0xff2582ff },
    BandCase { 1, 1, 0xff1536a6 }, BandCase { 1, 2, 0xff008aa8 }, BandCase { 1, 3, 0xff18202b },
    BandCase { 2, 1, 0xff8499ff }, BandCase { 2, 2, 0xff2cbbef }, BandCase { 3, 3, 0xffe2e8f0 },
    BandCase { 1, 9, 0xff52687f }, BandCase { 2, 9, 0xff8fa5be },
    BandCase { 5, 2, 0xff008aa8 }, BandCase { -1, 1, 0xff1536a6 }),
    [] (const auto& testInfo) { return "case" + std::to_string (testInfo.index); });

TEST (BandColours, DefaultListNeedsNoTheme)
{
    // This light list has five entries, so 4 and 12 both give the last one. It can be read without
    // a Theme object because the method is static.
    const std::vector<std::pair<int, juce::uint32>> cases {
        { -1, 0xff0064ff }, { 0, 0xff0064ff }, { 1, 0xff1536a6 }, { 2, 0xff008aa8 },
        { 3, 0xff18202b }, { 4, 0xff52687f }, { 12, 0xff52687f } };
    for (const auto& [index, colour] : cases)
        EXPECT_EQ (Theme::getDefaultBandColour (index).getARGB(), colour) << index;
}

TEST (ThemeGet, FindsTheComponentsThemeOrOneSharedDefault)
{
    juce::LookAndFeel_V4 plain;
    juce::Component a, b;
    a.setLookAndFeel (&plain);

    // a has a look-and-feel that is not a Theme and b has none of its own. Both must get the same
    // fallback object, so the addresses are compared and not just the colours.
    auto& first = Theme::get (a);
    auto& second = Theme::get (b);
    EXPECT_EQ (&first, &second);
    EXPECT_EQ (first.themeIndex, 1);
    EXPECT_EQ (first.panel.getARGB(), lightGray[1]);

    Theme own;
    juce::Component parent, child;
    parent.setLookAndFeel (&own);
    // The child sets no look-and-feel, so its theme has to be found through the parent.
    parent.addAndMakeVisible (child);
    EXPECT_EQ (&Theme::get (parent), &own);
    EXPECT_EQ (&Theme::get (child), &own);

    // JUCE expects a look-and-feel to have no components left using it when it is destroyed.
    parent.setLookAndFeel (nullptr);
    a.setLookAndFeel (nullptr);
}

TEST (ThemePanel, FillOutlineAndTopHighlight)
{
    Theme theme;
    theme.setPalette (3);
    // The image leaves a margin around the panel, so anything drawn outside it would widen the
    // bounds checked below.
    const auto image = uikittest::render (130, 60, [&] (juce::Graphics& g) {
        theme.drawPanel (g, { 10.0f, 20.0f, 100.0f, 30.0f });
    });

    // Rounded corners leave the very corner pixel almost empty; nothing lies outside the rectangle.
    EXPECT_LT (image.getPixelAt (10, 20).getAlpha(), 128);
    EXPECT_EQ (uikittest::opaqueBounds (image), juce::Rectangle<int> (10, 20, 100, 30));

    // Interior: the gradient runs from brighter to darker panel colour.
    const auto mid = image.getPixelAt (60, 35);
    // Row 35 is halfway between 20 and 50, where the gradient passes through the plain panel
    // colour.
    EXPECT_TRUE (uikittest::colourNear (mid, theme.panel, 3));
    EXPECT_GT (image.getPixelAt (60, 24).getBrightness(), image.getPixelAt (60, 46).getBrightness());

    // The outline at x 10.5 covers column 10 fully: outline at 0.8 over the fill.
    const auto edge = image.getPixelAt (10, 35);
    EXPECT_TRUE (uikittest::colourNear (edge, theme.panel.overlaidWith (theme.outline.withAlpha (0.8f)), 4));

    // The highlight line at y 21 spans x 14..106 only.
    const auto lineRow = image.getPixelAt (60, 21);
    const auto plainRow = image.getPixelAt (60, 22);
    // The gradient alone makes row 21 slightly brighter than row 22, so the highlight has to add a
    // clear step: 0.015 is about 4 of 255 levels.
    EXPECT_GT (lineRow.getBrightness(), plainRow.getBrightness() + 0.015f);
}

TEST (ThemeFonts, ScaledFontAndFixedSizes)
{
    Theme theme;
    // At a scale of 2, a base size of 12 gives 24 and the popup menu's 12.4 gives 24.8.
    theme.scale = 2.0f;
    EXPECT_FLOAT_EQ (theme.scaledFont (12.0f, true).getHeight(), 24.0f);
    EXPECT_TRUE (theme.scaledFont (12.0f, true).isBold());
    EXPECT_FALSE (theme.scaledFont (12.0f, false).isBold());

    juce::TextButton button;
    juce::ComboBox box;
    juce::Label label;
    // A label keeps the font it was given, so this one must come back 17 high and italic, not
    // doubled.
    label.setFont (juce::Font (17.0f, juce::Font::italic));
    EXPECT_FLOAT_EQ (theme.getTextButtonFont (button, 40).getHeight(), 24.0f);
    EXPECT_FLOAT_EQ (theme.getPopupMenuFont().getHeight(), 24.8f);
    EXPECT_FLOAT_EQ (theme.getComboBoxFont (box).getHeight(), 24.0f);
    EXPECT_EQ (theme.getLabelFont (label), label.getFont());
}
} // namespace
