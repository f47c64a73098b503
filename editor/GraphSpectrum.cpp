/*
 * Turns the analyzer's smoothed bin levels into the spectrum line: 361 evenly spaced x positions
 * across the plot, each mapped to a frequency, interpolated, optionally tilted and scaled to a
 * height.
 */
#include "editor/Graph.h"

#include "engine/Processor.h"

#include <cmath>

namespace orvektamlo
{
namespace
{
constexpr int spectrumPoints = 360;

// Linear interpolation between FFT bins at the frequency.
float levelAt (const float (&d)[SpectrumAnalyzer::numBins], double hz, double sampleRate)
{
    constexpr int lastBin = SpectrumAnalyzer::numBins - 1;
    // At 48 kHz, 1000 Hz gives position 42.67: bin 42 plus 0.67 of the step to bin 43.
    const double pos = juce::jlimit (0.0, (double) lastBin, hz * SpectrumAnalyzer::fftSize / sampleRate);
    const int idx = (int) pos;
    // The inner limit keeps the upper neighbour inside the array at the last bin.
    return (float) (d[idx] + (d[juce::jmin (idx, lastBin - 1) + 1] - d[idx]) * (pos - idx));
}
} // namespace

void Graph::rebuildSpectrumPath (bool tilt)
{
    spectrumPath.clear();
    // The cached fill and stroke derive from this line, so the next paint must rebuild them.
    shapes.spectrumReady = false;

    const auto plot = getPlotArea();
    const float L = plot.getX(), W = plot.getWidth(), B = plot.getBottom(), H = plot.getHeight();
    const float range = tilt ? 90.0f : 100.0f;
    const double sampleRate = processor.currentSampleRate.load();

    for (int i = 0; i <= spectrumPoints; ++i)
    {
        const float x = L + (float) i * W / (float) spectrumPoints;
        const float hz = xToFrequency (x);
        float level = levelAt (analyzer.displaySpectrum, hz, sampleRate);

        // TILT: 0 dB at 1 kHz, 4.5 dB per octave.
        if (tilt)
            level += 4.5f * std::log2 (juce::jlimit (10.0f, 30000.0f, hz) / 1000.0f);

        const float y = B - (juce::jlimit (-range, 0.0f, level) + range) / range * H;

        if (i == 0)
            spectrumPath.startNewSubPath (x, y);
        else
            spectrumPath.lineTo (x, y);
    }
}

} // namespace orvektamlo
