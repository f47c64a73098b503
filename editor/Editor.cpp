#include "editor/Editor.h"

#include "editor/EditorServices.h"
#include "engine/Processor.h"
#include "uikit/Fonts.h"
#include "uikit/UiSettings.h"

#include <cstdio>

namespace orvektamlo
{
namespace
{
// With VESKARO_STARTUP_TRACE=1, one line per construction stage on standard error, each with
// the time its own stage took.
class StartupTrace
{
public:
    // The flag is declared before lastMs because the second initialiser reads it. With tracing off
    // the clock is not read at all.
    StartupTrace()
        : on (juce::SystemStats::getEnvironmentVariable ("VESKARO_STARTUP_TRACE", {}) == "1"),
          lastMs (on ? juce::Time::getMillisecondCounterHiRes() : 0.0)
    {
    }

    // Times run from the previous call, or from construction for the first one: with lastMs at
    // 100.0 and the clock at 112.5, the line shows 12.500 ms and the next stage counts from 112.5.
    void stage (const char* name)
    {
        if (! on)
            return;

        const auto now = juce::Time::getMillisecondCounterHiRes();
        std::fprintf (stderr, "TAMLO startup %s %.3f ms\n", name, now - lastMs);
        std::fflush (stderr);
        lastMs = now;
    }

private:
    const bool on;
    double lastMs;
};

// The clamp keeps the result usable as an index for the theme's band colours, whatever value the
// setting holds.
int channelOf (const Processor& processor, int band)
{
    return juce::jlimit (0, 2, (int) processor.getBandSettings (band).channel);
}
} // namespace

Editor::Editor (Processor& p, UrlOpener opener, orvektamloupdates::Checker& checker)
    : juce::AudioProcessorEditor (p),
      processor (p),
      openUrl (std::move (opener)),
      updateChecker (checker),
      selectedBand (p.editorSelected.load()),
      graph (p, selectedBand, [this] (int band) { selectBand (band); }),
      titleFont (veskaroui::makeFont (15.0f, true)), footerFont (veskaroui::makeFont (9.5f, false))
{
    StartupTrace trace;
    analyzerValue = processor.parameters.getRawParameterValue ("analyzer");
    trace.stage ("members ready");

    // A theme chosen earlier in this instance wins over the saved default.
    const auto storedTheme = processor.themeIndex.load();
    theme.setPalette (storedTheme >= 0 ? storedTheme : veskaroui::loadThemeIndex ("VeskaroEQTamloUI"));
    processor.themeIndex.store (theme.themeIndex);
    setLookAndFeel (&theme);
    setOpaque (true);

    addAndMakeVisible (graph);

    for (int i = 0; i < numBands; ++i)
    {
        auto& slot = bandSlotButtons[i];
        slot.setButtonText ("Band " + juce::String (i + 1));
        slot.setColour (juce::TextButton::buttonOnColourId,
                        veskaroui::Theme::get (*this).getBandColour (channelOf (processor, i)));
        slot.onClick = [this, i] { bandSlotClicked (i); };
        addAndMakeVisible (slot);
    }

    buildHeaderAndFooter();
    trace.stage ("controls ready");

    buildPresetControls();
    trace.stage ("presets ready");
    presetBox.setTooltip ("Factory and user presets. An asterisk means the EQ has been edited.");
    presetPrevButton.setTooltip ("Previous preset");
    presetNextButton.setTooltip ("Next preset");

    buildToggles();
    buildComboBoxes();
    buildKnobs();

    configureLabel (frequencyLabel, "FREQUENCY");
    configureLabel (gainLabel, "GAIN");
    configureLabel (qLabel, "Q");
    configureLabel (outputLabel, "OUTPUT");
    configureLabel (filterLabel, "FILTER");
    configureLabel (channelLabel, "CHANNEL");

    attachPermanentControls();

    applyInitialSize();
    trace.stage ("layout ready");

    selectBand (selectedBand);
    // The controls keep their pictures until they change; the graph under and around them
    // repaints on every tick while audio plays.
    for (auto* child : getChildren())
        if (child != &graph)
            KeptComponentImage::keep (*child);
    for (auto* child : graph.getChildren())
        KeptComponentImage::keep (*child);
    startTimerHz (30);
    trace.stage ("band ready");

    updateChecker.request (false);
    refreshUpdateState();
    trace.stage ("update worker ready");
}

// Everything that could call back into the window is stopped first, while all members still exist;
// the members themselves go after this body.
Editor::~Editor()
{
    stopTimer();
    juce::PopupMenu::dismissAllActiveMenus();
    graph.closeCard();
    // Tells the processor that no window needs the spectrum any more.
    processor.analyzerActive.store (false);
    // The theme is a member and dies before the Component base class, so the window must drop its
    // pointer to it here.
    setLookAndFeel (nullptr);
}

void Editor::buildHeaderAndFooter()
{
    juce::TextButton* const editorButtons[] {
        &buyFullButton, &trialBuyButton, &themeButton, &aboutButton, &bypassButton, &analyzerButton,
        &gainMatchButton, &bandOnButton, &resetBandButton, &undoButton, &redoButton, &sizeButton,
        &settingsButton, &presetPrevButton, &presetNextButton, &presetsButton, &controlsToggle, &bandsToggle
    };
    for (auto* button : editorButtons)
        addAndMakeVisible (*button);

    // These IDs select the kit's own drawing of the buttons.
    controlsToggle.setComponentID ("tamloControlsToggle");
    bandsToggle.setComponentID ("tamloBandsToggle");
    buyFullButton.setComponentID ("tamloBuyFull");
    trialBuyButton.setComponentID ("trialBuy");
    themeButton.setComponentID ("themeSwitch");

    themeButton.setTooltip ("Change theme: White / Light gray / Dark gray / Graphite");
    // Steps through indices 0 to 3 and wraps, so 3 leads to 0. The added 4 keeps the result in
    // range for a negative index too: -3 becomes -2, then 2.
    themeButton.onClick = [this] { setTheme (((theme.themeIndex + 1) % 4 + 4) % 4, true); };
    trialBuyButton.setTooltip ("Explore VESKARO ZORBIK on the Veskaro Diraduz website");
    trialBuyButton.onClick = [] { openInBrowser (siteRoot()); };
    buyFullButton.setTooltip ("Explore the VESKARO KESTRIL version.");

    bypassButton.setComponentID ("tamloGraphBypass");
    // A JUCE component has one parent, so this moves the button out of the editor, where the loop
    // above put it. Its bounds are then relative to the graph.
    graph.addAndMakeVisible (bypassButton);
    // Added without being made visible, so it stays hidden until it is shown explicitly.
    addChildComponent (updateIndicator);

    tiltButton.setComponentID ("tamloAnalyzerTilt");
    tiltButton.setClickingTogglesState (true);
    tiltButton.setColour (juce::TextButton::buttonOnColourId, theme.accent);
    tiltButton.setTooltip ("FFT display only: TILT = 4.5 dB/oct around 1 kHz; RAW = uncompensated spectrum. "
                           "Audio is unchanged.");
    tiltButton.onClick = [this] { tiltClicked(); };
    graph.addAndMakeVisible (tiltButton);

    outputKnob.setComponentID ("tamloOutput");
    frequencyKnob.setComponentID ("tamloFrequency");

    // The new state is the opposite of the processor's flag rather than of the button's look, so
    // the flag stays the single source.
    controlsToggle.onClick = [this] { setShowBandControls (! processor.showBandControls.load()); };
    controlsToggle.setTooltip ("Show or hide band controls. The graph stays editable while controls are hidden.");
    bandsToggle.onClick = [this] { setShowBandSlots (! processor.showBandBar.load()); };
    bandsToggle.setTooltip ("Show or hide the six band slots above the graph.");

    bandInfoLabel.setFont (veskaroui::makeFont (11.0f, false));
    bandInfoLabel.setColour (juce::Label::textColourId, theme.textDim);
    // Lets clicks on the text pass through to whatever lies beneath it.
    bandInfoLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (bandInfoLabel);
}

void Editor::buildPresetControls()
{
    // Only names the folder; nothing is created on disk at this point.
    userPresetFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                           .getChildFile ("VESKARO EQ TAMLO Presets");

    addAndMakeVisible (presetBox);
    presetBox.setComponentID ("tamloPresetSelector");
    presetBox.setEditableText (false);
    presetBox.onChange = [this] {
        // JUCE keeps id 0 for "nothing selected", so ids start at 1 and row 0 has id 1. A text
        // that matches no row gives 0 and loads nothing.
        if (const auto id = presetBox.getSelectedId(); id > 0)
            loadPresetEntry (id - 1);
    };
    presetPrevButton.onClick = [this] { stepPreset (-1); };
    presetNextButton.onClick = [this] { stepPreset (1); };
    presetsButton.onClick = [this] { presetMenu(); };
    refreshPresetList();
}

void Editor::buildToggles()
{
    // A click flips the button's own state, and its attachment then passes that state to the
    // parameter.
    for (auto* toggle : { &bypassButton, &analyzerButton, &bandOnButton, &gainMatchButton })
        toggle->setClickingTogglesState (true);

    gainMatchButton.setTooltip ("Slow RMS level compensation before and after EQ, up to +/-6 dB. "
                                "Output Gain remains independent. Default: off.");
    // Calling an empty std::function throws, so a window built without an opener ignores the
    // click.
    buyFullButton.onClick = [this] {
        if (openUrl != nullptr)
            openUrl (siteRoot());
    };
    aboutButton.onClick = [this] { showAbout(); };
    // Reads selectedBand at the time of the click, so one handler serves whichever band is
    // current.
    resetBandButton.onClick = [this] {
        graph.endDrag();
        processor.resetBand (selectedBand, true);
    };
    undoButton.onClick = [this] { undoOrRedo (false); };
    redoButton.onClick = [this] { undoOrRedo (true); };
    sizeButton.onClick = [this] { cycleSize(); };
    settingsButton.onClick = [this] { settingsMenu(); };

    sizeButton.setTooltip ("Cycle window sizes: Compact / Standard / Expanded. Your choice is remembered "
                           "for future openings and new instances.");
    undoButton.setTooltip ("Undo the last EQ edit.");
    redoButton.setTooltip ("Redo the last EQ edit.");
    bypassButton.setTooltip ("Bypass EQ and output gain. Also available to your DAW.");
    analyzerButton.setTooltip ("Show or hide the output spectrum. No analysis runs when the editor is closed.");
    bandOnButton.setTooltip ("Enable or bypass the selected band.");
    resetBandButton.setTooltip ("Restore this band to its default frequency and neutral settings.");
}

void Editor::buildComboBoxes()
{
    // Fill the boxes before attaching them: a combo box attachment maps the parameter's range onto
    // item positions, so the number and order of items must match its choices.
    filterBox.addItemList (juce::StringArray (filterTypeNames, numFilterTypes), 1);
    channelBox.addItemList (juce::StringArray (channelModeNames, numChannelModes), 1);
    addAndMakeVisible (filterBox);
    addAndMakeVisible (channelBox);
    channelBox.setTooltip ("Process both channels, the centre (Mid), or the stereo width (Side). "
                           "Side leaves mono signals unchanged.");
    filterBox.setTooltip ("Low Cut / High Cut: scroll over the graph node to select 12, 18, 24, 36 or "
                          "48 dB/oct. Q controls resonance.");
}

void Editor::buildKnobs()
{
    for (auto* knob : { &frequencyKnob, &gainKnob, &qKnob, &outputKnob })
    {
        addAndMakeVisible (*knob);
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // The false leaves the box editable; typed text goes through the knob's
        // valueFromTextFunction.
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 108, 23);
        knob->setColour (juce::Slider::rotarySliderFillColourId, theme.accent);
        knob->setPopupDisplayEnabled (false, false, this, 2000);
    }

    // selectedBand is still the raw stored index here, as selectBand clamps it only later, so it
    // is limited before it indexes the defaults.
    const auto band = juce::jlimit (0, numBands - 1, selectedBand);
    frequencyKnob.setDoubleClickReturnValue (true, bandDefaultFrequencies[band]);
    gainKnob.setDoubleClickReturnValue (true, 0.0);
    qKnob.setDoubleClickReturnValue (true, defaultQ);
    outputKnob.setDoubleClickReturnValue (true, 0.0);

    // These texts last only until the knobs are attached. installBandKnobTexts puts them back for
    // the band knobs, attachPermanentControls for the output knob.
    frequencyKnob.textFromValueFunction = frequencyToText;
    frequencyKnob.valueFromTextFunction = textToFrequency;
    outputKnob.textFromValueFunction = gainToText;
    gainKnob.textFromValueFunction = outputKnob.textFromValueFunction;
    qKnob.textFromValueFunction = qToText;

    frequencyKnob.setTooltip ("Band frequency. Drag the node or type a value. Double-click the knob to "
                              "restore its default.");
    gainKnob.setTooltip ("Boost or cut up to 18 dB. Pass filters have no gain control.");
    qKnob.setTooltip ("Bandwidth or resonance. Scroll over a graph node to adjust Q.");
    outputKnob.setTooltip ("Output gain after EQ. Double-click for 0 dB.");
}

// These parameters belong to no single band, so they are attached once and selectBand leaves them
// alone.
void Editor::attachPermanentControls()
{
    auto& state = processor.parameters;
    outputAttachment = std::make_unique<SliderAttachment> (state, "output", outputKnob);
    // The attachment installs the parameter's own text; the editor's reads "+2.0 dB".
    outputKnob.textFromValueFunction = gainToText;
    outputKnob.updateText();

    bypassAttachment = std::make_unique<ButtonAttachment> (state, "bypass", bypassButton);
    analyzerAttachment = std::make_unique<ButtonAttachment> (state, "analyzer", analyzerButton);
    gainMatchAttachment = std::make_unique<ButtonAttachment> (state, "gainMatch", gainMatchButton);
}

// The label stores the colour as a value, so a later palette change does not reach it unless the
// colour is set again.
void Editor::configureLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (veskaroui::makeFont (11.0f, false));
    label.setColour (juce::Label::textColourId, veskaroui::Theme::get (*this).textDim);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);
}

// An address must pass all the tests in turn: an https root, that root as a case-sensitive prefix,
// allowed characters and a well-formed URL. An empty address fails at the prefix, and one with a
// space (0x20) at the characters.
bool Editor::isSiteAddress (const juce::String& address)
{
    const auto root = siteRoot();
    if (! root.startsWith ("https://") || ! address.startsWith (root))
        return false;

    // Only printable ASCII without blanks or backslashes: nothing a browser could read as
    // another address or a command.
    for (auto c : address)
        if (c <= 0x20 || c >= 0x7f || c == '\\')
            return false;

    return juce::URL (address).isWellFormed();
}

// The returned function captures nothing, so it can outlive any window. Other addresses are
// dropped silently.
Editor::UrlOpener Editor::defaultUrlOpener()
{
    return [] (const juce::String& address) {
        if (isSiteAddress (address))
            openInBrowser (address);
    };
}

} // namespace orvektamlo
