/*
 * Moves the editor's band panel from one band to another and keeps its texts, colours and enabled
 * states in step with the processor. A slot click goes through bandSlotClicked to selectBand,
 * which binds the controls to the new band's parameters and then calls refreshBandControls. That
 * refresh reads from the processor and sets the controls without notification, so repeating it
 * edits nothing.
 */
#include "editor/Editor.h"
#include "editor/BandCard.h"

#include "engine/Processor.h"

#include <cmath>

namespace orvektamlo
{
namespace
{
juce::Colour channelColour (const juce::Component& editor, const BandSettings& settings)
{
    return veskaroui::Theme::get (editor).getBandColour (juce::jlimit (0, 2, (int) settings.channel));
}

void setTextIfChanged (juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
        button.setButtonText (text);
}

// Nearest integer, halves to the even neighbour.
long long roundHalfEven (double value)
{
    // nearbyint follows the current rounding mode, which by default sends halves to the even side:
    // 62.5 gives 62 and 63.5 gives 64.
    return (long long) std::nearbyint (value);
}

// The band index counts from 0 but is shown from 1, and the frequency stays in Hz at any size:
// band 0 on channel 1 at 2500 Hz reads "BAND 1  /  MID  /  2500 Hz".
juce::String bandSummary (int band, const BandSettings& settings)
{
    static const char* const channels[] { "ST", "MID", "SIDE" };
    return "BAND " + juce::String (band + 1) + "  /  " + channels[juce::jlimit (0, 2, (int) settings.channel)]
         + "  /  " + juce::String (roundHalfEven (settings.hz)) + " Hz";
}
} // namespace

juce::String Editor::frequencyToText (double hz)
{
    // The unit is chosen before rounding, so 999.7 reads "1000 Hz" while 1000.0 reads "1.00 kHz".
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, 2) + " kHz";
    return juce::String (roundHalfEven (hz)) + " Hz";
}

double Editor::textToFrequency (const juce::String& text)
{
    return BandCard::textToFrequency (text);
}

juce::String Editor::gainToText (double dB)
{
    // String supplies the minus sign itself, so only the plus is added here: 2.0 gives "+2.0 dB",
    // -3.5 gives "-3.5 dB" and zero has no sign.
    return juce::String (dB > 0.005 ? "+" : "") + juce::String (dB, 1) + " dB";
}

juce::String Editor::qToText (double q)
{
    return juce::String (q, 2);
}

void Editor::selectBand (int band)
{
    band = juce::jlimit (0, numBands - 1, band);
    selectedBand = band;
    // The next editor of this instance starts from this value, as the constructor reads it back.
    processor.editorSelected.store (band);

    // Every band control is detached before any is attached to the new band.
    frequencyAttachment.reset();
    gainAttachment.reset();
    qAttachment.reset();
    bandOnAttachment.reset();
    filterAttachment.reset();
    channelAttachment.reset();

    auto& state = processor.parameters;
    const auto id = [band] (const char* field) { return Processor::bandParameterId (band, field); };
    // make_unique builds the new attachment before the assignment would free an old one. Without
    // the resets above, the value pushed into the knob for the new band would also reach the old
    // attachment and be written to the previous band.
    frequencyAttachment = std::make_unique<SliderAttachment> (state, id ("hz"), frequencyKnob);
    gainAttachment = std::make_unique<SliderAttachment> (state, id ("gain"), gainKnob);
    qAttachment = std::make_unique<SliderAttachment> (state, id ("q"), qKnob);
    bandOnAttachment = std::make_unique<ButtonAttachment> (state, id ("enabled"), bandOnButton);
    filterAttachment = std::make_unique<ComboBoxAttachment> (state, id ("type"), filterBox);
    channelAttachment = std::make_unique<ComboBoxAttachment> (state, id ("channel"), channelBox);

    installBandKnobTexts();

    for (int i = 0; i < numBands; ++i)
        bandSlotButtons[i].setToggleState (i == band, juce::dontSendNotification);

    colourBandControls (channelColour (*this, processor.getBandSettings (band)));
    // Set after attaching, because a slider attachment installs the parameter's own default as the
    // double-click value.
    frequencyKnob.setDoubleClickReturnValue (true, bandDefaultFrequencies[band]);

    refreshBandControls();

    // A card edits one fixed band, so one left open could show a different band from the panel.
    graph.closeCard();
    graph.curvesDirty = true;
    graph.repaint();
    repaint();
}

// Call after the slider attachments are made. Gain and Q keep the text parsers from their
// attachments; only the frequency knob gets the editor's own.
void Editor::installBandKnobTexts()
{
    // The attachments replaced the knobs' texts with the parameters' own.
    frequencyKnob.textFromValueFunction = frequencyToText;
    frequencyKnob.valueFromTextFunction = textToFrequency;
    gainKnob.textFromValueFunction = gainToText;
    qKnob.textFromValueFunction = qToText;

    // Assigning a text function does not redraw the box, so each knob is told to rebuild its text.
    for (auto* knob : { &frequencyKnob, &gainKnob, &qKnob })
        knob->updateText();
}

void Editor::colourBandControls (juce::Colour colour)
{
    for (auto* knob : { &frequencyKnob, &gainKnob, &qKnob })
        knob->setColour (juce::Slider::rotarySliderFillColourId, colour);
    bandOnButton.setColour (juce::TextButton::buttonOnColourId, colour);
}

void Editor::refreshBandControls()
{
    const int s = juce::jlimit (0, numBands - 1, selectedBand);
    const auto settings = processor.getBandSettings (s);
    const bool visible = processor.isBandVisible (s);

    const bool tilt = processor.analyzerTilt.load();
    tiltButton.setToggleState (tilt, juce::dontSendNotification);
    setTextIfChanged (tiltButton, tilt ? "TILT" : "RAW");

    for (juce::Component* c : std::initializer_list<juce::Component*> { &bandOnButton, &resetBandButton,
                                                                        &frequencyKnob, &qKnob, &filterBox, &channelBox })
        c->setEnabled (visible);
    // Relies on the order of the filter types: those before lowCut have a gain, lowCut and those
    // after it do not.
    gainKnob.setEnabled (visible && settings.type < lowCut);

    undoButton.setEnabled (processor.undoManager.canUndo());
    redoButton.setEnabled (processor.undoManager.canRedo());

    for (int i = 0; i < numBands; ++i)
    {
        auto& slot = bandSlotButtons[i];
        setTextIfChanged (slot, (processor.isBandVisible (i) ? "Band " : "+ Band ") + juce::String (i + 1));
        slot.setColour (juce::TextButton::buttonOnColourId, channelColour (*this, processor.getBandSettings (i)));
        // A hidden band can still be the selected index; its slot is then left unlit.
        slot.setToggleState (i == s && visible, juce::dontSendNotification);
    }

    const auto colour = channelColour (*this, settings);
    colourBandControls (colour);

    const auto presetName = processor.getPresetDisplayName();
    // Written without notification, since the box's onChange would otherwise load a preset just
    // because its name was displayed.
    if (presetName != shownPresetName)
    {
        shownPresetName = presetName;
        presetBox.setText (presetName, juce::dontSendNotification);
    }

    const auto summary = visible ? bandSummary (s, settings) : juce::String ("No band selected");
    if (bandInfoLabel.getText() != summary)
        bandInfoLabel.setText (summary, juce::dontSendNotification);
    bandInfoLabel.setColour (juce::Label::textColourId, visible ? colour : theme.textDim);

    setTextIfChanged (bandOnButton, ! visible ? "No band selected" : (settings.enabled ? "Band On" : "Band Bypassed"));
}

void Editor::bandSlotClicked (int slot)
{
    // Ends a running graph drag before the bands change beneath it.
    graph.endDrag();
    // A hidden band is reset before it is selected, so the new attachments start from the reset
    // values.
    if (! processor.isBandVisible (slot))
        processor.resetBand (slot, true);
    selectBand (slot);
}

void Editor::tiltClicked()
{
    // The button toggles itself on a click, so its state is already the new one here.
    processor.analyzerTilt.store (tiltButton.getToggleState());
    refreshBandControls();
    graph.updateDisplay();
    graph.repaint();
    // The tilt flag is not a parameter, so the host is told separately that the plug-in's state
    // has changed.
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}

} // namespace orvektamlo
