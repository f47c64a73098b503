#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvektamlo
{

// Decodes a logo stream: zlib of width and height (32-bit little-endian, 1-4096 each) followed
// by that many RGBA rows, top row first, not premultiplied. A null image when it is unusable.
juce::Image decodeLogoImage (const void* zlibData, size_t size);

// The logo embedded in the plug-in, decoded.
juce::Image loadLogoImage();

// The process's one decoded logo: decoded on first use, never again, even after a failure.
const juce::Image& getLogoImage();

// Draws the logo stretched into the area; with a bright tint (dark palettes) the lower middle
// of the logo, its dark lettering, is redrawn in the tint.
void drawLogo (juce::Graphics&, juce::Rectangle<float> area, juce::Colour tint);

} // namespace orvektamlo
