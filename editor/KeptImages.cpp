#include "editor/KeptImages.h"

#include <cmath>

namespace orvektamlo
{

float compositingScale (juce::Graphics& g)
{
    auto& context = g.getInternalContext();
    if (dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context) == nullptr)
        return 0.0f;
    return context.getPhysicalPixelScaleFactor();
}

juce::Rectangle<int> KeptImage::deviceBox (juce::Rectangle<float> logical, float scale)
{
    // A hair's tolerance, so that 48 x 1.5 stays 72 and not a pixel wider.
    auto down = [scale] (float v) { return (int) std::floor (v * scale + 1.0e-3f); };
    auto up = [scale] (float v) { return (int) std::ceil (v * scale - 1.0e-3f); };
    return juce::Rectangle<int>::leftTopRightBottom (down (logical.getX()), down (logical.getY()),
                                                     up (logical.getRight()), up (logical.getBottom()));
}

std::unique_ptr<juce::Graphics> KeptImage::logicalContext (const juce::Image& image, juce::Point<int> origin, float scale)
{
    auto g = std::make_unique<juce::Graphics> (image);
    if (scale == 1.0f)
        g->setOrigin (-origin); // as a paint at 1:1 does: a whole-pixel offset, no transform
    else
        g->addTransform (juce::AffineTransform::scale (scale).translated ((float) -origin.x, (float) -origin.y));
    return g;
}

void KeptImage::blit (juce::Graphics& g, const juce::Image& image, juce::Point<int> at, float scale)
{
    if (scale == 1.0f)
    {
        g.drawImageAt (image, at.x, at.y);
        return;
    }

    // Back through the context's scale to whole device pixels: the renderer copies rather than
    // resamples. Low quality makes it copy even where the context's origin lies between pixels.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::translation ((float) at.x, (float) at.y).scaled (1.0f / scale));
}

int64_t KeptImage::bytesOf (const juce::Image& image)
{
    if (! image.isValid())
        return 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return (int64_t) data.lineStride * (int64_t) data.height;
}

std::unique_ptr<juce::Graphics> KeptImage::redraw (const KeptImageKey& key, juce::Rectangle<int> logicalArea,
                                                   juce::Image::PixelFormat format, bool clear)
{
    const auto box = deviceBox (logicalArea.toFloat(), key.scale);
    const int w = juce::jmax (1, box.getWidth()), h = juce::jmax (1, box.getHeight());
    if (! image.isValid() || image.getFormat() != format || image.getWidth() != w || image.getHeight() != h)
        image = juce::Image (format, w, h, true, juce::SoftwareImageType());
    else if (clear)
        image.clear (image.getBounds());

    kept = key;
    deviceOrigin = box.getPosition();
    return logicalContext (image, deviceOrigin, key.scale);
}

void KeptImage::adopt (const KeptImageKey& key, const juce::Image& shared, juce::Rectangle<int> logicalArea)
{
    image = shared;
    kept = key;
    deviceOrigin = deviceBox (logicalArea.toFloat(), key.scale).getPosition();
}

void KeptImage::release()
{
    image = {};
    kept = {};
}

void KeptImage::draw (juce::Graphics& g) const
{
    blit (g, image, deviceOrigin, kept.scale);
}

void KeptImage::drawPart (juce::Graphics& g, const juce::Image& part, juce::Point<int> at) const
{
    blit (g, part, at, kept.scale);
}

} // namespace orvektamlo
