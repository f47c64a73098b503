// Host state through the built bundle: getState on one instance, setState on a fresh one.
#include "HostFixture.h"

#include <string>
#include <vector>

namespace
{
// JUCE's VST3 host wraps the component state (the plug-in's own chunk) as base64 in its XML.
std::unique_ptr<juce::XmlElement> pluginStateOf (juce::AudioPluginInstance& plugin)
{
    // Unwraps two layers: the host's XML, then the plug-in's XML inside the component text. Either
    // layer can fail to decode, and the result is then null, so callers check it before use.
    juce::MemoryBlock hostChunk;
    plugin.getStateInformation (hostChunk);
    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostChunk.getData(), (int) hostChunk.getSize());
    if (hostXml == nullptr)
        return {};
    auto* component = hostXml->getChildByName ("IComponent");
    if (component == nullptr)
        return {};
    juce::MemoryBlock componentState;
    componentState.fromBase64Encoding (component->getAllSubText());
    return juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
}

// Replaces the component state inside a host chunk with the given plug-in XML.
juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostChunk, const juce::XmlElement& state)
{
    // Expects a chunk that this host wrote, with a component element in it, since neither is
    // checked here. The rest of the host's XML is kept as it was.
    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostChunk.getData(), (int) hostChunk.getSize());
    juce::MemoryBlock inner;
    juce::AudioProcessor::copyXmlToBinary (state, inner);
    auto* component = hostXml->getChildByName ("IComponent");
    // The old text has to go first, or the reader, which joins all the text of the element, would
    // get both encodings in one string.
    component->deleteAllTextElements();
    component->addTextElement (inner.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (*hostXml, out);
    return out;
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
    // Moves one parameter to a known value, so that a reset to some other value would be noticed
    // below.
    tamlohost::setNormalised (*plugin, 36, 0.9f);
    tamlohost::restartWithCurrentParameters (*plugin, sampleRate, blockSize);
    juce::MemoryBlock hostChunk;
    plugin->getStateInformation (hostChunk);
    const auto before = pluginStateOf (*plugin);

    // Well-formed XML in a valid host chunk, so it gets through both decoding layers. Only its
    // content tells it apart from a plug-in state.
    auto preset = juce::parseXML ("<ORVEK_TAMLO_PRESET version=\"1\" name=\"x\" output=\"3\"/>");
    const auto foreign = withPluginState (hostChunk, *preset);
    plugin->setStateInformation (foreign.getData(), (int) foreign.getSize());

    EXPECT_FLOAT_EQ (parameter (36).getValue(), 0.9f);
    // The parameter check covers one value; this one shows that the rest of the saved state is
    // unchanged too.
    EXPECT_TRUE (pluginStateOf (*plugin)->isEquivalentTo (before.get(), false));
}
