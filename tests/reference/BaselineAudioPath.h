#pragma once

#include "engine/Processor.h"

// The block routine as it was before the wavefront cascade, frozen: its own copy of the sample
// loop and of the band filter's per-sample arithmetic, with its own state. Tests compare the
// product's output with it bit for bit, and the benchmarks time the product against it.
// It reads the parameters of the processor it is bound to and never touches that processor.
namespace tamlobaseline
{
class BaselineAudioPath
{
public:
    explicit BaselineAudioPath (const orvektamlo::Processor& parametersFrom);

    void prepareToPlay (double sampleRate);
    void reset();
    void process (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;

    bool analyzerActive = false;
    orvektamlo::AnalyzerFifo analyzerFifo;

private:
    struct Chunk;
    void startBlockForBand (orvektamlo::BandState& st, int band) noexcept;
    void runBandOverChunk (orvektamlo::BandState& st, Chunk& c, bool redesignDue) noexcept;
    void writeChunkOutput (const Chunk& c, float* left, float* right, bool gainMatchOn, bool push) noexcept;
    void redesignIfMoved (orvektamlo::BandState& st, double lf, double gain, double q) noexcept;
    double gainMatchFactor (double L, double R, double xL, double xR, bool mono, bool on) noexcept;

    const orvektamlo::Processor& source;
    const std::atomic<float>* outputRaw;
    const std::atomic<float>* bypassRaw;
    const std::atomic<float>* analyzerRaw;
    const std::atomic<float>* gainMatchRaw;
    double fs = 48000.0;
    orvektamlo::BandState bandStates[orvektamlo::numBands];
    orvektamlo::LinearRamp outputGainRamp, wetRamp;
    double gainMatchInputPower = 0.0, gainMatchOutputPower = 0.0;
    double gainMatchGain = 1.0, gainMatchTarget = 1.0;
    double gainMatchPowerCoefficient = 0.0, gainMatchGainCoefficient = 0.0;
    int gainMatchCounter = 0, redesignCounter = 0;
};
} // namespace tamlobaseline
