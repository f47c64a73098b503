/*
 * Turns a compressed pixel stream into a software image, keeps one decoded copy and paints it.
 * drawLogo takes the image from getLogoImage, whose first call runs loadLogoImage and through it
 * decodeLogoImage.
 */
#include "editor/Logo.h"

#include "resources/LogoData.h"

#include <cmath>

namespace orvektamlo
{
namespace
{
constexpr int maxLogoSide = 4096;

bool readSide (juce::InputStream& in, int& side)
{
    char bytes[4];
    if (in.read (bytes, 4) != 4)
        return false;

    // A stored value above the int range turns negative in the cast and fails the range check
    // below.
    side = (int) juce::ByteOrder::littleEndianInt (bytes);
    return side >= 1 && side <= maxLogoSide;
}

// Integer rectangle with each field rounded to the nearest integer, halves to even.
juce::Rectangle<int> roundedEven (float x, float y, float w, float h)
{
    const auto r = [] (float v) { return (int) std::nearbyint ((double) v); };
    return { r (x), r (y), r (w), r (h) };
}
} // namespace

juce::Image decodeLogoImage (const void* zlibData, size_t size)
{
    juce::MemoryInputStream source (zlibData, size, false);
    juce::GZIPDecompressorInputStream in (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);

    int width = 0, height = 0;
    if (! readSide (in, width) || ! readSide (in, height))
        return {};

    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::HeapBlock<juce::uint8> row ((size_t) width * 4);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        // A stream that ends early drops the whole image rather than returning a partly filled
        // one; bytes after the last row are not read.
        if (in.read (row.get(), width * 4) != width * 4)
            return {};

        for (int x = 0; x < width; ++x)
        {
            const auto* p = row.get() + x * 4;
            // The stream's alpha is not premultiplied, while ARGB images are; setPixelColour
            // converts.
            pixels.setPixelColour (x, y, juce::Colour (p[0], p[1], p[2], p[3]));
        }
    }

    return image;
}

juce::Image loadLogoImage()
{
    return decodeLogoImage (tamloresources::logoData, tamloresources::logoSize);
}

const juce::Image& getLogoImage()
{
    static const juce::Image logo = loadLogoImage();
    return logo;
}

void drawLogo (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour tint)
{
    const juce::Graphics::ScopedSaveState outer (g);
    // drawImage uses the context's current opacity, so a value left by the caller would fade the
    // logo.
    g.setOpacity (1.0f);

    const auto& logo = getLogoImage();
    g.drawImage (logo, area, juce::RectanglePlacement::stretchToFit);

    if (tint.getPerceivedBrightness() <= 0.6f)
        return;

    const juce::Graphics::ScopedSaveState inner (g);
    // For an area of 200 x 100 at the origin the clip is x 54, y 71, width 92, height 19.
    g.reduceClipRegion (roundedEven (area.getX() + 0.27f * area.getWidth(), area.getY() + 0.71f * area.getHeight(),
                                     0.46f * area.getWidth(), 0.19f * area.getHeight()));
    g.setColour (tint);
    // The final true uses the logo's alpha as a mask filled with the tint, so transparent pixels
    // stay untouched.
    g.drawImage (logo, area, juce::RectanglePlacement::stretchToFit, true);
}

} // namespace orvektamlo
