/*
 * Checks the editor's band controls from both sides: a control is moved and the processor's
 * parameter is read, or a parameter is set and the control is read. The controls are bound to one
 * selected band at a time, and selectBand() moves that binding. Captions, colours and enabled
 * states are brought up to date by refreshBandControls(), so tests that change a parameter
 * directly call it before they look. Band indices count from 0 but parameter ids from 1, so
 * selecting band 4 binds the gain knob to "band5_gain".
 */
#include "EditorTestSupport.h"

#include "editor/BandCard.h"

#include <limits>

using namespace editortest;
using orvektamlo::Editor;

TEST (KnobText, Frequency)
{
    // The unit is chosen before rounding: 999.6 is still under 1000, so it prints as "1000 Hz" and
    // not as "1.00 kHz". Halves go to the even number, which is why 60.5 gives 60 but 61.5 gives
    // 62.
    const std::pair<double, const char*> cases[] {
        { 20.0, "20 Hz" }, { 60.0, "60 Hz" }, { 60.5, "60 Hz" }, { 61.5, "62 Hz" },
        { 999.4, "999 Hz" }, { 999.6, "1000 Hz" }, { 1000.0, "1.00 kHz" }, { 1234.0, "1.23 kHz" },
        { 14000.0, "14.00 kHz" }, { 20000.0, "20.00 kHz" },
    };
    for (const auto& [hz, text] : cases)
        EXPECT_EQ (Editor::frequencyToText (hz), text) << hz;

    // A k in either case, with or without a space or "Hz", multiplies by 1000, so "0.25 khz" is
    // 250. Text without a usable number gives 0, while 1e4000 comes through as infinity.
    const std::pair<const char*, double> typed[] {
        { "1.5k", 1500.0 }, { "2 kHz", 2000.0 }, { "2 K", 2000.0 }, { "440", 440.0 }, { "440 Hz", 440.0 },
        { "abc", 0.0 }, { "", 0.0 }, { "0.25 khz", 250.0 },
        // Numbers the framework's reader overflows on, and NaN, are not numbers.
        { "1e99999999999", 0.0 }, { "2e99999999999 kHz", 0.0 }, { "nan", 0.0 }, { "NaN k", 0.0 },
        { "12345678901", 0.0 }, { "1e4000", std::numeric_limits<double>::infinity() },
    };
    for (const auto& [text, hz] : typed)
        EXPECT_DOUBLE_EQ (Editor::textToFrequency (text), hz) << text;
}

TEST (KnobText, GainAndQ)
{
    // The plus sign depends on the value and not on the printed digits: 0.01 shows as "+0.0 dB",
    // while 0.005 is close enough to zero to go without a sign.
    const std::pair<double, const char*> gains[] {
        { 2.0, "+2.0 dB" }, { 0.0, "0.0 dB" }, { -3.5, "-3.5 dB" }, { 0.01, "+0.0 dB" },
        { 0.005, "0.0 dB" }, { 18.0, "+18.0 dB" },
    };
    for (const auto& [dB, text] : gains)
        EXPECT_EQ (Editor::gainToText (dB), text) << dB;

    EXPECT_EQ (Editor::qToText (0.70710677), "0.71");
    EXPECT_EQ (Editor::qToText (12.0), "12.00");
    EXPECT_EQ (Editor::qToText (0.1), "0.10");
}

TEST_F (EditorTest, KnobsUseTheEditorsTextsAfterAttaching)
{
    // Both lines come before open(), because the editor takes its first band from the processor.
    // Index 1 is why the ids below begin with "band2_".
    processor->resetBand (1, true);
    processor->editorSelected = 1;
    auto& e = open();

    // A JUCE slider attachment installs the parameter's own text functions on the slider, so the
    // editor's have to be set after it. These checks fail if that order is turned round.
    EXPECT_EQ (e.frequencyKnob.getTextFromValue (1000.0), "1.00 kHz");
    EXPECT_EQ (e.gainKnob.getTextFromValue (2.0), "+2.0 dB");
    EXPECT_EQ (e.qKnob.getTextFromValue (0.70710677), "0.71");
    EXPECT_EQ (e.outputKnob.getTextFromValue (-3.5), "-3.5 dB");

    // Typed values are limited to the knob's range.
    e.frequencyKnob.setValue (e.frequencyKnob.getValueFromText ("30k"), juce::sendNotificationSync);
    EXPECT_NEAR (value ("band2_hz"), 20000.0f, 0.5f);
    e.frequencyKnob.setValue (e.frequencyKnob.getValueFromText ("1.5k"), juce::sendNotificationSync);
    EXPECT_NEAR (value ("band2_hz"), 1500.0f, 0.5f);
    e.frequencyKnob.setValue (e.frequencyKnob.getValueFromText ("none"), juce::sendNotificationSync);
    // No number reads as 0, which the knob's range lifts to its minimum of 20 Hz.
    EXPECT_NEAR (value ("band2_hz"), 20.0f, 0.01f);

    // Text the framework's number reader overflows on reads as no number, in every box.
    e.frequencyKnob.setValue (e.frequencyKnob.getValueFromText ("1.5k"), juce::sendNotificationSync);
    // The knob stood at 1500 Hz just before, so reaching 20 Hz shows that this text was applied
    // and not that an earlier minimum was left standing.
    e.frequencyKnob.setValue (e.frequencyKnob.getValueFromText ("1e99999999999"), juce::sendNotificationSync);
    EXPECT_NEAR (value ("band2_hz"), 20.0f, 0.01f);
    for (auto* knob : { &e.gainKnob, &e.outputKnob })
    {
        // Moves the knob off 0 first; otherwise the 0 expected after the overflowing text would
        // prove nothing.
        knob->setValue (knob->getValueFromText ("7"), juce::sendNotificationSync);
        knob->setValue (knob->getValueFromText ("1e99999999999"), juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (knob->getValue(), 0.0);
        knob->setValue (knob->getValueFromText ("nan"), juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (knob->getValue(), 0.0);
    }
    // The lowest 32-bit integer still reads as a number, only far below the range, so Q stops at
    // its minimum of 0.1.
    e.qKnob.setValue (e.qKnob.getValueFromText ("-2147483648"), juce::sendNotificationSync);
    EXPECT_NEAR (value ("band2_q"), 0.1f, 1e-6f);

    EXPECT_DOUBLE_EQ (e.frequencyKnob.getDoubleClickReturnValue(), 180.0);
    EXPECT_DOUBLE_EQ (e.outputKnob.getDoubleClickReturnValue(), 0.0);

    // The double-click value is the band's own default frequency, so it has to change with the
    // selection: 180 Hz for band 2, 14 kHz for band 6. The text functions must also outlast the
    // new attachment.
    e.selectBand (5);
    EXPECT_DOUBLE_EQ (e.frequencyKnob.getDoubleClickReturnValue(), 14000.0);
    EXPECT_EQ (e.frequencyKnob.getTextFromValue (14000.0), "14.00 kHz");
}

TEST_F (EditorTest, SelectBandBindsThePanelToThatBand)
{
    processor->resetBand (2, true);
    processor->resetBand (4, true);
    auto& e = open();

    e.selectBand (4);
    EXPECT_EQ (e.selectedBand, 4);
    EXPECT_EQ (processor->editorSelected.load(), 4);

    // Synchronous notification runs the slider's listeners, the attachment among them, before the
    // call returns, so the parameter can be read on the next line.
    e.gainKnob.setValue (5.0, juce::sendNotificationSync);
    EXPECT_NEAR (value ("band5_gain"), 5.0f, 1e-3f);
    // JUCE keeps item id 0 for "nothing selected", so ids start at 1 and lie one above the
    // parameter's value: id 4 stores 3.
    e.filterBox.setSelectedId (4, juce::sendNotificationSync);   // Low Cut
    EXPECT_EQ ((int) value ("band5_type"), 3);
    e.channelBox.setSelectedId (3, juce::sendNotificationSync);  // Side
    EXPECT_EQ ((int) value ("band5_channel"), 2);
    EXPECT_NEAR (value ("band3_gain"), 0.0f, 1e-6f) << "band 3 untouched";

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (e.bandSlotButtons[i].getToggleState(), i == 4) << i;

    // Out of range is clamped.
    e.selectBand (9);
    EXPECT_EQ (e.selectedBand, 5);
    e.selectBand (-2);
    EXPECT_EQ (e.selectedBand, 0);
}

// Were a control still bound to the old band when the new band's value reached it, it would
// write that value into the old band.
TEST_F (EditorTest, SelectingAnotherBandLeavesTheOldOneAsItWas)
{
    auto& e = open();
    // The two bands differ in every field, so a value that leaks from one to the other shows up in
    // the comparisons.
    const struct { int band; float hz, gain, q, type, channel, enabled; } bands[] {
        { 2, 300.0f, -7.5f, 0.4f, 1.0f, 1.0f, 1.0f },
        { 4, 9000.0f, 11.0f, 6.0f, 2.0f, 2.0f, 0.0f },
    };
    for (const auto& b : bands)
    {
        const auto id = [&b] (const char* field) { return orvektamlo::Processor::bandParameterId (b.band, field); };
        setParameter (id ("hz"), b.hz);
        setParameter (id ("gain"), b.gain);
        setParameter (id ("q"), b.q);
        setParameter (id ("type"), b.type);
        setParameter (id ("channel"), b.channel);
        setParameter (id ("enabled"), b.enabled);
    }
    e.selectBand (2);
    // Both snapshots are taken once band 2 is selected, so they cover just the switches that
    // follow, from 2 to 4 and back.
    const auto second = processor->getBandSettings (2);
    const auto fourth = processor->getBandSettings (4);

    e.selectBand (4);
    EXPECT_TRUE (processor->getBandSettings (2) == second);
    // Shows that the panel really moved; a selectBand() that did nothing would leave both bands
    // unchanged as well.
    EXPECT_NEAR (e.frequencyKnob.getValue(), 9000.0, 0.5);
    e.selectBand (2);
    EXPECT_TRUE (processor->getBandSettings (4) == fourth);
    EXPECT_TRUE (processor->getBandSettings (2) == second);
}

TEST_F (EditorTest, PanelShowsTheSelectedBand)
{
    processor->resetBand (2, true);   // Bell, Stereo, 600 Hz
    auto& e = open();
    e.selectBand (2);

    EXPECT_EQ (e.bandInfoLabel.getText(), "BAND 3  /  ST  /  600 Hz");
    EXPECT_EQ (e.bandOnButton.getButtonText(), "Band On");
    EXPECT_TRUE (e.gainKnob.isEnabled());
    EXPECT_EQ (e.bandSlotButtons[2].getButtonText(), "Band 3");
    // A plus marks the slot of a hidden band, which a click would create.
    EXPECT_EQ (e.bandSlotButtons[3].getButtonText(), "+ Band 4");

    setParameter ("band3_channel", 1.0f);
    setParameter ("band3_hz", 1234.4f);
    e.refreshBandControls();
    // The label keeps whole hertz above 1000 too, where the knob's text would be "1.23 kHz".
    EXPECT_EQ (e.bandInfoLabel.getText(), "BAND 3  /  MID  /  1234 Hz");
    // The colour goes by channel and not by band: 1 is the Mid value set above, although this band
    // has index 2.
    const auto midColour = e.theme.getBandColour (1);
    EXPECT_EQ (e.bandInfoLabel.findColour (juce::Label::textColourId), midColour);
    EXPECT_EQ (e.gainKnob.findColour (juce::Slider::rotarySliderFillColourId), midColour);
    EXPECT_EQ (e.bandOnButton.findColour (juce::TextButton::buttonOnColourId), midColour);
    EXPECT_EQ (e.bandSlotButtons[2].findColour (juce::TextButton::buttonOnColourId), midColour);

    // A cut filter has no gain; everything else stays usable.
    for (int type : { 3, 4 })
    {
        setParameter ("band3_type", (float) type);
        e.refreshBandControls();
        EXPECT_FALSE (e.gainKnob.isEnabled());
        EXPECT_TRUE (e.frequencyKnob.isEnabled());
        EXPECT_TRUE (e.qKnob.isEnabled());
        EXPECT_TRUE (e.filterBox.isEnabled());
        EXPECT_TRUE (e.channelBox.isEnabled());
    }

    // A disabled band is still a visible one, so the button reports a bypass and not "No band
    // selected".
    setParameter ("band3_enabled", 0.0f);
    e.refreshBandControls();
    EXPECT_EQ (e.bandOnButton.getButtonText(), "Band Bypassed");
}

TEST_F (EditorTest, HiddenSelectedBandDisablesThePanel)
{
    processor->resetBand (0, true);
    auto& e = open();
    e.selectBand (0);
    // Passing the menu's result id straight in has the effect of the choice without opening a
    // popup.
    e.handleSettingsResult (1);   // Clear all EQ bands
    e.refreshBandControls();

    // The index stays at 0 although its band is hidden, so the panel cannot judge by the index
    // alone whether there is a band to edit.
    EXPECT_EQ (e.selectedBand, 0);
    EXPECT_EQ (e.bandInfoLabel.getText(), "No band selected");
    EXPECT_EQ (e.bandOnButton.getButtonText(), "No band selected");
    EXPECT_EQ (e.bandInfoLabel.findColour (juce::Label::textColourId), e.theme.textDim);
    // The casts give the braced list one element type, without which the loop would not compile.
    for (juce::Component* c : { (juce::Component*) &e.frequencyKnob, (juce::Component*) &e.gainKnob,
                                (juce::Component*) &e.qKnob, (juce::Component*) &e.filterBox,
                                (juce::Component*) &e.channelBox, (juce::Component*) &e.bandOnButton,
                                (juce::Component*) &e.resetBandButton })
        EXPECT_FALSE (c->isEnabled());

    // The slots stay enabled when the rest of the panel is off, since clicking one is how a band
    // is brought back.
    for (auto& slot : e.bandSlotButtons)
    {
        EXPECT_TRUE (slot.isEnabled());
        EXPECT_FALSE (slot.getToggleState());
        EXPECT_TRUE (slot.getButtonText().startsWith ("+ Band "));
    }
}

TEST_F (EditorTest, SlotOfAHiddenBandMakesAFreshBandInOneStep)
{
    auto& e = open();
    setParameter ("band4_gain", 7.0f);   // leftovers of an earlier life of the slot
    // Starts from an empty history, so the description and the two undo steps below come from this
    // test's own edits.
    processor->undoManager.clearUndoHistory();

    click (e.bandSlotButtons[3]);
    EXPECT_TRUE (processor->isBandVisible (3));
    EXPECT_EQ (e.selectedBand, 3);
    EXPECT_NEAR (value ("band4_hz"), 1800.0f, 0.01f);
    EXPECT_NEAR (value ("band4_gain"), 0.0f, 1e-6f);
    EXPECT_NEAR (value ("band4_q"), 0.70710677f, 1e-3f);
    EXPECT_EQ ((int) value ("band4_type"), 0);
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "Reset band");
    EXPECT_EQ (e.bandSlotButtons[3].getButtonText(), "Band 4");
    EXPECT_TRUE (e.bandSlotButtons[3].getToggleState());

    // A visible band's slot only selects it.
    processor->resetBand (1, true);
    // A gain away from the default tells selecting from resetting: a reset would bring it back to
    // 0 dB.
    setParameter ("band2_gain", 4.0f);
    click (e.bandSlotButtons[1]);
    EXPECT_EQ (e.selectedBand, 1);
    EXPECT_NEAR (value ("band2_gain"), 4.0f, 1e-3f);

    // Writes pending values to the tree first, so that undo finds them in the history. Two steps
    // then lead back to before the slot was clicked, which means its values and its visibility
    // were stored together.
    processor->flushParameters();
    processor->undoManager.undo();
    processor->undoManager.undo();
    EXPECT_FALSE (processor->isBandVisible (3));
}

TEST_F (EditorTest, ResetBandButtonResetsTheSelectedBand)
{
    processor->resetBand (5, true);
    processor->editorSelected = 5;
    auto& e = open();
    setParameter ("band6_gain", -9.0f);
    setParameter ("band6_hz", 9000.0f);

    click (e.resetBandButton);
    EXPECT_NEAR (value ("band6_gain"), 0.0f, 1e-6f);
    // The default frequency belongs to the slot: 14 kHz here, against 1800 Hz for band 4 above.
    EXPECT_NEAR (value ("band6_hz"), 14000.0f, 0.01f);
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "Reset band");
}

TEST_F (EditorTest, SelectionClosesTheCard)
{
    processor->resetBand (0, true);
    processor->resetBand (1, true);
    auto& e = open();
    // The card is for the band at index 0, and the assertion makes sure it exists; without one,
    // the check after the selection would pass by itself.
    e.graph.showCard (0, { 200.0f, 150.0f });
    ASSERT_NE (e.graph.card, nullptr);

    e.selectBand (1);
    EXPECT_EQ (e.graph.card, nullptr);
    EXPECT_TRUE (e.graph.curvesDirty);
}

TEST_F (EditorTest, UndoRedoButtonsFollowTheHistory)
{
    auto& e = open();
    processor->undoManager.clearUndoHistory();
    // The buttons take their state from the history during a refresh, so each check below follows
    // one.
    e.refreshBandControls();
    EXPECT_FALSE (e.undoButton.isEnabled());
    EXPECT_FALSE (e.redoButton.isEnabled());

    processor->resetBand (0, true);
    e.refreshBandControls();
    EXPECT_TRUE (e.undoButton.isEnabled());

    click (e.undoButton);
    e.refreshBandControls();
    EXPECT_TRUE (e.redoButton.isEnabled());
}

TEST_F (EditorTest, TiltButtonSwitchesTheDisplayMode)
{
    auto& e = open();
    ASSERT_TRUE (processor->analyzerTilt.load());
    EXPECT_TRUE (e.tiltButton.getToggleState());

    click (e.tiltButton);
    EXPECT_FALSE (processor->analyzerTilt.load());
    EXPECT_EQ (e.tiltButton.getButtonText(), "RAW");

    click (e.tiltButton);
    EXPECT_TRUE (processor->analyzerTilt.load());
    EXPECT_EQ (e.tiltButton.getButtonText(), "TILT");

    // Written without the button knowing, so the refresh has to carry both the toggle state and
    // the caption over from the processor.
    processor->analyzerTilt = false;   // from a host state
    e.refreshBandControls();
    EXPECT_FALSE (e.tiltButton.getToggleState());
    EXPECT_EQ (e.tiltButton.getButtonText(), "RAW");
}
