// The audio processor as careless hosts drive it: blocks longer than announced, flushes with
// no audio, rates and sizes no device has, calls out of order, buses the plug-in never agreed
// to. Each case must leave finite, bounded audio and an instance that still saves, restores and
// plays like a fresh one.
#include "RawHostFixture.h"

#include <functional>
#include <limits>

using namespace Steinberg;
using tamlohost::RawInstance;

namespace
{
// Output a flat instance may give for the half-scale sine, with room for the ramps.
constexpr double bound = 64.0;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr int32 int32Max = std::numeric_limits<int32>::max();

// A block's buses as the host lays them out, whatever the plug-in was told.
struct Shape
{
    // Counts go to the plug-in as they stand, negative ones too. rawBlock backs at most two buses
    // each way, so no count here may be above 2.
    int32 numInputs = 1, inChannels = 2, numOutputs = 1, outChannels = 2;
    // nullArrays leaves channelBuffers32 null in each bus, nullChannels gives an array whose
    // entries are null, and nullBuses keeps the bus counts but hands over no bus structs at all.
    enum { buffers, nullArrays, nullChannels, nullBuses } pointers = buffers;
};

// One float block through process() with the given shape; the output's peak, or infinity when a
// sample is not finite. Channel buffers hold max (n, 0) samples.
double rawBlock (RawInstance& p, int32 n, Shape shape, Vst::IParameterChanges* changes = nullptr,
                 Vst::IParameterChanges* reported = nullptr)
{
    // A negative n gives empty buffers here while numSamples below still carries it, so the
    // plug-in sees the negative count.
    const auto length = (size_t) std::max (0, n);
    std::vector<std::vector<float>> in ((size_t) shape.inChannels, std::vector<float> (length, 0.25f));
    std::vector<std::vector<float>> out ((size_t) shape.outChannels, std::vector<float> (length, 0.0f));
    std::vector<float*> inPointers, outPointers;
    for (auto& c : in)
        inPointers.push_back (shape.pointers == Shape::nullChannels ? nullptr : c.data());
    for (auto& c : out)
        outPointers.push_back (shape.pointers == Shape::nullChannels ? nullptr : c.data());

    // Both buses of a direction point at the same channel buffers, so with two output buses the
    // plug-in may write the same samples twice.
    Vst::AudioBusBuffers inputs[2] {}, outputs[2] {};
    for (int b = 0; b < 2; ++b)
    {
        inputs[b].numChannels = shape.inChannels;
        outputs[b].numChannels = shape.outChannels;
        inputs[b].channelBuffers32 = shape.pointers == Shape::nullArrays ? nullptr : inPointers.data();
        outputs[b].channelBuffers32 = shape.pointers == Shape::nullArrays ? nullptr : outPointers.data();
    }

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = n;
    data.numInputs = shape.numInputs;
    data.numOutputs = shape.numOutputs;
    // With nullArrays the bus structs are handed over only if the shape has inputs: the flush
    // shape (0 inputs) gets null inputs and outputs, a shape with 1 input gets bus structs whose
    // channel arrays are null. Shape { 0, 0, 1, 2 } uses buffers, so it gets both pointers with
    // numInputs 0.
    const bool busArrays = shape.pointers != Shape::nullBuses && (shape.numInputs > 0 || shape.pointers != Shape::nullArrays);
    data.inputs = busArrays ? inputs : nullptr;
    data.outputs = busArrays ? outputs : nullptr;
    data.inputParameterChanges = changes;
    data.outputParameterChanges = reported;
    p.processor->process (data);

    // Every output channel goes into left, one after the other, since the number of channels
    // varies with the shape. With null pointers the plug-in never sees these buffers, so they stay
    // silent and the peak says nothing; such calls only have to return.
    tamlohost::StereoBlock block;
    for (const auto& c : out)
        block.left.insert (block.left.end(), c.begin(), c.end());
    return tamlohost::peakOf (block);
}

void expectBounded (const tamlohost::StereoBlock& block, const char* what = "")
{
    const double peak = tamlohost::peakOf (block);
    // A sample that is not finite makes the peak infinity, which is above the bound, so one
    // comparison catches both.
    EXPECT_LE (peak, bound) << what;
}

} // namespace

using RawProcess = RawHostTest;

TEST_F (RawProcess, FlushesAndEmptyBlocksLeaveTheInstanceWhole)
{
    const Shape flush { 0, 0, 0, 0, Shape::nullArrays };
    const Shape nullChannelArrays { 1, 2, 1, 2, Shape::nullArrays };
    const Shape nullChannels { 1, 2, 1, 2, Shape::nullChannels };
    auto gain = [] (RawInstance& p) {
        // On the heap because ParameterChanges can be neither copied nor moved: it owns its queues
        // through unique_ptr, and its declared destructor rules out an implicit move.
        auto changes = std::make_unique<tamlohost::ParameterChanges>();
        changes->add (idOf (p, "Output Gain"), 0, 0.75);
        return changes;
    };
    const std::vector<Case> cases {
        { "a flush with no buses", [&] (RawInstance& p) { p.start (48000, 512); rawBlock (p, 0, flush); } },
        { "a flush with no buses carrying changes", [&] (RawInstance& p) {
              p.start (48000, 512);
              auto changes = gain (p);
              tamlohost::ParameterChanges reported;
              rawBlock (p, 0, flush, changes.get(), &reported);
          } },
        { "no samples with null channel arrays", [&] (RawInstance& p) {
              p.start (48000, 512);
              auto changes = gain (p);
              rawBlock (p, 0, nullChannelArrays);
              rawBlock (p, 0, nullChannelArrays, changes.get());
          } },
        { "no samples with null channels", [&] (RawInstance& p) {
              p.start (48000, 512);
              auto changes = gain (p);
              rawBlock (p, 0, nullChannels);
              rawBlock (p, 0, nullChannels, changes.get());
          } },
        { "samples with null channels", [&] (RawInstance& p) {
              p.start (48000, 512);
              // 512 samples are asked for with nowhere to read or write them, so a loop over the
              // samples would have a null pointer to follow.
              rawBlock (p, 512, nullChannels);
              rawBlock (p, 512, nullChannelArrays);
          } },
        { "bus counts without bus arrays", [&] (RawInstance& p) {
              p.start (48000, 512);
              rawBlock (p, 512, Shape { 1, 2, 1, 2, Shape::nullBuses });
              rawBlock (p, 0, Shape { 1, 2, 1, 2, Shape::nullBuses });
          } },
        { "negative bus counts", [&] (RawInstance& p) {
              p.start (48000, 512);
              rawBlock (p, 512, Shape { -1, 2, -1, 2 });
              rawBlock (p, 512, Shape { 1, 2, -5, 2 });
          } },
        { "a negative sample count", [&] (RawInstance& p) {
              p.start (48000, 512);
              rawBlock (p, -1, flush);
              rawBlock (p, -512, Shape {});
              // The lowest int32 has no positive counterpart, so even negating it overflows.
              rawBlock (p, std::numeric_limits<int32>::min(), Shape {});
          } },
    };
    runCases (cases, [&] (RawInstance& p, const char* what) {
        // expectHealthy stops the instance first, so the ordinary block comes before it, while
        // processing still runs.
        EXPECT_LE (rawBlock (p, 512, Shape {}), bound) << what;
        expectHealthy (p, what);
    });
}

TEST_F (RawProcess, AParameterFlushReachesTheAudio)
{
    auto p = instance();
    p->start (48000, 512);
    tamlohost::ParameterChanges changes;
    changes.add (idOf (*p, "Output Gain"), 0, 1.0);
    // This call has no samples and no buses, and the later blocks carry no changes, so the gain
    // can reach the audio only from here.
    rawBlock (*p, 0, Shape { 0, 0, 0, 0, Shape::nullArrays }, &changes);
    for (int b = 0; b < 3; ++b)
        p->process (512);
    // Half scale times 10^(18/20), about 7.94, is about 3.97. The three blocks before, 32 ms in
    // all, give the gain time to ramp. This one holds some 4.7 periods of 440 Hz, so its largest
    // sample is close to the crest of the sine.
    EXPECT_NEAR (tamlohost::peakOf (p->process (512)), 0.5 * std::pow (10.0, 18.0 / 20.0), 0.01)
        << "the flushed +18 dB output gain is heard";
}

// A block longer than announced is heard as the same samples in announced blocks would be.
TEST_F (RawProcess, ALongerBlockThanAnnouncedPlaysSeamlessly)
{
    std::vector<float> outputs[2];
    // Both instances get blocks of 4096. For the first that is eight times what was announced, for
    // the second exactly the announced size.
    const int32 announced[] { 512, 4096 };
    for (int k = 0; k < 2; ++k)
    {
        auto p = instance();
        p->start (48000, announced[k]);
        tamlohost::ParameterChanges changes;
        changes.add (idOf (*p, "Band 3 Enabled"), 0, 1.0);
        changes.add (idOf (*p, "Band 3 Gain"), 0, 0.9);
        for (int b = 0; b < 3; ++b)
        {
            const auto block = p->process (4096, b == 0 ? &changes : nullptr);
            outputs[k].insert (outputs[k].end(), block.left.begin(), block.left.end());
            outputs[k].insert (outputs[k].end(), block.right.begin(), block.right.end());
        }
    }
    ASSERT_EQ (outputs[0].size(), outputs[1].size());
    // The input peaks at 0.5, so a sample above 0.6 shows that the band works; otherwise the
    // comparison below could pass on two untouched signals.
    EXPECT_GT (*std::max_element (outputs[0].begin(), outputs[0].end()), 0.6f) << "the boost is heard";
    // The samples must be equal, not merely close. ASSERT stops at the first difference, where
    // EXPECT could report up to 24576 of them (3 blocks of 4096, two channels).
    for (size_t i = 0; i < outputs[0].size(); ++i)
        ASSERT_EQ (outputs[0][i], outputs[1][i]) << "sample " << i;
}

TEST_F (RawProcess, BlockSizesAndRatesNoDeviceHas)
{
    // The maximum goes to setup, the block size to process. Taken at its word, the largest maximum
    // asks for 2^31 - 1 floats, about 8.6 GB for a single channel, while the block that follows
    // has only 1024 samples.
    std::vector<Case> cases {
        { "4096 after 512", [] (RawInstance& p) { p.start (48000, 512); for (int i = 0; i < 4; ++i) expectBounded (p.process (4096)); } },
        { "a block of one after 512", [] (RawInstance& p) { p.start (48000, 512); expectBounded (p.process (1)); expectBounded (p.process (513)); } },
        { "maximum 0", [] (RawInstance& p) { p.start (48000, 0); expectBounded (p.process (512)); } },
        { "maximum 1", [] (RawInstance& p) { p.start (48000, 1); expectBounded (p.process (1)); expectBounded (p.process (700)); } },
        { "negative maximum", [] (RawInstance& p) { p.start (48000, -512); expectBounded (p.process (256)); } },
        { "maximum 2^20", [] (RawInstance& p) { p.start (48000, 1 << 20); expectBounded (p.process (8192)); } },
        { "the largest maximum", [] (RawInstance& p) { p.start (48000, int32Max); expectBounded (p.process (1024)); } },
    };
    for (const double rate : { 8000.0, 11025.0, 22050.0, 44100.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0, 768000.0 })
        cases.push_back ({ "a rate of " + std::to_string (rate), [rate] (RawInstance& p) {
                              p.start (rate, 512);
                              for (int i = 0; i < 4; ++i)
                                  expectBounded (p.process (512));
                          } });
    // Refusing these is fine; the instance must survive them and play once given a real rate.
    for (const double rate : { 0.0, -48000.0, notANumber, inf, -inf, 1.0e300, 1.0 })
        cases.push_back ({ "a rate no device has: " + std::to_string (rate), [rate] (RawInstance& p) {
                              p.start (rate, 512);
                              // Every band on and the gain match running: each meets the rate.
                              tamlohost::ParameterChanges changes;
                              for (int b = 1; b <= 6; ++b)
                                  changes.add (idOf (p, ("Band " + std::to_string (b) + " Enabled").c_str()), 0, 1.0);
                              changes.add (idOf (p, "Gain Match"), 0, 1.0);
                              changes.add (idOf (p, "Band 1 Gain"), 0, 0.8);
                              // The changes ride on the first block and the other 39 let ramps and
                              // filters run on: 20480 samples in which a NaN taken from the rate
                              // could spread to the output.
                              for (int i = 0; i < 40; ++i)
                                  expectBounded (p.process (512, i == 0 ? &changes : nullptr), "at the rate");
                              p.controller->getParamNormalized (0);
                              p.processor->getTailSamples();
                              p.processor->getLatencySamples();
                          } });
    // The real rate comes from expectHealthy, which plays the reference at 48 kHz on the same
    // instance and compares it.
    runCases (cases, [&] (RawInstance& p, const char* what) { expectHealthy (p, what); });
}

TEST_F (RawProcess, CallsOutOfOrder)
{
    const std::vector<Case> cases {
        { "process before anything", [] (RawInstance& p) { expectBounded (p.process (512)); } },
        { "process after setup, before setActive", [] (RawInstance& p) {
              // Buses and setup are in place but setActive is missing, so anything the plug-in
              // prepares on activation is not there. The second block is also four times the
              // announced 256.
              p.activateMainBuses (true);
              p.setup (44100, 256);
              expectBounded (p.process (256));
              expectBounded (p.process (1024));
          } },
        { "process after setActive (false)", [] (RawInstance& p) {
              p.start (48000, 512);
              expectBounded (p.process (512));
              p.stop();
              expectBounded (p.process (512));
          } },
        { "setProcessing toggled between blocks", [] (RawInstance& p) {
              p.start (48000, 512);
              for (int i = 0; i < 8; ++i)
              {
                  p.setProcessing ((i & 1) != 0);
                  expectBounded (p.process (512));
              }
          } },
        { "setActive toggled with other setups", [] (RawInstance& p) {
              p.activateMainBuses (true);
              // Each row is used twice, the second time with the rate doubled and the block
              // tripled: { 8000, 1 } goes on to 16000 and 3, { 96000, 2048 } to 192000 and 6144.
              // Buffers or coefficients kept from the setup before would no longer fit.
              const struct { double rate; int32 block; } setups[] { { 44100, 64 }, { 96000, 2048 }, { 8000, 1 }, { 192000, 32 } };
              for (const auto& s : setups)
              {
                  p.setup (s.rate, s.block);
                  p.setActive (true);
                  p.setProcessing (true);
                  expectBounded (p.process (s.block));
                  p.setActive (false);
                  p.setup (s.rate * 2, s.block * 3);
                  p.setActive (true);
                  expectBounded (p.process (s.block * 3));
                  p.setActive (false);
              }
          } },
        { "setActive twice, setProcessing without setActive", [] (RawInstance& p) {
              p.activateMainBuses (true);
              p.setProcessing (true);
              p.setup (48000, 512);
              // The same state is set twice, here and at the switch off, so activation must bear
              // being repeated without taking or releasing memory twice.
              p.setActive (true);
              p.setActive (true);
              expectBounded (p.process (512));
              p.setActive (false);
              p.setActive (false);
              p.setProcessing (false);
          } },
        { "64-bit samples", [] (RawInstance& p) {
              p.activateMainBuses (true);
              const bool doubles = p.processor->canProcessSampleSize (Vst::kSample64) == kResultTrue;
              const auto accepted = p.setup (48000, 512, Vst::kSample64);
              // It holds both ways round: a plug-in that says yes must accept the setup, and one
              // that says no must refuse it.
              EXPECT_EQ (accepted == kResultOk, doubles) << "setup takes the sizes the plug-in says it can";
              p.setActive (true);
              p.setProcessing (true);
              if (doubles)
                  expectBounded (p.process (512, nullptr, Vst::kSample64));
              else
                  p.process (512, nullptr, Vst::kSample64); // a host that ignores the refusal: survive it
              p.stop();
              p.setup (48000, 512, Vst::kSample32);
          } },
    };
    runCases (cases, [&] (RawInstance& p, const char* what) { expectHealthy (p, what); });
}

TEST_F (RawProcess, BusLayoutsTheHostMakesUpItsOwnMindAbout)
{
    using namespace Vst::SpeakerArr;
    auto arrange = [] (RawInstance& p, Vst::SpeakerArrangement in, Vst::SpeakerArrangement out) {
        return p.processor->setBusArrangements (&in, 1, &out, 1);
    };
    auto startArranged = [&] (RawInstance& p, Vst::SpeakerArrangement in, Vst::SpeakerArrangement out) {
        p.activateMainBuses (true);
        // Arrangements are for an inactive plug-in, so this comes before setActive. A refusal does
        // not stop the start: the result goes back to the case, which judges it.
        const auto result = arrange (p, in, out);
        p.setup (48000, 512);
        p.setActive (true);
        p.setProcessing (true);
        return result;
    };
    const std::vector<Case> cases {
        { "mono, processed as mono", [&] (RawInstance& p) {
              EXPECT_EQ (startArranged (p, kMono, kMono), kResultTrue);
              EXPECT_LE (rawBlock (p, 512, Shape { 1, 1, 1, 1 }), bound);
              EXPECT_LE (rawBlock (p, 512, Shape { 1, 2, 1, 2 }), bound) << "stereo buffers on a mono layout";
          } },
        { "mono in, stereo out", [&] (RawInstance& p) {
              // The result is not looked at, as the plug-in may take or refuse this pair; either
              // way the blocks below must stay bounded.
              startArranged (p, kMono, kStereo);
              EXPECT_LE (rawBlock (p, 512, Shape { 1, 1, 1, 2 }), bound);
              EXPECT_LE (rawBlock (p, 512, Shape {}), bound);
          } },
        { "5.1 refused, processed as 5.1", [&] (RawInstance& p) {
              EXPECT_NE (startArranged (p, k51, k51), kResultTrue);
              // Six channels per bus although the layout was refused: the plug-in may not rely on
              // the channel count it agreed to.
              EXPECT_LE (rawBlock (p, 512, Shape { 1, 6, 1, 6 }), bound);
              EXPECT_LE (rawBlock (p, 512, Shape {}), bound);
          } },
        { "empty arrangements", [&] (RawInstance& p) {
              startArranged (p, kEmpty, kEmpty);
              EXPECT_LE (rawBlock (p, 512, Shape { 1, 0, 1, 0 }), bound);
              EXPECT_LE (rawBlock (p, 512, Shape {}), bound);
          } },
        { "arranged while active", [&] (RawInstance& p) {
              p.start (48000, 512);
              // An active plug-in must refuse a new layout; the mono buffers then meet the stereo
              // layout it kept.
              EXPECT_NE (arrange (p, kMono, kMono), kResultTrue);
              EXPECT_LE (rawBlock (p, 512, Shape { 1, 1, 1, 1 }), bound);
              EXPECT_LE (rawBlock (p, 512, Shape {}), bound);
          } },
        { "more buses than the plug-in has", [&] (RawInstance& p) {
              p.start (48000, 512);
              Vst::SpeakerArrangement ins[] { kStereo, kStereo }, outs[] { kStereo, kStereo };
              p.processor->setBusArrangements (ins, 2, outs, 2);
              EXPECT_LE (rawBlock (p, 512, Shape { 2, 2, 2, 2 }), bound);
          } },
        { "the input bus off", [&] (RawInstance& p) {
              p.activateMainBuses (true);
              p.component->activateBus (Vst::kAudio, Vst::kInput, 0, 0);
              p.setup (48000, 512);
              p.setActive (true);
              EXPECT_LE (rawBlock (p, 512, Shape {}), bound);
              EXPECT_LE (rawBlock (p, 512, Shape { 0, 0, 1, 2 }), bound);
          } },
        { "buses never activated", [&] (RawInstance& p) {
              p.setup (48000, 512);
              p.setActive (true);
              EXPECT_LE (rawBlock (p, 512, Shape {}), bound);
          } },
        { "buses switched while active", [&] (RawInstance& p) {
              p.start (48000, 512);
              p.component->activateBus (Vst::kAudio, Vst::kOutput, 0, 0);
              EXPECT_LE (rawBlock (p, 512, Shape {}), bound);
              p.component->activateBus (Vst::kAudio, Vst::kOutput, 0, 1);
              p.component->activateBus (Vst::kAudio, Vst::kInput, 3, 1);
              EXPECT_LE (rawBlock (p, 512, Shape {}), bound);
          } },
        { "fewer channel buffers than arranged", [&] (RawInstance& p) {
              p.start (48000, 512);
              // The buffers fall short of the stereo layout on both sides, then on the output,
              // then on the input, and after that a whole side goes away. In the last shape there
              // are no output samples, so that call only has to return.
              EXPECT_LE (rawBlock (p, 512, Shape { 1, 1, 1, 1 }), bound);
              EXPECT_LE (rawBlock (p, 512, Shape { 1, 2, 1, 1 }), bound);
              EXPECT_LE (rawBlock (p, 512, Shape { 1, 1, 1, 2 }), bound);
              EXPECT_LE (rawBlock (p, 512, Shape { 0, 0, 1, 2 }), bound);
              EXPECT_LE (rawBlock (p, 512, Shape { 1, 2, 0, 0 }), bound);
          } },
    };
    // expectHealthy first sets the stereo layout and switches the main buses on, so what these
    // cases leave arranged or switched off does not count against them in the comparison.
    runCases (cases, [&] (RawInstance& p, const char* what) { expectHealthy (p, what); });
}
