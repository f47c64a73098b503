#include "editor/Graph.h"

#include "engine/Processor.h"
#include "uikit/Theme.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace orvektamlo
{
namespace
{
constexpr int markTile = 8;
constexpr int pieceWidth = 32, pieceHeight = 16;
constexpr int32_t curveLayerKind = 1002, nodeAtlasKind = 1003;

bool anyDiffers (const juce::Image::BitmapData& data, juce::Rectangle<int> area, juce::Colour plain)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (data.getPixelColour (x, y) != plain)
                return true;
    return false;
}
} // namespace

// Copying the margins from the RGB image costs several times filling them: outside the boxes
// found here they are filled in their plain colour instead, and only the boxes are copied. A paint
// that keeps no images (another renderer) draws them live.
void Graph::paintMargins (juce::Graphics& g, juce::Rectangle<int> plot)
{
    const auto bounds = getLocalBounds();
    if (keptScale <= 0.0f)
    {
        // The plot too (the paint covers it next): where its edge falls inside a device pixel,
        // a margin drawn around it would leave a seam of whatever lay under the graph.
        drawBackground (g);
        return;
    }

    const float scale = backgroundScale;
    const auto devicePlot = KeptImage::deviceBox (plot.toFloat(), scale);
    if (backgroundParts.empty() && backgroundImage.getBounds() != KeptImage::deviceBox (bounds.toFloat(), scale))
    {
        juce::Graphics::ScopedSaveState state (g);
        g.excludeClipRegion (plot);
        KeptImage::blit (g, backgroundImage, {}, scale, backgroundPhase);
        return;
    }

    if (shapes.marksOf != backgroundImage)
        findMarginMarks (devicePlot);

    // Where the plot's edge falls inside a device pixel (an odd coordinate at 1.5x), the plain
    // colour reaches a pixel into the plot, so that the plot's own fill over it leaves no seam.
    const auto inner = scale == 1.0f ? plot : plot.reduced (1);
    g.setColour (shapes.marginColour);
    g.fillRect (bounds.withBottom (inner.getY()));
    g.fillRect (bounds.withTop (inner.getBottom()));
    g.fillRect (juce::Rectangle<int>::leftTopRightBottom (0, inner.getY(), inner.getX(), inner.getBottom()));
    g.fillRect (juce::Rectangle<int>::leftTopRightBottom (inner.getRight(), inner.getY(), bounds.getRight(), inner.getBottom()));
}

// After the plot's grid: away from 1:1 a label's box may reach into the pixel ring around the
// plot, where the paint has drawn the edge lines' outer halves; the box holds them as well.
void Graph::paintMarginMarks (juce::Graphics& g)
{
    if (keptScale <= 0.0f || shapes.marksOf != backgroundImage)
        return;
    for (const auto& [at, mark] : shapes.marginMarks)
        KeptImage::blit (g, mark, at, backgroundScale, backgroundPhase);
}

// The margins' marks of a whole background picture, in its device pixels: the ring of pixels
// around the plot (the outer halves of the edge grid lines) as up to four strips; the rest of the
// margin split in tiles, each group of touching tiles with a pixel off the plain colour (the
// corner's) one box (a label).
std::vector<juce::Rectangle<int>> Graph::marginMarkBoxes (const juce::Image& image, juce::Rectangle<int> plot, float scale)
{
    std::vector<juce::Rectangle<int>> marks;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const auto bounds = image.getBounds();
    const auto plain = data.getPixelColour (0, 0);

    // Half a line's width outside the plot, in whole device pixels. Away from 1:1 the paint draws
    // the edge lines' outer halves itself (packed, the long strips would waste a whole image).
    const int width = (int) std::ceil (scale / 2.0f);
    const auto ring = plot.expanded (width).getIntersection (bounds);
    const juce::Rectangle<int> sides[] { ring.withHeight (width), ring.withTop (ring.getBottom() - width),
                                         ring.withWidth (width), ring.withLeft (ring.getRight() - width) };
    for (const auto& side : sides)
        if (scale == 1.0f && ! side.isEmpty() && anyDiffers (data, side, plain))
            marks.push_back (side);

    const int columns = (bounds.getWidth() + markTile - 1) / markTile;
    const int rows = (bounds.getHeight() + markTile - 1) / markTile;
    std::vector<char> marked ((size_t) (columns * rows), 0);
    for (int y = 0; y < bounds.getHeight(); ++y)
        for (int x = 0; x < bounds.getWidth(); ++x)
            if (! ring.contains (x, y) && data.getPixelColour (x, y) != plain)
                marked[(size_t) ((y / markTile) * columns + x / markTile)] = 1;

    std::vector<int> pending;
    for (int start = 0; start < columns * rows; ++start)
    {
        if (marked[(size_t) start] != 1)
            continue;
        marked[(size_t) start] = 2;
        pending.assign (1, start);
        int left = columns, top = rows, right = 0, bottom = 0;
        while (! pending.empty())
        {
            const int tile = pending.back();
            pending.pop_back();
            const int tx = tile % columns, ty = tile / columns;
            left = juce::jmin (left, tx);
            right = juce::jmax (right, tx + 1);
            top = juce::jmin (top, ty);
            bottom = juce::jmax (bottom, ty + 1);
            const int neighbours[][2] { { tx - 1, ty }, { tx + 1, ty }, { tx, ty - 1 }, { tx, ty + 1 } };
            for (const auto& n : neighbours)
            {
                if (n[0] < 0 || n[0] >= columns || n[1] < 0 || n[1] >= rows)
                    continue;
                auto& m = marked[(size_t) (n[1] * columns + n[0])];
                if (m == 1)
                {
                    m = 2;
                    pending.push_back (n[1] * columns + n[0]);
                }
            }
        }
        auto box = juce::Rectangle<int>::leftTopRightBottom (left * markTile, top * markTile, right * markTile, bottom * markTile)
                       .getIntersection (bounds);
        marks.push_back (box);
    }
    return marks;
}

// The marks as images sharing the background's pixels: boxes of the whole picture at 1:1, the
// packed parts at other scales.
void Graph::findMarginMarks (juce::Rectangle<int> devicePlot)
{
    shapes.marksOf = backgroundImage;
    shapes.marginMarks.clear();
    if (! backgroundParts.empty())
    {
        shapes.marginColour = veskaroui::Theme::get (*this).panel.darker (0.025f);
        for (const auto& [at, part] : backgroundParts)
            shapes.marginMarks.emplace_back (at, backgroundImage.getClippedImage (part));
        return;
    }

    shapes.marginColour = backgroundImage.getPixelAt (0, 0);
    for (const auto& box : marginMarkBoxes (backgroundImage, devicePlot, backgroundScale))
        shapes.marginMarks.emplace_back (box.getPosition(), backgroundImage.getClippedImage (box));
}

int64_t Graph::keptImageBytes() const
{
    return KeptImage::bytesOf (backgroundImage) + KeptImage::bytesOf (curveLayer.kept.image) + KeptImage::bytesOf (nodeAtlas.image);
}

KeptImageKey Graph::curveLayerKey (float opacity) const
{
    const auto& theme = veskaroui::Theme::get (*this);
    int drawn = 0; // bit b: band b is drawn
    for (int b = 0; b < numBands; ++b)
        if (bandCache[b].enabled && processor.isBandVisible (b))
            drawn |= 1 << b;

    ContentDigest content;
    content.add (shapes.curvesGeneration).add (drawn).add (dragging).add (opacity);
    for (int ch = 0; ch < 3; ++ch)
        content.add (theme.getBandColour (ch).getARGB());
    content.add (theme.accent.getARGB()).add (keptPhase.x).add (keptPhase.y);
    const auto plot = getPlotArea().toNearestInt();
    return { curveLayerKind, plot.getWidth(), plot.getHeight(), theme.themeIndex, content.value(), keptScale };
}

// The curves over the spectrum. A scene that stays as it was (the bands at rest while the
// spectrum moves) is drawn once into an image and composited; one that changes at every paint
// (a drag) is drawn directly, as building the image would only add to it. A paint that keeps no
// images draws directly.
void Graph::paintCurveLayer (juce::Graphics& g, juce::Rectangle<float> plot, float opacity)
{
    auto& layer = curveLayer;
    if (keptScale <= 0.0f)
    {
        paintCurves (g, plot, opacity);
        return;
    }

    const auto key = curveLayerKey (opacity);
    if (! layer.kept.holds (key))
    {
        if (layer.painted != key)
        {
            layer.painted = key;
            paintCurves (g, plot, opacity);
            return;
        }
        renderCurveLayer (plot, opacity, key);
    }

    g.setOpacity (1.0f); // images are drawn at the alpha of the current colour
    for (const auto& [at, piece] : layer.pieces)
        layer.kept.drawPart (g, piece, at);
}

// The boxes of pieceWidth x pieceHeight cells that hold a pixel that is not transparent: each row
// of cells as runs, a run under a run of the same extent in the row above joined to it. The
// buffers are kept by the caller, so a rebuild allocates nothing once they have grown.
void Graph::findOpaqueBoxes (const juce::Image& image, OpaqueBoxes& out)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const int columns = (data.width + pieceWidth - 1) / pieceWidth;
    auto& used = out.used;
    auto& boxes = out.boxes;
    auto& open = out.open; // the boxes that reach the bottom of the row of cells above
    auto& next = out.next;
    boxes.clear();
    open.clear();
    // Grown at once rather than step by step: a rebuild is also a paint.
    boxes.reserve (64);
    open.reserve ((size_t) columns);
    next.reserve ((size_t) columns);

    for (int top = 0; top < data.height; top += pieceHeight)
    {
        const int bottom = juce::jmin (top + pieceHeight, data.height);
        used.assign ((size_t) columns, 0);
        for (int y = top; y < bottom; ++y)
        {
            const auto* line = reinterpret_cast<const juce::uint32*> (data.getLinePointer (y));
            for (int c = 0; c < columns; ++c)
            {
                juce::uint32 any = 0;
                for (int x = c * pieceWidth; x < juce::jmin ((c + 1) * pieceWidth, data.width); ++x)
                    any |= line[x];
                used[(size_t) c] |= any != 0 ? 1 : 0;
            }
        }

        next.clear();
        for (int c = 0; c < columns;)
        {
            if (! used[(size_t) c])
            {
                ++c;
                continue;
            }
            const int first = c;
            while (c < columns && used[(size_t) c])
                ++c;
            const auto run = juce::Rectangle<int>::leftTopRightBottom (first * pieceWidth, top, juce::jmin (c * pieceWidth, data.width), bottom);
            const auto same = std::find_if (open.begin(), open.end(), [&] (size_t i) {
                return boxes[i].getX() == run.getX() && boxes[i].getWidth() == run.getWidth();
            });
            if (same != open.end())
            {
                boxes[*same].setBottom (bottom);
                next.push_back (*same);
            }
            else
            {
                boxes.push_back (run);
                next.push_back (boxes.size() - 1);
            }
        }
        std::swap (open, next);
    }
}

// Drawn into a transparent image of the plot, whose parts that are not transparent are then
// kept packed in an image of their own: at 2x the plot's image would take four times the memory
// it takes at 1:1, and most of it is transparent.
void Graph::renderCurveLayer (juce::Rectangle<float> plot, float opacity, const KeptImageKey& key)
{
    auto& layer = curveLayer;
    const auto area = plot.toNearestInt();
    KeptImage whole;
    paintCurves (*whole.redraw (key, area, juce::Image::ARGB, false, keptPhase), plot, opacity);

    findOpaqueBoxes (whole.image, layer.scratch);
    juce::Image packed;
    layer.pieces.clear();
    for (auto& piece : packBoxes (whole.image, layer.scratch.boxes, whole.deviceOrigin, packed))
        layer.pieces.emplace_back (piece.at, piece.image);
    layer.kept.adopt (key, packed, area, keptPhase);
}

// Each node's marks are drawn alone into slots of one image, at the same fraction of a pixel as
// on the graph: composited one by one in the same order they give the pixels drawing them gives,
// for a fraction of the cost (no paths flattened, no edge tables built, no glyphs laid out).
// Slots are as large as the largest a mark can touch, made once with the image.
void Graph::renderNodeSprite (int band, const NodeLook& look)
{
    constexpr int slotWidths[nodeMarks] { 33, 19, 20, 20, 29, 29 }, slotHeights[nodeMarks] { 33, 19, 20, 20, 19, 19 };
    const float scale = keptScale;
    // At 1:1 the slots as they were; at other scales as many device pixels, and one more.
    auto device = [scale] (int size) { return scale == 1.0f ? size : (int) std::ceil ((float) size * scale) + 1; };
    const int rowHeight = device (33);
    int width = 0;
    for (const int w : slotWidths)
        width += device (w);

    const auto phase = keptPhase;
    const KeptImageKey atlasKey { nodeAtlasKind, width, rowHeight * numBands, 0, ContentDigest().add (phase.x).add (phase.y).value(), scale };
    if (! nodeAtlas.holds (atlasKey))
    {
        // Its slots are in device pixels already: it is not a picture of a logical area.
        nodeAtlas.adopt (atlasKey, juce::Image (juce::Image::ARGB, width, rowHeight * numBands, true, juce::SoftwareImageType()), {}, phase);
        for (int b = 0; b < numBands; ++b)
        {
            nodeSprites[b].valid = false;
            for (int m = 0, x = 0; m < nodeMarks; x += device (slotWidths[m++]))
                nodeSlots[b][m] = nodeAtlas.image.getClippedImage ({ x, b * rowHeight, device (slotWidths[m]), device (slotHeights[m]) });
        }
    }

    auto& atlas = nodeAtlas.image;
    auto& sprite = nodeSprites[band];
    {
        const juce::Image::BitmapData data (atlas, 0, band * rowHeight, atlas.getWidth(), rowHeight, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < rowHeight; ++y)
            std::fill_n (reinterpret_cast<juce::uint32*> (data.getLinePointer (y)), data.width, 0u);
    }

    juce::Graphics g (atlas);
    for (int m = 0, x = 0; m < nodeMarks; x += device (slotWidths[m++]))
    {
        const juce::Rectangle<int> slot (x, band * rowHeight, device (slotWidths[m]), device (slotHeights[m]));
        sprite.at[m] = nodeMarkOrigin (m, look, scale, phase);
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (slot);
        const auto shift = slot.getPosition() - sprite.at[m];
        if (scale == 1.0f && phase.isOrigin())
            g.setOrigin (shift);
        else
            g.addTransform (juce::AffineTransform::scale (scale).translated ((float) shift.x + phase.x, (float) shift.y + phase.y));
        sprite.shown[m] = drawNodeMark (g, band, m, look);
    }
    sprite.look = look;
    sprite.valid = true;
}

} // namespace orvektamlo
