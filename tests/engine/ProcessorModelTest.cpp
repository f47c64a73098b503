/*
 * Builds processors without a host and checks what they expose: start values, parameter order and
 * ranges, band settings, and the conversion of numbers and text. Values go in through the raw
 * parameter store, the normalised parameter interface or the state tree, and are read back to see
 * what became of them. The analyzer ring is filled and drained on its own, and memory alignment is
 * checked for both stack and heap objects. Each test makes its own objects, so none depends on
 * another having run.
 */
#include "EngineFixture.h"
#include "support/HostileInputs.h"

#include <gtest/gtest.h>

#include <limits>


using namespace orvektamlo;
using namespace tamlotest;

namespace
{
// NaN compares unequal even to itself, so it serves here as an input and not as an expected value.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
} // namespace

TEST (ProcessorModel, NewInstanceShowsNothingAndHasNothingToUndo)
{
    Processor p;
    // Visible and enabled are separate things: the first is read from a property of the state
    // tree, the second from a parameter. Both start off in every slot.
    for (int b = 0; b < numBands; ++b)
    {
        EXPECT_FALSE (p.isBandVisible (b));
        EXPECT_FALSE (p.getBandSettings (b).enabled);
    }
    EXPECT_EQ (p.parameters.state.getType().toString(), "ORVEK_TAMLO_STATE");
    EXPECT_EQ (p.parameters.state.getProperty ("presetName").toString(), "Init");
    // Setting up the start values must not count as an edit, or the first undo would step back
    // behind the initial state.
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_FALSE (p.undoManager.canRedo());
    EXPECT_EQ (p.editorWidth.load(), 940);
    EXPECT_EQ (p.editorHeight.load(), 600);
    EXPECT_EQ (p.editorSelected.load(), 0);
    EXPECT_EQ (p.themeIndex.load(), -1);
    EXPECT_TRUE (p.autoCard.load());
    EXPECT_FALSE (p.showBandControls.load());
    EXPECT_FALSE (p.showBandBar.load());
    EXPECT_TRUE (p.analyzerTilt.load());
    EXPECT_FALSE (p.analyzerActive.load());
    // Nothing has prepared the processor for playback here, so this is the rate readers get until
    // then.
    EXPECT_EQ (p.currentSampleRate.load(), 48000.0);
    EXPECT_EQ (p.getName(), "VESKARO EQ TAMLO");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getLatencySamples(), 0);
}

TEST (ProcessorModel, ParametersComeInHostOrder)
{
    Processor p;
    const auto& params = p.getParameters();
    // Six bands of six parameters, four global ones and six slopes make 46. This is an assert
    // because the loop below reads the list by index.
    ASSERT_EQ (params.size(), 46);

    juce::StringArray ids, names;
    for (int n = 1; n <= 6; ++n)
    {
        const juce::String b = "band" + juce::String (n) + "_", name = "Band " + juce::String (n) + " ";
        ids.addArray ({ b + "enabled", b + "type", b + "channel", b + "hz", b + "gain", b + "q" });
        names.addArray ({ name + "Enabled", name + "Filter", name + "Channel", name + "Frequency", name + "Gain", name + "Q" });
    }
    ids.addArray ({ "output", "bypass", "analyzer", "gainMatch" });
    names.addArray ({ "Output Gain", "Bypass", "Analyzer", "Gain Match" });
    // The slopes follow the global parameters instead of sitting in their band's block: band 1's
    // slope is at index 40, band 6's at 45. A host that addresses parameters by position depends
    // on this order.
    for (int n = 1; n <= 6; ++n)
    {
        ids.add ("band" + juce::String (n) + "_slope");
        names.add ("Band " + juce::String (n) + " Cut Slope");
    }

    for (int i = 0; i < 46; ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID, ids[i]) << "index " << i;
        EXPECT_EQ (withId->getName (100), names[i]) << "index " << i;
        // JUCE uses the version hint when it orders Audio Unit parameters, so changing it can move
        // them in such hosts.
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_TRUE (withId->getLabel().isEmpty());
    }
    // The band blocks fill indices 0 to 35 and the output gain takes 36, which puts the bypass at
    // 37.
    EXPECT_EQ (p.getBypassParameter(), params[37]);
}

TEST (ProcessorModel, RangesDefaultsAndSkews)
{
    Processor p;
    auto range = [&] (const juce::String& id) { return p.parameters.getParameterRange (id); };
    // getDefaultValue() returns a position from 0 to 1, so it is converted back to compare in Hz,
    // dB or Q.
    auto def = [&] (const juce::String& id) {
        auto* param = p.parameters.getParameter (id);
        return param->convertFrom0to1 (param->getDefaultValue());
    };

    const float defaults[] { 60.0f, 180.0f, 600.0f, 1800.0f, 5500.0f, 14000.0f };
    for (int b = 0; b < numBands; ++b)
    {
        EXPECT_FLOAT_EQ (def (bandId (b, "hz")), defaults[b]);
        // Declared as 1/sqrt 2, the default lands on the 0.001 step nearest to it.
        EXPECT_FLOAT_EQ (def (bandId (b, "q")), 0.707f);
        EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue (bandId (b, "q"))->load(), 0.707f);
        EXPECT_EQ (def (bandId (b, "gain")), 0.0f);
        EXPECT_EQ (def (bandId (b, "enabled")), 0.0f);
        EXPECT_EQ (def (bandId (b, "slope")), 0.0f);
    }

    // The skew puts 1 kHz at the middle of the control. In a linear range from 20 to 20000 Hz the
    // middle would be 10010 Hz.
    EXPECT_NEAR (range ("band1_hz").convertFrom0to1 (0.5f), 1000.0f, 0.05f);
    EXPECT_NEAR (range ("band1_q").convertFrom0to1 (0.5f), 1.0f, 1e-4f);
    EXPECT_EQ (range ("band1_hz").start, 20.0f);
    EXPECT_EQ (range ("band1_hz").end, 20000.0f);
    EXPECT_EQ (range ("band1_hz").interval, 0.0f);
    EXPECT_EQ (range ("band1_gain").interval, 0.01f);
    EXPECT_EQ (range ("band1_q").interval, 0.001f);
    EXPECT_EQ (range ("output").start, -18.0f);
    EXPECT_EQ (range ("output").end, 18.0f);
    EXPECT_EQ (def ("analyzer"), 1.0f);
    EXPECT_EQ (def ("bypass"), 0.0f);
    EXPECT_EQ (def ("gainMatch"), 0.0f);

    auto* type = dynamic_cast<juce::AudioParameterChoice*> (p.parameters.getParameter ("band3_type"));
    auto* slope = dynamic_cast<juce::AudioParameterChoice*> (p.parameters.getParameter ("band3_slope"));
    ASSERT_NE (type, nullptr);
    ASSERT_NE (slope, nullptr);
    // A choice parameter's value is the position in this list, so swapping two names would give
    // existing values another meaning: index 3 has to stay Low Cut.
    EXPECT_EQ (type->choices, juce::StringArray ({ "Bell", "Low Shelf", "High Shelf", "Low Cut", "High Cut" }));
    EXPECT_EQ (slope->choices, juce::StringArray ({ "12 dB/oct", "18 dB/oct", "24 dB/oct", "36 dB/oct", "48 dB/oct" }));
}

TEST (ProcessorModel, BandSnapshotsAreSanitised)
{
    // Finite values are clamped to the range, and choices also lose their fraction, so type 3.9
    // becomes 3. NaN and infinity give the default instead, which is why an infinite hz on band 0
    // reads 60 and not 20000. A NaN q gives defaultQ itself, not the stepped 0.707 of the
    // parameter. Enabled needs more than 0.5; exactly 0.5 is still off.
    struct Case { const char* word; float raw; int band; float expected; };
    const Case cases[] {
        { "hz", notANumber, 4, 5500.0f },      // the band's own default, not 1000
        { "hz", infinity, 0, 60.0f },
        { "hz", 5.0f, 2, 20.0f },
        { "hz", 30000.0f, 2, 20000.0f },
        { "type", 3.9f, 1, 3.0f },
        { "type", 7.0f, 1, 4.0f },
        { "type", -1.0f, 1, 0.0f },
        { "type", notANumber, 1, 0.0f },
        { "channel", 2.7f, 3, 2.0f },
        { "channel", 9.0f, 3, 2.0f },
        { "slope", 4.5f, 5, 4.0f },
        { "slope", -infinity, 5, 0.0f },
        { "q", 0.05f, 0, 0.1f },
        { "q", 40.0f, 0, 12.0f },
        { "q", notANumber, 0, defaultQ },
        { "gain", -30.0f, 3, -18.0f },
        { "gain", notANumber, 3, 0.0f },
        { "enabled", 0.6f, 2, 1.0f },
        { "enabled", 0.5f, 2, 0.0f },
        { "enabled", notANumber, 2, 0.0f },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case keeps one raw value from affecting the next.
        Processor p;
        setRaw (p, bandId (c.band, c.word), c.raw);
        const auto s = p.getBandSettings (c.band);
        const juce::String word (c.word);
        // Brings the int and bool fields to float so one comparison serves all cases. A word that
        // matches none of the names is read as enabled.
        const float got = word == "hz" ? s.hz : word == "q" ? s.q : word == "gain" ? s.gain
                        : word == "type" ? (float) s.type : word == "channel" ? (float) s.channel
                        : word == "slope" ? (float) s.slope : (s.enabled ? 1.0f : 0.0f);
        EXPECT_EQ (got, c.expected) << c.word << " raw " << c.raw;
    }
}

TEST (ProcessorModel, VisibilityIndexIsTheSlotNotTheBandNumber)
{
    Processor p;
    // Slots count from 0, so visible3 belongs to the fourth band. Both neighbours are checked to
    // catch an index that is off by one in either direction. The null argument means that no undo
    // manager records the write.
    p.parameters.state.setProperty ("visible3", true, nullptr);
    EXPECT_TRUE (p.isBandVisible (3));
    EXPECT_FALSE (p.isBandVisible (2));
    EXPECT_FALSE (p.isBandVisible (4));
    p.parameters.state.removeProperty ("visible3", nullptr);
    EXPECT_FALSE (p.isBandVisible (3)) << "a missing property reads as hidden";
}

TEST (AnalyzerRing, HoldsAtMost8191FramesAndResumesAfterReading)
{
    // The ring holds thousands of frames, so it is kept on the heap and off the test's stack.
    auto fifo = std::make_unique<AnalyzerFifo>();
    AnalyzerFrame frame;
    int accepted = 0;
    for (int i = 0; i < 9000; ++i)
    {
        // Numbering the frames shows later which ones were kept and in what order. Frames 0 to
        // 8190 fit, and the other 809 are refused.
        frame.values[2] = (float) i;
        accepted += fifo->push (frame) ? 1 : 0;
    }
    EXPECT_EQ (accepted, 8191);
    EXPECT_EQ (fifo->numReady(), 8191);

    std::vector<float> seen;
    fifo->drain ([&] (const AnalyzerFrame& f) { seen.push_back (f.values[2]); });
    ASSERT_EQ (seen.size(), 8191u);
    EXPECT_EQ (seen.front(), 0.0f);
    EXPECT_EQ (seen.back(), 8190.0f) << "the frames that did not fit were dropped, not overwritten";

    // Draining has made room again. The list must hold this one frame and nothing else, so frames
    // already read do not come back.
    frame.values[2] = 42.0f;
    EXPECT_TRUE (fifo->push (frame));
    seen.clear();
    fifo->drain ([&] (const AnalyzerFrame& f) { seen.push_back (f.values[2]); });
    EXPECT_EQ (seen, std::vector<float> { 42.0f });
}

TEST (AnalyzerRing, IndicesStartTheirOwnCacheLines)
{
    Processor p;
    auto addr = [] (const void* ptr) { return reinterpret_cast<std::uintptr_t> (ptr); };
    // The members can only keep their alignment if the object starts on a 64-byte boundary itself.
    EXPECT_EQ (addr (&p) % 64, 0u);
    // With both indices on one cache line, each write to one would take the line away from the
    // thread using the other. Dividing an address by 64 gives its line number, which is how the
    // last check tells them apart.
    EXPECT_EQ (addr (&p.analyzerFifo.writeIndex) % 64, 0u);
    EXPECT_EQ (addr (&p.analyzerFifo.readIndex) % 64, 0u);
    EXPECT_EQ (addr (&p.analyzerActive) % 64, 0u);
    EXPECT_NE (addr (&p.analyzerFifo.writeIndex) / 64, addr (&p.analyzerFifo.readIndex) / 64);
}

TEST (PluginEntry, CreatesAlignedProcessors)
{
    for (int i = 0; i < 8; ++i)
    {
        // The function hands over a raw pointer that the caller owns, so it goes straight into a
        // unique_ptr.
        std::unique_ptr<juce::AudioProcessor> p (createPluginFilter());
        ASSERT_NE (dynamic_cast<Processor*> (p.get()), nullptr);
        // Ordinary heap memory may be aligned to less than 64 bytes, so the class's own alignment
        // has to reach the allocation too.
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p.get()) % 64, 0u);
    }
}

// A value the processor holds maps to a normalised value and back onto itself exactly, defaults
// included, so restoring a value never reads as a change.
TEST (ProcessorModel, FrequencyAndQSurviveTheNormalisedRoundTrip)
{
    Processor p;
    struct Case { int band; const char* word; float expectedDefault; };
    for (const auto& c : { Case { 0, "hz", 60.0f }, Case { 4, "hz", 5500.0f }, Case { 5, "hz", 14000.0f },
                           Case { 2, "q", 0.707f } })
    {
        auto* param = p.parameters.getParameter (bandId (c.band, c.word));
        const float held = p.parameters.getRawParameterValue (bandId (c.band, c.word))->load();
        EXPECT_FLOAT_EQ (held, c.expectedDefault) << c.word;
        // Compared exactly, because a difference in the last bit would already look like a changed
        // value.
        EXPECT_EQ (param->convertFrom0to1 (param->convertTo0to1 (held)), held) << c.word;
    }

    for (const char* word : { "hz", "q" })
    {
        auto* param = p.parameters.getParameter (bandId (0, word));
        for (int i = 0; i <= 1000; ++i)
        {
            // Starts from a converted value, which already lies on the parameter's grid. An
            // arbitrary number would be rounded on its first trip and could not come back
            // unchanged.
            const float held = param->convertFrom0to1 ((float) i / 1000.0f);
            float value = held;
            // Going round four times lets a small error that adds up show itself.
            for (int trip = 0; trip < 4; ++trip)
                value = param->convertFrom0to1 (param->convertTo0to1 (value));
            ASSERT_EQ (value, held) << word << " at " << i;
        }
    }

    // Six significant digits are kept: finer than anyone can hear or set.
    setParam (p, bandId (0, "hz"), 1234.5678f);
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue (bandId (0, "hz"))->load(), 1234.57f);
    // The frequency stays continuous for the host; Q keeps its 0.001 step.
    EXPECT_EQ (p.parameters.getParameterRange (bandId (0, "hz")).interval, 0.0f);
    EXPECT_EQ (p.parameters.getParameterRange (bandId (0, "q")).interval, 0.001f);
}

// Hosts hand typed text to the parameters (VST3's getParamValueByString). Text the framework's
// readers overflow on or negate INT_MIN for reads as 0 like any other text without a number,
// NaN too; what they read safely is unchanged.
TEST (ProcessorModel, ParameterTextsAreReadSafely)
{
    Processor p;
    // getValueForText() returns a normalised position, so the expected values below are positions
    // from 0 to 1 as well.
    const auto normalisedOf = [&p] (const char* id, const juce::String& text) {
        return p.parameters.getParameter (id)->getValueForText (text);
    };
    // Reading as 0 means the parameter's value 0, clamped to its range. For the output that is 18
    // / 36 = 0.5, while 0 Hz lies below the 20 Hz start and gives position 0.
    const auto zeroOf = [&p] (const char* id) { return p.parameters.getParameter (id)->convertTo0to1 (0.0f); };

    // 12345678901 does not fit a 32-bit int, and -2147483648 has no positive counterpart in one.
    juce::StringArray hostile { "1e99999999999", "-1.5E+123456", "nan", "12345678901", "-2147483648" };
    // The byte count is passed along, so the text needs no terminator.
    for (const auto& [name, bytes] : findingsStartingWith ("typed-"))
        hostile.add (juce::String::fromUTF8 (bytes.data(), (int) bytes.size()));
    for (const auto& text : hostile)
        for (const auto* id : { "band1_hz", "band2_gain", "band3_q", "output" })
            EXPECT_FLOAT_EQ (normalisedOf (id, text), zeroOf (id)) << id << " " << text;

    // Neither the plus sign nor the unit gets in the way: 0.5 + 3.5 / 36 is about 0.597.
    EXPECT_FLOAT_EQ (normalisedOf ("output", "+3.5 dB"), zeroOf ("output") + 3.5f / 36.0f);
    // 1000 is far above the 18 dB end of the range, so the position is 1.
    EXPECT_FLOAT_EQ (normalisedOf ("output", "1e3"), 1.0f) << "clamped";
    EXPECT_FLOAT_EQ (normalisedOf ("band1_hz", "-inf"), 0.0f) << "clamped";

    // Bools: words first, then the number; a wrapped number is not one.
    const std::pair<const char*, float> bools[] {
        { "On", 1.0f }, { "yes", 1.0f }, { "TRUE", 1.0f }, { "off", 0.0f }, { "No", 0.0f }, { "false", 0.0f },
        { "1", 1.0f }, { "-3", 1.0f }, { "0", 0.0f }, { "abc", 0.0f },
        { "4294967297", 0.0f }, { "-2147483648", 0.0f }, { "99999999999", 0.0f },
    };
    // Any other non-zero number counts as on, hence -3. 4294967297 is 2^32 + 1 and would wrap to 1
    // in 32 bits, switching the parameter on, so it has to read as off.
    for (const auto* id : { "bypass", "analyzer", "gainMatch", "band4_enabled" })
        for (const auto& [text, expected] : bools)
            EXPECT_EQ (normalisedOf (id, text), expected) << id << " " << text;
}
