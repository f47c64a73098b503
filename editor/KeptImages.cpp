/*
 * Keeps drawn pictures as software images at device resolution, so that later paints copy pixels
 * instead of drawing again. Painting goes through a context in logical coordinates handed out by a
 * redraw, and drawing later maps the image back onto the same device pixels. The two mappings are
 * inverses and share the device origin, scale and phase stored with the image, so these must
 * change together. Component caching builds on this, and packing gathers chosen boxes of one image
 * into a compact one.
 */
#include "editor/KeptImages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvektamlo
{

float compositingScale (juce::Graphics& g)
{
    auto& context = g.getInternalContext();
    // Zero tells callers that the context is not the software renderer, so they should paint
    // directly and not through a kept image.
    if (dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context) == nullptr)
        return 0.0f;
    return context.getPhysicalPixelScaleFactor();
}

// Rounds outward so that partly covered device pixels are included: at scale 1.25 and no phase, 10
// to 21 is 12.5 to 26.25 and becomes 12 to 27.
juce::Rectangle<int> KeptImage::deviceBox (juce::Rectangle<float> logical, float scale, juce::Point<float> phase)
{
    // A hair's tolerance, so that 48 x 1.5 stays 72 and not a pixel wider.
    auto down = [scale] (float v, float p) { return (int) std::floor (v * scale + p + 1.0e-3f); };
    auto up = [scale] (float v, float p) { return (int) std::ceil (v * scale + p - 1.0e-3f); };
    return juce::Rectangle<int>::leftTopRightBottom (down (logical.getX(), phase.x), down (logical.getY(), phase.y),
                                                     up (logical.getRight(), phase.x), up (logical.getBottom(), phase.y));
}

// Maps a logical point p to image pixel p * scale + phase - origin, which blit later undoes.
std::unique_ptr<juce::Graphics> KeptImage::logicalContext (const juce::Image& image, juce::Point<int> origin, float scale,
                                                           juce::Point<float> phase)
{
    auto g = std::make_unique<juce::Graphics> (image);
    if (scale == 1.0f && phase.isOrigin())
        g->setOrigin (-origin); // as a paint at 1:1 does: a whole-pixel offset, no transform
    else
        g->addTransform (juce::AffineTransform::scale (scale).translated (phase.x - (float) origin.x, phase.y - (float) origin.y));
    return g;
}

void KeptImage::blit (juce::Graphics& g, const juce::Image& image, juce::Point<int> at, float scale, juce::Point<float> phase)
{
    if (scale == 1.0f)
    {
        g.drawImageAt (image, at.x, at.y);
        return;
    }

    // Back through the context's scale to whole device pixels: the renderer copies rather than
    // resamples. Low quality makes it copy (to the nearest pixel) even where the phase is unknown.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // Image pixel i lands at logical (i + at - phase) / scale. The context then scales it up and
    // adds the component's own fraction of a pixel, which cancels the phase.
    g.drawImageTransformed (image, juce::AffineTransform::translation ((float) at.x - phase.x, (float) at.y - phase.y).scaled (1.0f / scale));
}

int64_t KeptImage::bytesOf (const juce::Image& image)
{
    if (! image.isValid())
        return 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return (int64_t) data.lineStride * (int64_t) data.height;
}

std::unique_ptr<juce::Graphics> KeptImage::redraw (const KeptImageKey& key, juce::Rectangle<int> logicalArea,
                                                   juce::Image::PixelFormat format, bool clear, juce::Point<float> newPhase)
{
    // The box is taken without the phase, so the device origin depends on the area and scale
    // alone.
    const auto box = deviceBox (logicalArea.toFloat(), key.scale);
    // A phase moves the picture right and down by less than a pixel: one more pixel holds it.
    const int extra = newPhase.isOrigin() ? 0 : 1;
    const int w = juce::jmax (1, box.getWidth() + extra), h = juce::jmax (1, box.getHeight() + extra);
    // A new image starts cleared. A reused one keeps its old pixels unless clear is set, so
    // without it the caller must paint over everything.
    if (! image.isValid() || image.getFormat() != format || image.getWidth() != w || image.getHeight() != h)
        image = juce::Image (format, w, h, true, juce::SoftwareImageType());
    else if (clear)
        image.clear (image.getBounds());

    // The key is stored before anything is painted, so the caller has to finish the picture
    // through the returned context.
    kept = key;
    deviceOrigin = box.getPosition();
    phase = newPhase;
    return logicalContext (image, deviceOrigin, key.scale, phase);
}

// Shares the pixels by reference, without a copy. The area, scale and phase must be those the
// shared image was drawn with, or it lands in the wrong place.
void KeptImage::adopt (const KeptImageKey& key, const juce::Image& shared, juce::Rectangle<int> logicalArea, juce::Point<float> newPhase)
{
    image = shared;
    kept = key;
    deviceOrigin = deviceBox (logicalArea.toFloat(), key.scale).getPosition();
    phase = newPhase;
}

void KeptImage::release()
{
    // The pixels are freed once no other image handle refers to them. Origin and phase may stay,
    // as redraw and adopt both set them again.
    image = {};
    kept = {};
}

void KeptImage::draw (juce::Graphics& g) const
{
    blit (g, image, deviceOrigin, kept.scale, phase);
}

void KeptImage::drawPart (juce::Graphics& g, const juce::Image& part, juce::Point<int> at) const
{
    blit (g, part, at, kept.scale, phase);
}

std::vector<PackedBox> packBoxes (const juce::Image& source, const std::vector<juce::Rectangle<int>>& boxes,
                                  juce::Point<int> offset, juce::Image& packed)
{
    // Tallest first, left to right in shelves as wide as the source.
    std::vector<size_t> order (boxes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return boxes[a].getHeight() > boxes[b].getHeight(); });

    std::vector<juce::Point<int>> at (boxes.size());
    int x = 0, shelfTop = 0, shelfHeight = 0, width = 1;
    for (const auto i : order)
    {
        // With a source 100 wide, boxes of 60x20, 50x10 and 30x10 go to (0, 0), (0, 20) and (50,
        // 20), giving an 80x30 image. The test on x keeps a shelf from being left empty.
        if (x > 0 && x + boxes[i].getWidth() > source.getWidth())
        {
            shelfTop += shelfHeight;
            x = shelfHeight = 0;
        }
        at[i] = { x, shelfTop };
        x += boxes[i].getWidth();
        width = juce::jmax (width, x);
        shelfHeight = juce::jmax (shelfHeight, boxes[i].getHeight());
    }

    // Not cleared, so gaps between boxes hold undefined pixels; each piece views only its own box.
    packed = juce::Image (source.getFormat(), width, juce::jmax (1, shelfTop + shelfHeight), false, juce::SoftwareImageType());
    std::vector<PackedBox> pieces;
    pieces.reserve (boxes.size());
    {
        // Rows are copied raw, so both images need the same pixel stride and the boxes must lie
        // inside the source.
        const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (packed, juce::Image::BitmapData::writeOnly);
        for (size_t i = 0; i < boxes.size(); ++i)
            for (int y = 0; y < boxes[i].getHeight(); ++y)
                std::memcpy (to.getPixelPointer (at[i].x, at[i].y + y), from.getPixelPointer (boxes[i].getX(), boxes[i].getY() + y),
                             (size_t) (boxes[i].getWidth() * from.pixelStride));
    }
    // Pieces follow the order of the given boxes, not the packing order. Their images are views
    // that keep the packed pixels alive.
    for (size_t i = 0; i < boxes.size(); ++i)
        pieces.push_back ({ boxes[i].getPosition() + offset, boxes[i].withPosition (at[i]), packed.getClippedImage (boxes[i].withPosition (at[i])) });
    return pieces;
}

juce::Point<float> devicePhase (const juce::Component& component, float scale)
{
    juce::Point<int> position;
    // Sums offsets up to the top-level or first transformed component, whose own position is left
    // out.
    for (auto* c = &component; c->getParentComponent() != nullptr && ! c->isTransformed(); c = c->getParentComponent())
        position += c->getPosition();
    auto fraction = [scale] (int v) {
        const float d = (float) v * scale;
        // At scale 1.25, position 5 gives 6.25 and a phase of 0.25, while 4 gives 5 and none. The
        // tolerance stops 4.9995 from counting as nearly a whole pixel.
        const float f = d - std::floor (d + 1.0e-3f);
        return f < 1.0e-3f ? 0.0f : f;
    };
    return { fraction (position.x), fraction (position.y) };
}

void KeptComponentImage::paint (juce::Graphics& g)
{
    const float scale = compositingScale (g);
    if (scale <= 0.0f)
    {
        owner.paintEntireComponent (g, false);
        return;
    }

    const auto phase = devicePhase (owner, scale);
    // The phase is part of the key because moving the component to another fraction of a pixel
    // changes its antialiased edges.
    const KeptImageKey key { 3001, owner.getWidth(), owner.getHeight(), 0,
                             ContentDigest().add (phase.x).add (phase.y).value(), scale };
    if (! (valid && kept.holds (key)))
    {
        // An opaque component fills its own bounds, so its image needs no alpha channel and no
        // clearing before reuse.
        const bool opaque = owner.isOpaque();
        owner.paintEntireComponent (*kept.redraw (key, owner.getLocalBounds(), opaque ? juce::Image::RGB : juce::Image::ARGB,
                                                  ! opaque, phase),
                                    true);
        valid = true;
    }

    // The image was painted with the component's alpha ignored; the colour's opacity applies it
    // here, so a fade needs no redraw.
    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    kept.draw (g);
}

void KeptComponentImage::keep (juce::Component& component)
{
    // The component takes ownership of the new object and deletes it.
    component.setCachedComponentImage (new KeptComponentImage (component));
}

int64_t KeptComponentImage::bytesOf (juce::Component& component)
{
    // A component with no cached image, or one of another type, counts as zero.
    auto* kept = dynamic_cast<KeptComponentImage*> (component.getCachedComponentImage());
    return kept != nullptr ? KeptImage::bytesOf (kept->kept.image) : 0;
}

} // namespace orvektamlo
