// Buttons, toggles and the kit's icons, chosen by component ID.
#include "uikit/Theme.h"

namespace veskaroui
{
namespace
{
// Used on accent fills, where the text and knobs stay white in all four palettes.
const juce::Colour white (0xffffffff);

// Buttons with these IDs are painted as switched on whatever their toggle state; both the
// background and the caption ask here, so that fill and text colour agree.
bool isAlwaysFilled (const juce::String& id)
{
    return id == "trialBuy" || id == "tamloBuyFull";
}

// Inset without letting the size go negative, so tiny buttons keep a well-defined centre.
juce::Rectangle<float> insetNonNegative (juce::Rectangle<float> r, float dx, float dy)
{
    // A 6-pixel-wide button at x = 0 inset by 4 becomes x = 4 with width 0, not width -2.
    return { r.getX() + dx, r.getY() + dy,
             juce::jmax (0.0f, r.getWidth() - 2.0f * dx), juce::jmax (0.0f, r.getHeight() - 2.0f * dy) };
}

void strokeMitered (juce::Graphics& g, const juce::Path& p, float width)
{
    // With only a width given, JUCE uses mitred joints and butt ends, which keeps the icon corners
    // sharp.
    g.strokePath (p, juce::PathStrokeType (width));
}
} // namespace

void Theme::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                  bool highlighted, bool down)
{
    const auto id = button.getComponentID();
    // These two get no frame at all: drawButtonText paints a complete pill for "bandActive" and a
    // bare caption for "analyzerOptions".
    if (id == "analyzerOptions" || id == "bandActive")
        return;

    const bool on = button.getToggleState() || isAlwaysFilled (id);
    // Looked up through the button rather than taken from accent, so a button with its own on
    // colour keeps it for fill and edge.
    const auto onColour = button.findColour (juce::TextButton::buttonOnColourId);
    const float alphaFactor = button.isEnabled() ? 1.0f : 0.35f;

    const auto bounds = button.getLocalBounds().toFloat();
    // The half-pixel inset leaves room for the outer half of the 0.9-pixel outline, which would
    // otherwise be clipped at the button's bounds.
    const juce::Rectangle<float> r (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                    juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                    juce::jmax (0.0f, bounds.getHeight() - 1.0f));

    // The on state wins over hovering, so a switched-on button does not change its fill under the
    // mouse; pressing darkens either fill.
    auto fill = on ? onColour : (highlighted ? controlHighlight : control);
    if (down)
        fill = fill.darker (0.08f);

    g.setGradientFill (juce::ColourGradient (fill.brighter (0.025f).withMultipliedAlpha (alphaFactor),
                                             r.getX(), r.getY(),
                                             fill.darker (0.035f).withMultipliedAlpha (alphaFactor),
                                             r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, 3.0f);

    const auto edge = on ? onColour.darker (0.05f) : (highlighted ? accent : outline);
    g.setColour (edge.withMultipliedAlpha (alphaFactor));
    g.drawRoundedRectangle (r, 3.0f, 0.9f);

    // The top highlight keeps its strength on disabled buttons.
    g.setColour (on ? white.withAlpha (0.13f) : controlHighlight.withAlpha (0.6f));
    g.drawLine (r.getX() + 3.0f, r.getY() + 1.0f, r.getRight() - 3.0f, r.getY() + 1.0f, 0.7f);
}

juce::Font Theme::getTextButtonFont (juce::TextButton&, int)
{
    // drawButtonText sets its own fonts and does not call this, so changing the size here leaves
    // the captions painted there as they are.
    return scaledFont (12.0f, false);
}

// Works as a chain on the component ID: each special ID draws its symbol and returns, and a button
// that matches none falls through to the plain caption at the end. A new icon button therefore
// needs its branch before that caption, including the return, or its text is painted over the
// icon.
void Theme::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto id = button.getComponentID();
    const float s = scale;
    const auto area = insetNonNegative (button.getLocalBounds().toFloat(), 4.0f, 1.0f);
    const float cx = area.getCentreX(), cy = area.getCentreY();

    if (id == "closeBand")
    {
        // The cross is sized in fixed pixels around the centre, so the theme's scale does not
        // change it.
        g.setColour (text);
        g.drawLine (cx - 4.0f, cy - 4.0f, cx + 4.0f, cy + 4.0f, 1.3f);
        g.drawLine (cx - 4.0f, cy + 4.0f, cx + 4.0f, cy - 4.0f, 1.3f);
        return;
    }

    if (id == "themeSwitch")
    {
        const juce::Rectangle<float> circle (area.getX() + (area.getWidth() - 15.0f) / 2.0f,
                                             area.getY() + (area.getHeight() - 15.0f) / 2.0f, 15.0f, 15.0f);
        g.setColour (text);
        g.drawEllipse (circle, 1.3f);
        juce::Path half;
        // JUCE measures angles clockwise from the top, so pi to two pi fills the left half of the
        // circle; the last argument, 0, takes the wedge right to the centre.
        half.addPieSegment (circle, juce::MathConstants<float>::pi,
                            juce::MathConstants<float>::twoPi, 0.0f);
        g.fillPath (half);
        return;
    }

    if (id == "bandActive")
    {
        const bool on = button.getToggleState();
        // At scale 1 the pill is 30 wide and the knob 12. The knob's offset is 2 when off and 16
        // when on, which leaves the same 2-pixel gap at either end (30 - 16 - 12).
        const juce::Rectangle<float> pill (cx - 15.0f * s, cy - 8.0f * s, 30.0f * s, 16.0f * s);
        g.setColour (on ? accent : outline);
        g.fillRoundedRectangle (pill, 8.0f * s);
        g.setColour (white);
        g.fillEllipse (pill.getX() + (on ? 16.0f : 2.0f) * s, pill.getY() + 2.0f * s, 12.0f * s, 12.0f * s);
        return;
    }

    if (id == "presetPrev" || id == "presetNext")
    {
        // The sign of d mirrors the chevron: with -2 the open ends lie at cx + 2 and the tip at cx
        // - 2, so it points left; with +2 it points right.
        const float d = (id == "presetPrev" ? -2.0f : 2.0f) * s;
        juce::Path chevron;
        chevron.startNewSubPath (cx - d, cy - 4.0f * s);
        chevron.lineTo (cx + d, cy);
        chevron.lineTo (cx - d, cy + 4.0f * s);
        g.setColour (text);
        strokeMitered (g, chevron, 1.5f * s);
        return;
    }

    if (id == "clipExpand")
    {
        juce::Path arrow;
        // The first sub-path is the diagonal shaft, the second the corner of the head; both meet
        // at the same point, up and to the right of the centre.
        arrow.startNewSubPath (cx - 4.0f * s, cy - 8.0f * s);
        arrow.lineTo (cx + 5.0f * s, cy - 17.0f * s);
        arrow.startNewSubPath (cx, cy - 17.0f * s);
        arrow.lineTo (cx + 5.0f * s, cy - 17.0f * s);
        arrow.lineTo (cx + 5.0f * s, cy - 12.0f * s);
        g.setColour (text);
        strokeMitered (g, arrow, 1.4f * s);

        g.setColour (outline);
        // The cast drops the fraction, so the line sits at a whole coordinate: cy = 20.5 at scale
        // 1 gives 18.5 and then 18.
        const auto lineY = (float) (int) (cy - 2.0f * s);
        g.drawLine (area.getX() + 2.0f, lineY, area.getRight() - 2.0f, lineY);

        g.setFont (scaledFont (10.0f, false));
        g.setColour (text);
        // The caption takes only the space from the centre down, below the line and the arrow.
        g.drawText ("Expand", juce::Rectangle<float> (area.getX(), cy, area.getWidth(),
                                                      juce::jmax (0.0f, area.getBottom() - cy)),
                    juce::Justification::centred, true);
        return;
    }

    if (id == "headerUndo" || id == "headerRedo" || id == "headerSettings")
    {
        const auto colour = text.withAlpha (button.isEnabled() ? 1.0f : 0.4f);
        g.setColour (colour);
        // The colour has to be set before this call, because drawHeaderIcon paints with whatever
        // the graphics context holds. The icon is centred at 11 in the 22-unit strip that the
        // caption leaves free on the left.
        drawHeaderIcon (g, id, area.getX() + 11.0f * s, cy);
        g.setFont (scaledFont (11.0f, false));
        g.setColour (colour);
        g.drawText (button.getButtonText(),
                    juce::Rectangle<float> (area.getX() + 22.0f * s, area.getY(),
                                            juce::jmax (0.0f, area.getWidth() - 22.0f * s), area.getHeight()),
                    juce::Justification::centred, true);
        return;
    }

    g.setFont (id == "analyzerOptions" ? scaledFont (10.0f, false) : scaledFont (11.5f, true));
    // An always-filled button may have its toggle state off, and its off text colour would then
    // land on the on-colour fill; white is forced to match the background.
    auto colour = isAlwaysFilled (id) ? white
                                      : button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                                   : juce::TextButton::textColourOffId);
    g.setColour (colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.4f));
    // JUCE takes whole pixels here, hence the rounding. The text stays on one line, and a minimum
    // scale of 0 selects JUCE's default limit for squeezing it horizontally.
    g.drawFittedText (button.getButtonText(),
                      juce::Rectangle<int> (juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
                                            juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight())),
                      juce::Justification::centred, 1, 0.0f);
}

// Draws around (ix, cy) in the context's current colour. Any ID other than "headerSettings" and
// "headerUndo" gets the "headerRedo" shape.
void Theme::drawHeaderIcon (juce::Graphics& g, const juce::String& id, float ix, float cy) const
{
    const float s = scale;
    juce::Path p;

    if (id == "headerSettings")
    {
        // Eight teeth: the outer radius on points 0 and 3 of every four, the inner on 1 and 2.
        for (int i = 0; i < 32; ++i)
        {
            // The 32 points are 11.25 degrees apart. Points 3 and 4 lie on the outer radius and 5
            // and 6 on the inner one, so each tooth spans the boundary between two groups of four.
            const float a = (float) i * juce::MathConstants<float>::twoPi / 32.0f;
            const float r = (i % 4 == 0 || i % 4 == 3) ? 7.0f * s : 5.4f * s;
            const juce::Point<float> pt (ix + std::sin (a) * r, cy + std::cos (a) * r);
            if (i == 0)
                p.startNewSubPath (pt);
            else
                p.lineTo (pt);
        }
        p.closeSubPath();
        p.addEllipse (ix - 2.5f * s, cy - 2.5f * s, 5.0f * s, 5.0f * s);
        // Even-odd filling turns the inner circle into a hole; with the non-zero rule it could be
        // filled in, depending on the direction of the two outlines.
        p.setUsingNonZeroWinding (false);
        g.fillPath (p);
        return;
    }

    // Every x offset below is multiplied by e, so the undo and redo icons are exact mirror images
    // and one edit changes both.
    const float e = id == "headerUndo" ? -1.0f : 1.0f;
    p.startNewSubPath (ix - 4.0f * e * s, cy + 5.0f * s);
    p.cubicTo (ix + 7.0f * e * s, cy + 5.0f * s, ix + 7.0f * e * s, cy - 4.0f * s, ix - 5.0f * e * s, cy - 4.0f * s);
    p.lineTo (ix - 2.0f * e * s, cy - 7.0f * s);
    // Goes back to the end of the curve for the second barb; the barbs end 3 units above and 3
    // below that point.
    p.startNewSubPath (ix - 5.0f * e * s, cy - 4.0f * s);
    p.lineTo (ix - 2.0f * e * s, cy - s);
    strokeMitered (g, p, 1.4f * s);
}

void Theme::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const auto area = insetNonNegative (button.getLocalBounds().toFloat(), 2.0f, 2.0f);
    const float alphaFactor = button.isEnabled() ? 1.0f : 0.35f;
    const auto id = button.getComponentID();

    // Only these two IDs look like filled buttons with a centred caption; every other toggle is
    // drawn as a sliding switch with its text beside it.
    if (id != "trace" && id != "globalBypass")
    {
        drawPlainToggle (g, button, area, alphaFactor);
        return;
    }

    const bool on = button.getToggleState();
    g.setColour ((on ? accent : (highlighted ? controlHighlight : control)).withMultipliedAlpha (alphaFactor));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour ((on ? accent : outline).withMultipliedAlpha (alphaFactor));
    g.drawRoundedRectangle (area, 3.0f, 0.8f);
    g.setFont (scaledFont (10.5f, true));
    g.setColour ((on ? white : text).withMultipliedAlpha (alphaFactor));
    g.drawText (button.getButtonText(), area, juce::Justification::centred, true);
}

void Theme::drawPlainToggle (juce::Graphics& g, juce::ToggleButton& button, juce::Rectangle<float> area,
                             float alphaFactor) const
{
    const float s = scale;
    const bool on = button.getToggleState();
    // Decided by the visible text, not the component ID, so renaming or translating that caption
    // also changes its font size and spacing.
    const bool clip = button.getButtonText() == "CLIP";

    const juce::Rectangle<float> track (area.getX(), area.getY() + (area.getHeight() - 15.0f * s) / 2.0f,
                                        27.0f * s, 15.0f * s);
    g.setColour ((on ? accent : outline).withMultipliedAlpha (alphaFactor));
    g.fillRoundedRectangle (track, 7.5f);
    g.setColour (white.withMultipliedAlpha (alphaFactor));
    // The 11-unit knob moves from offset 2 to 14 in the 27-unit track, leaving 2 units free at
    // either end.
    g.fillEllipse (track.getX() + (on ? 14.0f : 2.0f) * s, track.getY() + 2.0f * s, 11.0f * s, 11.0f * s);

    // The track ends at 27, so the text starts 6 units after it, or 13 for the larger "CLIP"
    // caption.
    const float textX = area.getX() + (clip ? 40.0f : 33.0f) * s;
    g.setFont (scaledFont (clip ? 18.0f : 10.5f, true));
    g.setColour (text.withMultipliedAlpha (alphaFactor));
    g.drawText (button.getButtonText(),
                juce::Rectangle<float> (textX, area.getY(), juce::jmax (0.0f, area.getRight() - textX), area.getHeight()),
                juce::Justification::centredLeft, true);
}

void Theme::drawNodeBadge (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, int number,
                           bool selected, bool hovered) const
{
    // Selection enlarges the badge by one unit of radius: at scale 1 it grows from 18 to 20 pixels
    // across, still around the same centre.
    const float r = (selected ? 10.0f : 9.0f) * scale;
    const auto circle = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre);

    if (selected || hovered)
    {
        // The halo is painted first so that the opaque disc covers its middle and only a 3-pixel
        // rim shows.
        g.setColour (colour.withAlpha (0.15f));
        g.fillEllipse (circle.expanded (3.0f));
    }

    g.setColour (selected ? colour : controlHighlight);
    g.fillEllipse (circle);
    g.setColour (colour);
    g.drawEllipse (circle, 1.4f);

    auto numberColour = colour;
    // An unselected number matches its ring. On a selected, filled badge it must contrast with the
    // fill: in the dark palettes the pale band colour 0xffe2e8f0 gets the dark background colour,
    // while the darker accent 0xff1678ff stays below 0.52 and gets white.
    if (selected)
        numberColour = (isDark() && colour.getPerceivedBrightness() > 0.52f) ? background : white;

    g.setColour (numberColour);
    g.setFont (scaledFont (11.0f, true));
    // The text area is 2 pixels larger than the disc on each side, which gives longer numbers more
    // room before they are shortened.
    g.drawText (juce::String (number), circle.expanded (2.0f), juce::Justification::centred, true);
}

void Theme::drawDragHandle (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, bool active) const
{
    const float x = centre.x, y = centre.y;
    // A 10 by 14 body around the centre, in fixed pixels that ignore the theme's scale; the arrow
    // offsets below are fixed in the same way and must change with it.
    const juce::Rectangle<float> body (x - 5.0f, y - 7.0f, 10.0f, 14.0f);
    const auto edge = colour.withAlpha (active ? 1.0f : 0.65f);

    g.setColour (control);
    g.fillRoundedRectangle (body, 2.0f);
    g.setColour (edge);
    g.drawRoundedRectangle (body, 2.0f, 1.0f);
    // Two strokes meet at y - 4 for the upward arrow, and the next pair mirrors them at y + 4 for
    // the downward one.
    g.drawLine (x - 2.0f, y - 2.0f, x, y - 4.0f, 1.0f);
    g.drawLine (x, y - 4.0f, x + 2.0f, y - 2.0f, 1.0f);
    g.drawLine (x - 2.0f, y + 2.0f, x, y + 4.0f, 1.0f);
    g.drawLine (x, y + 4.0f, x + 2.0f, y + 2.0f, 1.0f);
}

} // namespace veskaroui
