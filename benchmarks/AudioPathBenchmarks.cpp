// Throughput of the audio path on each SIMD path against the frozen baseline routine (the block
// routine before the wavefront cascade) and two reference cascades of the same twelve sections.
// Every benchmark reports items (stereo frames) per second; ns_per_frame and realtime_x are
// derived from the same count (realtime_x: times faster than realtime at 48 kHz on one core).

#include "ReferenceCascades.h"

#include "reference/AudioPathFingerprints.h"
#include "reference/BaselineAudioPath.h"

#include "EngineFixture.h"

#include "engine/Processor.h"
#include "engine/SimdPath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace tamlobench
{
namespace
{
using orvektamlo::Processor;
using orvektamlo::SimdPath;
using namespace tamlobaseline;
using tamlotest::setParam;

// The light set: one stereo Bell, the other five bands off as in a new instance.
std::unique_ptr<Processor> makeLightProcessor (int maximumBlockSize)
{
    // Band index 2 is the one the editor titles BAND 3. The parameters are written before
    // prepareToPlay, so the processor is prepared with the bell already in place.
    auto p = std::make_unique<Processor>();
    auto id = [] (const char* word) { return Processor::bandParameterId (2, word); };
    setParam (*p, id ("enabled"), 1.0f);
    setParam (*p, id ("hz"), 1000.0f);
    setParam (*p, id ("gain"), 6.0f);
    setParam (*p, id ("q"), 1.0f);
    p->prepareToPlay (sampleRate, maximumBlockSize);
    return p;
}

// The reference cascades take their band values from a throwaway heavy processor, read back
// through its parameters. They are therefore designed from what the audio path itself sees, not
// from a second table that could drift away from it.
std::array<orvektamlo::BandSettings, orvektamlo::numBands> heavySettings()
{
    const auto p = makeHeavyProcessor();
    std::array<orvektamlo::BandSettings, orvektamlo::numBands> s;
    for (int b = 0; b < orvektamlo::numBands; ++b)
        s[(size_t) b] = p->getBandSettings (b);
    return s;
}

// Call this after the timed loop, when state.iterations() holds the final count. With 48000 frames
// in 0.01 s, realtime_x is 1 s of audio over 0.01 s, so 100. The inverted rate is in seconds per
// frame, here 2.08e-7, which the console prints with a nano prefix as about 208n.
void setFrameCounters (benchmark::State& state, int framesPerIteration)
{
    const auto frames = (double) state.iterations() * framesPerIteration;
    state.SetItemsProcessed ((int64_t) frames);
    state.counters["ns_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}

enum class Set { heavyStatic, heavyGliding, light };

// Either the product's routine on one SIMD path, or the frozen baseline routine.
template <bool baseline>
void runRoutine (benchmark::State& state, Set set, int blockLength, int channels, SimdPath path)
{
    // For the baseline the condition stops at its first operand, so no path is forced and the path
    // argument has no effect. Otherwise a path the CPU lacks ends the run before anything is built
    // or timed.
    if (! baseline && ! orvektamlo::forceSimdPath (path))
    {
        state.SkipWithError ("skipped: CPU lacks this path");
        return;
    }

    // Both instantiations build the processor and the baseline object, and the mover writes to the
    // processor in either case. The setup is thus the same, and just the call inside processBlock
    // differs.
    auto p = set == Set::light ? makeLightProcessor (blockLength) : makeHeavyProcessor (blockLength);
    auto ref = std::make_unique<BaselineAudioPath> (*p);
    ref->prepareToPlay (sampleRate);
    FrequencyMover mover (*p);
    juce::AudioBuffer<float> buffer (channels, blockLength);
    auto processBlock = [&] {
        if constexpr (baseline)
            ref->process (buffer, false);
        else
            p->process (buffer, false);
    };

    // Past the start-up jumps and into steady state.
    int block = 0;
    // The warm-up covers eight times blockSize frames at either block length: 8 blocks of 512 or
    // 64 blocks of 64, both 4096 frames. The counter runs on into the timed loop, so neither the
    // input sequence nor the glide schedule jumps where timing starts.
    for (; block < 8 * blockSize / blockLength; ++block)
    {
        // With blocks of 512 the divisor is 1 and the targets move before every block; with 64 it
        // is 8 and they move before every eighth. A gliding case needs a block length no larger
        // than blockSize, or the divisor becomes zero.
        if (set == Set::heavyGliding && block % (blockSize / blockLength) == 0)
            mover.move();
        copyInputBlock (block, buffer, blockLength);
        processBlock();
    }

    for (auto _ : state)
    {
        // The targets move once per 512 samples whatever the host's block length.
        if (set == Set::heavyGliding && block % (blockSize / blockLength) == 0)
            mover.move();
        // Processing is in place, so the input has to be copied in again before each call. That
        // copy is inside the timed region here and in runCascade alike, and so is part of both
        // results.
        copyInputBlock (block++, buffer, blockLength);
        processBlock();
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
        // In the mono case channels - 1 is 0, so this names the same channel again rather than one
        // the buffer lacks.
        benchmark::DoNotOptimize (buffer.getWritePointer (channels - 1));
        benchmark::ClobberMemory();
    }
    setFrameCounters (state, blockLength);
}

// The cascades have one case: the heavy set, static, in stereo blocks of blockSize. Their results
// compare with the "static" rows of the audio path and the baseline, not with the other cases.
template <typename Cascade>
void runCascade (benchmark::State& state)
{
    // The sections are designed before timing starts, so the measured cost is filtering and the
    // input copy alone.
    Cascade cascade (designCascade (heavySettings()));
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int i = 0; i < 8; ++i)
    {
        copyInputBlock (i, buffer);
        cascade.process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
    }

    // The input starts again from block 0, but the cascade keeps the filter state left by the
    // warm-up.
    int block = 0;
    for (auto _ : state)
    {
        copyInputBlock (block++, buffer);
        cascade.process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
        benchmark::DoNotOptimize (buffer.getWritePointer (1));
        benchmark::ClobberMemory();
    }
    setFrameCounters (state, blockSize);
}

const char* cpuName (SimdPath path) { return path == SimdPath::avx512 ? "AVX-512" : (path == SimdPath::avx2 ? "AVX2" : "SSE2"); }

// Registration happens at run time because the list depends on the CPU. A row name joins routine,
// path and case, as in BM_AudioPath/, then the path's name, then /static64; a command-line filter
// matches against these names.
void registerBenchmarks()
{
    // ns per frame: per stereo frame, per mono frame for the mono case.
    struct Case { const char* name; Set set; int blockLength; int channels = 2; };
    // Cases that leave out the last value are stereo through the member's default.
    static constexpr Case cases[] {
        { "static", Set::heavyStatic, blockSize },
        { "gliding", Set::heavyGliding, blockSize },
        { "static64", Set::heavyStatic, 64 },
        { "light", Set::light, blockSize },
        { "mono", Set::heavyStatic, blockSize, 1 },
    };

    // The lambdas copy c, since they run later, from RunSpecifiedBenchmarks, when the loop's
    // reference is gone.
    for (const auto& c : cases)
        benchmark::RegisterBenchmark ((std::string ("BM_Baseline/") + c.name).c_str(),
                                      [c] (benchmark::State& s) { runRoutine<true> (s, c.set, c.blockLength, c.channels, SimdPath::sse2); });

    for (auto path : { SimdPath::sse2, SimdPath::avx2, SimdPath::avx512 })
    {
        if (! orvektamlo::cpuSupports (path))
        {
            std::printf ("BM_AudioPath/%s: skipped: CPU lacks %s\n", orvektamlo::simdPathName (path), cpuName (path));
            continue;
        }
        for (const auto& c : cases)
            benchmark::RegisterBenchmark ((std::string ("BM_AudioPath/") + orvektamlo::simdPathName (path) + "/" + c.name).c_str(),
                                          [c, path] (benchmark::State& s) { runRoutine<false> (s, c.set, c.blockLength, c.channels, path); });
    }

    benchmark::RegisterBenchmark ("BM_MinimalSvfCascade", runCascade<MinimalSvfCascade>);
    benchmark::RegisterBenchmark ("BM_MinimalSvfCascadeSse2", runCascade<MinimalSvfCascadeSse2>);
    benchmark::RegisterBenchmark ("BM_JuceBiquadCascade", runCascade<JuceBiquadCascade>);
}

// ---- Equivalence checks, printed with the results so a comparison is never between unlike filters.

// Largest difference between the static audio path and a reference cascade over the same input.
template <typename Cascade>
double largestDifferenceFromAudioPath()
{
    // The processor and the cascade both start fresh and stay in step for 200 blocks. Each gets
    // its own copy of the same input because both overwrite their buffer. The first block counts
    // too, so a difference in how they start would show in the result.
    auto p = makeHeavyProcessor();
    Cascade cascade (designCascade (heavySettings()));
    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
    double largest = 0.0;

    for (int i = 0; i < 200; ++i)
    {
        copyInputBlock (i, a);
        copyInputBlock (i, b);
        p->process (a, false);
        cascade.process (b.getWritePointer (0), b.getWritePointer (1), blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < blockSize; ++j)
                largest = std::max (largest, (double) std::abs (a.getSample (ch, j) - b.getSample (ch, j)));
    }
    return largest;
}

// Forces each path in turn and stores its fingerprints under a suffixed key, so the results of
// different paths can be compared in one report. An unavailable path gets an explicit "skipped"
// entry instead of a gap.
void addEquivalenceContext()
{
    for (auto path : { SimdPath::sse2, SimdPath::avx2, SimdPath::avx512 })
    {
        const std::string suffix = std::string ("_") + orvektamlo::simdPathName (path);
        if (! orvektamlo::forceSimdPath (path))
        {
            benchmark::AddCustomContext ("audio_path_fingerprints" + suffix, std::string ("skipped: CPU lacks ") + cpuName (path));
            continue;
        }
        benchmark::AddCustomContext ("audio_path_fingerprint_static" + suffix, hex (audioPathFingerprint (false)));
        benchmark::AddCustomContext ("audio_path_fingerprint_gliding" + suffix, hex (audioPathFingerprint (true)));
        benchmark::AddCustomContext ("audio_path_fingerprint_workout_stereo" + suffix, hex (audioPathWorkoutFingerprint (2)));
        benchmark::AddCustomContext ("audio_path_fingerprint_workout_mono" + suffix, hex (audioPathWorkoutFingerprint (1)));
    }
    // Three decimals in scientific notation keep tiny differences readable: 0.00000123 becomes
    // 1.230e-06, where fixed notation would show 0.000.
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
    // Must exist before the first processor is made and outlive the last one, as it sets up the
    // framework's message manager.
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // The context has to be complete before the benchmarks run, because the reporter prints it
    // ahead of the first result. Coming after the argument check, these checks are not run for a
    // mistyped option.
    tamlobench::addEquivalenceContext();
    tamlobench::registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
