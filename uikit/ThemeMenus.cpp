// Popup menus, combo boxes and label fonts.
#include "uikit/Theme.h"

namespace veskaroui
{
namespace
{
// Moves the corner in by dx and dy and takes twice that from each extent, stopping at zero. A row
// 10 wide with dx 7 gets width 0 rather than -4, so the column splits in drawPopupMenuItem start
// from a valid rectangle.
juce::Rectangle<int> insetNonNegative (const juce::Rectangle<int>& r, int dx, int dy)
{
    return { r.getX() + dx, r.getY() + dy,
             juce::jmax (0, r.getWidth() - 2 * dx), juce::jmax (0, r.getHeight() - 2 * dy) };
}
} // namespace

void Theme::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (panel);
    g.setColour (outline);
    g.drawRect (0, 0, width, height, 1);
}

// Works by carving columns off one rectangle, textSpace: icon or tick on the left, then the
// submenu arrow and the shortcut on the right. The item text gets what remains, so the order of
// the cuts decides the layout.
void Theme::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                               bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                               const juce::String& itemText, const juce::String& shortcutKeyText,
                               const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        g.setColour (outline.withAlpha (0.5f));
        g.drawHorizontalLine (area.getY() + area.getHeight() / 2, (float) area.getX() + 8.0f,
                              (float) area.getRight() - 8.0f);
        return;
    }

    const auto r = insetNonNegative (area, 7, 1);
    // An inactive item under the mouse gets neither the accent fill nor white text.
    const bool highlighted = isHighlighted && isActive;

    if (highlighted)
    {
        g.setColour (accent);
        g.fillRect (area);
    }

    // White wins over a caller's colour on the accent fill, and a null textColour means the
    // theme's own text colour. Multiplying the alpha keeps any transparency the colour already
    // has: 0.8 on an inactive item becomes 0.36.
    auto colour = highlighted ? juce::Colours::white : (textColour != nullptr ? *textColour : text);
    colour = colour.withMultipliedAlpha (isActive ? 1.0f : 0.45f);
    g.setColour (colour);
    const auto itemFont = getPopupMenuFont();
    g.setFont (itemFont);

    auto textSpace = r;
    // Cut off even when there is no icon or tick, so that the texts of all items start at the same
    // x. Icon and tick share this column, and an item with both shows its icon.
    const auto iconColumn = textSpace.removeFromLeft (juce::jmin (r.getWidth(), 19));

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconColumn.toFloat(), juce::RectanglePlacement::centred, isActive ? 1.0f : 0.4f);
    }
    else if (isTicked)
    {
        const auto m = (float) (r.getY() + r.getHeight() / 2);
        const auto x = (float) area.getX();
        juce::Path tick;
        tick.startNewSubPath (x + 9.0f, m);
        tick.lineTo (x + 13.0f, m + 4.0f);
        tick.lineTo (x + 20.0f, m - 4.0f);
        g.strokePath (tick, juce::PathStrokeType (1.4f));
    }

    if (hasSubMenu)
    {
        const auto arrow = textSpace.removeFromRight (juce::jmin (textSpace.getWidth(), 10));
        g.drawText (">", arrow, juce::Justification::centred, true);
    }

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut takes at most half of what is left, so it can't crowd out the item text.
        // For an area 200 wide without a submenu, 200 - 14 - 19 leaves 167 and the shortcut gets
        // 83; from 170 upwards the cap of 85 applies.
        const auto keys = textSpace.removeFromRight (juce::jmin (textSpace.getWidth() / 2, 85));
        g.setFont (scaledFont (10.0f, false));
        g.drawText (shortcutKeyText, keys, juce::Justification::centredRight, true);
        g.setFont (itemFont);
    }

    g.drawFittedText (itemText, textSpace, juce::Justification::centredLeft, 1, 0.0f);
}

juce::Font Theme::getPopupMenuFont()
{
    return scaledFont (12.4f, false);
}

void Theme::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                          juce::ComboBox& box)
{
    // Inset by half a pixel so that the thin outline, which is centred on the edge, stays inside
    // the component.
    const juce::Rectangle<float> r (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);

    // This box is a plain chip: it returns before the focus outline and the arrow, and it looks
    // the same when disabled. positionComboBoxText tests the same ID to hide the label.
    if (box.getComponentID() == "eqRange")
    {
        g.setColour (accent);
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (juce::Colours::white);
        g.setFont (scaledFont (12.0f, true));
        g.drawText ("EQ", r, juce::Justification::centred, true);
        return;
    }

    g.setGradientFill (juce::ColourGradient (controlHighlight, 0.5f, 0.5f,
                                             control, 0.5f, (float) height - 0.5f, false));
    g.fillRoundedRectangle (r, 3.0f);

    // Passing true also counts focus held by a child, such as the box's own label while it is
    // being edited.
    g.setColour (box.hasKeyboardFocus (true) ? accent : outline);
    g.drawRoundedRectangle (r, 3.0f, 0.9f);

    const float ax = (float) width - 12.0f * scale;
    const float m = (float) height / 2.0f;
    juce::Path arrow;
    arrow.startNewSubPath (ax - 3.0f, m - 2.0f);
    arrow.lineTo (ax, m + 1.0f);
    arrow.lineTo (ax + 3.0f, m - 2.0f);
    g.setColour (text.withAlpha (box.isEnabled() ? 1.0f : 0.4f));
    g.strokePath (arrow, juce::PathStrokeType (1.1f));
}

juce::Font Theme::getComboBoxFont (juce::ComboBox&)
{
    return scaledFont (12.0f, false);
}

void Theme::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The base call comes first because it sets the label's bounds and font.
    juce::LookAndFeel_V4::positionComboBoxText (box, label);

    // The chip draws its own caption.
    if (box.getComponentID() == "eqRange")
        label.setVisible (false);
}

juce::Font Theme::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

} // namespace veskaroui
