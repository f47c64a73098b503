/*
 * Calls the editor's timer tick and key handler directly and checks what each one changes. The
 * common path is that a test alters the processor, and the editor shows it only at the next
 * visible tick, while a hidden tick does no more than stop the analyzer feed. Undo tests depend on
 * the order of flushes and transactions, since a value counts as a step only once it has reached
 * the undoable state. The logo tests need no editor: they compress small hand-made images, decode
 * them and compare pixels.
 */
#include "EditorTestSupport.h"

#include "editor/BandCard.h"
#include "editor/Logo.h"
#include "uikit/UiSettings.h"

using namespace editortest;

TEST_F (EditorTest, TimerTickSwitchesTheAnalyzerFeed)
{
    auto& e = open();
    setParameter ("analyzer", 1.0f);

    // Set by hand so that the hidden tick has something to switch off. The feed runs only when the
    // window is visible and the analyzer parameter is on, and the calls below take away one
    // condition at a time.
    processor->analyzerActive = true;
    e.refreshTick (false);
    EXPECT_FALSE (processor->analyzerActive.load()) << "a hidden window feeds nothing";

    e.refreshTick (true);
    EXPECT_TRUE (processor->analyzerActive.load());

    setParameter ("analyzer", 0.0f);
    e.refreshTick (true);
    EXPECT_FALSE (processor->analyzerActive.load());

    // Not on screen, so the real timer keeps the feed off.
    setParameter ("analyzer", 1.0f);
    EXPECT_FALSE (e.isShowing());
    EXPECT_TRUE (e.isTimerRunning());
    // Integer division: the interval is 33 ms.
    EXPECT_EQ (e.getTimerInterval(), 1000 / 30);
    // Nothing but the running timer can clear the flag now, so the wait proves that its callback
    // passes on the window's real visibility.
    processor->analyzerActive = true;
    EXPECT_TRUE (tamlotest::pumpMessagesUntil (5000, [this] { return ! processor->analyzerActive.load(); }));
}

TEST_F (EditorTest, HiddenTickDoesNothingElse)
{
    auto& e = open();
    // Both flags now disagree with what the editor displays. A visible tick would bring the toggle
    // and the button text into line, so unchanged ones show that the hidden tick returned early.
    processor->showBandControls = true;
    processor->analyzerTilt = false;
    const auto poll = e.lastUpdatePollMs;

    e.refreshTick (false);
    EXPECT_FALSE (e.controlsToggle.getToggleState());
    EXPECT_EQ (e.tiltButton.getButtonText(), "TILT");
    EXPECT_EQ (e.lastUpdatePollMs, poll);
}

TEST_F (EditorTest, TickRelaysOutWhenAPanelFlagChangedElsewhere)
{
    auto& e = open();
    EXPECT_EQ (e.graph.getHeight(), 482);

    // Other settings from a host state do not re-lay out the window.
    e.undoButton.setBounds (0, 0, 1, 1);
    processor->editorSelected = 3;
    processor->analyzerTilt = false;
    e.refreshTick (true);
    // The one-pixel bounds are a marker: any layout pass would put the button back in its place.
    // Here they must survive, and after the panel flag changes they must be gone.
    EXPECT_EQ (e.undoButton.getBounds(), juce::Rectangle<int> (0, 0, 1, 1));

    processor->showBandBar = true;   // as a host state loaded while the editor is open
    e.refreshTick (true);
    EXPECT_TRUE (e.bandsToggle.getToggleState());
    EXPECT_EQ (e.graph.getY(), 90);
    EXPECT_TRUE (e.bandSlotButtons[2].isVisible());
    EXPECT_EQ (e.undoButton.getBounds(), juce::Rectangle<int> (240, 545, 46, 28));

    processor->showBandControls = true;
    e.refreshTick (true);
    // With both panels open the graph has shrunk from 482 to 252 pixels.
    EXPECT_EQ (e.graph.getHeight(), 252);
}

TEST_F (EditorTest, TickPollsTheCheckerAtMostOncePerSecond)
{
    auto& e = open();
    // Starting a full second below zero makes the first tick poll even if the clock reads close to
    // 0.
    EXPECT_EQ (e.lastUpdatePollMs, -1000.0);

    e.refreshTick (true);
    const auto first = e.lastUpdatePollMs;
    EXPECT_GT (first, 0.0) << "the first tick polls";

    e.refreshTick (true);
    EXPECT_EQ (e.lastUpdatePollMs, first);

    // A change count that moved is handled at the next poll.
    e.lastUpdatePollMs -= 1000.0;
    // No real count is negative, so this surely looks like a change. The poll time was moved back
    // one second first, because otherwise the tick would skip the checker.
    e.lastUpdateChangeCount = -5;
    e.refreshTick (true);
    EXPECT_GT (e.lastUpdatePollMs, first - 1.0);
    EXPECT_EQ (e.lastUpdateChangeCount, orvektamloupdates::Checker::instance().getSnapshot().changeCount);
}

TEST_F (EditorTest, TickRefreshesTheBandControls)
{
    auto& e = open();
    processor->resetBand (0, true);
    e.refreshTick (true);
    EXPECT_EQ (e.bandOnButton.getButtonText(), "Band On");

    // The button text does not follow the parameter by itself: it is compared and updated during
    // the tick.
    setParameter ("band1_enabled", 0.0f);
    e.refreshTick (true);
    EXPECT_EQ (e.bandOnButton.getButtonText(), "Band Bypassed");
}

namespace
{
// The command modifier is Ctrl on Windows and Linux and the Command key on macOS, so the same
// tests hold on each platform.
juce::KeyPress ctrl (int key, bool shift = false)
{
    return juce::KeyPress (key, juce::ModifierKeys (juce::ModifierKeys::commandModifier
                                                    | (shift ? juce::ModifierKeys::shiftModifier : 0)),
                           0);
}
} // namespace

TEST_F (EditorTest, UndoAndRedoKeys)
{
    auto& e = open();
    processor->resetBand (2, true);
    // Flushing and then opening a new transaction keeps the band reset and the gain edit apart. In
    // one shared step, the first undo would remove the band along with its gain.
    processor->flushParameters();
    processor->undoManager.beginNewTransaction ("Edit");
    processor->setParameterValue ("band3_gain", 5.0f);

    // The steps alternate between undo, which gives 0 dB, and redo, which gives 5 dB, so a key
    // that did nothing would leave the wrong value. Capital and small letters both occur, and
    // Shift turns Z into redo but makes no difference to Y.
    const struct
    {
        juce::KeyPress key;
        float gainAfter;
    } steps[] {
        { ctrl ('Z'), 0.0f }, { ctrl ('Z', true), 5.0f }, { ctrl ('z'), 0.0f },
        { ctrl ('Y'), 5.0f }, { ctrl ('z'), 0.0f }, { ctrl ('y', true), 5.0f },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.key.getTextDescription());
        EXPECT_TRUE (e.keyPressed (step.key));
        EXPECT_NEAR (value ("band3_gain"), step.gainAfter, 1e-4f);
    }

    // Without the command modifier the keys are left to others: the handler returns false and the
    // gain stays at 5 dB.
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('Z')));
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('Z', juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('Y', juce::ModifierKeys::altModifier, 0)));
    EXPECT_FALSE (e.keyPressed (ctrl ('X')));
    EXPECT_NEAR (value ("band3_gain"), 5.0f, 1e-4f);

    // Nothing to redo: still consumed. Alt does not matter.
    EXPECT_TRUE (e.keyPressed (ctrl ('Y')));
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('Z', juce::ModifierKeys (juce::ModifierKeys::commandModifier
                                                                        | juce::ModifierKeys::altModifier), 0)));
    EXPECT_NEAR (value ("band3_gain"), 0.0f, 1e-4f);
}

TEST_F (EditorTest, UndoFlushesAValueSetJustBefore)
{
    auto& e = open();
    processor->resetBand (0, true);
    processor->flushParameters();

    // A host-style change that the parameter tree has not yet copied into the state.
    processor->undoManager.beginNewTransaction ("Edit");
    // This value is still pending when the key arrives. Undo has to flush it first so that it
    // becomes the newest step. Otherwise the undo would take back the band reset, and band 1 would
    // vanish instead of returning to 0 dB.
    setParameter ("band1_gain", 6.0f);

    EXPECT_TRUE (e.keyPressed (ctrl ('Z')));
    EXPECT_NEAR (value ("band1_gain"), 0.0f, 1e-4f);
    EXPECT_TRUE (processor->isBandVisible (0));

    e.refreshTick (true);   // enables the redo button
    click (e.redoButton);
    EXPECT_NEAR (value ("band1_gain"), 6.0f, 1e-4f);

    // The same case through the undo button: -4 dB is pending, becomes a step of its own and is
    // undone to the 6 dB before it.
    processor->undoManager.beginNewTransaction ("Edit again");
    setParameter ("band1_gain", -4.0f);
    e.refreshTick (true);
    click (e.undoButton);
    EXPECT_NEAR (value ("band1_gain"), 6.0f, 1e-4f);
}

TEST_F (EditorTest, UndoRedoAndButtonsCloseTheCard)
{
    auto& e = open();
    processor->resetBand (1, true);

    // The order matters: the undo by key leaves something to redo, and the redo leaves something
    // to undo, so both buttons have work to do when clicked.
    for (int action = 0; action < 3; ++action)
    {
        e.graph.showCard (1, { 300.0f, 150.0f });
        ASSERT_NE (e.graph.card, nullptr);
        // Brings the enabled state of the undo and redo buttons up to date with the history before
        // one of them is clicked.
        e.refreshTick (true);
        if (action == 0)
            e.keyPressed (ctrl ('Z'));
        else if (action == 1)
            click (e.redoButton);
        else
            click (e.undoButton);
        EXPECT_EQ (e.graph.card, nullptr) << "action " << action;
    }
}

TEST_F (EditorTest, ThemeButtonCyclesSavesAndRecolours)
{
    // Saved before the editor opens, because the first editor of this processor takes its theme
    // from the saved index.
    veskaroui::saveThemeIndex ("VeskaroEQTamloUI", 1);
    auto& e = open();
    ASSERT_EQ (e.theme.themeIndex, 1);

    // Five clicks pass the wrap from 3 to 0 and end on 2, the index the new editor must start
    // with.
    for (int expected : { 2, 3, 0, 1, 2 })
    {
        SCOPED_TRACE (expected);
        click (e.themeButton);
        EXPECT_EQ (e.theme.themeIndex, expected);
        EXPECT_EQ (processor->themeIndex.load(), expected);
        EXPECT_EQ (veskaroui::loadThemeIndex ("VeskaroEQTamloUI"), expected);
        // One colour each of a label, a button and a knob is compared, as a new palette has to be
        // handed on to the child components as well.
        EXPECT_EQ (e.gainLabel.findColour (juce::Label::textColourId), e.theme.textDim);
        EXPECT_EQ (e.tiltButton.findColour (juce::TextButton::buttonOnColourId), e.theme.accent);
        EXPECT_EQ (e.outputKnob.findColour (juce::Slider::rotarySliderFillColourId), e.theme.accent);
    }

    // A new editor of this instance starts with the processor's index.
    editor.reset();
    // The saved index is now 0, so a 2 in the new editor can only come from the processor.
    veskaroui::saveThemeIndex ("VeskaroEQTamloUI", 0);
    EXPECT_EQ (open().theme.themeIndex, 2);
}

TEST_F (EditorTest, SetThemeWithoutPersistLeavesTheFile)
{
    veskaroui::saveThemeIndex ("VeskaroEQTamloUI", 1);
    auto& e = open();
    // False leaves out only the saving: the editor and the processor both take the new index.
    e.setTheme (3, false);
    EXPECT_EQ (e.theme.themeIndex, 3);
    EXPECT_EQ (processor->themeIndex.load(), 3);
    EXPECT_EQ (veskaroui::loadThemeIndex ("VeskaroEQTamloUI"), 1);
}

namespace
{
juce::MemoryBlock zlib (const juce::MemoryBlock& raw)
{
    juce::MemoryOutputStream out;
    {
        // The inner block ends the compressor's life before the output is read. Its destructor
        // writes the end of the stream, without which the data would be cut short.
        juce::GZIPCompressorOutputStream z (out, 9);
        z.write (raw.getData(), raw.getSize());
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock logoBytes (int width, int height, std::initializer_list<juce::uint8> pixels)
{
    juce::MemoryOutputStream raw;
    // The header is two 32-bit little-endian integers, followed by four bytes per pixel.
    raw.writeInt (width);
    raw.writeInt (height);
    for (auto b : pixels)
        raw.writeByte ((char) b);
    return raw.getMemoryBlock();
}

// A stream with every pixel present (all transparent black).
juce::MemoryBlock completeLogoBytes (int width, int height)
{
    auto raw = logoBytes (width, height, {});
    // True zeroes only the added bytes and keeps the header. A size of 4096 by 1 gives 8 + 16384
    // bytes. Both sides must be positive, as they are converted to an unsigned type.
    raw.setSize (raw.getSize() + (size_t) width * (size_t) height * 4, true);
    return raw;
}

juce::Image decode (const juce::MemoryBlock& raw)
{
    const auto z = zlib (raw);
    return orvektamlo::decodeLogoImage (z.getData(), z.getSize());
}
} // namespace

TEST (Logo, DecodesRowsFromTheTopInRgbaOrder)
{
    // The top row is opaque red and half-transparent blue, the second opaque green and a fully
    // transparent pixel. The two extra bytes at the end must be ignored, not refused.
    const auto image = decode (logoBytes (2, 2, { 255, 0, 0, 255,   0, 0, 255, 128,
                                                  0, 255, 0, 255,   10, 20, 30, 0,   99, 99 }));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 2);
    EXPECT_EQ (image.getHeight(), 2);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (255, 0, 0));
    EXPECT_EQ (image.getPixelAt (1, 0).getAlpha(), 128);
    // Images with alpha store colours multiplied by it, so blue 255 at alpha 128 may come back
    // slightly off. At alpha 0 the colour is lost altogether, so only the alpha of the last pixel
    // is compared.
    EXPECT_NEAR (image.getPixelAt (1, 0).getBlue(), 255, 3);
    EXPECT_EQ (image.getPixelAt (0, 1), juce::Colour (0, 255, 0));
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
}

TEST (Logo, RefusesUnusableData)
{
    // The sides of 4097 come with all their pixels, so only the size limit can refuse them. The
    // short cases have valid sides, so only the missing bytes can.
    const juce::MemoryBlock cases[] {
        logoBytes (0, 1, {}),
        logoBytes (1, 0, {}),
        completeLogoBytes (4097, 1),
        completeLogoBytes (1, 4097),
        logoBytes (-1, 1, {}),
        logoBytes (2, 1, { 1, 2, 3, 4, 5, 6, 7 }),   // one byte short
        logoBytes (1, 2, { 1, 2, 3, 4 }),            // a row missing
    };
    for (const auto& raw : cases)
        EXPECT_FALSE (decode (raw).isValid());

    const char notZlib[] = "plainly not a zlib stream";
    EXPECT_FALSE (orvektamlo::decodeLogoImage (notZlib, sizeof (notZlib)).isValid());
    // A valid size with no pixels at all fails, while the same size with its pixels decodes: the
    // header alone does not decide.
    EXPECT_TRUE (decode (logoBytes (4096, 1, {})).isNull());
    EXPECT_TRUE (decode (completeLogoBytes (4096, 1)).isValid()) << "the largest side still decodes";
    EXPECT_TRUE (decode (completeLogoBytes (1, 4096)).isValid());
}

TEST (Logo, EmbeddedLogoHasTheHeaderShapeAndDarkLowerMiddle)
{
    const auto& logo = orvektamlo::getLogoImage();
    ASSERT_TRUE (logo.isValid());
    // Equal addresses mean that the image is kept and not decoded again for each call.
    EXPECT_EQ (&logo, &orvektamlo::getLogoImage());
    EXPECT_NEAR ((double) logo.getWidth() / logo.getHeight(), 120.0 / 47.4, 0.02);

    // The lettering in the recoloured zone is dark, so a dark palette needs the tint.
    int dark = 0;
    // The zone is given in fractions of the image, rows 71 to 90 percent and columns 27 to 73
    // percent, so it holds for any resolution of the logo.
    for (int y = (int) (logo.getHeight() * 0.71); y < (int) (logo.getHeight() * 0.90); ++y)
        for (int x = (int) (logo.getWidth() * 0.27); x < (int) (logo.getWidth() * 0.73); ++x)
            if (const auto c = logo.getPixelAt (x, y); c.getAlpha() > 200 && c.getPerceivedBrightness() < 0.3f)
                ++dark;
    EXPECT_GT (dark, 500);
}

TEST (Logo, BrightTintRecoloursOnlyTheLowerMiddle)
{
    const juce::Rectangle<float> area (20.0f, 0.0f, 120.0f, 47.4f);
    auto draw = [&] (juce::Colour tint) {
        juce::Image image (juce::Image::ARGB, 160, 50, true);
        juce::Graphics g (image);
        orvektamlo::drawLogo (g, area, tint);
        return image;
    };

    const auto plain = draw (juce::Colour (0xff202020));
    const auto tinted = draw (juce::Colours::white);
    // The same fractions applied to the drawing area: x is 20 + 0.27 * 120 = 52.4 and the width
    // 0.46 * 120 = 55.2, y is 0.71 * 47.4 = 33.7 and the height 0.19 * 47.4 = 9.0, each rounded.
    const juce::Rectangle<int> zone (52, 34, 55, 9);

    int recoloured = 0, changedOutside = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 160; ++x)
        {
            const bool differs = plain.getPixelAt (x, y) != tinted.getPixelAt (x, y);
            if (zone.contains (x, y))
                recoloured += differs ? 1 : 0;
            else
                changedOutside += differs ? 1 : 0;
        }

    EXPECT_GT (recoloured, 20);
    EXPECT_EQ (changedOutside, 0);
    EXPECT_GT (plain.getPixelAt (30, 15).getAlpha() + plain.getPixelAt (80, 15).getAlpha(), 0) << "logo drawn";
}
