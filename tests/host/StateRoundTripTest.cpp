// The host's state chunk: saved by one instance, restored into a fresh one.
#include "HostChunk.h"
#include "HostFixture.h"

namespace
{
// Host index and normalised value; all differ from the defaults.
struct Setting
{
    int index;
    float value;
};

const Setting settings[] {
    { 0, 1.0f },    // band 1 on
    { 1, 0.25f },   // Low Shelf
    { 3, 0.3f },    // frequency
    { 4, 0.8f },    // gain
    { 5, 0.6f },    // Q
    { 19, 0.75f },  // band 4 High Cut
    { 20, 0.5f },   // Mid
    { 18, 1.0f },   // band 4 on
    { 32, 1.0f },   // band 6 Side
    { 36, 0.4f },   // output gain
    { 38, 0.0f },   // analyzer off
    { 39, 1.0f },   // gain match on
    { 43, 1.0f },   // band 4 slope 48 dB/oct
};
} // namespace

using HostedState = HostedPluginTest;

TEST_F (HostedState, ParametersSurviveSaveAndRestore)
{
    for (const auto& s : settings)
        tamlohost::setNormalised (*plugin, s.index, s.value);
    tamlohost::restartWithCurrentParameters (*plugin, sampleRate, blockSize);

    juce::MemoryBlock chunk;
    plugin->getStateInformation (chunk);
    ASSERT_GT (chunk.getSize(), 0u);

    auto fresh = tamlohost::loadPlugin (sampleRate, blockSize);
    ASSERT_NE (fresh.instance, nullptr) << fresh.error;
    auto& restored = *fresh.instance;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());

    const auto& saved = plugin->getParameters();
    const auto& loaded = restored.getParameters();
    ASSERT_EQ (loaded.size(), saved.size());
    // The plug-in keeps gain and Q on their steps, so a restored value may sit a fraction of a
    // step away from the one the host sent.
    for (int i = 0; i < saved.size(); ++i)
        EXPECT_NEAR (loaded[i]->getValue(), saved[i]->getValue(), 1.0e-4f) << "index " << i;

    // Both now sound the same from a fresh start.
    restored.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
    juce::Random random (99);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            a.setSample (ch, i, random.nextFloat() - 0.5f);
    b.makeCopyOf (a);

    plugin->releaseResources();
    plugin->prepareToPlay (sampleRate, blockSize);
    juce::MidiBuffer midi;
    plugin->processBlock (a, midi);
    restored.processBlock (b, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;

    restored.releaseResources();
}

// The plug-in's chunk as the framework lays it out ("VC2!", the text's length, the text, a zero)
// with a preset signature of 80,000 U+FEFF characters, taken as it is under the reader's
// 256 KiB. Saved, the writer escapes each into eight bytes: the instance must still save a
// chunk a fresh one takes, or the session's next load would come back as a new instance.
TEST_F (HostedState, AStateFromAChunkNearTheCapSavesToOneAFreshInstanceTakes)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ORVEK_TAMLO_STATE presetName=\"Escapes\" presetSignature=\"";
    for (int i = 0; i < 80000; ++i)
        text += "\xef\xbb\xbf";
    text += "\"><PARAM id=\"output\" value=\"7\"/></ORVEK_TAMLO_STATE>";
    juce::MemoryOutputStream inner;
    inner.writeInt (0x21324356);
    inner.writeInt ((int) text.size());
    inner.write (text.data(), text.size());
    inner.writeByte (0);

    juce::MemoryBlock hostChunk;
    plugin->getStateInformation (hostChunk);
    const auto chunk = tamlohost::withPluginChunk (hostChunk, inner.getMemoryBlock());
    plugin->setStateInformation (chunk.getData(), (int) chunk.getSize());
    const float output = plugin->getParameters()[36]->getValue();
    ASSERT_NEAR (output, 25.0f / 36.0f, 1.0e-4f) << "the chunk is taken: +7 dB";

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    auto fresh = tamlohost::loadPlugin (sampleRate, blockSize);
    ASSERT_NE (fresh.instance, nullptr) << fresh.error;
    fresh.instance->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (fresh.instance->getParameters()[36]->getValue(), output);
    fresh.instance->releaseResources();
}
