/*
 * Checks the editor's opening size, its size presets and the exact pixel bounds of its controls,
 * with the two panels shown or hidden. The tests open an editor, change it through setSize,
 * setSizeMode or button clicks, and compare the result with tables of expected numbers. The
 * opening size comes from the processor's stored width and height or from a JSON window-size store
 * in the preferences folder. A test that presets either has to do so before open(), because the
 * editor picks its size while it is built.
 */
#include "EditorTestSupport.h"

using namespace editortest;
using orvektamlo::Editor;
using R = juce::Rectangle<int>;

namespace
{
// Writes the store as the editor is expected to find it, with plain numbers and no range check, so
// that a test can also store values to be rejected.
void writeStore (const juce::File& file, int width, int height, int mode)
{
    file.replaceWithText ("{\"version\":1,\"width\":" + juce::String (width) + ",\"height\":" + juce::String (height)
                          + ",\"mode\":" + juce::String (mode) + "}");
}
} // namespace

TEST_F (EditorTest, NewInstanceOpensCompactWithBothPanelsHidden)
{
    auto& e = open();
    EXPECT_EQ (e.getBounds(), R (0, 0, 940, 600));
    EXPECT_EQ (e.sizeButton.getButtonText(), "SIZE S");
    // The graph keeps 12 pixels free on both sides: 940 - 24 = 916. It ends at 50 + 482 = 532,
    // which leaves 68 pixels below it for the bottom rows.
    EXPECT_EQ (e.graph.getBounds(), R (12, 50, 916, 482));
    EXPECT_FALSE (e.bandSlotButtons[0].isVisible());
    EXPECT_FALSE (e.frequencyKnob.isVisible());
    EXPECT_FALSE (e.bandOnButton.isVisible());
    EXPECT_EQ (e.outputKnob.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (e.outputLabel.getText(), "OUT");
    EXPECT_EQ (e.outputKnob.getBounds(), R (728, 545, 190, 28));
    EXPECT_EQ (e.outputLabel.getBounds(), R (688, 545, 34, 28));
    EXPECT_TRUE (e.outputKnob.isVisible());
    EXPECT_TRUE (e.isResizable());
    EXPECT_EQ (e.getConstrainer()->getMinimumWidth(), 940);
    EXPECT_EQ (e.getConstrainer()->getMaximumHeight(), 900);
}

TEST_F (EditorTest, InitialSizeRules)
{
    const struct
    {
        int storeWidth, storeHeight, storeMode;   // 0: no store file
        int processorWidth, processorHeight;
        int width, height;
    } cases[] {
        { 0, 0, 0, 1100, 720, 1100, 720 },      // the processor's size
        { 0, 0, 0, 2000, 300, 1440, 600 },      // clamped to the limits
        { 1200, 800, 2, 1000, 650, 1200, 800 }, // a valid store wins
        { 800, 500, 0, 1000, 650, 940, 600 },   // valid for the store, clamped for the window
        { 50, 700, 0, 1000, 650, 1000, 650 },   // a store width of 50 is ignored
        { 1200, 800, 5, 1000, 650, 1000, 650 }, // so is a mode outside 0-2
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.storeWidth) + "x" + juce::String (c.storeHeight) + " / "
                      + juce::String (c.processorWidth) + "x" + juce::String (c.processorHeight));
        // Called by hand to give each case a new processor and an empty preferences folder;
        // otherwise a store from one case would decide the next. GoogleTest's own TearDown after
        // the last case finds null pointers, and resetting those does nothing.
        SetUp();
        // Has to be in place before open(), and after SetUp(), which changes the folder that
        // windowSizeFile() points into.
        if (c.storeWidth != 0)
            writeStore (windowSizeFile(), c.storeWidth, c.storeHeight, c.storeMode);
        processor->editorWidth = c.processorWidth;
        processor->editorHeight = c.processorHeight;

        auto& e = open();
        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        // The processor must hold the size really used, not the one asked for: 2000x300 is written
        // back as 1440x600.
        EXPECT_EQ (processor->editorWidth.load(), c.width);
        EXPECT_EQ (processor->editorHeight.load(), c.height);
        TearDown();
    }
}

TEST_F (EditorTest, OnlyLaterSizesAreRecordedAndSaved)
{
    processor->editorWidth = 1100;
    processor->editorHeight = 720;
    open();
    // Closing the editor is when the size would be saved, so a missing file shows that opening
    // alone recorded nothing.
    editor.reset();
    EXPECT_FALSE (windowSizeFile().exists()) << "the constructor's own size is not recorded";

    auto& e = open();
    e.setSize (1200, 800);
    EXPECT_EQ (e.windowSizePreferences.getStore().width, 1200);
    // A width of 1200 is above 1180 and so counts as mode 2.
    EXPECT_EQ (e.windowSizePreferences.getStore().mode, 2);

    // Another editor of the process starts at the recorded size before anything is saved.
    orvektamlo::Processor other;
    // Has a processor of its own, so the 1200x800 can only come from the record that editors in
    // one process share. Declared after its processor, it is also destroyed before it.
    Editor second (other);
    EXPECT_EQ (second.getWidth(), 1200);
    EXPECT_EQ (second.getHeight(), 800);

    // Closing the first editor writes the file, even with the second still open.
    editor.reset();
    const auto json = juce::JSON::parse (windowSizeFile().loadFileAsString());
    EXPECT_EQ ((int) json.getProperty ("width", 0), 1200);
    EXPECT_EQ ((int) json.getProperty ("height", 0), 800);
    // The fallback values here and above differ from the expected ones, so a missing key fails the
    // check.
    EXPECT_EQ ((int) json.getProperty ("mode", -1), 2);
}

TEST_F (EditorTest, SizeModeBoundaries)
{
    // Pairs of widths on both sides of the two limits: 980 is still S and 981 is M, 1180 is still
    // M and 1181 is L. The height stays at 700 throughout, since the mode depends on the width.
    const struct
    {
        int width, mode;
        const char* caption;
    } cases[] { { 940, 0, "SIZE S" }, { 980, 0, "SIZE S" }, { 981, 1, "SIZE M" },
                { 1180, 1, "SIZE M" }, { 1181, 2, "SIZE L" }, { 1440, 2, "SIZE L" } };

    auto& e = open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        EXPECT_EQ (Editor::sizeModeForWidth (c.width), c.mode);
        e.setSize (c.width, 700);
        EXPECT_EQ (e.sizeButton.getButtonText(), c.caption);
        EXPECT_EQ (e.windowSizePreferences.getStore().mode, c.mode);
    }
}

// The next preset follows from the mode of the current width, so the window need not be at an
// exact preset. For example, 1100x720 counts as M and goes to L at 1440x900, while 1181x700 counts
// as L and wraps round to S.
TEST_F (EditorTest, SizeButtonCyclesThroughThePresetSizes)
{
    const struct
    {
        int width, height, nextWidth, nextHeight;
    } cases[] { { 940, 600, 1060, 700 }, { 980, 650, 1060, 700 }, { 1100, 720, 1440, 900 },
                { 1181, 700, 940, 600 }, { 1440, 900, 940, 600 } };

    auto& e = open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        e.setSize (c.width, c.height);
        click (e.sizeButton);
        EXPECT_EQ (e.getWidth(), c.nextWidth);
        EXPECT_EQ (e.getHeight(), c.nextHeight);
        EXPECT_EQ (processor->editorWidth.load(), c.nextWidth);
    }

    // Modes outside 0 to 2 are clamped, not wrapped: 7 gives the largest preset and -3 the
    // smallest.
    e.setSizeMode (7);
    EXPECT_EQ (e.getBounds(), R (0, 0, 1440, 900));
    e.setSizeMode (-3);
    EXPECT_EQ (e.getBounds(), R (0, 0, 940, 600));
}

TEST_F (EditorTest, LayoutWithBothPanelsAtCompactSize)
{
    // Set on the processor before open(), so the editor is built with both panels showing rather
    // than switched to them later.
    processor->showBandControls = true;
    processor->showBandBar = true;
    auto& e = open();

    // Compared with the graph of 482 pixels when both panels are hidden, the band bar takes 40
    // from the top and the controls take 190 from the bottom: 482 - 40 - 190 = 252.
    EXPECT_EQ (e.graph.getBounds(), R (12, 90, 916, 252));
    // The three band knobs stand edge to edge, 148 pixels apart: 230, 378, 526.
    EXPECT_EQ (e.frequencyKnob.getBounds(), R (230, 380, 148, 110));
    EXPECT_EQ (e.gainKnob.getBounds(), R (378, 380, 148, 110));
    EXPECT_EQ (e.qKnob.getBounds(), R (526, 380, 148, 110));
    EXPECT_EQ (e.qLabel.getBounds(), R (526, 359, 148, 20));
    EXPECT_EQ (e.outputKnob.getBounds(), R (751, 380, 156, 110));
    EXPECT_EQ (e.outputLabel.getBounds(), R (751, 359, 156, 20));
    EXPECT_EQ (e.outputLabel.getText(), "OUTPUT");
    EXPECT_EQ (e.filterBox.getBounds(), R (32, 383, 172, 30));
    EXPECT_EQ (e.channelBox.getBounds(), R (32, 450, 172, 30));
    EXPECT_EQ (e.bandOnButton.getBounds(), R (250, 499, 126, 28));
    EXPECT_EQ (e.resetBandButton.getBounds(), R (388, 499, 104, 28));
    EXPECT_EQ (e.bandSlotButtons[0].getBounds(), R (24, 54, 80, 28));
    // Slots are 92 pixels apart, 80 for the button and 12 for the gap, so the sixth starts at 24 +
    // 5 * 92 = 484.
    EXPECT_EQ (e.bandSlotButtons[5].getBounds(), R (484, 54, 80, 28));
    EXPECT_TRUE (e.bandSlotButtons[3].isVisible());
    EXPECT_TRUE (e.channelLabel.isVisible());
    EXPECT_EQ (e.controlsToggle.getButtonText(), "Hide Controls");
    EXPECT_EQ (e.bandsToggle.getButtonText(), "Hide Bands");
    EXPECT_TRUE (e.controlsToggle.getToggleState());
}

TEST_F (EditorTest, LayoutFollowsTheWidth)
{
    const struct
    {
        int width, height;
        // The columns kestril, zorbik and summary hold the bounds of buyFullButton, trialBuyButton
        // and bandInfoLabel. The preset box takes up the spare width, 170 at 940 and 290 at 1060,
        // but stops at 320, and the buttons from gainMatch to settings keep their distance from
        // the right edge.
        R presetBox, next, presets, gainMatch, analyzer, theme, settings, kestril, zorbik, summary, graph;
    } cases[] {
        { 940, 600, { 280, 10, 170, 28 }, { 458, 10, 24, 28 }, { 490, 10, 68, 28 }, { 632, 10, 94, 28 },
          { 734, 10, 84, 28 }, { 826, 10, 34, 28 }, { 868, 10, 64, 28 }, { 736, 580, 116, 18 },
          { 860, 580, 60, 18 }, { 428, 545, 222, 28 }, { 12, 50, 916, 482 } },
        { 1060, 700, { 280, 10, 290, 28 }, { 578, 10, 24, 28 }, { 610, 10, 68, 28 }, { 752, 10, 94, 28 },
          { 854, 10, 84, 28 }, { 946, 10, 34, 28 }, { 988, 10, 64, 28 }, { 856, 680, 116, 18 },
          { 980, 680, 60, 18 }, { 428, 645, 342, 28 }, { 12, 50, 1036, 582 } },
        { 1440, 900, { 280, 10, 320, 28 }, { 608, 10, 24, 28 }, { 640, 10, 68, 28 }, { 1132, 10, 94, 28 },
          { 1234, 10, 84, 28 }, { 1326, 10, 34, 28 }, { 1368, 10, 64, 28 }, { 1236, 880, 116, 18 },
          { 1360, 880, 60, 18 }, { 428, 845, 722, 28 }, { 12, 50, 1416, 782 } },
    };

    auto& e = open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        e.setSize (c.width, c.height);
        EXPECT_EQ (e.presetPrevButton.getBounds(), R (248, 10, 24, 28));
        EXPECT_EQ (e.presetBox.getBounds(), c.presetBox);
        EXPECT_EQ (e.presetNextButton.getBounds(), c.next);
        EXPECT_EQ (e.presetsButton.getBounds(), c.presets);
        EXPECT_EQ (e.gainMatchButton.getBounds(), c.gainMatch);
        EXPECT_EQ (e.analyzerButton.getBounds(), c.analyzer);
        EXPECT_EQ (e.themeButton.getBounds(), c.theme);
        EXPECT_EQ (e.settingsButton.getBounds(), c.settings);
        EXPECT_EQ (e.buyFullButton.getBounds(), c.kestril);
        EXPECT_EQ (e.trialBuyButton.getBounds(), c.zorbik);
        EXPECT_EQ (e.bandInfoLabel.getBounds(), c.summary);
        EXPECT_EQ (e.graph.getBounds(), c.graph);

        const auto gw = c.graph.getWidth();
        // The bypass and tilt buttons are placed in the graph's own coordinates. The update
        // indicator is placed in the editor's, so its bounds include the graph's corner at (12,
        // 50): its y is 50 + 8 = 58.
        EXPECT_EQ (e.bypassButton.getBounds(), R (gw - 346, 8, 80, 24));
        EXPECT_EQ (e.tiltButton.getBounds(), R (gw - 410, 8, 56, 24));
        EXPECT_EQ (e.updateIndicator.getBounds(), R (12 + gw - 65, 58, 26, 24));
        // The bottom row hangs from the lower edge: at a height of 600 it starts at 545, at 900 it
        // starts at 845.
        EXPECT_EQ (e.controlsToggle.getBounds(), R (20, c.height - 55, 110, 28));
        EXPECT_EQ (e.sizeButton.getBounds(), R (350, c.height - 55, 62, 28));
    }

    // Below the smallest window (a host may set any size) the preset box stops at 130 and the
    // summary label at 140.
    const struct { int width, presetBox, summary; } floors[] {
        { 940, 170, 222 }, { 901, 131, 183 }, { 900, 130, 182 }, { 859, 130, 141 }, { 858, 130, 140 }, { 700, 130, 140 },
    };
    for (const auto& f : floors)
    {
        // A direct setSize is not held to the constrainer's minimum of 940, which is how these
        // widths can be reached.
        e.setSize (f.width, 600);
        EXPECT_EQ (e.presetBox.getWidth(), f.presetBox) << f.width;
        EXPECT_EQ (e.bandInfoLabel.getWidth(), f.summary) << f.width;
    }
}

// Shows the controls, then the band bar, then hides the controls again, so the graph is measured
// with either panel alone and with both. The output knob is one component that changes its style
// and text box on the way, and must not lose its value.
TEST_F (EditorTest, PanelSwitchesRelayoutAndKeepTheOutputValue)
{
    auto& e = open();
    setParameter ("output", 3.0f);
    const auto before = e.outputKnob.getValue();
    ASSERT_NEAR (before, 3.0, 1e-3);

    click (e.controlsToggle);
    EXPECT_TRUE (processor->showBandControls.load());
    EXPECT_EQ (e.outputKnob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (e.outputKnob.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (e.outputKnob.getTextBoxWidth(), 108);
    // The controls alone take 190 pixels: 482 - 190 = 292.
    EXPECT_EQ (e.graph.getBounds(), R (12, 50, 916, 292));
    EXPECT_TRUE (e.gainKnob.isVisible());

    click (e.bandsToggle);
    EXPECT_TRUE (processor->showBandBar.load());
    EXPECT_EQ (e.graph.getBounds(), R (12, 90, 916, 252));

    click (e.controlsToggle);
    EXPECT_FALSE (processor->showBandControls.load());
    EXPECT_EQ (e.outputKnob.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (e.outputKnob.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ (e.outputKnob.getTextBoxWidth(), 68);
    // Compared with the value read before the switches, not with 3.0, because the knob may hold a
    // slightly rounded number.
    EXPECT_DOUBLE_EQ (e.outputKnob.getValue(), before);
    // The text format has to survive the restyling too, with its sign, one decimal and unit.
    EXPECT_EQ (e.outputKnob.getTextFromValue (e.outputKnob.getValue()), "+3.0 dB");
    EXPECT_FALSE (e.gainKnob.isVisible());
    // The band bar alone takes 40 pixels: 482 - 40 = 442.
    EXPECT_EQ (e.graph.getBounds(), R (12, 90, 916, 442));
}
