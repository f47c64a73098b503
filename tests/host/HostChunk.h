#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// JUCE's VST3 host keeps the component state (the plug-in's own chunk: the stream that
// IComponent::setState is handed) as base64 text of the IComponent element in its XML chunk.
namespace tamlohost
{

// The plug-in's own chunk inside a host chunk; empty when there is none.
inline juce::MemoryBlock pluginChunkOf (const juce::MemoryBlock& hostChunk)
{
    juce::MemoryBlock inner;
    if (auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostChunk.getData(), (int) hostChunk.getSize()))
        if (auto* component = hostXml->getChildByName ("IComponent"))
            inner.fromBase64Encoding (component->getAllSubText());
    return inner;
}

// Replaces the component state inside a host chunk with the plug-in's own chunk bytes, as a host
// hands back what it stored.
inline juce::MemoryBlock withPluginChunk (const juce::MemoryBlock& hostChunk, const juce::MemoryBlock& inner)
{
    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostChunk.getData(), (int) hostChunk.getSize());
    auto* component = hostXml->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (inner.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (*hostXml, out);
    return out;
}

} // namespace tamlohost
