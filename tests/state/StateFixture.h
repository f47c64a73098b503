#pragma once

#include "EngineFixture.h"
#include "engine/PresetRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamlotest
{
// Records what a host sees of parameter changes: "begin N", "value N", "end N".
struct GestureRecorder : juce::AudioProcessorListener
{
    explicit GestureRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { add ("value", index); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ("begin", index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ("end", index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void add (const char* what, int index) { events.push_back (std::string (what) + " " + std::to_string (index)); }

    juce::AudioProcessor& processor;
    std::vector<std::string> events;
};

// Host index of a parameter ID.
inline int indexOf (orvektamlo::Processor& p, const juce::String& id)
{
    return p.parameters.getParameter (id)->getParameterIndex();
}

// Everything a refused operation must leave alone, as one comparable text.
inline juce::String observableState (orvektamlo::Processor& p)
{
    juce::String s;
    for (auto* param : p.getParameters())
        s << param->getValue() << ",";
    for (int b = 0; b < orvektamlo::numBands; ++b)
        s << (p.isBandVisible (b) ? "V" : "h");
    s << "|" << p.parameters.state.getProperty ("presetName").toString()
      << "|" << p.parameters.state.getProperty ("presetSignature").toString()
      << "|" << p.undoManager.getUndoDescriptions().joinIntoString (";")
      << "|" << (p.undoManager.canRedo() ? "redo" : "-");
    return s;
}

// A fresh folder under the test output directory, removed afterwards.
struct TempFolder
{
    TempFolder()
    {
        const auto base = juce::SystemStats::getEnvironmentVariable ("TAMLO_TEST_OUTPUT", juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
        // ctest runs tests as parallel processes: a random name keeps their folders apart.
        folder = juce::File (base).getChildFile ("state-" + juce::String::toHexString (juce::Random().nextInt64()));
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::File folder;
};

// Values pass through their parameters' normalised ranges, so frequency and Q come back within rounding.
inline void expectBand (const orvektamlo::BandSettings& actual, const orvektamlo::BandSettings& expected, const std::string& what = {})
{
    EXPECT_EQ (actual.enabled, expected.enabled) << what;
    EXPECT_EQ (actual.type, expected.type) << what;
    EXPECT_EQ (actual.channel, expected.channel) << what;
    EXPECT_NEAR (actual.hz, expected.hz, expected.hz * 1e-5f) << what;
    EXPECT_NEAR (actual.gain, expected.gain, 1e-5f) << what;
    EXPECT_NEAR (actual.q, expected.q, 1e-5f) << what;
    EXPECT_EQ (actual.slope, expected.slope) << what;
}

// Stores exact values into every band so texts derived from them are known in advance.
inline void setExactDefaults (orvektamlo::Processor& p)
{
    for (int b = 0; b < orvektamlo::numBands; ++b)
    {
        setRaw (p, bandId (b, "hz"), orvektamlo::bandDefaultFrequencies[b]);
        setRaw (p, bandId (b, "q"), orvektamlo::defaultQ);
    }
}

inline juce::File goldenFile (const char* name)
{
    return juce::File (TAMLO_STATE_GOLDEN_DIR).getChildFile (name);
}
} // namespace tamlotest
