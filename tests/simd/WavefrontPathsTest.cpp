/*
 * Holds the audio path to bit-for-bit equality on every SIMD path the CPU supports. The EveryPath
 * fixture forces one path, runs the test and puts the earlier path back. At the level of the whole
 * processor, each Scenario drives a Processor and a BaselineAudioPath with the same input, and
 * fixed fingerprints are compared as well. At the level of the kernels, each TrippingCase is run
 * through a wavefront kernel and through a chain of one-section band filters, and outputs and
 * final integrators are compared. Both levels use fixed random seeds, so a failure repeats at the
 * same sample.
 */
#include "reference/AudioPathFingerprints.h"
#include "reference/BaselineAudioPath.h"

#include "EngineFixture.h"

#include "engine/SimdPath.h"
#include "engine/Wavefront.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using namespace orvektamlo;
using namespace tamlobaseline;
using tamlotest::setBandParams;
using tamlotest::setParam;

namespace
{
const char* cpuName (SimdPath path)
{
    return path == SimdPath::avx512 ? "AVX-512" : (path == SimdPath::avx2 ? "AVX2" : "SSE2");
}

// Runs each test once per path, forced through the test hook; a path the CPU lacks is skipped.
class EveryPath : public ::testing::TestWithParam<SimdPath>
{
protected:
    // Read when the suite starts: a static initialised from activeSimdPath() would run before the
    // library's own choice has been made (initialisation order across files is unspecified).
    static void SetUpTestSuite() { chosenAtLoad = activeSimdPath(); }

    void SetUp() override
    {
        // Has to come before the assertion: forceSimdPath returns false for a path the CPU lacks,
        // which would turn the skip into a failure.
        if (! cpuSupports (GetParam()))
            GTEST_SKIP() << "skipped: CPU lacks " << cpuName (GetParam());
        ASSERT_TRUE (forceSimdPath (GetParam()));
    }

    // Runs after a skipped test as well. Without it the forced path would stay active for whatever
    // test comes next in the process.
    void TearDown() override { forceSimdPath (chosenAtLoad); }

    // The initial value is only a placeholder until SetUpTestSuite stores the real choice.
    static inline SimdPath chosenAtLoad = SimdPath::sse2;
};

// GoogleTest takes only letters, digits and underscores in these labels, so the "AVX-512" of
// cpuName could not be used here.
std::string pathLabel (const ::testing::TestParamInfo<SimdPath>& info) { return simdPathName (info.param); }

INSTANTIATE_TEST_SUITE_P (Paths, EveryPath, ::testing::Values (SimdPath::sse2, SimdPath::avx2, SimdPath::avx512), pathLabel);

void heavy (Processor& p) { applyHeavySet (p); }

// One run of expectSameBits. setup is called once before either side is prepared, and beforeBlock,
// when given, ahead of each block; without an input function the samples are plain noise.
struct Scenario
{
    const char* name;
    int channels;
    double sampleRate;
    std::vector<int> blockSizes; // cycled
    int numBlocks;
    std::function<void (Processor&)> setup;
    std::function<void (Processor&, int block)> beforeBlock = {};
    // Here n is a position in the whole run, block * 4096 + the index in the block, not the index
    // alone.
    std::function<float (juce::Random&, int ch, int n)> input = {};
};

// Uniform from -0.5 up to just below 0.5; channel and position are ignored.
float noise (juce::Random& r, int, int) { return 0.5f * (2.0f * r.nextFloat() - 1.0f); }

// Silence, negative zeros, denormals, non-finite and huge values between stretches of noise.
float hostile (juce::Random& r, int ch, int n)
{
    // The kind of input changes every 97 positions, and channel 1 is one step ahead of channel 0.
    // At position 0 the left channel gets -0 and the right one +0; at 194 the left gets noise with
    // stray NaNs while the right gets denormals with stray huge or infinite values. Remainders 4
    // and 5 are plain noise, which gives the filters a signal again.
    switch ((n / 97 + ch) % 6)
    {
        case 0: return -0.0f;
        case 1: return 0.0f;
        case 2: return r.nextInt (50) == 0 ? std::numeric_limits<float>::quiet_NaN() : noise (r, ch, n);
        case 3: return r.nextInt (40) == 0 ? (r.nextBool() ? 5.0e6f : -std::numeric_limits<float>::infinity())
                                           : std::numeric_limits<float>::denorm_min() * (float) r.nextInt (100);
        default: return noise (r, ch, n);
    }
}

void midAndSide (Processor& p)
{
    // Comes first because it sets up the bands that the next two lines then override.
    heavy (p);
    setBandParams (p, 1, bell, 300.0f, 6.0f, 2.0f, 0, mid);
    setBandParams (p, 3, highShelf, 4000.0f, -5.0f, 0.7f, 0, side);
}

void changeQ (Processor& p, int block)
{
    // Steps through 0.5, 0.75, 1, 1.25 and 1.5, so each block brings a new value.
    setParam (p, Processor::bandParameterId (2, "q"), 0.5f + 0.25f * (float) (block % 5));
}

// A block of noise, then silence long enough for every section to decay through the floor, with
// stretches of float denormals (far below the floor as doubles) after the silence.
float decayIntoSilence (juce::Random& r, int ch, int n)
{
    // Recovers the block number from the position, which works only while no block is longer than
    // 4096 samples.
    const int block = n / 4096;
    if (block == 0)
        return noise (r, ch, n);
    // Blocks 8, 17, 26 and so on. With the block sizes of its scenario, blocks 1 to 7 give 13466
    // zero samples before the first of them.
    if (block % 9 == 8)
        return std::numeric_limits<float>::denorm_min() * (float) (r.nextInt (200) - 100);
    return 0.0f;
}

// Built on the first call and then shared by the tests of all paths. None of the lambdas captures
// anything, so each path replays the same parameter changes.
const std::vector<Scenario>& scenarios()
{
    static const std::vector<Scenario> all {
        { "heavy set static, odd block sizes", 2, 48000.0, { 1, 15, 16, 17, 63, 512, 4096 }, 21, heavy },
        { "heavy set gliding", 2, 48000.0, { 512, 17, 64, 1, 300 }, 40, heavy,
          [] (Processor& p, int block) {
              // Targets are computed from the table and not from the current value, so they
              // alternate between 1.3 and 0.8 times the band's frequency without drifting.
              for (int b = 0; b < numBands; ++b)
                  setParam (p, Processor::bandParameterId (b, "hz"), heavyBands[b].hz * (block % 2 == 0 ? 1.3f : 0.8f));
          } },
        { "heavy set mono", 1, 48000.0, { 512, 15, 63, 1 }, 16, heavy,
          [] (Processor& p, int block) {
              setParam (p, Processor::bandParameterId (2, "gain"), (float) (block % 7) - 3.0f);
          } },
        { "mid and side bands among stereo ones", 2, 48000.0, { 256, 17, 4096 }, 12, midAndSide, changeQ },
        { "mid and side bands in a mono block (mid filters the channel, side leaves it)", 1, 48000.0, { 256, 17, 4096 }, 12,
          midAndSide,
          [] (Processor& p, int block) {
              changeQ (p, block);
              // Band 1 was set to mid by midAndSide, so from block 6 on it no longer filters the
              // single channel.
              if (block == 6)
                  setParam (p, Processor::bandParameterId (1, "channel"), (float) side);
          } },
        { "type, channel and slope crossfades ending mid-block", 2, 48000.0, { 100, 333, 17 }, 40, heavy,
          [] (Processor& p, int block) {
              auto id = [] (int b, const char* w) { return Processor::bandParameterId (b, w); };
              if (block == 3) setParam (p, id (2, "type"), (float) lowShelf);
              if (block == 5) setParam (p, id (4, "channel"), (float) mid);
              if (block == 8) setParam (p, id (0, "slope"), (float) slope18);
              if (block == 12) setParam (p, id (5, "type"), (float) lowCut);
              if (block == 20) setParam (p, id (4, "channel"), (float) stereo);
              if (block == 26) setParam (p, id (0, "slope"), (float) slope36);
          } },
        { "bands switched on and off", 2, 48000.0, { 200, 33, 512 }, 30, heavy,
          [] (Processor& p, int block) {
              // Blocks 0 to 5 switch the six bands off one after another, blocks 6 to 11 switch
              // them on again, and so on; the 30 blocks end with all of them off.
              setParam (p, Processor::bandParameterId (block % numBands, "enabled"), (block / 6) % 2 == 0 ? 0.0f : 1.0f);
          } },
        { "gain match, bypass and output gain", 2, 48000.0, { 512, 128, 7 }, 60, heavy,
          [] (Processor& p, int block) {
              if (block == 2) setParam (p, "gainMatch", 1.0f);
              if (block == 14) setParam (p, "bypass", 1.0f);
              if (block == 20) setParam (p, "bypass", 0.0f);
              if (block == 30) setParam (p, "gainMatch", 0.0f);
              // Runs from -18 to 18 in jumps: -18, -13, -8 and so on, up to 17 at block 7, then
              // -15. As 5 and 37 share no factor, no value returns within 37 blocks, and the 60
              // blocks here visit all of them.
              setParam (p, "output", (float) ((block * 5) % 37) - 18.0f);
          } },
        { "six 48 dB/oct cuts: 24 sections in two jobs, gliding", 2, 44100.0, { 512, 4096, 1, 31 }, 16,
          [] (Processor& p) {
              // Even bands become low cuts at 30, 50 and 70 Hz, odd ones high cuts at 17500, 16500
              // and 15500 Hz, with Q rising from 0.5 to 2.5.
              for (int b = 0; b < numBands; ++b)
                  setBandParams (p, b, b % 2 == 0 ? lowCut : highCut, b % 2 == 0 ? 30.0f + 10.0f * (float) b : 18000.0f - 500.0f * (float) b,
                           0.0f, 0.5f + 0.4f * (float) b, slope48, stereo);
          },
          [] (Processor& p, int block) {
              setParam (p, Processor::bandParameterId (1, "hz"), block % 2 == 0 ? 12000.0f : 9000.0f);
              setParam (p, Processor::bandParameterId (2, "q"), block % 3 == 0 ? 3.0f : 1.0f);
          } },
        { "shelves and 18 dB/oct cuts gliding, glides of some bands landing mid-chunk while others move", 2, 48000.0,
          { 700, 37, 512, 5, 1000, 64 }, 36,
          [] (Processor& p) {
              // Has to precede the four calls below, which replace bands 0, 1, 4 and 5 and leave 2
              // and 3 as the heavy set has them.
              heavy (p);
              setBandParams (p, 0, lowCut, 60.0f, 0.0f, 0.9f, slope18, stereo);
              setBandParams (p, 1, lowShelf, 150.0f, 5.0f, 0.8f, 0, stereo);
              setBandParams (p, 4, highShelf, 6000.0f, -4.0f, 1.2f, 0, stereo);
              setBandParams (p, 5, highCut, 14000.0f, 0.0f, 0.7f, slope18, stereo);
          },
          [] (Processor& p, int block) {
              auto id = [] (int b, const char* w) { return Processor::bandParameterId (b, w); };
              const float up = block % 2 == 0 ? 1.25f : 0.8f;
              // The different periods make bands start to move in different blocks: block 0 sends
              // bands 0 and 4 up, block 1 sends bands 1 and 5 down, and block 2 sets the gain of
              // band 2 to -1, while band 3 gets a new target in every block.
              if (block % 3 == 0)
              {
                  setParam (p, id (0, "hz"), 60.0f * up);
                  setParam (p, id (4, "hz"), 6000.0f * up);
              }
              if (block % 4 == 1)
              {
                  setParam (p, id (1, "hz"), 150.0f * up);
                  setParam (p, id (5, "hz"), 14000.0f * up);
              }
              setParam (p, id (3, "hz"), 2500.0f * up);
              if (block % 5 == 2)
                  setParam (p, id (2, "gain"), (float) (block % 7) - 3.0f);
          } },
        { "one bell, the other bands off (the light set)", 2, 96000.0, { 512, 64 }, 20,
          [] (Processor& p) { setBandParams (p, 2, bell, 1000.0f, 6.0f, 1.0f, 0, stereo); } },
        { "hostile input: zeros of both signs, denormals, non-finite and huge samples", 2, 48000.0, { 64, 511 }, 30, heavy,
          {}, hostile },
        { "hostile input, mono", 1, 48000.0, { 64, 511 }, 20, heavy, {}, hostile },
        { "one channel silent beside noise (a source panned hard left)", 2, 48000.0, { 512, 33 }, 12, heavy, {},
          [] (juce::Random& r, int ch, int n) { return ch == 0 ? noise (r, ch, n) : 0.0f; } },
        { "noise, then silence and float denormals: the integrators pass the floor mid-span", 2, 48000.0, { 512, 4096, 77 }, 40, heavy,
          {}, decayIntoSilence },
    };
    return all;
}

// Both routines side by side on the same parameters and the same input; every output sample and
// analyzer frame must have the same bits.
void expectSameBits (const Scenario& s)
{
    auto p = std::make_unique<Processor>();
    s.setup (*p);
    // Constructed on the same processor, so parameter changes are only ever made on *p. Declared
    // after p, it is also destroyed before it.
    auto baseline = std::make_unique<BaselineAudioPath> (*p);
    // Announces 512 samples although several scenarios send blocks of up to 4096, so blocks longer
    // than announced are covered too.
    p->prepareToPlay (s.sampleRate, 512);
    p->currentSampleRate = s.sampleRate;
    baseline->prepareToPlay (s.sampleRate);
    p->analyzerActive = true;
    baseline->analyzerActive = true;

    // A fixed seed gives every path the same input and makes a reported block and sample
    // reproducible.
    juce::Random random (0x3a11);
    for (int block = 0; block < s.numBlocks; ++block)
    {
        if (s.beforeBlock)
            s.beforeBlock (*p, block);

        const int n = s.blockSizes[(size_t) block % s.blockSizes.size()];
        juce::AudioBuffer<float> a (s.channels, n), b (s.channels, n);
        // The factor 4096 is the longest block in scenarios(), so positions of different blocks
        // never overlap. A scenario with longer blocks would need a larger factor here and in
        // decayIntoSilence.
        for (int ch = 0; ch < s.channels; ++ch)
            for (int i = 0; i < n; ++i)
                a.setSample (ch, i, s.input ? s.input (random, ch, block * 4096 + i) : noise (random, ch, i));
        // Both sides work in place, so the copy has to be taken before either of them runs.
        b.makeCopyOf (a);

        // True for blocks 22 and 45, so only scenarios of 23 blocks or more reach a bypassed
        // block.
        const bool bypassed = block % 23 == 22;
        p->process (a, bypassed);
        baseline->process (b, bypassed);

        // Compares bytes because == would take -0 and +0 for equal and would call a NaN different
        // from itself, and the hostile scenarios send both.
        for (int ch = 0; ch < s.channels; ++ch)
            for (int i = 0; i < n; ++i)
                if (std::memcmp (a.getReadPointer (ch) + i, b.getReadPointer (ch) + i, sizeof (float)) != 0)
                {
                    ADD_FAILURE() << "block " << block << " (" << n << " samples), channel " << ch << ", sample " << i
                                  << ": " << a.getSample (ch, i) << " instead of " << b.getSample (ch, i);
                    // Stops at the first difference: filter state carries over, so later samples
                    // would mostly repeat the same failure.
                    return;
                }

        std::vector<AnalyzerFrame> fa, fb;
        // Both queues are emptied after each block, which ties a differing frame to the block that
        // produced it.
        p->analyzerFifo.drain ([&] (const AnalyzerFrame& f) { fa.push_back (f); });
        baseline->analyzerFifo.drain ([&] (const AnalyzerFrame& f) { fb.push_back (f); });
        // Must be fatal, because the loop below indexes fb with the size of fa.
        ASSERT_EQ (fa.size(), fb.size()) << "block " << block;
        for (size_t i = 0; i < fa.size(); ++i)
            ASSERT_EQ (std::memcmp (&fa[i], &fb[i], sizeof (AnalyzerFrame)), 0) << "block " << block << ", frame " << i;
    }
}
} // namespace

// The expected values do not depend on the parameter: all paths must produce the same four hashes.
// A mismatch on one path alone points to that path's kernel, one on every path to code they share.
TEST_P (EveryPath, FingerprintsAreThoseOfTheRoutineBeforeTheWavefront)
{
    // Taken from main before the wavefront cascade (scripts/bench.sh printed them).
    EXPECT_EQ (hex (audioPathFingerprint (false)), "068493f77c340ff9");
    EXPECT_EQ (hex (audioPathFingerprint (true)), "f5ecbeeea9cfa614");
    EXPECT_EQ (hex (audioPathWorkoutFingerprint (2)), "4956639ac7a51651");
    EXPECT_EQ (hex (audioPathWorkoutFingerprint (1)), "cfb6cefc5d428743");
}

TEST_P (EveryPath, SameBitsAsTheBaselineRoutine)
{
    for (const auto& s : scenarios())
    {
        SCOPED_TRACE (s.name);
        // An assertion that fails inside leaves only that function, so the remaining scenarios
        // still run and report under their own names.
        expectSameBits (s);
    }
}

// Does not use the fixture, so it saves and restores the active path itself.
TEST (SimdPaths, TheHookRefusesAPathTheCpuLacksAndSse2IsAlwaysThere)
{
    const auto before = activeSimdPath();
    EXPECT_TRUE (cpuSupports (SimdPath::sse2));
    for (auto path : { SimdPath::sse2, SimdPath::avx2, SimdPath::avx512 })
    {
        EXPECT_EQ (forceSimdPath (path), cpuSupports (path)) << simdPathName (path);
        if (cpuSupports (path))
        {
            EXPECT_EQ (activeSimdPath(), path);
        }
    }
    forceSimdPath (before);
}

namespace
{
using KernelRun = void (*) (const wavefront::Job&) noexcept;

// The samples of both channels and the final integrators, four doubles per section: ic1 and ic2 of
// the left channel, then of the right. trippingInput uses the same type for input and leaves
// states empty.
struct KernelResult
{
    std::vector<double> left, right, states;
};

// Sections whose integrators go where the guards act, in the middle of a run, where every
// section holds a sample: diverging past the limit (again and again: cleared, they grow back),
// holding tiny values, decaying from beyond 3.4e8 (where the guards change nothing, but the
// wider kernels' quick test sends them to the exact guards), or staying in range.
enum class SectionKind
{
    unstable,
    tiny,
    inRange,
    inRangeLeftOnly, // the right channel's integrators +0
    large,
    negative, // negative coefficients: -0 inputs then give -0 integrators, which the guards make +0
    // Integrators held still (a1 1, a2 = a3 = 0) at a guard's bound and one double beyond it:
    // +-1e-30 and the doubles just below them in magnitude (the quick test works on the high 32
    // bits, which the first of those shares with 1e-30), or 1e12 and the double just above.
    atTheFloor,
    atTheLimit
};

struct SectionSetup
{
    wavefront::Coefficients c;
    double state[4]; // ic1, ic2 left, then right
};

SectionSetup sectionSetup (SectionKind kind, int k)
{
    // Gives neighbouring sections different starting values, for example 0.05 to 0.08 for k = 5,
    // so state that ends up in the wrong section or channel changes the result.
    const double s = 0.01 * (double) k;
    switch (kind)
    {
        case SectionKind::unstable: return { { 0.9, 0.8, 0.7, 1.0, 0.5, 0.25 }, { s, s + 0.01, s + 0.02, s + 0.03 } };
        case SectionKind::tiny: return { { 0.2, 0.1, 0.05, 0.0, 1.0, 1.0 }, { 1.0e-20, 2.0e-20, 3.0e-20, 4.0e-20 } };
        case SectionKind::inRangeLeftOnly: return { { 0.6, 0.3, 0.15, 1.0, -0.5, 0.3 }, { s, s + 0.01, 0.0, 0.0 } };
        case SectionKind::negative: return { { -0.5, 0.4, -0.3, 1.0, 0.5, -0.25 }, { 0.0, 0.0, 0.0, 0.0 } };
        case SectionKind::large: return { { 0.02, 0.01, 0.001, 1.0, 0.1, 0.1 }, { 6.0e11, -2.0e9, -9.0e11, 4.0e8 } };
        case SectionKind::atTheFloor:
            // The left channel starts at 1e-30 and at the double just below it, the right one at
            // the same two values negated, so the bound is tried with both signs.
            return { { 1.0, 0.0, 0.0, 1.0, 0.0, 0.0 },
                     { 1.0e-30, std::nextafter (1.0e-30, 0.0), -1.0e-30, std::nextafter (-1.0e-30, 0.0) } };
        case SectionKind::atTheLimit:
            // Both signs of the bound itself on the left; on the right the double just above it
            // beside an ordinary 1.0.
            return { { 1.0, 0.0, 0.0, 1.0, 0.0, 0.0 }, { 1.0e12, -1.0e12, std::nextafter (1.0e12, 2.0e12), 1.0 } };
        // Leaves the switch for the shared return below. There is no default label, so a compiler
        // that warns about unhandled enumerators can point out a new kind.
        case SectionKind::inRange: break;
    }
    return { { 0.6, 0.3, 0.15, 1.0, -0.5, 0.3 }, { s, s + 0.01, s + 0.02, s + 0.03 } };
}

struct TrippingCase
{
    const char* name;
    // With three kinds, sections 0, 3 and 6 get the first one. A run of one section sees only the
    // first entry, so the kind a case is about has to stand first.
    std::vector<SectionKind> kinds; // cycled over the sections
    // Called once per sample with its index j, left before right, on the same generator.
    std::function<double (juce::Random&, int j)> left, right;
};

// Uniform from -1 up to just below 1.
double noiseSample (juce::Random& r) { return 2.0 * r.nextDouble() - 1.0; }

const std::vector<TrippingCase>& trippingCases()
{
    using K = SectionKind;
    static const std::vector<TrippingCase> all {
        { "diverging, tiny and ringing sections; zeros of both signs and tiny input",
          { K::unstable, K::tiny, K::inRange },
          [] (juce::Random& r, int j) { return j % 50 < 25 ? 0.0 : noiseSample (r); },
          [] (juce::Random& r, int j) { return j % 70 < 40 ? -0.0 : 1.0e-29 * noiseSample (r); } },
        { "one channel silent (its integrators +0) beside a ringing one",
          { K::inRangeLeftOnly, K::inRangeLeftOnly, K::tiny },
          [] (juce::Random& r, int) { return noiseSample (r); },
          [] (juce::Random&, int) { return 0.0; } },
        { "negative coefficients on -0 input: -0 integrators, made +0 by the guards",
          { K::negative, K::inRange },
          [] (juce::Random& r, int) { return noiseSample (r); },
          [] (juce::Random&, int) { return -0.0; } },
        { "integrators held at the floor, and just below it",
          { K::atTheFloor, K::inRange },
          [] (juce::Random& r, int) { return noiseSample (r); },
          [] (juce::Random& r, int) { return 1.0e-3 * noiseSample (r); } },
        { "integrators held at the limit, and just beyond it",
          { K::atTheLimit, K::inRange },
          [] (juce::Random& r, int) { return noiseSample (r); },
          [] (juce::Random& r, int) { return 1.0e-3 * noiseSample (r); } },
        { "integrators decaying from beyond 3.4e8, within the limit",
          { K::large, K::inRange },
          [] (juce::Random& r, int) { return noiseSample (r); },
          [] (juce::Random& r, int j) { return j % 90 < 30 ? 0.0 : noiseSample (r); } },
    };
    return all;
}

// Builds the sections and their starting state; the caller adds the sample buffers and the length
// when a kernel is to run. The job points into states, so that vector must outlive it and must not
// be resized meanwhile.
wavefront::Job trippingJob (const TrippingCase& c, int numSections, std::vector<double>& states)
{
    // Has to come before the pointers are taken, as assign may move the storage.
    states.assign ((size_t) numSections * 4, 0.0);
    wavefront::Job job;
    job.numSections = numSections;
    for (int k = 0; k < numSections; ++k)
    {
        const auto setup = sectionSetup (c.kinds[(size_t) k % c.kinds.size()], k);
        job.left[k] = &states[(size_t) k * 4];
        job.right[k] = &states[(size_t) k * 4 + 2];
        job.initial[k] = setup.c;
        // Copies four doubles through the left pointer and so fills the right channel too, whose
        // pair lies directly behind: section 2 has its left pair at index 8 and its right pair at
        // 10.
        std::memcpy (job.left[k], setup.state, sizeof (setup.state));
    }
    return job;
}

KernelResult trippingInput (const TrippingCase& c, int n)
{
    KernelResult in { std::vector<double> ((size_t) n), std::vector<double> ((size_t) n), {} };
    // Seeded anew in each call, so the kernel and the reference get identical samples without
    // sharing a buffer.
    juce::Random random (0x51ab);
    for (int j = 0; j < n; ++j)
    {
        in.left[(size_t) j] = c.left (random, j);
        in.right[(size_t) j] = c.right (random, j);
    }
    return in;
}

// The kernel reads from in and writes to separate output buffers. It reaches result.states through
// the pointers in the job, so its final integrators come back in the result without a further
// copy.
KernelResult runTrippingKernel (KernelRun run, const TrippingCase& c, int numSections, int n)
{
    const auto in = trippingInput (c, n);
    KernelResult result { std::vector<double> ((size_t) n), std::vector<double> ((size_t) n), {} };
    auto job = trippingJob (c, numSections, result.states);
    job.inL = in.left.data();
    job.inR = in.right.data();
    job.outL = result.left.data();
    job.outR = result.right.data();
    job.n = n;
    run (job);
    return result;
}

// The same sections as one-section band filters, sample after sample and section after
// section: the band filter's own arithmetic and guards, applied at every sample.
KernelResult runTrippingOneByOne (const TrippingCase& c, int numSections, int n)
{
    // Starts as the input and is overwritten in place, each filter taking the previous one's
    // output.
    auto result = trippingInput (c, n);
    auto job = trippingJob (c, numSections, result.states);
    std::vector<BandFilter> filters ((size_t) numSections);
    for (int k = 0; k < numSections; ++k)
    {
        auto& f = filters[(size_t) k];
        const auto& co = job.initial[k];
        // One section per filter, so the chain is built out of separate filters and not by the
        // filter's own loop over sections.
        f.numSections = 1;
        f.sections[0].a1 = co.a1;
        f.sections[0].a2 = co.a2;
        f.sections[0].a3 = co.a3;
        f.sections[0].m0 = co.m0;
        f.sections[0].m1 = co.m1;
        f.sections[0].m2 = co.m2;
        // Indexed by channel first, then by section.
        f.state[0][0] = { job.left[k][0], job.left[k][1] };
        f.state[1][0] = { job.right[k][0], job.right[k][1] };
    }
    // Samples outside, sections inside: a sample passes through the whole chain before the next
    // one enters, the order whose result the kernels have to match.
    for (int j = 0; j < n; ++j)
        for (auto& f : filters)
        {
            result.left[(size_t) j] = f.processSample (result.left[(size_t) j], 0);
            result.right[(size_t) j] = f.processSample (result.right[(size_t) j], 1);
        }
    // The filters worked on copies, and result.states still holds the starting values. This writes
    // the final ones in the layout trippingJob set up, so that they can be compared with a
    // kernel's.
    for (int k = 0; k < numSections; ++k)
    {
        const auto& f = filters[(size_t) k];
        const double s[4] { f.state[0][0].ic1, f.state[0][0].ic2, f.state[1][0].ic1, f.state[1][0].ic2 };
        std::memcpy (&result.states[(size_t) k * 4], s, sizeof (s));
    }
    return result;
}

// Compares bytes, so the sign of a zero counts; sizes are checked first because memcmp reads the
// length of a from both vectors.
bool sameBits (const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (double)) == 0;
}
} // namespace

// Each kernel tests beside the chain whether the guards would act and applies them only then;
// where they do act in the middle of a run, the result must be that of the guards applied at
// every sample.
TEST_P (EveryPath, GuardsActingMidRunGiveTheBitsOfTheSectionsOneByOne)
{
    // Calls the kernel directly and not through the active path. The skip in SetUp is what keeps a
    // CPU from being given instructions it lacks.
    const KernelRun run = GetParam() == SimdPath::avx512 ? wavefront::runAvx512
                          : GetParam() == SimdPath::avx2 ? wavefront::runAvx2
                                                         : wavefront::runSse2;
    // Runs shorter than the cascade never hold a sample in every section: only partial steps,
    // their bounds known at run time.
    for (const auto& c : trippingCases())
        for (int sections = 1; sections <= wavefront::maxSections; ++sections)
            for (int n : { 400, 3, 11 })
            {
                SCOPED_TRACE (testing::Message() << c.name << ", " << sections << " sections, " << n << " samples");
                // Worked out afresh for each length, since the final integrators depend on where
                // the run stops.
                const auto expected = runTrippingOneByOne (c, sections, n);
                const auto got = runTrippingKernel (run, c, sections, n);
                EXPECT_TRUE (sameBits (got.left, expected.left));
                EXPECT_TRUE (sameBits (got.right, expected.right));
                // Catches a kernel whose samples are right but whose state would spoil the next
                // block.
                EXPECT_TRUE (sameBits (got.states, expected.states));
            }
}
