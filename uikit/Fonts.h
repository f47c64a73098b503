#pragma once

#include <juce_graphics/juce_graphics.h>

namespace veskaroui
{

// JUCE 7 has no FontOptions: every font of the kit is made here, so moving to the
// options-based constructor later touches one line.
inline juce::Font makeFont (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

} // namespace veskaroui
