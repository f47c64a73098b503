#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The built plug-in loaded through JUCE's VST3 hosting, as a DAW would load it.
// Everything here runs on the message thread, with a live JUCE message manager
// (programs made with tamlo_add_host_test get one from HostTestMain.cpp).
namespace tamlohost
{

// What JUCE's VST3 format is given: the bundle folder on Linux, the inner DLL on Windows.
juce::String pluginPath();

struct LoadResult
{
    std::unique_ptr<juce::AudioPluginInstance> instance; // null on failure
    juce::String error;
};

// Scans the built module and instantiates its audio component. The instance is not prepared.
LoadResult loadPlugin (double sampleRate = 48000.0, int blockSize = 512);

// Sets a hosted parameter by host index to a normalised value, as host automation does;
// false when there is no such parameter.
bool setNormalised (juce::AudioPluginInstance& plugin, int index, float value);

// Re-prepares the instance so that it starts from scratch with the current parameter values:
// one block delivers pending parameter changes, then the plug-in is released and prepared again.
void restartWithCurrentParameters (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize);

} // namespace tamlohost
