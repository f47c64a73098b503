/*
 * Checks what an editor holds once it is built and what happens when it is closed, even with a
 * card or menus still up. Tests create it with open() on the fixture's processor and end it with
 * editor.reset(); the processor lives on, so its flags and bands can be read afterwards. Menu
 * results and window deletions arrive as posted messages, so the closing tests pump the message
 * loop before they judge. Opened links are recorded by the fixture and read back through
 * outside(), which has to be cleared where one test counts them several times.
 */
#include "EditorTestSupport.h"

#include "editor/BandCard.h"
#include "uikit/UiSettings.h"

#include <cstdio>
#include <unistd.h>

using namespace editortest;
using orvektamlo::Editor;

namespace
{
// What one control is expected to carry. Ids and tooltips are compared exactly, so an empty string
// demands that the control has none.
struct ComponentRow
{
    juce::Component* component;
    const char* caption;   // nullptr: not a button
    const char* id;
    const char* tooltip;
};

// Tooltips belong to a separate JUCE interface and not to Component itself, hence the cast. A
// component without that interface yields empty text, which then fails any row that expects a
// tooltip.
juce::String tooltipOf (juce::Component* c)
{
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (c))
        return client->getTooltip();
    return {};
}
} // namespace

TEST_F (EditorTest, ComponentsCarryTheirCaptionsIdsAndTooltips)
{
    auto& e = open();
    // Captions are those of a freshly opened editor; some, such as TILT, change with use, so
    // nothing may be clicked before the loop.
    const ComponentRow rows[] {
        { &e.buyFullButton, "KESTRIL", "tamloBuyFull", "Explore the VESKARO KESTRIL version." },
        { &e.trialBuyButton, "ZORBIK", "trialBuy", "Explore VESKARO ZORBIK on the Veskaro Diraduz website" },
        { &e.themeButton, "Theme", "themeSwitch", "Change theme: White / Light gray / Dark gray / Graphite" },
        { &e.bypassButton, "Bypass", "tamloGraphBypass", "Bypass EQ and output gain. Also available to your DAW." },
        { &e.analyzerButton, "Analyzer", "",
          "Show or hide the output spectrum. No analysis runs when the editor is closed." },
        { &e.gainMatchButton, "Gain Match", "",
          "Slow RMS level compensation before and after EQ, up to +/-6 dB. Output Gain remains independent. Default: off." },
        { &e.resetBandButton, "Reset Band", "", "Restore this band to its default frequency and neutral settings." },
        { &e.undoButton, "Undo", "", "Undo the last EQ edit." },
        { &e.redoButton, "Redo", "", "Redo the last EQ edit." },
        { &e.sizeButton, "SIZE S", "",
          "Cycle window sizes: Compact / Standard / Expanded. Your choice is remembered for future openings and new instances." },
        { &e.settingsButton, "Settings", "", "" },
        { &e.presetPrevButton, "<", "", "Previous preset" },
        { &e.presetNextButton, ">", "", "Next preset" },
        { &e.presetsButton, "Presets", "", "" },
        { &e.controlsToggle, "Controls", "tamloControlsToggle",
          "Show or hide band controls. The graph stays editable while controls are hidden." },
        { &e.bandsToggle, "Bands", "tamloBandsToggle", "Show or hide the six band slots above the graph." },
        { &e.tiltButton, "TILT", "tamloAnalyzerTilt",
          "FFT display only: TILT = 4.5 dB/oct around 1 kHz; RAW = uncompensated spectrum. Audio is unchanged." },
        { &e.filterBox, nullptr, "",
          "Low Cut / High Cut: scroll over the graph node to select 12, 18, 24, 36 or 48 dB/oct. Q controls resonance." },
        { &e.channelBox, nullptr, "",
          "Process both channels, the centre (Mid), or the stereo width (Side). Side leaves mono signals unchanged." },
        { &e.presetBox, nullptr, "tamloPresetSelector", "Factory and user presets. An asterisk means the EQ has been edited." },
        { &e.frequencyKnob, nullptr, "tamloFrequency",
          "Band frequency. Drag the node or type a value. Double-click the knob to restore its default." },
        { &e.gainKnob, nullptr, "", "Boost or cut up to 18 dB. Pass filters have no gain control." },
        { &e.qKnob, nullptr, "", "Bandwidth or resonance. Scroll over a graph node to adjust Q." },
        { &e.outputKnob, nullptr, "tamloOutput", "Output gain after EQ. Double-click for 0 dB." },
    };

    for (const auto& row : rows)
    {
        // Many ids are empty, so the trace names the caption as well: the undo button shows as " /
        // Undo".
        SCOPED_TRACE (row.id + juce::String (" / ") + (row.caption != nullptr ? row.caption : ""));
        if (row.caption != nullptr)
        {
            // A row with a caption must point to a juce::Button, because the result of the cast is
            // used at once.
            EXPECT_EQ (dynamic_cast<juce::Button*> (row.component)->getButtonText(), row.caption);
        }
        EXPECT_EQ (row.component->getComponentID(), row.id);
        EXPECT_EQ (tooltipOf (row.component), row.tooltip);
    }

    EXPECT_EQ (e.graph.getComponentID(), "tamloGraph");
    EXPECT_EQ (e.updateIndicator.getComponentID(), "updateAvailable");
    EXPECT_EQ (e.aboutButton.getButtonText(), "About");
}

TEST_F (EditorTest, BypassAndTiltLiveOnTheGraphEverythingElseOnTheEditor)
{
    auto& e = open();
    // A child's bounds are relative to its parent, so these two are placed in the graph's
    // coordinates and move with it.
    EXPECT_EQ (e.bypassButton.getParentComponent(), &e.graph);
    EXPECT_EQ (e.tiltButton.getParentComponent(), &e.graph);

    for (juce::Component* c : { (juce::Component*) &e.graph, (juce::Component*) &e.buyFullButton,
                                (juce::Component*) &e.presetBox, (juce::Component*) &e.outputKnob,
                                (juce::Component*) &e.bandInfoLabel, (juce::Component*) &e.updateIndicator,
                                (juce::Component*) &e.bandSlotButtons[5], (juce::Component*) &e.channelLabel })
        EXPECT_EQ (c->getParentComponent(), &e);

    // From the back: the graph, the six slots, the buttons; the layout brings the badge to the
    // front, below only the tooltip window, which the toolkit keeps on top.
    EXPECT_EQ (e.getChildComponent (0), &e.graph);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (e.getChildComponent (1 + i), &e.bandSlotButtons[i]);
    EXPECT_EQ (e.getChildComponent (7), &e.buyFullButton);
    // The front is counted back from the last index, so controls added in the middle of the order
    // do not disturb these checks.
    const auto last = e.getNumChildComponents() - 1;
    EXPECT_EQ (e.getChildComponent (last), &e.tooltipWindow);
    EXPECT_EQ (e.getChildComponent (last - 1), &e.updateIndicator);
    EXPECT_EQ (e.getChildComponent (last - 2), &e.channelLabel);
    EXPECT_FALSE (e.tooltipWindow.isVisible());

    // The badge starts hidden; the About button is never shown.
    EXPECT_FALSE (e.updateIndicator.isVisible());
    EXPECT_FALSE (e.aboutButton.isVisible());
    EXPECT_TRUE (e.buyFullButton.isVisible());
}

TEST_F (EditorTest, ToggleButtonsFlipAndDriveTheirParameters)
{
    auto& e = open();
    const std::pair<juce::Button*, const char*> toggles[] {
        { &e.bypassButton, "bypass" }, { &e.analyzerButton, "analyzer" }, { &e.gainMatchButton, "gainMatch" },
    };

    for (const auto& [button, id] : toggles)
    {
        SCOPED_TRACE (id);
        // The starting value is read and not assumed, so the test holds whatever the parameter's
        // default is. Values are floats, and 0.5 separates off from on.
        const bool before = value (id) > 0.5f;
        click (*button);
        EXPECT_EQ (value (id) > 0.5f, ! before);
        EXPECT_EQ (button->getToggleState(), ! before);
    }

    // Band slots are selectors, not toggles.
    EXPECT_FALSE (e.bandSlotButtons[0].getClickingTogglesState());
}

TEST_F (EditorTest, StartThemeComesFromTheProcessorThenFromTheSettingFile)
{
    // The file gets 2 and the processor 3, so the result shows which of them was used.
    veskaroui::saveThemeIndex ("VeskaroEQTamloUI", 2);

    processor->themeIndex = 3;
    EXPECT_EQ (open().theme.themeIndex, 3);
    editor.reset();

    // With -1 the processor names no theme, so the editor falls back to the 2 in the file and also
    // stores it in the processor, where the next editor will find it.
    processor->themeIndex = -1;
    EXPECT_EQ (open().theme.themeIndex, 2);
    EXPECT_EQ (processor->themeIndex.load(), 2);
    // The theme object is itself the look and feel, so it has to live as long as the components
    // that draw with it.
    EXPECT_EQ (&editor->getLookAndFeel(), &editor->theme);
}

TEST_F (EditorTest, ComboBoxPopupsOpenDownwardsWithTallerRows)
{
    auto& e = open();
    juce::Label label;
    // Asking the look and feel directly gives the popup's options without opening a window; the
    // label is there just to fill the argument.
    const auto options = e.theme.getOptionsForComboBoxPopupMenu (e.filterBox, label);
    EXPECT_EQ (options.getPreferredPopupDirection(), juce::PopupMenu::Options::PopupDirection::downwards);
    EXPECT_EQ (options.getStandardItemHeight(), 28);
}

namespace
{
// Notes how many children the editor still had when the card went.
struct CardWatch : juce::ComponentListener
{
    // Read while the editor is being destroyed. That works because C++ destroys members before
    // base classes, so the Component part with the child list is still there when the card goes.
    juce::Component& editor;
    // A count is never negative, so -1 left in place means the card was not deleted while being
    // watched.
    int editorChildrenAtDeletion = -1;

    explicit CardWatch (juce::Component& e) : editor (e) {}
    void componentBeingDeleted (juce::Component&) override { editorChildrenAtDeletion = editor.getNumChildComponents(); }
};
} // namespace

TEST_F (EditorTest, ClosingStopsTheAnalyzerFeedAndRemovesTheCard)
{
    auto& e = open();
    processor->resetBand (0, true);
    e.graph.showCard (0, { 200.0f, 150.0f });
    ASSERT_NE (e.graph.card, nullptr);
    // A local of the test, so it outlives the editor that is reset below; a listener has to remain
    // valid until the card has gone.
    CardWatch watch (e);
    e.graph.card->addComponentListener (&watch);
    // Counted with the card open. The same number at the card's deletion means that no child of
    // the editor had gone by then.
    const int children = e.getNumChildComponents();
    // Switched on by hand, so that finding it off afterwards can be put down to the closing.
    processor->analyzerActive = true;

    editor.reset();
    EXPECT_FALSE (processor->analyzerActive.load());
    // Closed first: had it gone only with the graph, the buttons and knobs would have gone before it.
    EXPECT_EQ (watch.editorChildrenAtDeletion, children);
}

TEST_F (EditorTest, ClosingWithOpenMenusDropsTheirResults)
{
    auto& e = open();
    // Gives the editor a window of its own, so that the menus have a real position on the screen
    // to open at.
    e.addToDesktop (0);
    e.setVisible (true);
    processor->resetBand (0, true);
    e.graph.showCard (0, { 200.0f, 150.0f });

    e.settingsMenu();
    e.presetMenu();
    // The menu wants a screen position, so the graph's own is added to the offset of 100 by 100.
    e.graph.showBandMenu (0, e.graph.getScreenPosition() + juce::Point<int> (100, 100));
    pumpMessages();
    // Returns true if there was a menu to dismiss. This first round also lets the dismissals
    // arrive while the editor is alive, to set against the second round.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the menus were really open";
    pumpMessages();

    // Reopen them, then close the editor under them: the dismissals arrive after it has gone.
    e.settingsMenu();
    e.presetMenu();
    // No band has index -1, so this round covers the menu without a band, where the first one used
    // band 0.
    e.graph.showBandMenu (-1, e.graph.getScreenPosition() + juce::Point<int> (100, 100));
    pumpMessages();
    // The reset's values reach the tree from its own timer, whenever a loaded machine runs it:
    // write them now so only the closing itself could add to the transaction.
    processor->flushParameters();
    // A late result that still edited the bands would add actions to this transaction, so the
    // number has to be the same after the closing.
    const auto undoBefore = processor->undoManager.getNumActionsInCurrentTransaction();
    editor.reset();

    // The menu windows are deleted by posted messages, which may wait on the X server under
    // load: every window on the desktop, the editor's and the menus', must be gone in time.
    const bool closed = tamlotest::pumpMessagesUntil (5000, [] {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0
            && juce::Desktop::getInstance().getNumComponents() == 0;
    });
    EXPECT_TRUE (closed) << "a menu outlived the editor";
    EXPECT_EQ (processor->undoManager.getNumActionsInCurrentTransaction(), undoBefore);
    EXPECT_TRUE (outside().boxes.empty());
}

namespace
{
// Chooses an item of the menu that opened last, by the keys a user would press: the choice is
// made at once, and the menu's callback receives it from a posted message.
void chooseInTopMenu (int downPresses)
{
    // Index 0 is the modal component in front, which is the menu opened last.
    auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    // ASSERT_ leaves just this function, which has to return void for that; the calling test
    // carries on.
    ASSERT_NE (menu, nullptr);
    // Each press moves the highlight to the next item that can be chosen. The counts in the cases
    // below therefore depend on the order of the items and have to change with it.
    for (int i = 0; i < downPresses; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
}
} // namespace

// Each choice would hide band 1 if it reached an editor. Chosen while the editor lives, it does;
// chosen just before the editor closes, it arrives after the editor has gone and must do nothing
// (without the menus' guards the sanitizer build reports a use after free).
TEST_F (EditorTest, MenuChoicesArrivingAfterTheEditorClosedAreDropped)
{
    struct Case
    {
        const char* menu;
        std::function<void (Editor&)> show;
        int downPresses;
    };
    const Case cases[] {
        { "settings: Clear all EQ bands", [] (Editor& e) { e.settingsMenu(); }, 2 },
        { "presets: Init / clear EQ", [] (Editor& e) { e.presetMenu(); }, 4 },
        { "band: Remove band", [] (Editor& e) { e.graph.showBandMenu (0, e.graph.getScreenPosition() + juce::Point<int> (100, 100)); }, 6 },
    };

    for (const auto& c : cases)
        for (const bool closeFirst : { false, true })
        {
            SCOPED_TRACE (juce::String (c.menu) + (closeFirst ? ", editor closed" : ", editor open"));
            auto& e = open();
            e.addToDesktop (0);
            e.setVisible (true);
            // Shows the band again in each round, because a round with the editor left open ends
            // with it hidden.
            processor->resetBand (0, true);
            processor->flushParameters();
            ASSERT_TRUE (processor->isBandVisible (0));

            c.show (e);
            // No messages are pumped between this choice and the closing below, so the callback is
            // still waiting in the queue when the editor goes.
            chooseInTopMenu (c.downPresses);
            if (closeFirst)
                editor.reset();

            const bool delivered = tamlotest::pumpMessagesUntil (5000, [] {
                return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
            });
            EXPECT_TRUE (delivered);
            // The menu can stop being modal before the last posted message has run, so the queue
            // is pumped once more before the band is checked.
            pumpMessages();
            // With the editor open the choice hides the band, so visible is false; with the editor
            // closed first the choice is dropped and the band stays visible. Both times the
            // expected value equals closeFirst.
            EXPECT_EQ (processor->isBandVisible (0), closeFirst);
            editor.reset();
            pumpMessages();
        }
}

TEST_F (EditorTest, DefaultUrlOpenerOpensOnlyTheMakersSite)
{
    // An address must use https and name exactly this host. A longer host that begins with the
    // same name is refused, and so is the right address inside another site's query. A space or a
    // line break refuses the whole text, even after a correct beginning.
    const struct
    {
        const char* address;
        bool opens;
    } cases[] {
        { "https://veskaro-diraduz.example/", true },
        { "https://veskaro-diraduz.example/#purchase", true },
        { "https://veskaro-diraduz.example/downloads/tamlo-1.0.13.zip", true },
        { "http://veskaro-diraduz.example/", false },
        { "https://veskaro-diraduz.example.evil.example/", false },
        { "https://evil.example/?https://veskaro-diraduz.example/", false },
        { "https://veskaro-diraduz.example/ --flag", false },
        { "https://veskaro-diraduz.example/\nfile:///etc/passwd", false },
        { "file:///etc/passwd", false },
        { "", false },
    };

    // Called on the class, so this test needs no open editor.
    const auto openUrl = Editor::defaultUrlOpener();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        // Empties the record for each case, so the count is 1 or 0 for this address alone.
        outside().clear();
        openUrl (c.address);
        EXPECT_EQ (outside().opened.size(), c.opens ? 1u : 0u);
    }
}

TEST_F (EditorTest, FooterLinksOpenTheSiteRoot)
{
    // Declared before the editor is opened, because the opener passed to it holds a reference to
    // this list.
    std::vector<juce::String> viaOpener;
    auto& e = open ([&] (const juce::String& address) { viaOpener.push_back (address); });

    click (e.buyFullButton);
    ASSERT_EQ (viaOpener.size(), 1u);
    EXPECT_EQ (viaOpener[0], "https://veskaro-diraduz.example/");
    EXPECT_TRUE (outside().opened.empty());

    // ZORBIK goes to the browser directly, past the editor's opener.
    click (e.trialBuyButton);
    EXPECT_EQ (viaOpener.size(), 1u);
    // An assertion and not an expectation, because the next line reads element 0.
    ASSERT_EQ (outside().opened.size(), 1u);
    EXPECT_EQ (outside().opened[0], "https://veskaro-diraduz.example/");
}

namespace
{
// Runs the action with standard error going into a file, and returns what was written.
juce::String captureStandardError (const std::function<void()>& action)
{
    const auto file = juce::File::createTempFile ("stderr");
    // Sends out what is already buffered, so that earlier output does not end up in the file.
    std::fflush (stderr);
    // Keeps a copy of descriptor 2 to restore later. The swap happens at the level of descriptors,
    // so it catches output from every stream that writes there.
    const int saved = ::dup (2);
    FILE* out = std::fopen (file.getFullPathName().toRawUTF8(), "w");
    ::dup2 (::fileno (out), 2);
    // The action has to return normally, since standard error is put back after it.
    action();
    // Has to come before descriptor 2 is restored, or buffered text would go to the real standard
    // error and be missing from the result.
    std::fflush (stderr);
    ::dup2 (saved, 2);
    ::close (saved);
    std::fclose (out);
    const auto text = file.loadFileAsString();
    file.deleteFile();
    return text;
}
} // namespace

TEST_F (EditorTest, StartupTraceWritesSixStagesOnlyForExactlyOne)
{
    setEnv ("VESKARO_STARTUP_TRACE", "1");
    // The editor is opened and closed inside the action, so output from its whole life is
    // captured.
    const auto text = captureStandardError ([this] { open(); editor.reset(); });

    const char* const stages[] { "members ready", "controls ready", "presets ready",
                                 "layout ready", "band ready", "update worker ready" };
    auto lines = juce::StringArray::fromLines (text.trimEnd());
    ASSERT_EQ (lines.size(), 6) << text;
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (lines[i]);
        // A line such as "TAMLO startup members ready 12.345 ms" leaves "12.345" once this prefix
        // and the unit are cut off, and the part after the point, "345", must have three digits.
        const juce::String prefix = juce::String ("TAMLO startup ") + stages[i] + " ";
        ASSERT_TRUE (lines[i].startsWith (prefix));
        const auto number = lines[i].fromFirstOccurrenceOf (prefix, false, false).upToFirstOccurrenceOf (" ms", false, false);
        EXPECT_TRUE (lines[i].endsWith (" ms"));
        EXPECT_EQ (number.fromFirstOccurrenceOf (".", false, false).length(), 3);
        EXPECT_GE (number.getDoubleValue(), 0.0);
    }
    // Looks at the untrimmed text, because the last line has to end with a newline too.
    EXPECT_TRUE (text.endsWith ("ms\n"));

    // The value is compared as it stands: a space before or after the 1 already keeps the trace
    // off, and so do other common ways to say yes.
    for (const char* other : { " 1", "1 ", "true", "0" })
    {
        setEnv ("VESKARO_STARTUP_TRACE", other);
        EXPECT_EQ (captureStandardError ([this] { open(); editor.reset(); }), "") << "value '" << other << "'";
    }
    // The environment belongs to the whole process, so the setting must not carry over into the
    // tests that follow.
    setEnv ("VESKARO_STARTUP_TRACE", nullptr);
}
