#pragma once

#include "engine/AnalyzerFifo.h"

#include <juce_dsp/juce_dsp.h>

namespace orvektamlo
{

// Output spectrum of the processed signal: drains the analyzer ring, runs a Hann-windowed
// 2048-point FFT of the newest left and right samples and smooths the levels for display.
class SpectrumAnalyzer
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2 + 1;
    static constexpr float fallRate = 24.0f; // dB per second of audio
    static constexpr float silenceDb = -120.0f;

    SpectrumAnalyzer();

    // Consumes waiting frames (all but the newest 2048 are skipped); true when the spectrum moved.
    bool pullFromFifo (AnalyzerFifo& fifo, double sampleRate, float fallRateDbPerSecond, bool enabled);
    bool computeSpectra (double sampleRate, float fallRateDbPerSecond, int frames);
    // One display step toward the analysed levels; true when any bin was still more than 0.02 dB away.
    bool smoothDisplay();

    float spectrum[numBins];
    float displaySpectrum[numBins];
    juce::dsp::FFT fft { fftOrder };
    float history[2][fftSize] {};
    int nonZeroCount[2] {};
    float fftBuffer[2 * fftSize] {};
    float window[fftSize] {};
    float power[numBins] {};
    int writePosition = 0;
    int pendingFrames = 0;
    float windowSum = 0.0f;

private:
    void storeFrame (const AnalyzerFrame& frame) noexcept;
    void addChannelPower (int channel) noexcept;

    JUCE_DECLARE_NON_COPYABLE (SpectrumAnalyzer)
};

} // namespace orvektamlo
