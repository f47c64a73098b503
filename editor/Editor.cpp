#include "Editor.h"
#include "engine/Processor.h"

namespace orvektamlo
{
Editor::Editor (Processor& p, UrlOpener opener)
    : juce::AudioProcessorEditor (p), processor (p), openUrl (std::move (opener))
{
    setSize (p.editorWidth.load(), p.editorHeight.load());
}

Editor::~Editor()
{
    processor.analyzerActive.store (false);
}

void Editor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffe8e8e8));
    g.setColour (juce::Colours::black);
    g.drawText (processor.getName(), getLocalBounds(), juce::Justification::centred);
}

Editor::UrlOpener Editor::defaultUrlOpener()
{
    return [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
}
} // namespace orvektamlo
