/*
 * Feeds menu IDs and ready-made update snapshots straight to the editor, then reads back the
 * processor, the editor, the update checker and the message boxes recorded in outside(). No menu
 * or dialog is ever clicked. Processor flags are set before open() where the editor should start
 * from them. Most tests share the one Checker instance, so they compare with values read
 * beforehand and put its setting back, while the test that runs real checks builds its own checker
 * on a clock it moves by hand.
 */
#include "EditorTestSupport.h"

#include "editor/BandCard.h"
#include "uikit/UiSettings.h"

using namespace editortest;
using orvektamloupdates::Checker;

namespace
{
// Every item of a menu and its submenus as "id:text" with "*" for a tick, "-" for separators,
// "> name" for a submenu; submenu items are indented.
void listMenu (const juce::PopupMenu& menu, juce::StringArray& out, const juce::String& indent = {})
{
    // Recursion follows the order of the menu, so a submenu's items come right after its "> name"
    // line. The indent grows by two spaces per level, which makes item 60 of the Theme submenu "
    // 60:White".
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            out.add (indent + "-");
        else if (item.subMenu != nullptr)
        {
            out.add (indent + "> " + item.text);
            listMenu (*item.subMenu, out, indent + "  ");
        }
        else
            out.add (indent + juce::String (item.itemID) + ":" + item.text + (item.isTicked ? " *" : ""));
    }
}

// Builds a new menu on each call, so the ticks show the state at that moment and two calls can be
// compared as before and after.
juce::StringArray settingsItems (orvektamlo::Editor& e)
{
    juce::StringArray out;
    listMenu (e.createSettingsMenu(), out);
    return out;
}

// The version differs from the running 1.0.12. The count is passed in because the editor stores it
// as the last change it has handled, and the tests read it back.
Checker::Snapshot snapshot (Checker::Status status, int count, juce::String url = {})
{
    Checker::Snapshot s;
    s.status = status;
    s.version = "1.0.13";
    s.url = std::move (url);
    s.changeCount = count;
    return s;
}

const char* const downloadUrl = "https://veskaro-diraduz.example/downloads/VESKARO-EQ-TAMLO-1.0.13.zip";
} // namespace

TEST_F (EditorTest, SettingsMenuItemsAndTicks)
{
    // Both values differ from the item that would be ticked by default in a fresh list: theme
    // items are 60 plus the index, so index 2 must tick 62.
    processor->themeIndex = 2;
    processor->showBandBar = true;
    auto& e = open();
    // The tick of item 51 follows a setting of the shared checker, so the expected text is built
    // from its present value.
    const auto automatic = Checker::instance().isAutomatic();

    const juce::StringArray expected {
        "> Theme", "  60:White", "  61:Light gray", "  62:Dark gray *", "  63:Graphite",
        "1:Clear all EQ bands", "2:Show band card on click *",
        "> Window size", "  20:Compact *", "  21:Standard", "  22:Expanded",
        "-", "3:Show band controls", "4:Show band slots *",
        "-", "50:Check for updates...", juce::String ("51:Automatically check for updates") + (automatic ? " *" : ""),
        "-", "30:About / Explore VESKARO",
    };
    EXPECT_EQ (settingsItems (e), expected);

    // The two widths lie on either side of a limit: 1180 still counts as Standard and 1181 already
    // as Expanded. A window therefore has a ticked size even when its width matches none of the
    // presets.
    const std::pair<int, const char*> sizes[] { { 1180, "  21:Standard *" }, { 1181, "  22:Expanded *" } };
    for (const auto& [width, ticked] : sizes)
    {
        e.setSize (width, 740);
        EXPECT_TRUE (settingsItems (e).contains (ticked)) << width;
    }
}

TEST_F (EditorTest, SettingsPanelAndSizeItems)
{
    auto& e = open();
    e.handleSettingsResult (3);
    EXPECT_TRUE (processor->showBandControls.load());
    EXPECT_TRUE (e.frequencyKnob.isVisible());
    e.handleSettingsResult (4);
    EXPECT_TRUE (processor->showBandBar.load());
    EXPECT_EQ (e.graph.getY(), 90);
    // Item 3 is a toggle, so the second call hides the controls again while the slot bar from item
    // 4 stays on.
    e.handleSettingsResult (3);
    EXPECT_FALSE (e.frequencyKnob.isVisible());

    // Ordered so that each step changes the size, starting from Compact. The last one leaves 1060
    // by 700, which the check after the ignored IDs relies on.
    const std::pair<int, juce::Rectangle<int>> sizes[] {
        { 22, { 0, 0, 1440, 900 } }, { 20, { 0, 0, 940, 600 } }, { 21, { 0, 0, 1060, 700 } } };
    for (const auto& [id, bounds] : sizes)
    {
        e.handleSettingsResult (id);
        EXPECT_EQ (e.getBounds(), bounds) << id;
    }

    // Dismissed, or an unknown ID: nothing changes.
    const auto before = settingsItems (e);
    // 5, 23 and 64 are the first numbers after the runs 1 to 4, 20 to 22 and 60 to 63, so a range
    // test that is one too wide would show up here.
    for (int id : { 0, 5, 23, 64, -1 })
        e.handleSettingsResult (id);
    EXPECT_EQ (settingsItems (e), before);
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 1060, 700));
}

TEST_F (EditorTest, SettingsClearAndCardItems)
{
    processor->resetBand (0, true);
    processor->resetBand (3, true);
    auto& e = open();
    e.selectBand (3);

    // The card is opened on a band that is about to be cleared, because a card left open would
    // refer to a band no longer shown.
    e.graph.showCard (3, { 300.0f, 150.0f });
    e.handleSettingsResult (1);
    EXPECT_EQ (e.graph.card, nullptr);
    EXPECT_FALSE (processor->isBandVisible (0));
    EXPECT_FALSE (processor->isBandVisible (3));
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "Clear EQ");
    // Clearing hides the bands but does not move the selection, even when the selected band is
    // among them.
    EXPECT_EQ (e.selectedBand, 3);
    // Parameter values reach the undoable state only when flushed. Flushing first puts the whole
    // clear into the history before it is taken back, and both bands must return with a single
    // undo.
    processor->flushParameters();
    processor->undoManager.undo();
    EXPECT_TRUE (processor->isBandVisible (0) && processor->isBandVisible (3)) << "one undo step";

    e.graph.showCard (3, { 300.0f, 150.0f });
    e.handleSettingsResult (2);
    EXPECT_FALSE (processor->autoCard.load());
    EXPECT_EQ (e.graph.card, nullptr);

    // showCard works with the automatic card switched off too: the setting concerns clicks, not
    // direct calls. That gives the next toggle an open card to leave alone.
    e.graph.showCard (3, { 300.0f, 150.0f });
    e.handleSettingsResult (2);
    EXPECT_TRUE (processor->autoCard.load());
    EXPECT_NE (e.graph.card, nullptr) << "switching on leaves the graph alone";
}

TEST_F (EditorTest, SettingsThemeItemsApplyAndSave)
{
    auto& e = open();
    // The IDs are out of order so that no step can pass by merely moving to the next theme. 63
    // gives index 3, which must arrive in the editor, the processor and the saved settings alike.
    for (int id : { 63, 60, 62, 61 })
    {
        e.handleSettingsResult (id);
        EXPECT_EQ (e.theme.themeIndex, id - 60);
        EXPECT_EQ (processor->themeIndex.load(), id - 60);
        EXPECT_EQ (veskaroui::loadThemeIndex ("VeskaroEQTamloUI"), id - 60);
    }
}

TEST_F (EditorTest, SettingsAutomaticChecksItemFlipsTheSetting)
{
    auto& e = open();
    auto& checker = Checker::instance();
    const auto before = checker.isAutomatic();
    // Flipping the setting adds one to the change count. Finding count + 1 in the editor without a
    // tick in between shows that the menu handler itself refreshed the update state.
    const auto count = checker.getSnapshot().changeCount;

    e.handleSettingsResult (51);
    EXPECT_EQ (checker.isAutomatic(), ! before);
    EXPECT_EQ (e.lastUpdateChangeCount, count + 1) << "refreshed after the switch";

    // The second flip also restores the shared checker for the tests that follow.
    e.handleSettingsResult (51);
    EXPECT_EQ (checker.isAutomatic(), before);
}

TEST_F (EditorTest, ManualCheckWaitsForItsResult)
{
    auto& e = open();
    e.handleSettingsResult (50);   // checks are disabled in tests: the request is ignored
    EXPECT_TRUE (e.manualUpdateCheck);
    EXPECT_TRUE (outside().boxes.empty());

    // The last argument says whether automatic checks are on. With false, only the pending manual
    // request can cause a report.
    e.applyUpdateSnapshot (snapshot (Checker::Status::checking, 7), false);
    EXPECT_TRUE (e.manualUpdateCheck) << "still pending while checking";
    EXPECT_EQ (e.lastUpdateChangeCount, 7);

    e.applyUpdateSnapshot (snapshot (Checker::Status::upToDate, 8), false);
    EXPECT_FALSE (e.manualUpdateCheck);
    ASSERT_EQ (outside().boxes.size(), 1u);
    const auto& box = outside().boxes[0].options;
    EXPECT_EQ (box.getTitle(), "VESKARO EQ TAMLO updates");
    // The message names the running version, not the 1.0.13 carried by the snapshot.
    EXPECT_EQ (box.getMessage(), "You're up to date - v1.0.12");
    ASSERT_EQ (box.getNumButtons(), 1);
    EXPECT_EQ (box.getButtonText (0), "Close");
    EXPECT_EQ (box.getAssociatedComponent(), &e);
    EXPECT_FALSE ((bool) outside().boxes[0].onResult);

    // Results of automatic checks are not reported.
    e.applyUpdateSnapshot (snapshot (Checker::Status::failed, 9), true);
    EXPECT_EQ (outside().boxes.size(), 1u);

    // Sets the pending flag directly, as item 50 would, so that the failure counts as the answer
    // to a manual request.
    e.manualUpdateCheck = true;
    e.applyUpdateSnapshot (snapshot (Checker::Status::failed, 10), false);
    ASSERT_EQ (outside().boxes.size(), 2u);
    EXPECT_EQ (outside().boxes[1].options.getMessage(), "Could not check for updates. Try again later.");
}

namespace
{
// A checker of the test's own on a clock the test moves, pointed at a port where nothing
// listens: every check it runs fails at once. Each check it runs adds two to the change count
// (start and result), a change of the automatic setting one.
struct PrivateChecker
{
    // Declared before the checker, whose clock function reads it. Members are built in order and
    // destroyed in reverse, so the clock exists for as long as the checker does.
    double clockMs = 0.0;
    // The random file name gives each checker a state file of its own, so no earlier check can
    // influence whether one is due.
    Checker checker { { "https://127.0.0.1:1/", testHome().getChildFile ("updates-" + juce::Uuid().toString() + ".json"),
                        [this] { return clockMs; } } };

    // The change count once no check runs any more.
    int settledCount()
    {
        // The wait ends at once if no check is running, so a request must already have set the
        // status to checking before this is called. After 10 seconds the count is returned as it
        // stands.
        tamlotest::pumpMessagesUntil (10000, [this] { return checker.getSnapshot().status != Checker::Status::checking; });
        return checker.getSnapshot().changeCount;
    }
};

// Update checks switched on for the test's own checker, off again afterwards.
struct ChecksAllowed
{
    ChecksAllowed() { setEnv ("ORVEK_DISABLE_UPDATE_CHECKS", nullptr); }
    ~ChecksAllowed() { setEnv ("ORVEK_DISABLE_UPDATE_CHECKS", "1"); }
};
} // namespace

TEST_F (EditorTest, UpdateMenuItemsRequestChecks)
{
    // Declared before the checker so that it is destroyed after it: checks stay allowed for the
    // checker's whole life.
    const ChecksAllowed allowed;
    PrivateChecker updates;
    // Built by hand instead of through open(), because the editor has to be given the test's own
    // checker.
    editor = std::make_unique<orvektamlo::Editor> (*processor, orvektamlo::Editor::defaultUrlOpener(), updates.checker);
    auto& e = *editor;
    int count = updates.settledCount();
    EXPECT_EQ (count, 2) << "the editor's own automatic check on opening";
    EXPECT_EQ (updates.checker.getSnapshot().status, Checker::Status::failed);

    // Within the hour after a failure an automatic request is skipped; "Check for updates..." is not.
    updates.checker.request (false);
    // The clock has not moved since the failure, so the automatic request falls within the hour
    // and the count stays at 2.
    EXPECT_EQ (updates.settledCount(), count);
    e.handleSettingsResult (50);
    EXPECT_EQ (updates.settledCount(), count + 2);
    count += 2;
    // The window is not on screen and its timer ticks do not poll, so the result has to be fetched
    // by hand before the box can appear.
    e.refreshUpdateState();
    ASSERT_EQ (outside().boxes.size(), 1u);
    EXPECT_EQ (outside().boxes[0].options.getMessage(), "Could not check for updates. Try again later.");

    // Switching automatic checks off requests nothing; switching them on, once due, requests one.
    e.handleSettingsResult (51);
    EXPECT_FALSE (updates.checker.isAutomatic());
    EXPECT_EQ (updates.settledCount(), count + 1);
    // One millisecond past the interval makes the next automatic check due.
    updates.clockMs += Checker::checkIntervalMs + 1.0;
    e.handleSettingsResult (51);
    EXPECT_TRUE (updates.checker.isAutomatic());
    // With count at 4, switching off gave 5. Switching on gives 6, the start of the check 7 and
    // its failure 8.
    EXPECT_EQ (updates.settledCount(), count + 1 + 1 + 2);
    // The editor holds 7: it refreshed after the switch and the start of the check, but has not
    // yet seen the failure.
    EXPECT_EQ (e.lastUpdateChangeCount, count + 3) << "refreshed right after the request";

    // The fixture's editor would outlive the local checker it was built on, so it is closed while
    // that checker still exists.
    editor.reset();
}

TEST_F (EditorTest, BadgeShowsOnlyWhileChecksAreWanted)
{
    auto& e = open();
    const auto available = snapshot (Checker::Status::updateAvailable, 3, downloadUrl);

    e.applyUpdateSnapshot (available, true);
    EXPECT_TRUE (e.updateIndicator.isVisible());

    e.applyUpdateSnapshot (available, false);
    EXPECT_FALSE (e.updateIndicator.isVisible()) << "automatic checks off hide the badge";

    // A manual check that finds an update shows the badge, without a message box.
    e.manualUpdateCheck = true;
    // The same snapshot that hid the badge a moment ago now shows it, because a manual request is
    // pending. Applying it uses the request up, which is why the next identical call hides the
    // badge again.
    e.applyUpdateSnapshot (available, false);
    EXPECT_TRUE (e.updateIndicator.isVisible());
    EXPECT_FALSE (e.manualUpdateCheck);
    EXPECT_TRUE (outside().boxes.empty());

    e.applyUpdateSnapshot (available, false);
    EXPECT_FALSE (e.updateIndicator.isVisible()) << "hidden at the next change";

    // A link off the download folder is never offered.
    e.applyUpdateSnapshot (snapshot (Checker::Status::updateAvailable, 4, "https://evil.example/x.zip"), true);
    EXPECT_FALSE (e.updateIndicator.isVisible());
}

TEST_F (EditorTest, AboutBoxTextsAndButtons)
{
    auto& e = open();
    e.handleSettingsResult (30);
    ASSERT_EQ (outside().boxes.size(), 1u);
    const auto& box = outside().boxes[0].options;

    EXPECT_EQ (box.getTitle(), "VESKARO EQ TAMLO");
    EXPECT_EQ (box.getIconType(), juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (box.getAssociatedComponent(), &e);
    ASSERT_EQ (box.getNumButtons(), 3);
    EXPECT_EQ (box.getButtonText (0), "Explore KESTRIL");
    EXPECT_EQ (box.getButtonText (1), "Explore ZORBIK");
    EXPECT_EQ (box.getButtonText (2), "Close");

    juce::StringArray lines;
    // Blank lines are kept as empty strings, so an index is the position of a line in the message.
    lines.addTokens (box.getMessage(), "\n", {});
    ASSERT_EQ (lines.size(), 11);
    EXPECT_EQ (lines[0], "Free edition  |  Version 1.0.12");
    EXPECT_EQ (lines[1], "");
    EXPECT_EQ (lines[2], "Six bands. Stereo, Mid and Side. Gain Match.");
    EXPECT_EQ (lines[3], "");
    EXPECT_EQ (lines[4], "");
    EXPECT_EQ (lines[5], "VESKARO KESTRIL includes:");
    EXPECT_TRUE (lines[6].isNotEmpty());
    EXPECT_EQ (lines[7], "");
    EXPECT_TRUE (lines[8].startsWith ("VESKARO ZORBIK: ") && lines[8].endsWith ("."));
    EXPECT_EQ (lines[9], "");
    EXPECT_EQ (lines[10], "Tamlo remains free. Explore the paid plugins when you need more.");
    EXPECT_FALSE (box.getMessage().endsWithChar ('\n'));
}

TEST_F (EditorTest, AboutButtonsOpenTheSiteDirectly)
{
    std::vector<juce::String> viaOpener;
    // The opener passed in records addresses separately from outside(). It must stay empty, which
    // shows that these buttons take another route. It refers to a local vector, so the editor is
    // closed before that vector ends.
    auto& e = open ([&] (const juce::String& address) { viaOpener.push_back (address); });
    e.showAbout();
    ASSERT_EQ (outside().boxes.size(), 1u);
    // A copy, so it can still be called after the editor has been destroyed.
    const auto onResult = outside().boxes[0].onResult;
    ASSERT_TRUE ((bool) onResult);

    // Results do not equal button indices: buttons 0 and 1 report 1 and 2, and the last button,
    // Close, reports 0.
    const std::pair<int, const char*> results[] {
        { 1, "https://veskaro-diraduz.example/#purchase" }, { 2, "https://veskaro-diraduz.example/" } };
    for (const auto& [result, address] : results)
    {
        outside().opened.clear();
        onResult (result);
        ASSERT_EQ (outside().opened.size(), 1u);
        EXPECT_EQ (outside().opened[0], address);
    }

    outside().opened.clear();
    onResult (0);
    EXPECT_TRUE (outside().opened.empty()) << "Close opens nothing";
    EXPECT_TRUE (viaOpener.empty());

    // After the editor has closed, the box's buttons do nothing.
    editor.reset();
    onResult (1);
    EXPECT_TRUE (outside().opened.empty());
}
