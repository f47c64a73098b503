// Knobs, the horizontal bar slider and slider text boxes.
#include "uikit/Theme.h"

namespace veskaroui
{

// Paints from back to front: shadow, body, inner highlight, full track ring, value arc, pointer.
// Each layer covers parts of the earlier ones, so the order matters. Angles are in radians,
// clockwise from the top.
void Theme::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                              float sliderPosProportional, float rotaryStartAngle,
                              float rotaryEndAngle, juce::Slider& slider)
{
    const float s = scale;
    const juce::Rectangle<float> b ((float) x + 2.0f, (float) y + 2.0f,
                                    juce::jmax (0.0f, (float) width - 4.0f), juce::jmax (0.0f, (float) height - 4.0f));
    const float cx = b.getCentreX(), cy = b.getCentreY();
    // The radius comes from the shorter side, so the knob stays round in an oblong area. For 40 by
    // 40 the inset bounds are 36 and R is 17; the floor of 2 keeps a tiny area from giving a zero
    // or negative R.
    const float R = juce::jmax (juce::jmin (b.getWidth(), b.getHeight()) / 2.0f - 1.0f, 2.0f);
    const float alphaFactor = slider.isEnabled() ? 1.0f : 0.35f;
    // A position of 0 gives exactly rotaryStartAngle, which the comparison before the arc relies
    // on.
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const bool dark = isDark();

    // Each layer multiplies its own alpha by alphaFactor, so a disabled knob fades as a whole and
    // keeps the balance between its layers.
    g.setColour (juce::Colours::black.withAlpha ((dark ? 0.30f : 0.17f) * alphaFactor));
    g.fillEllipse (cx - R + s, cy - R + 2.0f * s, 2.0f * R, 2.0f * R);

    const float r2 = R - 2.0f * s;
    const auto top = juce::Colour (dark ? 0xff84909fu : 0xfffafcfeu).withAlpha (alphaFactor);
    const auto bottom = juce::Colour (dark ? 0xff414a56u : 0xffb4bfc9u).withAlpha (alphaFactor);
    g.setGradientFill (juce::ColourGradient (top, cx - 0.55f * r2, cy - r2, bottom, cx + 0.7f * r2, cy + r2, false));
    g.fillEllipse (cx - r2, cy - r2, 2.0f * r2, 2.0f * r2);

    const float ringR = r2 - s;
    g.setColour (juce::Colours::white.withAlpha ((dark ? 0.15f : 0.55f) * alphaFactor));
    g.drawEllipse (cx - ringR, cy - ringR, 2.0f * ringR, 2.0f * ringR, 0.7f * s);

    g.setColour (textDim.withAlpha (0.85f * alphaFactor));
    g.drawEllipse (cx - R, cy - R, 2.0f * R, 2.0f * R, 3.0f * s);

    // At the start position the arc has no length; a zero-length stroke with round caps would
    // leave a dot that reads as a value.
    if (angle != rotaryStartAngle)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, R, R, 0.0f, rotaryStartAngle, angle, true);
        // findColour alone would fall back to the look-and-feel's colour, so the check is what
        // lets a slider without its own colour use the accent.
        const auto arcColour = slider.isColourSpecified (juce::Slider::rotarySliderFillColourId)
                                   ? slider.findColour (juce::Slider::rotarySliderFillColourId)
                                   : accent;
        g.setColour (arcColour.withAlpha (alphaFactor));
        // Slightly wider than the 3.0 track stroke on the same radius, so the arc covers the track
        // beneath it.
        g.strokePath (arc, juce::PathStrokeType (3.3f * s, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
    }

    // Sine goes to x and negated cosine to y because y grows downwards: angle 0 points up, and a
    // quarter turn points right, from 0.5 R to 0.79 R.
    const float sn = std::sin (angle), cs = std::cos (angle);
    g.setColour (text.withAlpha (alphaFactor));
    g.drawLine (cx + 0.5f * R * sn, cy - 0.5f * R * cs, cx + 0.79f * R * sn, cy - 0.79f * R * cs, 2.0f * s);
}

// Draws a horizontal bar whatever the style, and ignores the minimum and maximum positions.
// sliderPos is a pixel x in the same coordinates as x, not a proportion.
void Theme::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                              float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float s = scale;
    const float left = (float) x;
    const float m = (float) y + (float) height / 2.0f;

    g.setColour (outline.withAlpha (0.65f));
    g.fillRoundedRectangle (left, m - 2.0f * s, (float) width, 4.0f * s, 2.0f);

    if (sliderPos > left)
    {
        // Keeps the fill within the track: with x 10, width 100 and sliderPos 130 it ends at 110.
        // A position at or before the left edge draws no fill.
        const float end = juce::jmin (sliderPos, left + (float) width);
        g.setColour (accent.withAlpha (slider.isEnabled() ? 1.0f : 0.3f));
        g.fillRoundedRectangle (left, m - 2.0f * s, end - left, 4.0f * s, 2.0f);
    }

    // The thumb stays at full strength on a disabled slider.
    const auto thumb = juce::Rectangle<float> (12.0f * s, 12.0f * s).withCentre ({ sliderPos, m });
    g.setColour (controlHighlight);
    g.fillEllipse (thumb);
    g.setColour (outline);
    g.drawEllipse (thumb, 0.9f);
}

// Adjusts the label built by the base class and hands it on to the slider, which takes ownership.
juce::Label* Theme::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (scaledFont (11.0f, false));
    label->setJustificationType (juce::Justification::centred);
    // A scale of 1 forbids squeezing the digits, so a text that is too long is cut short instead.
    label->setMinimumHorizontalScale (1.0f);
    // The order is top, left, bottom, right, which leaves 2 pixels at the sides only.
    label->setBorderSize (juce::BorderSize<int> (0, 2, 0, 2));
    return label;
}

} // namespace veskaroui
