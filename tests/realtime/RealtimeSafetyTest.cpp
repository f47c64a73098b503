/*
 * Checks that the processor's block routine neither allocates, frees nor locks while parameters
 * move, filters change type, channel counts switch and different SIMD paths run. The first test
 * proves that the hooks count at all, since zeros would mean nothing otherwise. The others change
 * parameters outside the watched section, let Session::block() watch one process call at a time
 * and add up its counts, and end in expectClean().
 */
#include "AudioThreadHooks.h"
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include "engine/SimdPath.h"

#include <mutex>

using namespace orvektamlo;
using namespace tamlotest;

namespace
{
// Drives blocks through the processor, changing parameters between blocks the way a host
// does, and counts what happens inside the block routine only.
struct Session
{
    Processor p;
    juce::AudioBuffer<float> stereo { 2, 512 }, mono { 1, 512 };
    audiothreadhooks::Counts total;
    int blocks = 0;

    explicit Session (double fs = 48000.0)
    {
        setBandParams (p, 0, lowCut, 40.0f, 0.0f, defaultQ, slope48);
        // Bells at 200, 400, 600 and 800 Hz with channel values 1, 2, 0 and 1, so each of the
        // three channel modes is in use.
        for (int b = 1; b < 5; ++b)
            setBandParams (p, b, bell, 200.0f * (float) b, 4.0f, 1.0f, 0, b % 3);
        setBandParams (p, 5, highCut, 15000.0f, 0.0f, defaultQ, slope48);
        p.prepareToPlay (fs, 512);
        p.analyzerActive = true;
    }

    void block (bool useMono = false, bool bypassed = false)
    {
        auto& buffer = useMono ? mono : stereo;
        // The buffer is refilled each time because process() overwrites it. The phase runs on
        // across blocks (block 1 starts at sample 512), and the offset of one radian per channel
        // makes left and right differ.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.3f * (float) std::sin (0.05 * (i + 512 * blocks) + ch));
        ++blocks;

        // Only process() sits inside the watch; filling the buffer and draining the ring stay
        // outside and may allocate.
        audiothreadhooks::startWatching();
        p.process (buffer, bypassed);
        const auto c = audiothreadhooks::stopWatching();
        total.allocations += c.allocations;
        total.frees += c.frees;
        total.locks += c.locks;

        // Keep the ring from filling, as an open editor would.
        p.analyzerFifo.drain ([] (const AnalyzerFrame&) {});
    }
};

void expectClean (const Session& s)
{
    EXPECT_EQ (s.total.allocations, 0u);
    EXPECT_EQ (s.total.frees, 0u);
    EXPECT_EQ (s.total.locks, 0u);
    // Without this, a session that never ran a block would pass with its zero counts.
    EXPECT_GT (s.blocks, 0);
}
} // namespace

TEST (RealtimeSafety, TheHooksSeeAllocationsAndLocks)
{
    // The volatile sink keeps the compiler from eliding the allocations.
    static void* volatile sink = nullptr;
    std::mutex m;
    audiothreadhooks::startWatching();
    sink = new int (3);
    delete static_cast<int*> (sink);
    sink = std::malloc (16);
    std::free (sink);
    { std::lock_guard<std::mutex> lock (m); }
    // Still alive when watching stops, so its buffer counts as an allocation but not as a free:
    // three allocations with the new and the malloc, against two frees. The checks are lower
    // bounds because library code may add more.
    juce::String text ("a string long enough to need the heap, surely more than the small buffer");
    const auto c = audiothreadhooks::stopWatching();
    EXPECT_GE (c.allocations, 3u);
    EXPECT_GE (c.frees, 2u);
    EXPECT_GE (c.locks, 1u);
}

TEST (RealtimeSafety, StaticParameters)
{
    Session s;
    for (int i = 0; i < 50; ++i)
        s.block();
    expectClean (s);
}

TEST (RealtimeSafety, MovingParametersAndRedesigns)
{
    Session s;
    for (int i = 0; i < 200; ++i)
    {
        for (int b = 0; b < numBands; ++b)
        {
            // Each band jumps within 100 to 10050 Hz: block 0, band 1 gives 13 and so 750 Hz. The
            // gain below covers -18 to 18 and Q 0.2 to 5.1.
            setParam (s.p, bandId (b, "hz"), 100.0f + 50.0f * (float) ((i * 7 + b * 13) % 200));
            setParam (s.p, bandId (b, "gain"), (float) ((i + b) % 37) - 18.0f);
            setParam (s.p, bandId (b, "q"), 0.2f + 0.1f * (float) ((i + b) % 50));
        }
        setParam (s.p, "output", (float) (i % 36) - 18.0f);
        s.block();
    }
    expectClean (s);
}

TEST (RealtimeSafety, TypeSlopeAndChannelChangesWithCrossfades)
{
    Session s;
    for (int i = 0; i < 200; ++i)
    {
        // One band changes per block. The different divisors keep the settings out of step: block
        // 7 sets type 2, slope 1, channel 2 and switches its band off.
        const int b = i % numBands;
        setParam (s.p, bandId (b, "type"), (float) (i % 5));
        setParam (s.p, bandId (b, "slope"), (float) ((i / 5) % 5));
        setParam (s.p, bandId (b, "channel"), (float) ((i / 3) % 3));
        setParam (s.p, bandId (b, "enabled"), (i / 7) % 2 == 0 ? 1.0f : 0.0f);
        // Every fourth block is mono, so the channel count changes without a new prepareToPlay.
        s.block (i % 4 == 0);
    }
    expectClean (s);
}

TEST (RealtimeSafety, GainMatchBypassAndAnalyzerSwitches)
{
    Session s;
    for (int i = 0; i < 200; ++i)
    {
        // Periods of 10, 13 and 17 blocks drift against each other, so the switches meet in
        // changing combinations.
        setParam (s.p, "gainMatch", (i / 10) % 2 == 0 ? 1.0f : 0.0f);
        setParam (s.p, "bypass", (i / 13) % 2 == 0 ? 0.0f : 1.0f);
        setParam (s.p, "analyzer", (i / 17) % 2 == 0 ? 1.0f : 0.0f);
        s.block (false, i % 29 == 0);
    }
    // A full ring must drop frames without waiting or allocating.
    for (int i = 0; i < 40; ++i)
    {
        // Calls process() directly because block() would drain the ring after each call; here 40
        // blocks of 512 samples pile up.
        audiothreadhooks::startWatching();
        s.p.process (s.stereo, false);
        const auto c = audiothreadhooks::stopWatching();
        s.total.allocations += c.allocations;
        s.total.locks += c.locks;
    }
    expectClean (s);
}

TEST (RealtimeSafety, PrepareAtAnotherRateThenPlay)
{
    Session s (44100.0);
    s.p.prepareToPlay (96000.0, 512);
    for (int i = 0; i < 20; ++i)
        s.block();
    expectClean (s);
}

TEST (RealtimeSafety, EverySimdPath)
{
    const auto before = activeSimdPath();
    for (auto path : { SimdPath::sse2, SimdPath::avx2, SimdPath::avx512 })
    {
        if (! forceSimdPath (path))
            continue; // the CPU lacks it; the SIMD tests report it as skipped
        SCOPED_TRACE (simdPathName (path));
        // Built after the path is forced, so preparation runs on that path as well.
        Session s;
        for (int i = 0; i < 100; ++i)
        {
            const int b = i % numBands;
            setParam (s.p, bandId (b, "hz"), 100.0f + 50.0f * (float) ((i * 7 + b * 13) % 200));
            if (i % 10 == 0)
                setParam (s.p, bandId (b, "type"), (float) (i % 5));
            setParam (s.p, "gainMatch", (i / 10) % 2 == 0 ? 1.0f : 0.0f);
            s.block (i % 9 == 0, i % 29 == 0);
        }
        expectClean (s);
    }
    // The forced path outlives the test's sessions, so the earlier one is put back for whatever
    // runs next.
    forceSimdPath (before);
}
