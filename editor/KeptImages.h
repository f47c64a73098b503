#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace orvektamlo
{

// What a kept picture shows: which picture, the logical size it covers, the theme, a digest of
// whatever else it depends on, and the device pixel scale it was drawn at. Equal keys mean equal
// pixels, so one key serves the editor's own images and the shared cache alike.
struct KeptImageKey
{
    int32_t kind = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t themeIndex = 0;
    uint64_t content = 0;
    float scale = 1.0f;

    bool operator== (const KeptImageKey& o) const noexcept
    {
        return kind == o.kind && width == o.width && height == o.height && themeIndex == o.themeIndex
            && content == o.content && scale == o.scale;
    }
    bool operator!= (const KeptImageKey& o) const noexcept { return ! operator== (o); }
};

// Folds values into a key's content digest (FNV-1a over their bytes).
class ContentDigest
{
public:
    template <typename T>
    ContentDigest& add (const T& value) noexcept
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (&value);
        for (size_t i = 0; i < sizeof (T); ++i)
            digest = (digest ^ bytes[i]) * 0x100000001b3ull;
        return *this;
    }
    uint64_t value() const noexcept { return digest; }

private:
    uint64_t digest = 0xcbf29ce484222325ull;
};

// The device pixel scale at which a paint composites kept images, or 0 when it draws everything
// live. Only the software renderer composites: under Direct2D every kept image would be a
// software image uploaded at each paint, slower than the paths and text it stands for, which that
// engine draws on the graphics card at any scale.
float compositingScale (juce::Graphics&);

// A picture of a component's area kept at the device pixels of one scale and copied back pixel
// for pixel: at 1.5x or 2x it is as sharp as drawing it live, and costs a copy, not a resample.
class KeptImage
{
public:
    bool holds (const KeptImageKey& key) const noexcept { return image.isValid() && key == kept; }
    const KeptImageKey& key() const noexcept { return kept; }

    // Makes the image for the key: the whole device pixels the logical area covers at the key's
    // scale. A new image starts transparent; one of the same format and size is reused, its pixels
    // left as they are unless cleared. The returned context draws in the component's logical
    // coordinates.
    std::unique_ptr<juce::Graphics> redraw (const KeptImageKey&, juce::Rectangle<int> logicalArea,
                                            juce::Image::PixelFormat, bool clear, juce::Point<float> phase = {});
    // Shares another image already drawn for the key (from the shared cache).
    void adopt (const KeptImageKey&, const juce::Image&, juce::Rectangle<int> logicalArea, juce::Point<float> phase = {});
    void release();

    // The whole image, or a part of it (an image sharing its pixels) placed at its device position.
    void draw (juce::Graphics&) const;
    void drawPart (juce::Graphics&, const juce::Image& part, juce::Point<int> deviceTopLeft) const;

    juce::Image image;
    juce::Point<int> deviceOrigin; // where the image's top left lies in the component's device pixels
    juce::Point<float> phase;      // where the component's top left lies within its device pixel

    // The whole device pixels a logical area covers at a scale, its origin at a phase.
    static juce::Rectangle<int> deviceBox (juce::Rectangle<float> logical, float scale, juce::Point<float> phase = {});
    // A context that draws logical coordinates into device pixels at the scale, the image's top
    // left at deviceOrigin.
    static std::unique_ptr<juce::Graphics> logicalContext (const juce::Image&, juce::Point<int> deviceOrigin, float scale,
                                                           juce::Point<float> phase = {});
    // Copies an image's pixels to a device position of a context painting at the scale, whose
    // origin lies at that phase within a device pixel.
    static void blit (juce::Graphics&, const juce::Image&, juce::Point<int> deviceTopLeft, float scale,
                      juce::Point<float> phase = {});
    // The bytes an image's pixels take (rows are padded to whole words).
    static int64_t bytesOf (const juce::Image&);

private:
    KeptImageKey kept;
};

// A box of a picture kept packed: where it goes, where it lies in the packed image, and its copy
// there (an image sharing the packed image's pixels).
struct PackedBox
{
    juce::Point<int> at;
    juce::Rectangle<int> inPacked;
    juce::Image image;
};

// Copies boxes of an image into one image of their own, in shelves, so that what is kept of a
// picture is only its parts that matter. Each box goes to its position in the source plus the offset.
std::vector<PackedBox> packBoxes (const juce::Image& source, const std::vector<juce::Rectangle<int>>& boxes,
                                  juce::Point<int> offset, juce::Image& packed);

// Where a component's top left falls within a device pixel when it paints at a scale: the
// fraction of its position (within the editor, or the nearest scaled ancestor) times the scale.
juce::Point<float> devicePhase (const juce::Component&, float scale);

// In place of the toolkit's buffered image for the editor's controls: kept at the device pixels
// of the paint's scale and the phase of the control's position there, and copied back pixel for
// pixel, where the toolkit's own would be resampled (blurred) at 1.5x or wherever a control's
// size or position does not scale to whole pixels. Other engines draw the control live.
class KeptComponentImage : public juce::CachedComponentImage
{
public:
    explicit KeptComponentImage (juce::Component& component) : owner (component) {}

    void paint (juce::Graphics&) override;
    bool invalidateAll() override { valid = false; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { valid = false; return true; }
    void releaseResources() override { kept.release(); }

    static void keep (juce::Component&);
    // The bytes a component's kept picture takes; 0 when it keeps none.
    static int64_t bytesOf (juce::Component&);

private:
    juce::Component& owner;
    KeptImage kept;
    bool valid = false;
};

} // namespace orvektamlo
