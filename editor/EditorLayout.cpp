/*
 * Lays out the editor by absolute pixel positions and keeps the size, panel flags and button
 * captions in step. Size changes and the two show/hide setters lead to resized(), which reads the
 * flags from the processor, stores the new size there and in the window preferences, then passes
 * both to the four layout helpers. The flags live in the processor, not in the toggles, so a
 * setter has to store its flag before it calls resized().
 */
#include "editor/Editor.h"

#include "engine/Processor.h"

namespace orvektamlo
{
namespace
{
constexpr int minWidth = 940, minHeight = 600, maxWidth = 1440, maxHeight = 900;
} // namespace

// The thresholds lie between the preset widths, so each preset maps back to its own mode: 940
// gives 0, 1060 gives 1 and 1440 gives 2. Widths dragged by hand fall into the nearest range below
// or above, for example 1181 already counts as 2.
int Editor::sizeModeForWidth (int width) noexcept
{
    return width <= 980 ? 0 : (width <= 1180 ? 1 : 2);
}

juce::Point<int> Editor::presetSizeForMode (int mode) noexcept
{
    static constexpr int sizes[3][2] { { 940, 600 }, { 1060, 700 }, { 1440, 900 } };
    const auto m = juce::jlimit (0, 2, mode);
    return { sizes[m][0], sizes[m][1] };
}

void Editor::setSizeMode (int mode)
{
    const auto size = presetSizeForMode (mode);
    setSize (size.x, size.y);
}

// The next preset follows from the current width, not from a remembered mode. A window dragged to
// 1200 wide is mode 2, so the next step wraps to mode 0 and 940 by 600.
void Editor::cycleSize()
{
    setSizeMode ((sizeModeForWidth (getWidth()) + 1) % 3);
}

// Changing the flag leaves the window size alone, so setSize() would not trigger a layout;
// resized() is called directly.
void Editor::setShowBandControls (bool show)
{
    processor.showBandControls.store (show);
    resized();
    repaint();
}

void Editor::setShowBandSlots (bool show)
{
    processor.showBandBar.store (show);
    resized();
    repaint();
}

// The stored size is read before the limits are set, because setResizeLimits() can itself resize
// the editor, and resized() would then overwrite editorWidth and editorHeight in the processor.
void Editor::applyInitialSize()
{
    int width = processor.editorWidth.load();
    int height = processor.editorHeight.load();
    windowSizePreferences.getSavedSize (width, height);

    setResizable (true, false);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);

    // A stored size may lie outside the limits: 2000 by 500 becomes 1440 by 600.
    width = juce::jlimit (minWidth, maxWidth, width);
    height = juce::jlimit (minHeight, maxHeight, height);

    // The limits may already have set this size; the layout must still see the final one.
    if (getWidth() == width && getHeight() == height)
        resized();
    else
        setSize (width, height);

    windowSizePreferences.setInitialSize (getWidth(), getHeight(), sizeModeForWidth (getWidth()));
}

void Editor::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto mode = sizeModeForWidth (w);
    windowSizePreferences.recordSize (w, h, mode);

    const bool controls = processor.showBandControls.load();
    const bool slots = processor.showBandBar.load();
    processor.editorWidth.store (w);
    processor.editorHeight.store (h);

    // The toggles only mirror the flags here, so no notification is sent that could pass for a
    // click. The timer compares the two and lays out again while they differ.
    controlsToggle.setToggleState (controls, juce::dontSendNotification);
    bandsToggle.setToggleState (slots, juce::dontSendNotification);
    controlsToggle.setButtonText (controls ? "Hide Controls" : "Controls");
    bandsToggle.setButtonText (slots ? "Hide Bands" : "Bands");
    sizeButton.setButtonText (mode == 0 ? "SIZE S" : (mode == 1 ? "SIZE M" : "SIZE L"));

    layoutHeader (w, h);
    layoutGraph (w, h, slots, controls);
    layoutBandPanel (w, h, controls);
    layoutOutput (w, h, controls);
}

// Header items are anchored left up to the presets button and right from the gain match button on;
// only the preset box stretches between them. At the minimum width of 940 the box is 170 wide, the
// presets button ends at 558 and gain match starts at 632. From 1090 on the box stays at 320.
void Editor::layoutHeader (int w, int h)
{
    const int presetWidth = juce::jlimit (130, 320, w - 770);
    presetPrevButton.setBounds (248, 10, 24, 28);
    presetBox.setBounds (280, 10, presetWidth, 28);
    presetNextButton.setBounds (presetWidth + 288, 10, 24, 28);
    presetsButton.setBounds (presetWidth + 320, 10, 68, 28);
    gainMatchButton.setBounds (w - 308, 10, 94, 28);
    analyzerButton.setBounds (w - 206, 10, 84, 28);
    themeButton.setBounds (w - 114, 10, 34, 28);
    settingsButton.setBounds (w - 72, 10, 64, 28);
    aboutButton.setVisible (false);

    buyFullButton.setBounds (w - 204, h - 20, 116, 18);
    buyFullButton.setVisible (true);
    trialBuyButton.setBounds (w - 80, h - 20, 60, 18);

    controlsToggle.setBounds (20, h - 55, 110, 28);
    bandsToggle.setBounds (138, h - 55, 86, 28);
    undoButton.setBounds (240, h - 55, 46, 28);
    redoButton.setBounds (292, h - 55, 46, 28);
    sizeButton.setBounds (350, h - 55, 62, 28);
    // Ends at w - 290 for the widths the limits allow, which leaves 38 pixels before the compact
    // output label at w - 252.
    bandInfoLabel.setBounds (428, h - 55, juce::jmax (w - 718, 140), 28);
}

void Editor::layoutGraph (int w, int h, bool slots, bool controls)
{
    for (int i = 0; i < numBands; ++i)
    {
        bandSlotButtons[i].setBounds (24 + 92 * i, 54, 80, 28);
        bandSlotButtons[i].setVisible (slots);
    }

    // The graph ends at h - 68, or at h - 258 with the controls shown, 8 pixels above the panel
    // painted below it. With h = 600 and both flags set, its height is 410 - 90 - 68 = 252.
    const int top = slots ? 90 : 50;
    const int bottom = controls ? h - 190 : h;
    graph.setBounds (12, top, w - 24, bottom - top - 68);

    const int gw = graph.getWidth();
    bypassButton.setBounds (gw - 346, 8, 80, 24);
    tiltButton.setBounds (gw - 410, 8, 56, 24);

    // Unlike the bypass and tilt buttons, this position includes the graph's origin. The indicator
    // overlaps the graph, so it is raised above it, without taking keyboard focus.
    updateIndicator.setBounds (graph.getX() + gw - 65, graph.getY() + 8, 26, 24);
    updateIndicator.toFront (false);
}

void Editor::layoutBandPanel (int w, int h, bool controls)
{
    juce::Component* const panel[] { &filterLabel, &filterBox, &channelLabel, &channelBox,
                                     &frequencyLabel, &frequencyKnob, &gainLabel, &gainKnob,
                                     &qLabel, &qKnob, &bandOnButton, &resetBandButton };
    for (auto* c : panel)
        c->setVisible (controls);

    // The three knobs share what the filter column on the left and the output column on the right
    // leave over. At w = 940 each gets 446 / 3 = 148 pixels, rounded down, so the last ends at
    // 674, clear of the divider painted at w - 216 = 724.
    const int knobWidth = (w - 494) / 3;
    filterLabel.setBounds (32, h - 241, 172, 20);
    filterBox.setBounds (32, h - 217, 172, 30);
    channelLabel.setBounds (32, h - 174, 172, 20);
    channelBox.setBounds (32, h - 150, 172, 30);

    juce::Label* const labels[] { &frequencyLabel, &gainLabel, &qLabel };
    juce::Slider* const knobs[] { &frequencyKnob, &gainKnob, &qKnob };
    for (int i = 0; i < 3; ++i)
    {
        labels[i]->setBounds (230 + i * knobWidth, h - 241, knobWidth, 20);
        knobs[i]->setBounds (230 + i * knobWidth, h - 220, knobWidth, 110);
    }

    bandOnButton.setBounds (250, h - 101, 126, 28);
    resetBandButton.setBounds (388, h - 101, 104, 28);
}

// The output control has two homes: a rotary knob in the band panel when the controls are shown,
// or a slim slider in the bottom row when they are hidden.
void Editor::layoutOutput (int w, int h, bool controls)
{
    const auto style = controls ? juce::Slider::RotaryHorizontalVerticalDrag : juce::Slider::LinearHorizontal;

    // Only a real switch restyles the control, so its value and text box stay put otherwise.
    if (outputKnob.getSliderStyle() != style)
    {
        outputKnob.setSliderStyle (style);
        if (controls)
            outputKnob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 108, 23);
        else
            outputKnob.setTextBoxStyle (juce::Slider::TextBoxRight, false, 68, 23);
        outputKnob.updateText();
    }

    outputLabel.setText (controls ? "OUTPUT" : "OUT", juce::dontSendNotification);

    if (controls)
    {
        outputLabel.setBounds (w - 189, h - 241, 156, 20);
        outputKnob.setBounds (w - 189, h - 220, 156, 110);
    }
    else
    {
        outputLabel.setBounds (w - 252, h - 55, 34, 28);
        outputKnob.setBounds (w - 212, h - 55, 190, 28);
    }
}

} // namespace orvektamlo
