// Parameters, buses and programs as the host sees them.
#include "HostFixture.h"

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Builds a layout with exactly one bus in each direction, matching the plug-in's single input and
// output.
Layout layout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    Layout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}

// Host order, written out in full.
const char* const expectedNames[46] {
    "Band 1 Enabled", "Band 1 Filter", "Band 1 Channel", "Band 1 Frequency", "Band 1 Gain", "Band 1 Q",
    "Band 2 Enabled", "Band 2 Filter", "Band 2 Channel", "Band 2 Frequency", "Band 2 Gain", "Band 2 Q",
    "Band 3 Enabled", "Band 3 Filter", "Band 3 Channel", "Band 3 Frequency", "Band 3 Gain", "Band 3 Q",
    "Band 4 Enabled", "Band 4 Filter", "Band 4 Channel", "Band 4 Frequency", "Band 4 Gain", "Band 4 Q",
    "Band 5 Enabled", "Band 5 Filter", "Band 5 Channel", "Band 5 Frequency", "Band 5 Gain", "Band 5 Q",
    "Band 6 Enabled", "Band 6 Filter", "Band 6 Channel", "Band 6 Frequency", "Band 6 Gain", "Band 6 Q",
    "Output Gain", "Bypass", "Analyzer", "Gain Match",
    "Band 1 Cut Slope", "Band 2 Cut Slope", "Band 3 Cut Slope",
    "Band 4 Cut Slope", "Band 5 Cut Slope", "Band 6 Cut Slope",
};

// The texts stand in choice order, so their position gives the normalised value and their number
// the expected step count.
struct ChoiceCase
{
    int index;
    std::vector<juce::String> texts;
};
} // namespace

using HostedLayout = HostedPluginTest;

TEST_F (HostedLayout, ScanDescribesThePlugin)
{
    const auto& d = plugin->getPluginDescription();
    EXPECT_EQ (d.name, "VESKARO EQ TAMLO");
    EXPECT_EQ (d.manufacturerName, "VESKARO DIRADUZ");
    EXPECT_EQ (d.version, "1.0.12");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (plugin->getName(), "VESKARO EQ TAMLO");
}

TEST_F (HostedLayout, FortySixParametersInHostOrder)
{
    // The count is checked fatally first, because the loop dereferences each parameter and a
    // shorter list would give it null pointers.
    ASSERT_EQ (plugin->getParameters().size(), 46);
    for (int i = 0; i < 46; ++i)
        EXPECT_EQ (parameter (i).getName (100), expectedNames[i]) << "index " << i;
}

TEST_F (HostedLayout, HostBypassIsIndex37)
{
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // The host finds this parameter by its bypass role and not by name. Its index must agree with
    // the name table above and with the index the audio tests use.
    EXPECT_EQ (bypass->getParameterIndex(), 37);
}

TEST_F (HostedLayout, DefaultsOfSwitchesAndChoices)
{
    // Normalised defaults: bands off, Bell, Stereo, 12 dB/oct; gains at 0 dB (mid-range);
    // analyzer on, bypass and gain match off.
    for (int n = 0; n < 6; ++n)
    {
        // Each pass covers one band's block of six plus its slope: n = 5 reads 30, 31, 32 and 34,
        // then 45.
        EXPECT_EQ (parameter (6 * n).getDefaultValue(), 0.0f);
        EXPECT_EQ (parameter (6 * n + 1).getDefaultValue(), 0.0f);
        EXPECT_EQ (parameter (6 * n + 2).getDefaultValue(), 0.0f);
        // Zero decibels is the middle of -18 to +18. The tolerance allows for rounding when the
        // gain is converted to a normalised float, while the switches and choices sit on exact end
        // points.
        EXPECT_NEAR (parameter (6 * n + 4).getDefaultValue(), 0.5f, 1.0e-6f);
        EXPECT_EQ (parameter (40 + n).getDefaultValue(), 0.0f);
    }
    EXPECT_NEAR (parameter (36).getDefaultValue(), 0.5f, 1.0e-6f);
    EXPECT_EQ (parameter (37).getDefaultValue(), 0.0f);
    EXPECT_EQ (parameter (38).getDefaultValue(), 1.0f);
    EXPECT_EQ (parameter (39).getDefaultValue(), 0.0f);
}

TEST_F (HostedLayout, ChoiceTextsThroughTheHost)
{
    const std::vector<juce::String> types { "Bell", "Low Shelf", "High Shelf", "Low Cut", "High Cut" };
    const std::vector<juce::String> channels { "Stereo", "Mid", "Side" };
    const std::vector<juce::String> slopes { "12 dB/oct", "18 dB/oct", "24 dB/oct", "36 dB/oct", "48 dB/oct" };
    // The first and last band stand for the rest: filter types at 1 and 31, channels at 2 and 32,
    // slopes at 40 and 45. A shifted index block would show up at the far end.
    const ChoiceCase cases[] { { 1, types }, { 31, types }, { 2, channels }, { 32, channels },
                               { 40, slopes }, { 45, slopes } };

    for (const auto& c : cases)
    {
        // The choices spread evenly from 0 to 1, so the three channels are read at 0, 0.5 and 1
        // and the five types at 0, 0.25, 0.5, 0.75 and 1.
        const int steps = (int) c.texts.size();
        EXPECT_EQ (parameter (c.index).getNumSteps(), steps) << "index " << c.index;
        for (int k = 0; k < steps; ++k)
            EXPECT_EQ (parameter (c.index).getText ((float) k / (float) (steps - 1), 100), c.texts[(size_t) k])
                << "index " << c.index << " choice " << k;
    }
}

// The one program is checked on the raw controller (FactoryTest.cpp): JUCE's host lists
// programs only behind a program-change parameter, which a single program does not get.
TEST_F (HostedLayout, BusesMidiAndLatency)
{
    // Both counts are fatal checks, because the lines after them dereference bus 0 in each
    // direction.
    ASSERT_EQ (plugin->getBusCount (true), 1);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (mono, mono)));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (stereo, stereo)));
    // Input and output must have the same width; a mono input feeding a stereo output is refused.
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (mono, stereo)));

    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());

    // The fixture's instance arrives unprepared, so it is prepared first and the latency is read
    // in the state in which audio would run.
    plugin->prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
}
