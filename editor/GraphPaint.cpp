#include "editor/Graph.h"

#include "editor/BandCard.h"
#include "engine/Processor.h"
#include "uikit/Fonts.h"
#include "uikit/Theme.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace orvektamlo
{
namespace
{

int clampChannel (int channel) { return juce::jlimit (0, 2, channel); }


// Made once: texts built from C strings or numbers inside the paint loops would allocate per paint.
const juce::String (&channelLabels())[numChannelModes]
{
    static const juce::String labels[] { channelShortNames[0], channelShortNames[1], channelShortNames[2] };
    return labels;
}

const juce::String (&bandNumberLabels())[numBands]
{
    static const juce::String labels[] { "1", "2", "3", "4", "5", "6" };
    return labels;
}

// A gradient needs two distinct points: a level on the centre line (a Bell at 0 dB, a cut whose
// curve crosses 0 dB at its node) fades within one pixel below it.
float areaGradientStart (float levelY, float centreY)
{
    if (std::abs (levelY - centreY) >= 1.0f)
        return levelY;
    return levelY < centreY ? centreY - 1.0f : centreY + 1.0f;
}

// A Bell's or shelf's area lies on one side of the centre line and is fully coloured at its
// gain. A cut's area lies on both sides once its Q passes 1: the bump above 0 dB, and the
// stopband below. Its curve passes the node 20 log10 (Q) dB from the line (above it for Q over
// 1), so then both sides are fully coloured that far from it (at most to the plot's edge) and
// clear on the line itself.
juce::ColourGradient areaGradient (juce::Colour colour, float alpha, float x, float levelY, float centreY,
                                   bool cut, float halfHeight)
{
    const float start = areaGradientStart (levelY, centreY);
    if (! cut || start > centreY)
        return juce::ColourGradient (colour.withAlpha (alpha), x, start, colour.withAlpha (0.0f), x, centreY, false);

    const float reach = juce::jlimit (1.0f, juce::jmax (1.0f, halfHeight), std::abs (start - centreY));
    juce::ColourGradient gradient (colour.withAlpha (alpha), x, centreY - reach, colour.withAlpha (alpha), x, centreY + reach, false);
    gradient.addColour (0.5, colour.withAlpha (0.0f));
    return gradient;
}

// Drops the points of a polyline that lie closer than the tolerance to the chord between the
// points kept around them (Douglas-Peucker). Far below the rasteriser's 1/256 px, the outline
// then covers the same pixels by the same amounts, with a fraction of the edges to sort: the
// curves are flat for most of their 901 points.
constexpr float simplifyTolerance = 1.0f / 1024.0f;

juce::Path simplifiedPolyline (const juce::Path& line)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (line); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.push_back ({ it.x1, it.y1 });

    if (points.size() < 3)
        return line;

    std::vector<bool> keep (points.size(), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<size_t, size_t>> spans { { 0, points.size() - 1 } };

    while (! spans.empty())
    {
        const auto [first, last] = spans.back();
        spans.pop_back();
        const juce::Line<double> chord (points[first].toDouble(), points[last].toDouble());
        double furthest = 0.0;
        size_t index = first;

        for (size_t i = first + 1; i < last; ++i)
        {
            const auto p = points[i].toDouble();
            const double d = p.getDistanceFrom (chord.findNearestPointTo (p));
            if (d > furthest)
            {
                furthest = d;
                index = i;
            }
        }

        if (furthest > simplifyTolerance)
        {
            keep[index] = true;
            spans.push_back ({ first, index });
            spans.push_back ({ index, last });
        }
    }

    juce::Path out;
    out.preallocateSpace ((int) points.size() * 3);
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (i == 0)
            out.startNewSubPath (points[i]);
        else if (keep[i])
            out.lineTo (points[i]);
    }
    return out;
}

juce::String infoText (const BandSettings& s)
{
    auto text = juce::String (s.hz, 0) + " Hz   ";
    if (isCutType (s.type))
        return text + cutSlopeName (s.slope);
    return text + juce::String (s.gain, 1) + " dB";
}
} // namespace

bool Graph::isOn (const std::atomic<float>* rawValue) noexcept
{
    return rawValue != nullptr && rawValue->load() > 0.5f;
}

bool Graph::updateDisplay()
{
    if (card != nullptr)
        card->refresh();

    const double sampleRate = processor.currentSampleRate.load();
    const bool mono = processor.getTotalNumInputChannels() == 1;

    if (curveSampleRate != sampleRate)
        spectrumPathDirty = true;

    bool stale = curvesDirty || curveSampleRate != sampleRate || curveMono != mono;

    for (int b = 0; b < numBands; ++b)
    {
        const auto s = processor.getBandSettings (b);

        // A band enabled from outside (host automation) shows up without an undo step.
        if (s.enabled && ! processor.isBandVisible (b))
            processor.parameters.state.setProperty (Processor::visibleProperty (b), true, nullptr);

        stale = stale || s != bandCache[b];
    }

    if (stale)
        updateResponseCurves();

    const bool analyzerOn = isOn (analyzerValue);
    const bool bypass = isOn (bypassValue);
    // The editor, the host or a state load may flip either: the spectrum comes or goes, the curves fade.
    const bool switched = analyzerOn != lastAnalyzerOn || bypass != lastBypass;
    lastAnalyzerOn = analyzerOn;
    lastBypass = bypass;

    const bool pulled = analyzer.pullFromFifo (processor.analyzerFifo, sampleRate, SpectrumAnalyzer::fallRate, analyzerOn);
    const bool moved = analyzerOn && analyzer.smoothDisplay();
    const bool tilt = processor.analyzerTilt.load();

    if (tilt != lastTilt)
        spectrumPathDirty = true;
    lastTilt = tilt;

    if (pulled)
        spectrumReceived = true;

    if (! pulled && ! moved && ! spectrumPathDirty)
        return stale || switched;

    if (spectrumReceived)
        rebuildSpectrumPath (tilt);
    spectrumPathDirty = false;
    return true;
}

void Graph::paint (juce::Graphics& g)
{
    keptScale = compositingScale (g);
    keptPhase = keptScale > 0.0f ? devicePhase (*this, keptScale) : juce::Point<float>();
    if (keptScale > 0.0f && (! backgroundImage.isValid() || backgroundScale != keptScale || backgroundPhase != keptPhase))
        renderBackground (keptScale, keptPhase);
    if (curvesDirty)
        updateResponseCurves();

    const auto plot = getPlotArea();
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    prepareShapes (scale, devicePhase (*this, scale).isOrigin(), plot);
    paintLayers (g, plot);
}

void Graph::paintLayers (juce::Graphics& g, juce::Rectangle<float> plot)
{
    if (backgroundImage.isValid() || keptScale <= 0.0f)
    {
        paintPlotBackground (g, plot.toNearestInt());
        paintMarginMarks (g);
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (plot.toNearestInt());
        paintSpectrum (g, plot);
        // Bypass fades the curves only. A context opacity would be reset by every new colour,
        // so the factor goes into each colour instead.
        paintCurveLayer (g, plot, isOn (bypassValue) ? 0.35f : 1.0f);
    }

    paintLegendAndStatus (g);
    paintNodes (g, plot);
    paintInfoBox (g, plot);
}

void Graph::prepareShapes (float scale, bool onWholePixel, juce::Rectangle<float> plot)
{
    if (scale != shapes.scale)
        shapes.markersReady = false;
    if (onWholePixel != shapes.onWholePixel)
        shapes.spectrumReady = false;
    shapes.onWholePixel = onWholePixel;
    // A resize paints before the next tick rebuilds the spectrum: its old line closes along the new edges.
    if (scale != shapes.scale || selectedBand != shapes.selectedBand || plot != shapes.plot)
        shapes.curvesReady = shapes.spectrumReady = false;
    shapes.scale = scale;
    shapes.plot = plot;
    shapes.selectedBand = selectedBand;

    auto outline = [scale] (juce::Path& out, const juce::Path& line, float width) {
        out.clear();
        juce::PathStrokeType (width).createStrokedPath (out, line, {}, scale);
    };

    if (! shapes.markersReady)
    {
        // As fillEllipse, drawEllipse (a circle: two rings, even-odd), fillRoundedRectangle and
        // drawRoundedRectangle build them.
        const juce::Rectangle<float> body (-8.0f, -8.0f, 16.0f, 16.0f);
        shapes.halo.clear();
        shapes.halo.addEllipse (-15.0f, -15.0f, 30.0f, 30.0f);
        shapes.body.clear();
        shapes.body.addEllipse (body);
        shapes.ring.clear();
        shapes.ring.addEllipse (body.expanded (0.5f));
        shapes.ring.addEllipse (body.reduced (0.5f));
        shapes.ring.setUsingNonZeroWinding (false);
        shapes.tag.clear();
        shapes.tag.addRoundedRectangle (0.0f, 0.0f, 26.0f, 16.0f, 3.0f);
        shapes.infoBox.clear();
        shapes.infoBox.addRoundedRectangle (0.0f, 0.0f, 156.0f, 26.0f, 5.0f);
        outline (shapes.infoOutline, shapes.infoBox, 1.0f);
        shapes.markersReady = true;
    }

    if (! shapes.spectrumReady)
    {
        shapes.spectrumArea = spectrumPath;
        if (! spectrumPath.isEmpty())
        {
            shapes.spectrumArea.lineTo (plot.getRight(), plot.getBottom());
            shapes.spectrumArea.lineTo (plot.getX(), plot.getBottom());
            shapes.spectrumArea.closeSubPath();
        }
        outline (shapes.spectrumStroke, spectrumPath, 1.0f);
        prepareSpectrumUnderlay (plot);
        shapes.spectrumReady = true;
    }

    if (! shapes.curvesReady)
    {
        // Only enabled bands are drawn; a change of that recomputes the curves.
        for (int b = 0; b < numBands; ++b)
        {
            auto& area = shapes.bandAreas[b];
            area.clear();
            shapes.bandStrokes[b].clear();
            if (! bandCache[b].enabled)
                continue;

            const auto curve = simplifiedPolyline (bandCurves[b]);
            area = curve;
            area.lineTo (plot.getRight(), plot.getCentreY());
            area.lineTo (plot.getX(), plot.getCentreY());
            area.closeSubPath();
            outline (shapes.bandStrokes[b], curve, b == selectedBand ? 2.0f : 1.5f);
        }
        outline (shapes.combinedStroke, simplifiedPolyline (combinedCurve), 2.2f);
        shapes.curvesReady = true;
        ++shapes.curvesGeneration;
    }
}

void Graph::paintCurves (juce::Graphics& g, juce::Rectangle<float> plot, float opacity)
{
    if (! paintBands (g, plot, opacity))
        return;

    const auto& theme = veskaroui::Theme::get (*this);
    const int channel = clampChannel (bandCache[selected()].channel);
    g.setColour ((dragging ? theme.getBandColour (channel) : theme.accent).withMultipliedAlpha (opacity));
    g.fillPath (shapes.combinedStroke);
}

bool Graph::paintBands (juce::Graphics& g, juce::Rectangle<float> plot, float opacity)
{
    const auto& theme = veskaroui::Theme::get (*this);
    const int selectedChannel = bandCache[selected()].channel;
    const float centreX = plot.getX() + plot.getWidth() / 2.0f;
    const float centreY = plot.getCentreY();
    bool drewAny = false;

    for (int b = 0; b < numBands; ++b)
    {
        const auto& s = bandCache[b];
        if (! s.enabled || ! processor.isBandVisible (b))
            continue;

        drewAny = true;
        const bool isSelected = b == selectedBand;
        // Focus mode: while dragging, bands of other channels step back.
        const float dim = dragging && s.channel != selectedChannel ? 0.18f : 1.0f;
        const auto c = theme.getBandColour (clampChannel (s.channel)).withMultipliedAlpha (dim);

        g.setGradientFill (areaGradient (c, opacity * dim * (isSelected ? 0.22f : 0.11f), centreX, bandAreaY[b], centreY,
                                         isCutType (s.type), plot.getHeight() / 2.0f));
        g.fillPath (shapes.bandAreas[b]);

        g.setColour (c.withMultipliedAlpha (opacity * (isSelected ? 0.9f : 0.6f)));
        g.fillPath (shapes.bandStrokes[b]);
    }

    return drewAny;
}

void Graph::paintLegendAndStatus (juce::Graphics& g)
{
    const auto& theme = veskaroui::Theme::get (*this);
    const int w = getWidth();
    g.setFont (plainFont);

    const int legendX[] { w - 246, w - 188, w - 130 };
    for (int ch = 0; ch < 3; ++ch)
    {
        const int x0 = legendX[ch];
        g.setColour (theme.getBandColour (ch));
        // The 2 px line from (x0, 20) to (x0 + 12, 20): whole pixels, so a plain rectangle.
        g.fillRect (juce::Rectangle<float> ((float) x0, 19.0f, 12.0f, 2.0f));
        g.drawText (channelLabels()[ch], juce::Rectangle<int> (x0 + 17, 12, 38, 16), juce::Justification (33), true);
    }

    bool anyVisible = false;
    for (int b = 0; b < numBands; ++b)
        anyVisible = anyVisible || processor.isBandVisible (b);

    const juce::String status = anyVisible
        ? juce::String (dragging ? "FOCUS " : "AUTO ") + channelLabels()[clampChannel (bandCache[selected()].channel)]
        : juce::String ("Double-click to add a band");

    g.setColour (theme.textDim);
    g.drawText (status, juce::Rectangle<int> (194, 12, 260, 16), juce::Justification (33), true);
}

Graph::NodeLook Graph::nodeLook (int band, juce::Rectangle<float> plot) const
{
    const auto& theme = veskaroui::Theme::get (*this);
    const auto s = processor.getBandSettings (band);
    const auto node = getBandNodePosition (band);
    NodeLook n;
    n.x = node.x;
    n.y = node.y;
    n.channel = clampChannel (s.channel);
    n.enabled = s.enabled;
    n.halo = band == selectedBand || band == hoveredBand;
    n.tag = { juce::jlimit (plot.getX(), juce::jmax (plot.getX(), plot.getRight() - 26.0f), n.x + 12.0f),
              juce::jlimit (plot.getY(), juce::jmax (plot.getY(), plot.getBottom() - 16.0f), n.y - 8.0f),
              26.0f, 16.0f };
    const juce::Colour colours[] { theme.getBandColour (n.channel), theme.panel, theme.text, theme.background,
                                   theme.textDim, theme.panel.darker (0.025f) };
    for (size_t i = 0; i < std::size (colours); ++i)
        n.colours[i] = colours[i].getARGB();
    return n;
}

bool Graph::NodeLook::operator== (const NodeLook& other) const noexcept
{
    return x == other.x && y == other.y && channel == other.channel && enabled == other.enabled && halo == other.halo
        && tag == other.tag && std::equal (std::begin (colours), std::end (colours), std::begin (other.colours));
}

// One of a node's marks, in the order they are drawn: halo, body, outline, number, channel tag
// and its label. False when the node has no such mark.
bool Graph::drawNodeMark (juce::Graphics& g, int band, int mark, const NodeLook& n) const
{
    const juce::Colour c (n.colours[0]), panel (n.colours[1]), text (n.colours[2]), background (n.colours[3]),
        textDim (n.colours[4]), plotColour (n.colours[5]);
    const auto at = juce::AffineTransform::translation (n.x, n.y);
    const juce::Rectangle<float> body (n.x - 8.0f, n.y - 8.0f, 16.0f, 16.0f);

    switch (mark)
    {
        case 0:
            if (! n.halo)
                return false;
            g.setColour (c.withAlpha (0.15f));
            g.fillPath (shapes.halo, at);
            return true;
        case 1:
            g.setColour (n.enabled ? c : panel);
            g.fillPath (shapes.body, at);
            return true;
        case 2:
            g.setColour (n.enabled ? text : c.withAlpha (0.6f));
            g.fillPath (shapes.ring, at);
            return true;
        case 3:
            g.setFont (boldFont);
            g.setColour (n.enabled ? background : textDim);
            g.drawText (bandNumberLabels()[band], body.toType<int>(), juce::Justification (36), true);
            return true;
        case 4:
            g.setColour (plotColour.withAlpha (0.95f));
            g.fillPath (shapes.tag, juce::AffineTransform::translation (n.tag.getX(), n.tag.getY()));
            return true;
        default:
            g.setFont (boldFont);
            g.setColour (c.withAlpha (n.enabled ? 1.0f : 0.45f));
            g.drawText (channelLabels()[n.channel], n.tag, juce::Justification::centred, true);
            return true;
    }
}

// Where a mark's slot lands on the graph, in device pixels: a pixel (at 1:1) left of and above
// all it can touch, so that the slot holds it whole.
juce::Point<int> Graph::nodeMarkOrigin (int mark, const NodeLook& n, float scale, juce::Point<float> phase)
{
    const int pad = (int) std::ceil (scale);
    auto below = [scale, pad, phase] (float x, float y) {
        return juce::Point<int> ((int) std::floor (x * scale + phase.x) - pad, (int) std::floor (y * scale + phase.y) - pad);
    };
    switch (mark)
    {
        case 0: return below (n.x - 15.0f, n.y - 15.0f);
        case 1: return below (n.x - 8.0f, n.y - 8.0f);
        case 2: return below (n.x - 8.5f, n.y - 8.5f);
        case 3:
        {
            const auto box = juce::Rectangle<float> (n.x - 8.0f, n.y - 8.0f, 16.0f, 16.0f).toType<int>().getPosition();
            return below ((float) box.x, (float) box.y) - juce::Point<int> (pad, pad);
        }
        default: return below (n.tag.getX(), n.tag.getY());
    }
}

void Graph::paintNodes (juce::Graphics& g, juce::Rectangle<float> plot)
{
    // Paints that keep no images draw the marks directly.
    const bool sprites = keptScale > 0.0f;

    for (int b = 0; b < numBands; ++b)
    {
        if (! processor.isBandVisible (b))
            continue;

        const auto n = nodeLook (b, plot);
        if (! sprites)
        {
            for (int mark = 0; mark < nodeMarks; ++mark)
                drawNodeMark (g, b, mark, n);
            continue;
        }

        auto& sprite = nodeSprites[b];
        if (! (sprite.valid && sprite.look == n && nodeAtlas.key().scale == keptScale && nodeAtlas.phase == keptPhase))
            renderNodeSprite (b, n);

        g.setOpacity (1.0f); // images are drawn at the alpha of the current colour
        for (int mark = 0; mark < nodeMarks; ++mark)
            if (sprite.shown[mark])
                nodeAtlas.drawPart (g, nodeSlots[b][mark], sprite.at[mark]);
    }
}

void Graph::paintInfoBox (juce::Graphics& g, juce::Rectangle<float> plot)
{
    if (hoveredBand < 0 && ! dragging)
        return;

    const auto& theme = veskaroui::Theme::get (*this);
    const int band = dragging || hoveredBand < 0 ? selected() : hoveredBand;
    const auto s = processor.getBandSettings (band);
    const auto node = getBandNodePosition (band);

    const juce::Rectangle<float> box (juce::jlimit (plot.getX(), juce::jmax (plot.getX(), plot.getRight() - 156.0f), node.x - 78.0f),
                                      juce::jmax (node.y - 43.0f, plot.getY()), 156.0f, 26.0f);
    const auto at = juce::AffineTransform::translation (box.getX(), box.getY());
    g.setColour (theme.panel);
    g.fillPath (shapes.infoBox, at);
    g.setColour (theme.outline);
    g.fillPath (shapes.infoOutline, at);

    g.setColour (theme.text);
    g.setFont (infoFont);
    g.drawText (infoText (s), box, juce::Justification::centred, true);
}

} // namespace orvektamlo
