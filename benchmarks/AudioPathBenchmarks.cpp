// Throughput of the audio path against two reference cascades of the same twelve sections.
// Every benchmark reports items (stereo frames) per second; ns_per_frame and realtime_x are
// derived from the same count (realtime_x: times faster than realtime at 48 kHz on one core).

#include "ReferenceCascades.h"

#include "engine/Processor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

namespace tamlobench
{
namespace
{
using orvektamlo::Processor;

constexpr int inputBlocks = 64;
constexpr float glideFactor = 1.2f;

// A fixed stereo noise stream at -12 dBFS, long enough that no two neighbouring blocks match.
struct InputSignal
{
    juce::AudioBuffer<float> samples { 2, inputBlocks * blockSize };

    InputSignal()
    {
        juce::Random random (0x7a3105);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < samples.getNumSamples(); ++i)
                samples.setSample (ch, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
    }

    void copyBlock (int index, juce::AudioBuffer<float>& dest) const noexcept
    {
        const int offset = (index % inputBlocks) * blockSize;
        for (int ch = 0; ch < 2; ++ch)
            std::memcpy (dest.getWritePointer (ch), samples.getReadPointer (ch, offset), sizeof (float) * blockSize);
    }
};

const InputSignal& input()
{
    static const InputSignal signal;
    return signal;
}

void setParam (Processor& p, const juce::String& id, float value)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

std::unique_ptr<Processor> makeHeavyProcessor()
{
    auto p = std::make_unique<Processor>();
    for (int b = 0; b < orvektamlo::numBands; ++b)
    {
        const auto& band = heavyBands[b];
        setParam (*p, Processor::bandParameterId (b, "enabled"), 1.0f);
        setParam (*p, Processor::bandParameterId (b, "type"), (float) band.type);
        setParam (*p, Processor::bandParameterId (b, "channel"), (float) orvektamlo::stereo);
        setParam (*p, Processor::bandParameterId (b, "hz"), band.hz);
        setParam (*p, Processor::bandParameterId (b, "gain"), band.gain);
        setParam (*p, Processor::bandParameterId (b, "q"), band.q);
        setParam (*p, Processor::bandParameterId (b, "slope"), (float) band.slope);
    }
    p->prepareToPlay (sampleRate, blockSize);
    return p;
}

std::array<orvektamlo::BandSettings, orvektamlo::numBands> heavySettings()
{
    const auto p = makeHeavyProcessor();
    std::array<orvektamlo::BandSettings, orvektamlo::numBands> s;
    for (int b = 0; b < orvektamlo::numBands; ++b)
        s[(size_t) b] = p->getBandSettings (b);
    return s;
}

// Moves every band's frequency each block, a new target before the previous glide has landed,
// so the ramps and the periodic redesigns never rest. Values are normalised up front, as a host
// delivers them.
struct FrequencyMover
{
    juce::AudioProcessorParameter* params[orvektamlo::numBands] {};
    float values[2][orvektamlo::numBands] {};
    int phase = 0;

    explicit FrequencyMover (Processor& p)
    {
        for (int b = 0; b < orvektamlo::numBands; ++b)
        {
            auto* param = p.parameters.getParameter (Processor::bandParameterId (b, "hz"));
            params[b] = param;
            values[0][b] = param->convertTo0to1 (heavyBands[b].hz * glideFactor);
            values[1][b] = param->convertTo0to1 (heavyBands[b].hz / glideFactor);
        }
    }

    void move() noexcept
    {
        for (int b = 0; b < orvektamlo::numBands; ++b)
            params[b]->setValueNotifyingHost (values[phase][b]);
        phase ^= 1;
    }
};

void setFrameCounters (benchmark::State& state)
{
    const auto frames = (double) state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t) frames);
    state.counters["ns_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}

void runAudioPath (benchmark::State& state, bool glide)
{
    auto p = makeHeavyProcessor();
    FrequencyMover mover (*p);
    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto& in = input();

    // Past the start-up jumps and into steady state.
    for (int i = 0; i < 8; ++i)
    {
        if (glide)
            mover.move();
        in.copyBlock (i, buffer);
        p->process (buffer, false);
    }

    int block = 0;
    for (auto _ : state)
    {
        if (glide)
            mover.move();
        in.copyBlock (block++, buffer);
        p->process (buffer, false);
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
        benchmark::DoNotOptimize (buffer.getWritePointer (1));
        benchmark::ClobberMemory();
    }
    setFrameCounters (state);
}

void BM_AudioPathStatic (benchmark::State& state) { runAudioPath (state, false); }
void BM_AudioPathGliding (benchmark::State& state) { runAudioPath (state, true); }

template <typename Cascade>
void runCascade (benchmark::State& state)
{
    Cascade cascade (designCascade (heavySettings()));
    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto& in = input();

    for (int i = 0; i < 8; ++i)
    {
        in.copyBlock (i, buffer);
        cascade.process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
    }

    int block = 0;
    for (auto _ : state)
    {
        in.copyBlock (block++, buffer);
        cascade.process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
        benchmark::DoNotOptimize (buffer.getWritePointer (1));
        benchmark::ClobberMemory();
    }
    setFrameCounters (state);
}

void BM_MinimalSvfCascade (benchmark::State& state) { runCascade<MinimalSvfCascade> (state); }
void BM_MinimalSvfCascadeSse2 (benchmark::State& state) { runCascade<MinimalSvfCascadeSse2> (state); }
void BM_JuceBiquadCascade (benchmark::State& state) { runCascade<JuceBiquadCascade> (state); }

BENCHMARK (BM_AudioPathStatic);
BENCHMARK (BM_AudioPathGliding);
BENCHMARK (BM_MinimalSvfCascade);
BENCHMARK (BM_MinimalSvfCascadeSse2);
BENCHMARK (BM_JuceBiquadCascade);

// ---- Equivalence checks, printed with the results so a comparison is never between unlike filters.

constexpr int checkBlocks = 200;

uint64_t fnv1a (uint64_t h, const float* data, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, data + i, sizeof bits);
        for (int byte = 0; byte < 4; ++byte)
        {
            h ^= (bits >> (8 * byte)) & 0xffu;
            h *= 0x100000001b3ull;
        }
    }
    return h;
}

juce::String hex (uint64_t v) { return juce::String::toHexString ((juce::int64) v).paddedLeft ('0', 16); }

// Output fingerprint of the audio path over a fixed run: it must not change when the path is optimised.
uint64_t audioPathFingerprint (bool glide)
{
    auto p = makeHeavyProcessor();
    FrequencyMover mover (*p);
    juce::AudioBuffer<float> buffer (2, blockSize);
    uint64_t h = 0xcbf29ce484222325ull;

    for (int i = 0; i < checkBlocks; ++i)
    {
        if (glide)
            mover.move();
        input().copyBlock (i, buffer);
        p->process (buffer, false);
        h = fnv1a (h, buffer.getReadPointer (0), blockSize);
        h = fnv1a (h, buffer.getReadPointer (1), blockSize);
    }
    return h;
}

// Output fingerprint over a run that walks through everything the path does: type, channel-mode
// and slope changes with their crossfades, bands switched on and off, gain and Q moves, gain
// match, bypass and output gain, odd block sizes, and hostile input samples; stereo or mono.
uint64_t audioPathWorkoutFingerprint (int numChannels)
{
    auto p = makeHeavyProcessor();
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::Random random (0x51de);
    uint64_t h = 0xcbf29ce484222325ull;
    static constexpr int sizes[] { 512, 1, 7, 100, 256, 33, 512, 15, 16, 17 };

    for (int block = 0; block < 300; ++block)
    {
        const int b = block % orvektamlo::numBands;
        auto id = [&] (const char* word) { return Processor::bandParameterId (b, word); };
        switch (block % 11)
        {
            case 0: setParam (*p, id ("type"), (float) random.nextInt (5)); break;
            case 1: setParam (*p, id ("channel"), (float) random.nextInt (3)); break;
            case 2: setParam (*p, id ("slope"), (float) random.nextInt (5)); break;
            case 3: setParam (*p, id ("enabled"), random.nextBool() ? 1.0f : 0.0f); break;
            case 4: setParam (*p, id ("gain"), -18.0f + 36.0f * random.nextFloat()); break;
            case 5: setParam (*p, id ("q"), 0.1f + 11.9f * random.nextFloat()); break;
            case 6: setParam (*p, id ("hz"), 20.0f * std::pow (1000.0f, random.nextFloat())); break;
            case 7: setParam (*p, "gainMatch", random.nextBool() ? 1.0f : 0.0f); break;
            case 8: setParam (*p, "bypass", random.nextInt (4) == 0 ? 1.0f : 0.0f); break;
            case 9: setParam (*p, "output", -18.0f + 36.0f * random.nextFloat()); break;
            default: break;
        }

        const int n = sizes[block % (int) std::size (sizes)];
        buffer.setSize (numChannels, n, false, false, true);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

        if (block % 13 == 0)
        {
            buffer.setSample (0, n / 2, std::numeric_limits<float>::quiet_NaN());
            buffer.setSample (numChannels - 1, n - 1, std::numeric_limits<float>::infinity());
            buffer.setSample (0, 0, 5.0e6f);
        }
        if (block % 29 == 0)
            buffer.clear(); // silence lets states decay towards the flush threshold

        p->process (buffer, block % 37 == 36);
        for (int ch = 0; ch < numChannels; ++ch)
            h = fnv1a (h, buffer.getReadPointer (ch), n);
    }
    return h;
}

// Largest difference between the static audio path and a reference cascade over the same input.
template <typename Cascade>
double largestDifferenceFromAudioPath()
{
    auto p = makeHeavyProcessor();
    Cascade cascade (designCascade (heavySettings()));
    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
    double largest = 0.0;

    for (int i = 0; i < checkBlocks; ++i)
    {
        input().copyBlock (i, a);
        input().copyBlock (i, b);
        p->process (a, false);
        cascade.process (b.getWritePointer (0), b.getWritePointer (1), blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < blockSize; ++j)
                largest = std::max (largest, (double) std::abs (a.getSample (ch, j) - b.getSample (ch, j)));
    }
    return largest;
}

void addEquivalenceContext()
{
    benchmark::AddCustomContext ("audio_path_fingerprint_static", hex (audioPathFingerprint (false)).toStdString());
    benchmark::AddCustomContext ("audio_path_fingerprint_gliding", hex (audioPathFingerprint (true)).toStdString());
    benchmark::AddCustomContext ("audio_path_fingerprint_workout_stereo", hex (audioPathWorkoutFingerprint (2)).toStdString());
    benchmark::AddCustomContext ("audio_path_fingerprint_workout_mono", hex (audioPathWorkoutFingerprint (1)).toStdString());
    benchmark::AddCustomContext ("max_diff_static_vs_minimal_svf",
                                 juce::String (largestDifferenceFromAudioPath<MinimalSvfCascade>(), 3, true).toStdString());
    benchmark::AddCustomContext ("max_diff_static_vs_minimal_svf_sse2",
                                 juce::String (largestDifferenceFromAudioPath<MinimalSvfCascadeSse2>(), 3, true).toStdString());
    benchmark::AddCustomContext ("max_diff_static_vs_juce_biquads",
                                 juce::String (largestDifferenceFromAudioPath<JuceBiquadCascade>(), 3, true).toStdString());
}
} // namespace
} // namespace tamlobench

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    tamlobench::addEquivalenceContext();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
