#include "editor/Graph.h"

#include "engine/Processor.h"

#include <cmath>

namespace orvektamlo
{
namespace
{
// The magnitude floor (-180 dB) keeps the logarithm finite at the zeros of the cut filters.
float magnitudeToY (const Graph& graph, std::complex<double> h)
{
    const double dB = 20.0 * std::log10 (std::max (std::abs (h), 1.0e-9));
    return graph.dbToY ((float) dB);
}

void addPoint (juce::Path& path, int i, float x, float y)
{
    if (i == 0)
        path.startNewSubPath (x, y);
    else
        path.lineTo (x, y);
}
} // namespace

std::complex<double> computeCombinedResponse (const BandSettings (&bandCache)[numBands],
                                              const BandFilter (&filters)[numBands], int channel,
                                              bool focus, bool mono, double hz, double sampleRate)
{
    std::complex<double> h = 1.0;

    // The audio path leaves Side bands out of a mono signal.
    if (channel == side && mono)
        return h;

    for (int b = 0; b < numBands; ++b)
    {
        const auto& s = bandCache[b];
        if (s.enabled && (s.channel == channel || (s.channel == stereo && ! focus)))
            h *= filters[b].response (hz, sampleRate);
    }

    return h;
}

void Graph::updateResponseCurves()
{
    const double sampleRate = processor.currentSampleRate.load();
    BandFilter filters[numBands];

    for (int b = 0; b < numBands; ++b)
    {
        bandCache[b] = processor.getBandSettings (b);
        filters[b].design (bandCache[b], sampleRate);
        bandCurves[b].clear();
    }

    combinedCurve.clear();

    const auto plot = getPlotArea();
    const float L = plot.getX(), W = plot.getWidth();
    const int n = juce::jlimit (200, 900, (int) W);
    const int channel = bandCache[selected()].channel;
    const bool mono = processor.getTotalNumInputChannels() == 1;
    const bool focus = dragging;

    for (int i = 0; i <= n; ++i)
    {
        const float x = L + (float) i * W / (float) n;
        const double hz = xToFrequency (x);

        const auto combined = computeCombinedResponse (bandCache, filters, channel, focus, mono, hz, sampleRate);
        addPoint (combinedCurve, i, x, magnitudeToY (*this, combined));

        for (int b = 0; b < numBands; ++b)
        {
            const bool silencedSide = mono && bandCache[b].channel == side;
            const auto h = silencedSide ? std::complex<double> (1.0) : filters[b].response (hz, sampleRate);
            addPoint (bandCurves[b], i, x, magnitudeToY (*this, h));
        }
    }

    // A cut ignores its gain: its area is coloured from where its own curve passes the node.
    for (int b = 0; b < numBands; ++b)
    {
        const auto& s = bandCache[b];
        const bool silencedSide = mono && s.channel == side;
        bandAreaY[b] = isCutType (s.type) ? (silencedSide ? dbToY (0.0f) : magnitudeToY (*this, filters[b].response (s.hz, sampleRate)))
                                          : dbToY (s.gain);
    }

    curveSampleRate = sampleRate;
    curveMono = mono;
    curvesDirty = false;
}

} // namespace orvektamlo
