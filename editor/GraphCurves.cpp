#include "editor/Graph.h"

#include "engine/Processor.h"

#include <cmath>

namespace orvektamlo
{
namespace
{
// The magnitude floor (-180 dB) keeps the logarithm finite at the zeros of the cut filters. The
// squared magnitude spares the square root: 10 log10 |H|^2 is 20 log10 |H|.
float magnitudeToY (const Graph& graph, std::complex<double> h)
{
    const double dB = 10.0 * std::log10 (std::max (std::norm (h), 1.0e-18));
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

std::complex<double> combineResponses (const BandSettings (&bandCache)[numBands],
                                       const std::complex<double> (&responses)[numBands], int channel,
                                       bool focus, bool mono)
{
    std::complex<double> h = 1.0;

    // The audio path leaves Side bands out of a mono signal.
    if (channel == side && mono)
        return h;

    for (int b = 0; b < numBands; ++b)
    {
        const auto& s = bandCache[b];
        if (s.enabled && (s.channel == channel || (s.channel == stereo && ! focus)))
            h *= responses[b];
    }

    return h;
}

std::complex<double> computeCombinedResponse (const BandSettings (&bandCache)[numBands],
                                              const BandFilter (&filters)[numBands], int channel,
                                              bool focus, bool mono, double hz, double sampleRate)
{
    std::complex<double> responses[numBands];
    const auto z1 = BandFilter::unitCirclePoint (hz, sampleRate);
    for (int b = 0; b < numBands; ++b)
        responses[b] = filters[b].response (z1);
    return combineResponses (bandCache, responses, channel, focus, mono);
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

        // Each band once per frequency, for the combined curve and its own; one unit-circle point for all.
        const auto z1 = BandFilter::unitCirclePoint (hz, sampleRate);
        std::complex<double> responses[numBands];
        for (int b = 0; b < numBands; ++b)
            responses[b] = filters[b].response (z1);

        addPoint (combinedCurve, i, x, magnitudeToY (*this, combineResponses (bandCache, responses, channel, focus, mono)));

        for (int b = 0; b < numBands; ++b)
        {
            const bool silencedSide = mono && bandCache[b].channel == side;
            addPoint (bandCurves[b], i, x, magnitudeToY (*this, silencedSide ? std::complex<double> (1.0) : responses[b]));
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
    shapes.curvesReady = false;
}

} // namespace orvektamlo
