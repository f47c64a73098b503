#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace orvektamlo
{
class Processor;

// The plug-in's window.
class Editor : public juce::AudioProcessorEditor
{
public:
    using UrlOpener = std::function<void (const juce::URL&)>;

    explicit Editor (Processor& processor, UrlOpener openUrl = defaultUrlOpener());
    ~Editor() override;

    void paint (juce::Graphics&) override;

    static UrlOpener defaultUrlOpener();

private:
    Processor& processor;
    UrlOpener openUrl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace orvektamlo
