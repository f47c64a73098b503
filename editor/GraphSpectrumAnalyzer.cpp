/*
 * Keeps the newest 2048 stereo frames in a ring, turns them into power levels per bin and eases
 * those in two stages. pullFromFifo drains waiting frames into the history and, when some arrived,
 * runs computeSpectra over the whole window. smoothDisplay is a separate step that moves
 * displaySpectrum towards spectrum, so the picture can go on moving between pulls. These steps
 * share the member buffers, so calls must not overlap.
 */
#include "editor/GraphSpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>

namespace orvektamlo
{
namespace
{
constexpr int maxFramesPerPull = SpectrumAnalyzer::fftSize;
constexpr float movedThresholdDb = 0.02f;
constexpr float displayFollow = 0.73640287f;
} // namespace

SpectrumAnalyzer::SpectrumAnalyzer()
{
    std::fill (std::begin (spectrum), std::end (spectrum), silenceDb);
    std::fill (std::begin (displaySpectrum), std::end (displaySpectrum), silenceDb);

    // Symmetric Hann window (divisor N - 1).
    for (int n = 0; n < fftSize; ++n)
    {
        const double arg = 2.0 * juce::MathConstants<double>::pi * n / (fftSize - 1);
        window[n] = 0.5f - 0.5f * std::cos ((float) arg);
        windowSum += window[n];
    }
}

void SpectrumAnalyzer::storeFrame (const AnalyzerFrame& frame) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        const float x = frame.values[2 + ch];
        float& slot = history[ch][writePosition];

        // The outgoing sample leaves the count before the new one enters, so zero means the
        // channel's whole window is silent.
        if (slot != 0.0f)
            --nonZeroCount[ch];
        if (x != 0.0f)
            ++nonZeroCount[ch];
        slot = x;
    }

    writePosition = (writePosition + 1) % fftSize;
    ++pendingFrames;
}

bool SpectrumAnalyzer::pullFromFifo (AnalyzerFifo& fifo, double sampleRate, float fallRateDbPerSecond, bool enabled)
{
    const int limit = enabled ? maxFramesPerPull : 0;
    const int waiting = fifo.numReady();

    if (waiting > limit)
    {
        const int skipped = fifo.skip (waiting - limit);
        // Skipped frames still count as elapsed audio, so the permitted fall covers them.
        if (enabled)
            pendingFrames += skipped;
    }

    if (! enabled)
    {
        // Frames that arrived meanwhile are discarded too, at most one window's worth.
        pendingFrames = 0;
        fifo.skip (maxFramesPerPull);
        return false;
    }

    const int framesRead = fifo.drain ([this] (const AnalyzerFrame& frame) { storeFrame (frame); }, maxFramesPerPull);
    if (framesRead == 0)
        return false;

    const int frames = pendingFrames;
    pendingFrames = 0;
    return computeSpectra (sampleRate, fallRateDbPerSecond, frames);
}

void SpectrumAnalyzer::addChannelPower (int channel) noexcept
{
    std::fill (std::begin (fftBuffer), std::end (fftBuffer), 0.0f);

    // writePosition holds the oldest sample, so reading from there puts the window in time order.
    for (int n = 0; n < fftSize; ++n)
        fftBuffer[n] = history[channel][(writePosition + n) % fftSize] * window[n];

    fft.performFrequencyOnlyForwardTransform (fftBuffer);

    for (int k = 0; k < numBins; ++k)
    {
        const float amplitude = 2.0f * fftBuffer[k] / windowSum;
        // Half of each channel's power makes the sum a stereo mean: a full-scale sine on a bin
        // centre in both channels gives 1.
        power[k] += 0.5f * amplitude * amplitude;
    }
}

bool SpectrumAnalyzer::computeSpectra (double sampleRate, float fallRateDbPerSecond, int frames)
{
    // 480 frames at 48 kHz and 24 dB per second allow a fall of 0.24 dB.
    const float maxFall = (float) (frames * fallRateDbPerSecond / sampleRate);
    const bool silent = nonZeroCount[0] == 0 && nonZeroCount[1] == 0;

    if (! silent)
    {
        std::fill (std::begin (power), std::end (power), 0.0f);
        addChannelPower (0);
        addChannelPower (1);
    }

    bool moved = false;

    for (int k = 0; k < numBins; ++k)
    {
        float target = silenceDb;

        if (! silent)
        {
            const int lo = std::max (k - 1, 0), hi = std::min (k + 1, numBins - 1);
            float sum = 0.0f;
            for (int i = lo; i <= hi; ++i)
                sum += power[i];
            // The floor of 1e-12 equals -120 dB, the same as silenceDb, and keeps the logarithm
            // finite.
            target = 10.0f * std::log10 (std::max (sum / (float) (hi - lo + 1), 1.0e-12f));
        }

        const float old = spectrum[k];
        // Rises cover 65 % of the distance at once, while falls stop at maxFall: from -20 towards
        // -120 the blend gives -85, but 0.24 dB of fall yields -20.24.
        const float next = std::max (0.35f * old + 0.65f * target, old - maxFall);
        spectrum[k] = next;
        moved = moved || std::abs (next - old) > movedThresholdDb;
    }

    return moved;
}

bool SpectrumAnalyzer::smoothDisplay()
{
    bool moved = false;

    for (int k = 0; k < numBins; ++k)
    {
        const float d = spectrum[k] - displaySpectrum[k];

        if (std::abs (d) > movedThresholdDb)
        {
            displaySpectrum[k] += displayFollow * d;
            moved = true;
        }
        else
        {
            // Snapping the small remainder lets the movement end instead of creeping on.
            displaySpectrum[k] = spectrum[k];
        }
    }

    return moved;
}

} // namespace orvektamlo
