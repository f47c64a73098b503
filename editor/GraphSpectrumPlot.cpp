// The plot's background and the spectrum: the fill, the grid, the spectrum's area and line, the
// area laid under the grid in one opaque fill where the pixels allow.
#include "editor/Graph.h"

#include "engine/Processor.h"
#include "uikit/Theme.h"

#include <cmath>
#include <limits>
#include <vector>

namespace orvektamlo
{

// The margins with their labels come from the cached image. The plot inside is one opaque colour
// under a few grid lines: filling it and drawing the lines again costs a fraction of copying its
// pixels, and gives the same pixels.
void Graph::paintPlotBackground (juce::Graphics& g, juce::Rectangle<int> plot)
{
    paintMargins (g, plot);

    juce::Graphics::ScopedSaveState state (g);
    // With the margins' marks packed (away from 1:1) the edge grid lines' outer halves are drawn
    // here too: a pixel around the plot, where the plot's fill is the margins' colour.
    g.reduceClipRegion (backgroundParts.empty() || keptScale <= 0.0f ? plot : plot.expanded (1));
    const auto& theme = veskaroui::Theme::get (*this);
    const auto plotColour = theme.panel.darker (0.025f);

    if (! spectrumUnderlaid())
    {
        g.setColour (plotColour);
        g.fillRect (plot);
        drawGridLines (g);
        return;
    }

    // The translucent spectrum area would blend every pixel under it a second time. Instead the
    // plot takes the blended colour at once (the renderer's own blend of the two, so the same
    // pixel), the part above the line is cleared back opaquely, and the grid pixels wholly under
    // the area are cleared, lined and shaded again in the original order.
    const auto area = spectrumAreaColour (theme);
    auto blended = plotColour.getPixelARGB();
    blended.blend (area.getPixelARGB());
    g.setColour (juce::Colour (blended.getRed(), blended.getGreen(), blended.getBlue()));
    g.fillRectList (shapes.plotUnder);
    g.setColour (plotColour);
    g.fillRectList (shapes.plotAbove);
    g.fillPath (shapes.spectrumAbove);
    g.fillRectList (shapes.gridUnderSpectrum);
    drawGridLines (g);
    g.setColour (area);
    g.fillRectList (shapes.gridUnderSpectrum);
}

// The strips and cells of the underlay lie on multiples of this many logical pixels, so that
// their shared edges fall on whole device pixels: 1 at whole scales, 2 at 1.5x, 4 at 1.25x or
// 1.75x; 0 where no small multiple does (no underlay then, nor where the graph's own top left
// lies between device pixels).
int Graph::underlayQuantum (float scale)
{
    for (int q = 1; q <= 4; ++q)
    {
        const float device = scale * (float) q;
        if (device >= 1.0f && std::abs (device - std::round (device)) < 1.0e-3f)
            return q;
    }
    return 0;
}

bool Graph::spectrumUnderlaid() const
{
    return shapes.onWholePixel && underlayQuantum (shapes.scale) > 0 && isOn (analyzerValue) && ! spectrumPath.isEmpty()
        && veskaroui::Theme::get (*this).panel.isOpaque();
}

// The outline above the spectrum line and, per plot column, the line's highest and lowest
// points: the area covers every row below the lowest wholly, and none above the highest. Kept
// buffers: this runs at every analyzer step.
void Graph::prepareSpectrumUnderlay (juce::Rectangle<float> plot)
{
    shapes.spectrumAbove.clear();
    shapes.gridUnderSpectrum.clear();
    shapes.plotAbove.clear();
    shapes.plotUnder.clear();
    if (spectrumPath.isEmpty())
        return;

    const auto columns = plot.toNearestInt();
    const auto count = (size_t) juce::jmax (0, columns.getWidth());
    auto& lowest = shapes.spectrumLowest;
    auto& highest = shapes.spectrumHighest;
    lowest.assign (count, plot.getY());
    highest.assign (count, std::numeric_limits<float>::max());
    juce::Point<float> from;
    bool first = true;
    for (juce::Path::Iterator it (spectrumPath); it.next();)
    {
        const juce::Point<float> to (it.x1, it.y1);
        if (first)
            from = to;

        // The segment within a column is highest and lowest at its ends clipped to the column.
        auto yAt = [&] (float x) {
            if (to.x <= from.x)
                return from.y;
            const float t = juce::jlimit (0.0f, 1.0f, (x - from.x) / (to.x - from.x));
            return from.y + (to.y - from.y) * t;
        };
        const int c0 = juce::jmax (0, (int) std::floor (from.x) - columns.getX());
        const int c1 = juce::jmin ((int) std::ceil (to.x) - columns.getX(), (int) count - 1);
        for (int c = c0; c <= c1; ++c)
        {
            const float left = (float) (c + columns.getX());
            const float a = yAt (left), b = yAt (left + 1.0f), ends = juce::jmax (from.y, to.y);
            const float low = to.x <= from.x ? ends : juce::jmax (a, b);
            const float high = to.x <= from.x ? juce::jmin (from.y, to.y) : juce::jmin (a, b);
            lowest[(size_t) c] = juce::jmax (lowest[(size_t) c], low);
            highest[(size_t) c] = juce::jmin (highest[(size_t) c], high);
        }
        first = false;
        from = to;
    }

    // In strips of a few columns, the rows above the line's highest point are simply the plot's
    // colour and those from there down take the area's: the outline to clear back closes along
    // the strips' tops (a staircase), so it covers only the rows the line crosses.
    constexpr int strip = 16; // a multiple of every quantum, as the plot's left edge is
    const int quantum = juce::jmax (1, underlayQuantum (shapes.scale));
    shapes.spectrumAbove.addPath (spectrumPath);
    int runStart = columns.getX(), runTop = -1;
    auto closeRun = [&] (int end) {
        if (runTop < 0)
            return;
        shapes.plotAbove.addWithoutMerging (juce::Rectangle<int>::leftTopRightBottom (runStart, columns.getY(), end, runTop));
        shapes.plotUnder.addWithoutMerging (juce::Rectangle<int>::leftTopRightBottom (runStart, runTop, end, columns.getBottom()));
    };
    auto& tops = shapes.stripTops;
    tops.clear();
    for (int x0 = columns.getX(); x0 < columns.getRight(); x0 += strip)
    {
        const int x1 = juce::jmin (x0 + strip, columns.getRight());
        float high = plot.getBottom();
        for (int x = x0; x < x1; ++x)
            high = juce::jmin (high, highest[(size_t) (x - columns.getX())]);
        const int top = juce::jlimit (columns.getY(), columns.getBottom(), floorTo (high, quantum));
        tops.push_back (top);
        if (top != runTop)
        {
            closeRun (x0);
            runStart = x0;
            runTop = top;
        }
    }
    closeRun (columns.getRight());

    for (int i = (int) tops.size(); --i >= 0;)
    {
        const int x0 = columns.getX() + i * strip;
        shapes.spectrumAbove.lineTo ((float) juce::jmin (x0 + strip, columns.getRight()), (float) tops[(size_t) i]);
        shapes.spectrumAbove.lineTo ((float) x0, (float) tops[(size_t) i]);
    }
    shapes.spectrumAbove.closeSubPath();

    gridCellsUnder (lowest, quantum, shapes.gridUnderSpectrum);
}

juce::Colour Graph::spectrumAreaColour (const veskaroui::Theme& theme)
{
    return theme.textDim.withAlpha (0.16f);
}

void Graph::paintSpectrum (juce::Graphics& g, juce::Rectangle<float>)
{
    if (! isOn (analyzerValue) || spectrumPath.isEmpty())
        return;

    const auto& theme = veskaroui::Theme::get (*this);
    if (! spectrumUnderlaid())
    {
        g.setColour (spectrumAreaColour (theme));
        g.fillPath (shapes.spectrumArea);
    }
    g.setColour (theme.textDim.withAlpha (0.62f));
    g.fillPath (shapes.spectrumStroke);
}

} // namespace orvektamlo
