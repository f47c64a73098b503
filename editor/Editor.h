#pragma once

#include "editor/AttachedControls.h"
#include "editor/Graph.h"
#include "editor/TamloTheme.h"
#include "updates/Checker.h"
#include "updates/Indicator.h"
#include "uikit/WindowSizePreferences.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvektamlo
{
class Processor;

// One row of the preset box: a factory preset (factoryIndex 0-7) or a user file (-1).
struct PresetEntry
{
    juce::String name;
    int factoryIndex = -1;
    juce::File file;
};

// The plug-in's window: header, band slots, graph, band panel, bottom bar and footer, with
// the menus, preset dialogs and About box behind its buttons. Message thread only.
class Editor : public juce::AudioProcessorEditor,
               public juce::Timer
{
public:
    using UrlOpener = std::function<void (const juce::String&)>;

    // The update checker is the process's own unless a test hands in another.
    explicit Editor (Processor& processor, UrlOpener openUrl = defaultUrlOpener(),
                     orvektamloupdates::Checker& updateChecker = orvektamloupdates::Checker::instance());
    ~Editor() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // Opens the address in the browser only when it is a page of the maker's site.
    static UrlOpener defaultUrlOpener();
    static bool isSiteAddress (const juce::String& address);

    // Size modes: 0 Compact (up to 980), 1 Standard (981-1180), 2 Expanded (1181 and more).
    static int sizeModeForWidth (int width) noexcept;
    static juce::Point<int> presetSizeForMode (int mode) noexcept;
    void setSizeMode (int mode);
    void setShowBandControls (bool show);
    void setShowBandSlots (bool show);

    void setTheme (int index, bool persist);
    // The bytes of every image the window keeps: its own strips, the graph's and its controls'.
    int64_t keptImageBytes();
    void selectBand (int band);
    void refreshBandControls();

    // One timer tick; the timer passes whether the window is showing.
    void refreshTick (bool showing);

    // Settings menu and update state.
    juce::PopupMenu createSettingsMenu();
    void settingsMenu();
    void handleSettingsResult (int itemId);
    void refreshUpdateState();
    void applyUpdateSnapshot (const orvektamloupdates::Checker::Snapshot&, bool automatic);

    // Presets.
    void refreshPresetList();
    void loadPresetEntry (int index);
    void stepPreset (int delta);
    juce::PopupMenu createPresetMenu();
    void presetMenu();
    void handlePresetMenuResult (int itemId);
    void handleSaveDialogResult (const juce::File& chosen);
    void handleLoadDialogResult (const juce::File& chosen);
    void showPresetMessage (const juce::String& text);

    // About box.
    void showAbout();
    void handleAboutResult (int result);
    static juce::String aboutMessage();

    // Knob texts.
    static juce::String frequencyToText (double hz);
    static double textToFrequency (const juce::String& text);
    static juce::String gainToText (double dB);
    static juce::String qToText (double q);

    // Members in construction order; public so that tests can drive the window's controls.
    Processor& processor;
    UrlOpener openUrl;
    orvektamloupdates::Checker& updateChecker;
    TamloTheme theme;
    int selectedBand = 0;
    Graph graph;
    juce::TooltipWindow tooltipWindow { this, 400 };
    juce::TextButton bandSlotButtons[numBands];
    juce::TextButton buyFullButton { "KESTRIL" }, trialBuyButton { "ZORBIK" }, themeButton { "Theme" },
        aboutButton { "About" }, resetBandButton { "Reset Band" },
        undoButton { "Undo" }, redoButton { "Redo" }, sizeButton { "SIZE M" }, settingsButton { "Settings" },
        presetPrevButton { "<" }, presetNextButton { ">" }, presetsButton { "Presets" },
        controlsToggle { "Controls" }, bandsToggle { "Bands" }, tiltButton { "TILT" };
    AttachedButton bypassButton { processor, "Bypass" }, analyzerButton { processor, "Analyzer" },
        gainMatchButton { processor, "Gain Match" }, bandOnButton { processor, "Band On" };
    AttachedComboBox filterBox { processor }, channelBox { processor };
    juce::ComboBox presetBox;
    std::vector<PresetEntry> presetEntries;
    juce::String shownPresetName;
    veskaroui::WindowSizePreferences windowSizePreferences { "VeskaroEQTamloWindow" };
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File userPresetFolder;
    AttachedSlider frequencyKnob { processor }, gainKnob { processor }, qKnob { processor }, outputKnob { processor };
    juce::Label frequencyLabel, gainLabel, qLabel, outputLabel, filterLabel, channelLabel;
    juce::Label bandInfoLabel;
    orvektamloupdates::Indicator updateIndicator;
    int lastUpdateChangeCount = 0;
    double lastUpdatePollMs = -1000.0;
    // Looked up once: the timer reads it 30 times a second.
    const std::atomic<float>* analyzerValue = nullptr;
    bool manualUpdateCheck = false;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    std::unique_ptr<SliderAttachment> frequencyAttachment, gainAttachment, qAttachment, outputAttachment;
    std::unique_ptr<ButtonAttachment> bandOnAttachment, bypassAttachment, analyzerAttachment, gainMatchAttachment;
    std::unique_ptr<ComboBoxAttachment> filterAttachment, channelAttachment;

private:
    // The window's own surfaces change only with the size, the theme and the band panel, and
    // between the header and the band panel (or the bottom bar) they are the plain background:
    // the two strips are drawn once into opaque images at the paint's device scale and copied.
    void paintSurfaces (juce::Graphics&);
    void paintKeptSurfaces (juce::Graphics&, float scale);
    KeptImage surfaceTop, surfaceBottom;
    const juce::Font titleFont, footerFont;

    void timerCallback() override;

    // Construction steps.
    void buildHeaderAndFooter();
    void buildPresetControls();
    void buildToggles();
    void buildComboBoxes();
    void buildKnobs();
    void attachPermanentControls();
    void applyInitialSize();
    void configureLabel (juce::Label&, const juce::String& text);

    // Layout pieces.
    void layoutHeader (int width, int height);
    void layoutGraph (int width, int height, bool slots, bool controls);
    void layoutBandPanel (int width, int height, bool controls);
    void layoutOutput (int width, int height, bool controls);

    // Handlers.
    void bandSlotClicked (int slot);
    void tiltClicked();
    void undoOrRedo (bool redo);
    void cycleSize();
    void installBandKnobTexts();
    void colourBandControls (juce::Colour);

    // Loads a row without any message; on success closes the card and selects a band.
    bool applyPresetEntry (int index);
    void showLoadedPresetName();
    void saveUserPreset();
    void loadUserPreset();
    void releaseFileChooserLater();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

// The preset file dialog: native, packages not treated as folders, no parent component.
std::unique_ptr<juce::FileChooser> createPresetFileChooser (const juce::String& title,
                                                            const juce::File& initial,
                                                            const juce::String& pattern);

} // namespace orvektamlo
