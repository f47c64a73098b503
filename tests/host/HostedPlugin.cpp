/*
 * Loads the built VST3 module through JUCE's format manager and drives the resulting instance for
 * the tests. The path derived from the binary is scanned, and the first description found becomes
 * an instance. Values set on its parameters reach the processor with the next block, which is why
 * the restart runs a silent one between two preparations.
 */
#include "HostedPlugin.h"
#include "PluginModule.h"

namespace tamlohost
{

juce::String pluginPath()
{
    const juce::File binary { juce::String (moduleBinaryPath()) };
#ifdef _WIN32
    // JUCE 7's Windows host opens the DLL itself, not the bundle folder around it.
    return binary.getFullPathName();
#else
    // <bundle>.vst3/Contents/x86_64-linux/<name>.so
    return binary.getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
#endif
}

LoadResult loadPlugin (double sampleRate, int blockSize)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : formats.getFormats())
        if (format->getName() == "VST3")
            format->findAllTypesForFile (found, pluginPath());

    LoadResult result;
    if (found.isEmpty())
    {
        result.error = "no VST3 plug-in found at " + pluginPath();
        return result;
    }

    // JUCE writes its message into the result's error by reference. The check below fills in a
    // text if it stays empty, so a null instance comes with an explanation.
    result.instance = formats.createPluginInstance (*found.getFirst(), sampleRate, blockSize, result.error);
    if (result.instance == nullptr && result.error.isEmpty())
        result.error = "createPluginInstance returned nothing";
    return result;
}

bool setNormalised (juce::AudioPluginInstance& plugin, int index, float value)
{
    auto* parameter = plugin.getParameters()[index];
    if (parameter == nullptr)
        return false;

    parameter->beginChangeGesture();
    parameter->setValue (value);
    parameter->endChangeGesture();
    return true;
}

void restartWithCurrentParameters (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
{
    plugin.prepareToPlay (sampleRate, blockSize);

    // Processing is done in place, so the buffer needs room for the larger of the input and output
    // channel counts.
    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> silence (channels, blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (silence, midi);

    plugin.releaseResources();
    plugin.prepareToPlay (sampleRate, blockSize);
}

} // namespace tamlohost
