/*
 * Puts the controls of one band on a small fixed-size card and ties them to that band's
 * parameters. The band index is const, so showing another band takes a new card. Edits travel
 * through the attachments, while refresh() brings over what they do not carry, such as the title
 * and colours.
 */
#pragma once

#include "editor/AttachedControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace orvektamlo
{
class Processor;

// Floating editor of one band, shown over the graph and moved by its title.
class BandCard : public juce::Component
{
public:
    static constexpr int cardWidth = 324;
    static constexpr int cardHeight = 194;

    BandCard (Processor& processor, int band, std::function<void()> onClose);
    ~BandCard() override;

    // Title, colours, gain-knob state and toggle text from the band's current settings.
    void refresh();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Knob texts.
    static juce::String frequencyToText (double hz);
    // Editor::textToFrequency forwards here, so a frequency typed on the card and one typed in the
    // band panel are read by the same rules.
    static double textToFrequency (const juce::String& text);
    static juce::String gainToText (double dB);
    static juce::String qToText (double q);

    // Must stay above the controls: members are initialised in declaration order, and the
    // initialisers below pass this reference on.
    Processor& processor;
    const int band;
    bool draggingTitle = false;
    juce::Point<int> dragStartScreen;
    juce::Point<int> dragStartPosition;

    juce::Label titleLabel;
    juce::TextButton closeButton { "X" };
    AttachedButton enableButton { processor, "Band On" };
    juce::TextButton resetButton { "Reset" };
    AttachedComboBox typeBox { processor };
    AttachedComboBox channelBox { processor };
    AttachedSlider knobs[3] { AttachedSlider (processor), AttachedSlider (processor), AttachedSlider (processor) };
    juce::Label knobLabels[3];

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    // Declared after the controls they listen to. Members are destroyed in reverse order, so each
    // attachment lets go of its control while that control still exists.
    std::unique_ptr<SliderAttachment> frequencyAttachment, gainAttachment, qAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> typeAttachment, channelAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> enabledAttachment;

private:
    juce::Colour paintedColour;

    juce::Colour bandColour() const;
    void setUpKnob (int index, const juce::String& caption);
    void attachControls();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandCard)
};

} // namespace orvektamlo
