#include "editor/Graph.h"

#include "editor/BandCard.h"
#include "editor/RenderedImageCache.h"
#include "engine/Processor.h"
#include "uikit/Fonts.h"
#include "uikit/Theme.h"

#include <cmath>
#include <limits>

namespace orvektamlo
{
namespace
{
constexpr double lnThousand = 6.907755278982137;
constexpr float nodeHitRadius = 18.0f;
constexpr float cutZoneWidth = 32.0f;
constexpr float fortyHzFraction = 0.10034333f;      // ln 2 / ln 1000
constexpr float sixteenKHzFraction = 0.96769667f;   // ln 800 / ln 1000
constexpr int gridFrequencies[] { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
constexpr int gridLevels[] { -18, -12, -6, 0, 6, 12, 18 };
} // namespace

// Holds references to the processor and to the caller's selection index, so both must outlive the
// graph. The mouse code asks for another selection through onSelectBand instead of writing the
// index.
Graph::Graph (Processor& p, int& selected, std::function<void (int)> onSelect)
    : processor (p), selectedBand (selected), onSelectBand (std::move (onSelect)),
      plainFont (veskaroui::makeFont (10.0f, false)), boldFont (veskaroui::makeFont (10.0f, true)),
      infoFont (veskaroui::makeFont (12.0f, false)),
      analyzerValue (p.parameters.getRawParameterValue ("analyzer")),
      bypassValue (p.parameters.getRawParameterValue ("bypass"))
{
    lastAnalyzerOn = isOn (analyzerValue);
    lastBypass = isOn (bypassValue);
    setComponentID ("tamloGraph");
    setOpaque (true);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    setWantsKeyboardFocus (true);
}

Graph::~Graph()
{
    // A graph closed in the middle of a drag still ends the gestures it began.
    endDrag();
    // This closes every open JUCE popup menu in the process, not just one opened from this graph.
    juce::PopupMenu::dismissAllActiveMenus();
    closeCard();
}

int Graph::selected() const noexcept
{
    // The editor keeps the selection in range; the clamp only guards the array reads.
    return juce::jlimit (0, numBands - 1, selectedBand);
}

juce::Rectangle<float> Graph::getPlotArea() const
{
    // The margins are 48 pixels left and right, 38 above and 30 below. At 800 x 400 the plot is
    // 704 x 332, with its right edge at 752 and its bottom at 370. A component smaller than its
    // margins gets an empty plot, never a negative size.
    const int w = getWidth(), h = getHeight();
    const int width = juce::jmax (w - 96, 0);
    const int height = juce::jmax (juce::jmax (h - 60, 0) - 8, 0);
    return { 48.0f, 38.0f, (float) width, (float) height };
}

float Graph::frequencyToX (float hz) const
{
    const auto plot = getPlotArea();
    // Clamping to 20 Hz..20 kHz keeps the ratio within 1..1000, so the result stays between the
    // plot's edges. 200 Hz gives a ratio of 10, a third of the way across.
    const float ratio = hz > 20000.0f ? 1000.0f : juce::jmax (hz, 20.0f) / 20.0f;
    return (float) (plot.getX() + plot.getWidth() * ((double) std::log (ratio) / lnThousand));
}

float Graph::xToFrequency (float x) const
{
    const auto plot = getPlotArea();
    // An empty plot reads as 20 Hz instead of dividing by zero.
    const float t = plot.getWidth() > 0.0f ? juce::jlimit (0.0f, 1.0f, (x - plot.getX()) / plot.getWidth()) : 0.0f;
    return 20.0f * std::pow (1000.0f, t);
}

float Graph::dbToY (float dB) const
{
    const auto plot = getPlotArea();
    // The full height spans 36 dB around the centre, and y grows downwards, hence the minus.
    // Unlike yToDb this does not clamp, so a gain beyond 18 dB lands outside the plot.
    return plot.getCentreY() - dB * plot.getHeight() / 36.0f;
}

float Graph::yToDb (float y) const
{
    const auto plot = getPlotArea();
    if (plot.getHeight() <= 0.0f)
        return 0.0f;
    return juce::jlimit (-18.0f, 18.0f, (plot.getCentreY() - y) * 36.0f / plot.getHeight());
}

juce::Point<float> Graph::getBandNodePosition (int band) const
{
    const auto s = processor.getBandSettings (band);
    // A cut's stored gain is ignored, which puts its node on the 0 dB line.
    const float gain = isCutType (s.type) ? 0.0f : s.gain;
    return { frequencyToX (s.hz), dbToY (gain) };
}

int Graph::findBandAt (juce::Point<float> p) const
{
    int best = -1;
    float bestDistance = nodeHitRadius;

    for (int b = 0; b < numBands; ++b)
    {
        if (! processor.isBandVisible (b))
            continue;

        const float d = p.getDistanceFrom (getBandNodePosition (b));
        // The comparison is strict: a node exactly 18 pixels away is missed, and of two equally
        // near nodes the lower band index wins.
        if (d < bestDistance)
        {
            bestDistance = d;
            best = b;
        }
    }

    return best;
}

bool Graph::isInsidePlot (juce::Point<float> p) const
{
    const auto plot = getPlotArea();
    // The right and bottom edges are excluded, so an empty plot contains no point.
    return p.x >= plot.getX() && p.x < plot.getRight() && p.y >= plot.getY() && p.y < plot.getBottom();
}

int Graph::getAddTypeAt (juce::Point<float> p) const
{
    if (! isInsidePlot (p))
        return -1;

    const auto plot = getPlotArea();
    const float L = plot.getX(), W = plot.getWidth(), R = plot.getRight();

    // The zone ends at 40 Hz or 32 pixels in, whichever is nearer the edge. On a 704 pixel plot 40
    // Hz is about 71 pixels in, so the 32 pixels decide and the rest up to 40 Hz is left for the
    // low shelf.
    if (p.x < juce::jmin (L + W * fortyHzFraction, L + cutZoneWidth))
        return lowCut;
    // Mirrors the low end: 16 kHz lies about 23 pixels from the right edge of a 704 pixel plot,
    // nearer than 32, so here the frequency decides.
    if (p.x > juce::jmax (L + W * sixteenKHzFraction, R - cutZoneWidth))
        return highCut;

    const float f = xToFrequency (p.x);
    if (f <= 40.001f)
        return lowShelf;
    if (f >= 9999.9f)
        return highShelf;
    return bell;
}

// The new band takes the channel of the selected band. Selecting the new one is left to the
// caller, which must also handle -1 when the processor adds no band.
int Graph::addBandAt (juce::Point<float> p, int type)
{
    const int channel = processor.getBandSettings (selected()).channel;
    const float gain = isCutType (type) ? 0.0f : yToDb (p.y);
    const int index = processor.addBand (xToFrequency (p.x), gain);

    if (index < 0)
        return -1;

    processor.setParameterValue (Processor::bandParameterId (index, "type"), (float) type);
    processor.setParameterValue (Processor::bandParameterId (index, "channel"), (float) channel);
    curvesDirty = true;
    return index;
}

void Graph::closeCard()
{
    card.reset();
    repaint();
}

void Graph::resized()
{
    // The background must be rendered for the new size, and curves and spectrum are laid out in
    // pixels, so none of them survives a resize.
    closeCard();
    renderBackground();
    curvesDirty = true;
    spectrumPathDirty = true;
}

void Graph::lookAndFeelChanged()
{
    // The old image holds the previous theme's colours. The next renderBackground looks up or
    // draws one under the new theme index.
    backgroundImage = {};
    curvesDirty = true;
    repaint();
}

juce::String Graph::getTooltip()
{
    return hintText;
}

void Graph::drawGridLines (juce::Graphics& g) const
{
    const auto& theme = veskaroui::Theme::get (*this);
    const auto plot = getPlotArea();
    const float L = plot.getX(), T = plot.getY(), R = plot.getRight(), B = plot.getBottom();

    // One pixel wide lines centred on whole pixels, as rectangles: the same coverage as a drawn
    // line without building and sorting an outline.
    for (const int f : gridFrequencies)
    {
        // Truncated to a whole pixel, the line covers half of column x - 1 and half of column x.
        // gridCellsUnder repeats this cast and must keep matching it, or its cells miss the lines.
        const int x = (int) frequencyToX ((float) f);
        g.setColour (theme.outline.withAlpha (0.48f));
        g.fillRect (juce::Rectangle<float> ((float) x - 0.5f, T, 1.0f, B - T));
    }

    for (const int dB : gridLevels)
    {
        const int y = (int) dbToY ((float) dB);
        g.setColour (theme.outline.withAlpha (dB == 0 ? 0.90f : 0.42f));
        g.fillRect (juce::Rectangle<float> (L, (float) y - 0.5f, R - L, 1.0f));
    }
}

// The grid pixels that lie wholly under the spectrum area: the lines' two half-covered columns
// (or rows) wherever the area covers them completely. lineLowest holds, per plot column, the
// spectrum line's lowest point; the rows from there down are inside. Every cell's edges lie on
// multiples of the quantum (the plot's left edge is one), so on whole device pixels.
void Graph::gridCellsUnder (const std::vector<float>& lineLowest, int quantum, juce::RectangleList<int>& cells)
{
    const auto plot = getPlotArea().toNearestInt();
    const int L = plot.getX(), B = plot.getBottom();
    const int count = (int) lineLowest.size();
    // A line on the plot's edge has one of its columns outside; the clip hides that one.
    auto fullFrom = [&] (int column) {
        const int i = column - L;
        return i >= 0 && i < count ? ceilTo (lineLowest[(size_t) i], quantum) : plot.getY();
    };

    // Kept apart without merging (the list would allocate): the rows skip the columns the
    // vertical lines' cells already hold, so no pixel is shaded twice. Per plot column: the row
    // the area covers wholly from, and the row a vertical line's cell starts at.
    auto& fromRow = shapes.gridFullFrom;
    auto& cellFrom = shapes.gridCellFrom;
    fromRow.resize ((size_t) count);
    cellFrom.assign ((size_t) count, std::numeric_limits<int>::max());
    for (int i = 0; i < count; ++i)
        fromRow[(size_t) i] = ceilTo (lineLowest[(size_t) i], quantum);

    for (const int f : gridFrequencies)
    {
        const int x = (int) frequencyToX ((float) f);
        const int left = floorTo ((float) (x - 1), quantum), right = ceilTo ((float) (x + 1), quantum);
        int top = plot.getY();
        for (int c = left; c < right; ++c)
            top = juce::jmax (top, fullFrom (c));
        const auto cell = juce::Rectangle<int>::leftTopRightBottom (left, top, right, B).getIntersection (plot);
        if (top >= B || cell.isEmpty())
            continue;
        cells.addWithoutMerging (cell);
        for (int c = cell.getX(); c < cell.getRight(); ++c)
            cellFrom[(size_t) (c - L)] = cell.getY();
    }

    for (const int dB : gridLevels)
    {
        const int y = (int) dbToY ((float) dB);
        const int top = floorTo ((float) (y - 1), quantum), bottom = ceilTo ((float) (y + 1), quantum);
        // In groups of quantum columns, eligible when every column of the group is.
        auto eligible = [&] (int i) {
            for (int c = i; c < juce::jmin (i + quantum, count); ++c)
                if (! (fromRow[(size_t) c] <= top && cellFrom[(size_t) c] >= bottom))
                    return false;
            return true;
        };
        for (int i = 0; i < count;)
        {
            if (! eligible (i))
            {
                i += quantum;
                continue;
            }
            const int start = i;
            while (i < count && eligible (i))
                i += quantum;
            cells.addWithoutMerging (juce::Rectangle<int>::leftTopRightBottom (L + start, top, L + juce::jmin (i, count), bottom).getIntersection (plot));
        }
    }
}

void Graph::renderBackground()
{
    renderBackground (backgroundScale, backgroundPhase);
}

// At the device scale of the paints: at 1.5x or 2x the labels are as sharp as text drawn there.
// Away from 1:1 only the margins' marks are kept, packed: the plot inside is drawn live at every
// paint, and the whole picture at 2x would take four times the memory it takes at 1:1.
void Graph::renderBackground (float scale, juce::Point<float> phase)
{
    const int w = getWidth(), h = getHeight();
    if (w < 1 || h < 1)
        return;

    const auto& theme = veskaroui::Theme::get (*this);
    const uint64_t content = phase.isOrigin() ? 0 : ContentDigest().add (phase.x).add (phase.y).value();
    const RenderedImageCache::Key key { RenderedImageCache::graphBackgroundKind, w, h, theme.themeIndex, content, scale };
    auto& cache = RenderedImageCache::shared();
    backgroundScale = scale;
    backgroundPhase = phase;

    if (auto cached = cache.find (key, &backgroundParts); cached.isValid())
    {
        backgroundImage = cached;
        return;
    }

    // A phase moves the picture right and down by less than a pixel: one more pixel holds it.
    const int extra = phase.isOrigin() ? 0 : 1;
    const auto box = KeptImage::deviceBox (getLocalBounds().toFloat(), scale);
    juce::Image whole (juce::Image::RGB, box.getWidth() + extra, box.getHeight() + extra, true, juce::SoftwareImageType());
    drawBackground (*KeptImage::logicalContext (whole, {}, scale, phase));
    backgroundParts.clear();
    if (scale == 1.0f)
    {
        backgroundImage = whole;
    }
    else
    {
        const auto plot = KeptImage::deviceBox (getPlotArea().toNearestInt().toFloat(), scale, phase);
        for (const auto& part : packBoxes (whole, marginMarkBoxes (whole, plot, scale), {}, backgroundImage))
            backgroundParts.push_back ({ part.at, part.inPacked });
    }
    cache.insert (key, backgroundImage, backgroundParts);
}

void Graph::drawBackground (juce::Graphics& g) const
{
    const auto& theme = veskaroui::Theme::get (*this);
    const int w = getWidth();
    const auto plot = getPlotArea();
    const float R = plot.getRight(), B = plot.getBottom();

    g.fillAll (theme.panel.darker (0.025f));
    g.setFont (veskaroui::makeFont (11.0f, false));

    drawGridLines (g);

    for (const int f : gridFrequencies)
    {
        const int x = (int) frequencyToX ((float) f);
        g.setColour (theme.textDim);
        const auto label = f < 1000 ? juce::String (f) : juce::String (f / 1000) + "k";
        g.drawText (label, juce::Rectangle<int> (x - 20, (int) (B + 9.0f), 40, 16), juce::Justification (36), true);
    }

    for (const int dB : gridLevels)
    {
        const int y = (int) dbToY ((float) dB);
        g.setColour (theme.textDim);
        const auto label = (dB > 0 ? "+" : "") + juce::String (dB);
        g.drawText (label, juce::Rectangle<int> ((int) (R + 7.0f), y - 8, 35, 16), juce::Justification (33), true);
    }

    g.setFont (veskaroui::makeFont (10.0f, false));
    g.setColour (theme.textDim);
    g.drawText ("dB", juce::Rectangle<int> (w - 36, 13, 28, 15), juce::Justification (33), true);
    g.drawText ("OUTPUT SPECTRUM", juce::Rectangle<int> (48, 12, 130, 16), juce::Justification (33), true);
}

} // namespace orvektamlo
