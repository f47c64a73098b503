// Host state through the built bundle: getState on one instance, setState on a fresh one.
#include "HostChunk.h"
#include "HostFixture.h"
#include "tests/support/HostileInputs.h"

#include <string>
#include <vector>

namespace
{
// JUCE's VST3 host wraps the component state (the plug-in's own chunk) as base64 in its XML.
std::unique_ptr<juce::XmlElement> pluginStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostChunk;
    plugin.getStateInformation (hostChunk);
    const auto componentState = tamlohost::pluginChunkOf (hostChunk);
    return juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
}

// The same with the given plug-in XML.
juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostChunk, const juce::XmlElement& state)
{
    juce::MemoryBlock inner;
    juce::AudioProcessor::copyXmlToBinary (state, inner);
    return tamlohost::withPluginChunk (hostChunk, inner);
}

// Parameter 36 moved away from its default as host automation moves it, and the host chunk the
// instance then saves.
juce::MemoryBlock savedWithParameterMoved (juce::AudioPluginInstance& plugin)
{
    tamlohost::setNormalised (plugin, 36, 0.9f);
    tamlohost::restartWithCurrentParameters (plugin, 48000.0, 512);
    juce::MemoryBlock hostChunk;
    plugin.getStateInformation (hostChunk);
    return hostChunk;
}

// The begin and the end of a gesture each count, so one complete gesture adds two and a lone begin
// or end still shows.
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++values; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }
    int values = 0, gestures = 0;
};

// These are compared as strings, and an attribute missing on both sides reads as empty twice and
// would pass. The test therefore also checks some of them against literal values.
const char* const savedAttributes[] { "visible0", "visible1", "visible2", "visible3", "visible4", "visible5",
                                      "presetName", "presetSignature", "editorWidth", "editorHeight",
                                      "editorSelected", "autoCard", "showBandControls", "showBandBar",
                                      "analyzerTilt" };
} // namespace

using HostedStateRoundTrip = HostedPluginTest;

TEST_F (HostedStateRoundTrip, FreshInstanceRestoresAllParametersAndTheChunk)
{
    // Every parameter away from its default, as host automation sets it.
    for (int i = 0; i < plugin->getParameters().size(); ++i)
    {
        auto& p = parameter (i);
        const int steps = p.getNumSteps();
        // Parameters with 2 to 99 steps go to the top of their range. The others get a value that
        // depends on the index, such as 0.66 for parameter 36, so values restored to the wrong
        // parameter would show. If the default already equals the chosen value, 0 is used instead.
        const float v = steps > 1 && steps < 100 ? 1.0f : 0.3f + 0.01f * (float) i;
        tamlohost::setNormalised (*plugin, i, p.getDefaultValue() == v ? 0.0f : v);
    }
    tamlohost::restartWithCurrentParameters (*plugin, sampleRate, blockSize);

    // Visibility, preset and editor settings travel inside the plug-in's own state.
    juce::MemoryBlock hostChunk;
    plugin->getStateInformation (hostChunk);
    auto state = pluginStateOf (*plugin);
    ASSERT_NE (state, nullptr);
    state->setAttribute ("visible1", "1");
    state->setAttribute ("visible4", "1");
    state->setAttribute ("presetName", "Hosted & Restored");
    state->setAttribute ("editorWidth", 1300);
    // Deliberately out of range: the instance is expected to save 900 instead.
    state->setAttribute ("editorHeight", 2000);
    state->setAttribute ("editorSelected", 3);
    state->setAttribute ("autoCard", "0");
    state->setAttribute ("showBandControls", "1");
    state->setAttribute ("showBandBar", "1");
    state->setAttribute ("analyzerTilt", "1");
    const auto edited = withPluginState (hostChunk, *state);
    plugin->setStateInformation (edited.getData(), (int) edited.getSize());

    // Read back from the plug-in after the edit, so the fresh instance gets a state that the
    // plug-in wrote itself and not the hand-edited one.
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto savedState = pluginStateOf (*plugin);
    ASSERT_NE (savedState, nullptr);
    EXPECT_EQ (savedState->getStringAttribute ("editorHeight"), "900") << "clamped on the way in";

    auto fresh = tamlohost::loadPlugin (sampleRate, blockSize);
    ASSERT_NE (fresh.instance, nullptr) << fresh.error;
    GestureCounter host;
    // Listens only while the state is restored, so nothing from loading is counted. It is removed
    // before the counter goes out of scope.
    fresh.instance->addListener (&host);
    fresh.instance->setStateInformation (saved.getData(), (int) saved.getSize());
    fresh.instance->removeListener (&host);

    const auto& before = plugin->getParameters();
    const auto& after = fresh.instance->getParameters();
    // Pins the number of parameters, so adding or removing one means changing this value too.
    ASSERT_EQ (after.size(), 46);
    for (int i = 0; i < before.size(); ++i)
        EXPECT_FLOAT_EQ (after[i]->getValue(), before[i]->getValue()) << "parameter " << i;
    EXPECT_EQ (host.gestures, 0) << "restoring the state makes no change gestures";

    const auto restoredState = pluginStateOf (*fresh.instance);
    ASSERT_NE (restoredState, nullptr);
    for (auto* name : savedAttributes)
        EXPECT_EQ (restoredState->getStringAttribute (name), savedState->getStringAttribute (name)) << name;
    EXPECT_EQ (restoredState->getStringAttribute ("visible4"), "1");
    EXPECT_EQ (restoredState->getStringAttribute ("presetName"), "Hosted & Restored");
    EXPECT_EQ (restoredState->getStringAttribute ("editorWidth"), "1300");

    // Compares the whole tree, including attributes outside the list above. Passing false makes
    // the order of the attributes count as well.
    EXPECT_TRUE (pluginStateOf (*fresh.instance)->isEquivalentTo (savedState.get(), false));
    fresh.instance->releaseResources();
}

TEST_F (HostedStateRoundTrip, ForeignOrBrokenChunksLeaveTheInstanceAlone)
{
    const auto hostChunk = savedWithParameterMoved (*plugin);
    const auto before = pluginStateOf (*plugin);

    auto preset = juce::parseXML ("<ORVEK_TAMLO_PRESET version=\"1\" name=\"x\" output=\"3\"/>");
    const auto foreign = withPluginState (hostChunk, *preset);
    plugin->setStateInformation (foreign.getData(), (int) foreign.getSize());

    EXPECT_FLOAT_EQ (parameter (36).getValue(), 0.9f);
    EXPECT_TRUE (pluginStateOf (*plugin)->isEquivalentTo (before.get(), false));
}

namespace
{
// The framework's wrapper around a text: "VC2!", the length, the text, a zero byte.
juce::MemoryBlock wrapped (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

const std::string stateRoot = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ORVEK_TAMLO_STATE";

std::string repeated (const std::string& s, int times)
{
    std::string out;
    out.reserve (s.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}
} // namespace

// Chunks that once hung the host (an overlong "<?"), overflowed its stack (nesting through
// overlong "<"), held it for seconds (100,000 attributes) or would have stored text that the next
// load refuses: each is refused whole and quickly, and the instance keeps its state. The program
// runs with a 1 MiB main-thread stack, as a Windows host's.
TEST_F (HostedStateRoundTrip, HostileChunksAreRefusedWholeWithinBounds)
{
    const auto hostChunk = savedWithParameterMoved (*plugin);
    const auto before = pluginStateOf (*plugin);
    ASSERT_NE (before, nullptr);

    const std::string param = "<PARAM id=\"output\" value=\"7\"/>";
    std::vector<std::pair<juce::String, juce::MemoryBlock>> cases {
        { "nesting through overlong '<' (400 KB)",
          wrapped (stateRoot + ">" + repeated ("\xc0\xbcn>", 100000) + "</ORVEK_TAMLO_STATE>") },
        { "nesting through three-byte '<'", wrapped (stateRoot + ">" + repeated ("\xe0\x80\xbcn>", 50000)) },
        { "a surrogate half by reference", wrapped (stateRoot + " presetName=\"&#xD800;\">" + param + "</ORVEK_TAMLO_STATE>") },
        { "a character past U+10FFFF by reference", wrapped (stateRoot + " presetName=\"&#x7FFFFFFF;\">" + param + "</ORVEK_TAMLO_STATE>") },
        { "more attributes on the root than a state has", wrapped (stateRoot + repeated (" a=\"1\"", 100) + ">" + param + "</ORVEK_TAMLO_STATE>") },
        { "more elements than a state has", wrapped (stateRoot + ">" + repeated (param, 2000) + "</ORVEK_TAMLO_STATE>") },
        { "a chunk over 256 KiB", wrapped (stateRoot + ">" + param + "<!--" + std::string (300000, 'x') + "--></ORVEK_TAMLO_STATE>") },
    };
    for (const auto& [name, bytes] : tamlotest::findingsMatching ("*.state.bin;state-attrs-*"))
        cases.emplace_back (name, juce::MemoryBlock (bytes.data(), bytes.size()));
    ASSERT_GE (cases.size(), 9u);

    for (const auto& [what, inner] : cases)
    {
        SCOPED_TRACE (what);
        const auto chunk = tamlohost::withPluginChunk (hostChunk, inner);
        {
            const tamlotest::Watchdog bound (("restoring: " + what).toStdString(), 60);
            plugin->setStateInformation (chunk.getData(), (int) chunk.getSize());
        }
        EXPECT_FLOAT_EQ (parameter (36).getValue(), 0.9f);
        const auto after = pluginStateOf (*plugin);
        ASSERT_NE (after, nullptr);
        EXPECT_TRUE (after->isEquivalentTo (before.get(), false));
    }
}

// A preset name is as long as a preset file's can be, however long the chunk's: it is shown,
// painted and saved back with every state.
TEST_F (HostedStateRoundTrip, ChunkPresetNameIsCutAsAPresetFileNameIs)
{
    juce::MemoryBlock hostChunk;
    plugin->getStateInformation (hostChunk);
    auto state = pluginStateOf (*plugin);
    ASSERT_NE (state, nullptr);

    const auto longName = "Vocal " + juce::String::repeatedString ("x", 200000);
    state->setAttribute ("presetName", longName);
    const auto edited = withPluginState (hostChunk, *state);
    plugin->setStateInformation (edited.getData(), (int) edited.getSize());

    const auto restored = pluginStateOf (*plugin);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getStringAttribute ("presetName"), longName.substring (0, 80));
}

// The signature is cut too. Saved, each character the writer escapes takes up to ten bytes
// (U+FEFF, three, becomes "&#65279;"), so a chunk near the cap once saved to one past it, and
// the session's next load refused the instance's state whole.
TEST_F (HostedStateRoundTrip, AStateRestoredFromAChunkNearTheCapRestoresAgain)
{
    const auto hostChunk = savedWithParameterMoved (*plugin);
    const std::string param = "<PARAM id=\"output\" value=\"7\"/>";
    const auto inner = wrapped (stateRoot + " presetName=\"Escapes\" presetSignature=\"" + repeated ("\xef\xbb\xbf", 80000)
                                + "\">" + param + "</ORVEK_TAMLO_STATE>");
    const auto chunk = tamlohost::withPluginChunk (hostChunk, inner);
    plugin->setStateInformation (chunk.getData(), (int) chunk.getSize());
    ASSERT_EQ (pluginStateOf (*plugin)->getStringAttribute ("presetName"), "Escapes");

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    plugin->setStateInformation (hostChunk.getData(), (int) hostChunk.getSize());
    ASSERT_NE (pluginStateOf (*plugin)->getStringAttribute ("presetName"), "Escapes");
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());

    const auto restored = pluginStateOf (*plugin);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getStringAttribute ("presetName"), "Escapes");
    ASSERT_NE (restored->getChildByAttribute ("id", "output"), nullptr);
    EXPECT_DOUBLE_EQ (restored->getChildByAttribute ("id", "output")->getDoubleAttribute ("value"), 7.0);
}
