/*
 * Feeds one set of palette colours both to JUCE's colour IDs and to the kit's own painting.
 * Constructing a theme installs the rendering engine choice and loads palette 1; each later
 * setPalette copies one palette row into the colour slots and then pushes the slots into the IDs.
 * The drawing helpers read the slots and the scale at paint time. Nothing here repaints, so
 * whoever switches the palette must also trigger the redraw.
 */
#include "uikit/Theme.h"

#include "uikit/Fonts.h"
#include "uikit/RenderingEngine.h"

#include <array>

namespace veskaroui
{
namespace
{
struct Palette
{
    // The rows below are filled by position, so reordering these fields silently swaps colours.
    // Values are 0xAARRGGBB.
    juce::uint32 background, panel, control, controlHighlight, outline, text, textDim, accent;
};

constexpr std::array<Palette, 4> palettes {{
    { 0xfff1f3f6, 0xfffafbfc, 0xfff4f6f9, 0xffffffff, 0xffadb9c9, 0xff11213e, 0xff54647b, 0xff0064ff },
    { 0xffcbd2da, 0xffd6dce3, 0xffe2e7ed, 0xfff1f4f8, 0xff94a2b3, 0xff11213e, 0xff54647b, 0xff0064ff },
    { 0xff25282d, 0xff2e3238, 0xff353a42, 0xff454b55, 0xff596371, 0xffe9eef8, 0xffaab5c6, 0xff1678ff },
    { 0xff17191d, 0xff202329, 0xff292e36, 0xff373e49, 0xff4e5969, 0xffedf2fa, 0xffadb9cb, 0xff2582ff },
}};

// Entry 0 of both lists is replaced by the palette's accent.
constexpr std::array<juce::uint32, 5> lightBandColours { 0xff0064ff, 0xff1536a6, 0xff008aa8, 0xff18202b, 0xff52687f };
constexpr std::array<juce::uint32, 5> darkBandColours  { 0xff0064ff, 0xff8499ff, 0xff2cbbef, 0xffe2e8f0, 0xff8fa5be };

// Falls back to row 1 for an unknown number, so the array is never indexed with the caller's
// value.
const Palette& paletteFor (int theme)
{
    switch (theme)
    {
        case 0:  return palettes[0];
        case 2:  return palettes[2];
        case 3:  return palettes[3];
        default: return palettes[1];
    }
}

size_t bandSlot (int index)
{
    // Clamps to the five entries: -1 gives slot 0 and 9 gives slot 4.
    return (size_t) juce::jlimit (0, 4, index);
}
} // namespace

Theme::Theme()
{
    // Every plug-in window is created after its theme, so from here on each new native window
    // gets its rendering engine.
    installRenderingEngineChoice();
    setPalette (1);
}

Theme::~Theme() = default;

void Theme::setPalette (int theme)
{
    // Kept as given, even out of range: 7 loads the Light gray row, and isDark() then answers
    // false, which agrees with it.
    themeIndex = theme;
    const auto& p = paletteFor (theme);
    background = juce::Colour (p.background);
    panel = juce::Colour (p.panel);
    control = juce::Colour (p.control);
    controlHighlight = juce::Colour (p.controlHighlight);
    outline = juce::Colour (p.outline);
    text = juce::Colour (p.text);
    textDim = juce::Colour (p.textDim);
    accent = juce::Colour (p.accent);
    // Must come last, because the IDs receive copies of the slots. Assigning a slot directly later
    // changes the kit's own drawing but not the IDs.
    applyColourIds();
}

void Theme::applyColourIds()
{
    using namespace juce;
    const auto white = Colours::white;

    setColour (ResizableWindow::backgroundColourId, background);
    setColour (Label::textColourId, text);
    setColour (Slider::textBoxTextColourId, text);
    setColour (Slider::textBoxBackgroundColourId, control);
    setColour (Slider::textBoxOutlineColourId, outline.withAlpha (0.7f));
    setColour (Slider::textBoxHighlightColourId, accent.withAlpha (0.25f));
    setColour (Slider::thumbColourId, accent);
    setColour (Slider::trackColourId, accent);
    setColour (Slider::backgroundColourId, outline);
    setColour (TextButton::buttonColourId, control);
    setColour (TextButton::buttonOnColourId, accent);
    setColour (TextButton::textColourOffId, text);
    setColour (TextButton::textColourOnId, white);
    setColour (ToggleButton::textColourId, text);
    setColour (ToggleButton::tickColourId, accent);
    setColour (ComboBox::backgroundColourId, control);
    setColour (ComboBox::outlineColourId, outline);
    setColour (ComboBox::textColourId, text);
    setColour (PopupMenu::backgroundColourId, panel);
    setColour (PopupMenu::textColourId, text);
    setColour (PopupMenu::highlightedBackgroundColourId, accent);
    setColour (PopupMenu::highlightedTextColourId, white);
    setColour (PopupMenu::headerTextColourId, textDim);
    setColour (TooltipWindow::backgroundColourId, controlHighlight);
    setColour (TooltipWindow::textColourId, text);
    setColour (TooltipWindow::outlineColourId, outline);
    setColour (TextEditor::backgroundColourId, control);
    setColour (TextEditor::textColourId, text);
    setColour (TextEditor::highlightColourId, accent.withAlpha (0.25f));
    setColour (AlertWindow::backgroundColourId, panel);
    setColour (AlertWindow::textColourId, text);
    setColour (AlertWindow::outlineColourId, outline);
    setColour (TextEditor::outlineColourId, outline);
    setColour (TextEditor::focusedOutlineColourId, accent);
}

Theme& Theme::get (const juce::Component& component)
{
    // JUCE resolves the look through the component's parents, so a child without its own look
    // still finds the theme set on its window.
    if (auto* theme = dynamic_cast<Theme*> (&component.getLookAndFeel()))
        return *theme;

    // Built on the first fallback and handed out by mutable reference, so a change made through it
    // shows in every component that falls back.
    static Theme defaultTheme;
    return defaultTheme;
}

juce::Colour Theme::getBandColour (int index) const
{
    const auto slot = bandSlot (index);
    if (slot == 0)
        return accent;
    // Only slots 1 to 4 reach this line; slot 0 follows the accent of the current palette.
    return juce::Colour (isDark() ? darkBandColours[slot] : lightBandColours[slot]);
}

juce::Colour Theme::getDefaultBandColour (int index)
{
    // Reads the light list for slot 0 too, so the result does not depend on the palette: slot 0 is
    // 0xff0064ff here even while getBandColour returns 0xff1678ff in Dark gray.
    return juce::Colour (lightBandColours[bandSlot (index)]);
}

void Theme::drawPanel (juce::Graphics& g, juce::Rectangle<float> r) const
{
    g.setGradientFill (juce::ColourGradient (panel.brighter (0.025f), r.getX(), r.getY(),
                                             panel.darker (0.025f), r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, 4.0f);

    g.setColour (outline.withAlpha (0.8f));
    // Half a pixel of inset keeps the 1-pixel stroke inside r, and the clamp stops a panel
    // narrower than one pixel from getting a negative size.
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f),
                            juce::jmax (r.getHeight() - 1.0f, 0.0f), 4.0f, 1.0f);

    g.setColour (controlHighlight.withAlpha (0.7f));
    // Starts and ends 4 pixels in, the corner radius, so the highlight stays off the rounded
    // corners.
    g.drawLine (r.getX() + 4.0f, r.getY() + 1.0f, r.getRight() - 4.0f, r.getY() + 1.0f, 1.0f);
}

juce::Font Theme::scaledFont (float height, bool bold) const
{
    return makeFont (height * scale, bold);
}

void Theme::strokeGlow (juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                        float intensity) const
{
    // withAlpha replaces the colour's own alpha: intensity 1 gives 0.055 whatever transparency
    // came in.
    g.setColour (colour.withAlpha (intensity * 0.055f));
    g.strokePath (path, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
}

} // namespace veskaroui
