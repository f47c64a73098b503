// The component's and controller's other calls with the arguments careless hosts pass: null
// streams and arrays, chunks cut short, indices past the ends, a transport that makes no sense.
// A chunk the plug-in cannot read must leave the state it had.
#include "RawHostFixture.h"

#include <pluginterfaces/vst/ivstchannelcontextinfo.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <limits>

using namespace Steinberg;
using tamlohost::RawInstance;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
} // namespace

// Each test moves an instance off its defaults or feeds it odd calls, then judges it by its saved
// state or by a block it plays. A peak of at most 64 passes: the input sine peaks at 0.5, so that
// leaves room for a gain of 128, while peakOf turns a NaN or infinite sample into infinity, which
// fails.
class RawComponentCalls : public RawHostTest
{
protected:
    // Starts the instance and moves it off its defaults through the audio thread; its state then.
    static std::string moveAway (RawInstance& p)
    {
        // The changes travel with the block, so without the process call the component would still
        // hold its defaults. Values are normalised, and offset 0 places each at the block's first
        // sample.
        p.start (48000, 512);
        tamlohost::ParameterChanges changes;
        changes.add (idOf (p, "Output Gain"), 0, 0.75);
        changes.add (idOf (p, "Band 2 Enabled"), 0, 1.0);
        changes.add (idOf (p, "Band 5 Frequency"), 0, 0.2);
        p.process (512, &changes);
        return p.saveState();
    }
};

TEST_F (RawComponentCalls, ChunksItCannotReadLeaveTheStateItHad)
{
    auto p = instance();
    const auto moved = moveAway (*p);
    // Without this, a plug-in that fell back to its defaults on a bad chunk would still match the
    // state compared below.
    ASSERT_NE (moved, defaultState);

    // The two cuts are taken from the moved state, so they begin as a real chunk does and only the
    // end is missing. A reader that applied values as it went would be caught half way.
    const struct
    {
        const char* what;
        std::string bytes;
    } chunks[] {
        { "empty", {} },
        { "three bytes", "VC2" },
        { "the first half", moved.substr (0, moved.size() / 2) },
        { "all but the last byte", moved.substr (0, moved.size() - 1) },
        { "another format's bytes", std::string (4096, '\x7f') },
    };
    // One instance takes all the chunks in turn, so damage left by one chunk also shows in the
    // cases after it.
    for (const auto& chunk : chunks)
    {
        SCOPED_TRACE (chunk.what);
        tamlotest::Watchdog watchdog (chunk.what, caseSeconds);
        // Whether the component reports the chunk as refused is not judged here; only the state
        // afterwards counts.
        p->loadState (chunk.bytes);
        // The comparison is byte for byte, so saving the same values must give the same bytes each
        // time.
        EXPECT_EQ (p->saveState(), moved);
        EXPECT_LE (tamlohost::peakOf (p->process (512)), 64.0);
    }

    tamlotest::Watchdog watchdog ("null streams", caseSeconds);
    // The component has to refuse a null stream. The controller's answers below are left open: its
    // calls only have to return and leave the component's state alone.
    EXPECT_NE (p->component->setState (nullptr), kResultOk);
    EXPECT_NE (p->component->getState (nullptr), kResultOk);
    p->controller->setComponentState (nullptr);
    p->controller->setState (nullptr);
    p->controller->getState (nullptr);
    EXPECT_EQ (p->saveState(), moved);

    // Restored while it plays, as hosts do when a project is reverted.
    EXPECT_TRUE (p->loadState (defaultState));
    // Nothing stopped the instance between the load and this block, so the new state is taken up
    // by a running processor.
    EXPECT_LE (tamlohost::peakOf (p->process (512)), 64.0);
    EXPECT_EQ (p->saveState(), defaultState);
    expectHealthy (*p, "restored while playing");
}

// IBStream's read and write may move fewer bytes than asked, and a stream's told size may be
// wrong; the state must come through whole either way.
TEST_F (RawComponentCalls, StreamsThatMoveAPieceAtATime)
{
    auto p = instance();
    const auto moved = moveAway (*p);
    ASSERT_NE (moved, defaultState);

    // The largest int32 puts no limit on a read, so the stream hands over whatever is asked for
    // and left.
    constexpr int32 whole = std::numeric_limits<int32>::max();
    const struct
    {
        const char* what;
        // Chooses a stream that also offers ISizeableStream; the plain one has no size to ask for.
        bool sized;
        // The cap on one read. At 1000, a request for 4096 bytes returns 1000 and the reader has
        // to ask again.
        int32 mostPerRead;
        // Added to the true length to give the reported size: with 100, a 5000 byte state is
        // announced as 5100, and the reads run dry before that.
        int64 sizeOff;
    } streams[] {
        { "a sized stream, 1000 bytes a read", true, 1000, 0 },
        { "a sized stream, a byte a read", true, 1, 0 },
        { "a sized stream told larger than it is", true, whole, 100 },
        { "a sized stream told larger, 1000 bytes a read", true, 1000, 100 },
        { "a plain stream, 1000 bytes a read", false, 1000, 0 },
    };
    for (const auto& s : streams)
    {
        SCOPED_TRACE (s.what);
        tamlotest::Watchdog watchdog (s.what, caseSeconds);
        // Back to the defaults first; otherwise the moved state left by the previous case would
        // pass for a successful load.
        ASSERT_TRUE (p->loadState (defaultState));
        tamlohost::SizedStream sized (moved);
        // The controller reads a stream of its own, which gets neither the read cap nor the false
        // size; those go to the component's stream alone.
        tamlohost::MemoryStream plain (moved), forController (moved);
        sized.reportedSize = (int64) moved.size() + s.sizeOff;
        auto& stream = s.sized ? static_cast<tamlohost::MemoryStream&> (sized) : plain;
        stream.mostPerRead = s.mostPerRead;
        EXPECT_TRUE (p->loadState (stream, forController));
        EXPECT_EQ (p->saveState(), moved);
        EXPECT_LE (tamlohost::peakOf (p->process (512)), 64.0);
    }

    // Saved through a stream that takes a piece at a time, the whole state; through one that
    // takes nothing (a full disk), a failure and no hang.
    for (const int32 mostPerWrite : { 1000, 1, 0 })
    {
        SCOPED_TRACE (mostPerWrite);
        tamlotest::Watchdog watchdog ("a stream that takes a piece at a time", caseSeconds);
        tamlohost::MemoryStream out;
        out.mostPerWrite = mostPerWrite;
        // Called directly because saveState would turn a failure into an empty string, and both
        // the result and the bytes are needed here.
        const auto result = p->component->getState (&out);
        const auto whole = result == kResultOk && out.data == moved;
        // With a cap of 0, write still returns kResultOk and reports 0 bytes written, so the
        // plug-in can only notice the failure from the count.
        EXPECT_TRUE (mostPerWrite > 0 ? whole : result != kResultOk)
            << "getState gave " << result << " and " << out.data.size() << " of " << moved.size() << " bytes";
    }
    expectHealthy (*p, "after the streams");
}

TEST_F (RawComponentCalls, IndicesPastTheEndsAndNullArrays)
{
    // Each case ends by playing at least one block, so a call that returned but upset the
    // processor still shows in the sound.
    const std::vector<Case> cases {
        { "bus calls out of range", [] (RawInstance& p) {
              // Index 0 is left out because it is the main bus in each direction. The values 7 and
              // 5 below are neither a media type nor a direction, which gives 4 x 3 x 3 = 36
              // combinations.
              for (const int32 index : { -1, 1, 99, std::numeric_limits<int32>::min() })
                  for (const int32 type : { (int32) Vst::kAudio, (int32) Vst::kEvent, 7 })
                      for (const int32 dir : { (int32) Vst::kInput, (int32) Vst::kOutput, 5 })
                      {
                          Vst::BusInfo info {};
                          p.component->getBusInfo (type, dir, index, info);
                          p.component->getBusCount (type, dir);
                          // Only activation has to be refused; the other queries just have to
                          // return, whatever they answer.
                          EXPECT_NE (p.component->activateBus (type, dir, index, 1), kResultTrue) << index;
                          Vst::SpeakerArrangement arrangement = 0;
                          p.processor->getBusArrangement (dir, index, arrangement);
                      }
              p.start (48000, 512);
              EXPECT_LE (tamlohost::peakOf (p.process (512)), 64.0);
          } },
        { "arrangements without arrays", [] (RawInstance& p) {
              // A count of 1 with a null array promises an element that is not there, so it must
              // be refused. Zero counts and negative counts may get any answer, provided nothing
              // is read from the arrays.
              EXPECT_NE (p.processor->setBusArrangements (nullptr, 1, nullptr, 1), kResultTrue);
              p.processor->setBusArrangements (nullptr, 0, nullptr, 0);
              Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
              p.processor->setBusArrangements (&stereo, -1, &stereo, -3);
              p.start (48000, 512);
              EXPECT_LE (tamlohost::peakOf (p.process (512)), 64.0);
          } },
        { "controller calls out of range", [] (RawInstance& p) {
              const auto count = p.controller->getParameterCount();
              // The count itself is the first index past the end, since valid ones run from 0 to
              // count - 1.
              for (const int32 index : { -1, count, count + 1, std::numeric_limits<int32>::max() })
              {
                  Vst::ParameterInfo info {};
                  EXPECT_NE (p.controller->getParameterInfo (index, info), kResultOk) << index;
              }
              // These IDs are meant to match no parameter; the calls must cope with a lookup that
              // finds nothing, and their results are not judged.
              for (const Vst::ParamID unknown : { 1u, 0x7FFFFFFFu, 0xFFFFFFFEu })
              {
                  p.controller->getParamNormalized (unknown);
                  p.controller->setParamNormalized (unknown, 0.5);
                  Vst::String128 text {};
                  p.controller->getParamStringByValue (unknown, 0.5, text);
                  Vst::ParamValue value = 0;
                  Vst::TChar word[] { 'x', 0 };
                  p.controller->getParamValueByString (unknown, word, value);
              }
              void* object = nullptr;
              // This interface and the MIDI mapping below are optional here: a controller that
              // offers neither skips the calls. A successful query hands over a reference, which
              // the release at the end of the block gives back.
              if (p.controller->queryInterface (Vst::IUnitInfo::iid, &object) == kResultOk)
              {
                  auto* units = static_cast<Vst::IUnitInfo*> (object);
                  for (const int32 index : { -1, 1, 99, std::numeric_limits<int32>::min() })
                  {
                      Vst::UnitInfo unit {};
                      Vst::ProgramListInfo list {};
                      Vst::String128 name {};
                      units->getUnitInfo (index, unit);
                      units->getProgramListInfo (index, list);
                      // First both the list and the program are out of range, then list 0 is asked
                      // for a program that is.
                      units->getProgramName (index, index, name);
                      units->getProgramName (0, index, name);
                      units->hasProgramPitchNames (index, index);
                  }
                  units->release();
              }
              if (p.controller->queryInterface (Vst::IMidiMapping::iid, &object) == kResultOk)
              {
                  auto* mapping = static_cast<Vst::IMidiMapping*> (object);
                  Vst::ParamID id = 0;
                  // The same number serves as bus index and channel. MIDI channels run from 0 to
                  // 15, so 16 is the first one past the end.
                  for (const int16 channel : { -1, 16, 255 })
                      for (const Vst::CtrlNumber number : { -1, 130, 1000 })
                          mapping->getMidiControllerAssignment (channel, channel, number, id);
                  mapping->release();
              }
              // Normalised values belong in 0 to 1. Each bad one goes to plain and back, so
              // whatever the first conversion returns is fed to the second.
              for (const auto id : p.parameterIds())
                  for (const double v : { notANumber, inf, -1.0, 2.0 })
                      p.controller->plainParamToNormalized (id, p.controller->normalizedParamToPlain (id, v));
              p.start (48000, 512);
              EXPECT_LE (tamlohost::peakOf (p.process (512)), 64.0);
          } },
        { "a channel name that fills the host's buffer", [] (RawInstance& p) {
              // Unlike the optional interfaces above, this one must be there, or the case would
              // test nothing.
              auto* listener = tamlohost::query<Vst::ChannelContext::IInfoListener> (
                  p.controller, Vst::ChannelContext::IInfoListener::iid);
              ASSERT_NE (listener, nullptr);
              tamlohost::AttributeList list;
              // The list answers any integer key not set in it with this number, so the plug-in
              // gets it whichever integer attribute it asks for.
              list.number = 0xFF336699;
              // For a buffer of 128 characters, 127 fits exactly with its terminator, while 128
              // and 300 fill it to the last unit and leave no terminator.
              for (const size_t length : { (size_t) 0, (size_t) 127, (size_t) 128, (size_t) 300 })
              {
                  list.text.assign (length, u'N');
                  EXPECT_EQ (listener->setChannelContextInfos (&list), kResultOk) << length;
              }
              EXPECT_EQ (listener->setChannelContextInfos (nullptr), kResultOk);
              listener->release();
              p.start (48000, 512);
              EXPECT_LE (tamlohost::peakOf (p.process (512)), 64.0);
          } },
        { "a transport that makes no sense", [] (RawInstance& p) {
              p.start (48000, 512);
              Vst::ProcessContext context {};
              // With all the flags set, the context claims that each of its fields is valid, so
              // the plug-in has no ground to skip the bad ones below.
              context.state = 0xFFFFFFFFu;
              context.sampleRate = notANumber;
              context.tempo = inf;
              context.projectTimeMusic = -inf;
              // Zero here and in the frame rate would be a divisor in bar and frame arithmetic.
              context.timeSigNumerator = 0;
              context.timeSigDenominator = 0;
              // The smallest int64 has no positive counterpart, so negating it or subtracting from
              // it overflows.
              context.projectTimeSamples = std::numeric_limits<int64>::min();
              context.frameRate.framesPerSecond = 0;
              // The block routine reads the context through the wrapper's play head.
              for (int i = 0; i < 4; ++i)
                  EXPECT_LE (tamlohost::peakOf (p.process (512, nullptr, Vst::kSample32, &context)), 64.0);
          } },
    };
    runCases (cases, [&] (RawInstance& p, const char* what) { expectHealthy (p, what); });
}
