/*
 * Builds the settings pop-up, shows it without blocking and turns the chosen item ID into a change
 * on the processor, the graph, the window or the update checker. Tick marks are read from live
 * state each time the menu is built, so the handlers only change that state. Update results take a
 * separate path: refreshUpdateState fetches a snapshot and applyUpdateSnapshot decides between
 * badge and notice, guided by manualUpdateCheck.
 */
#include "editor/Editor.h"

#include "editor/EditorServices.h"
#include "engine/Processor.h"

namespace orvektamlo
{
namespace
{
using orvektamloupdates::Checker;

// IDs shared by the menu builder and the result handler. The size and theme entries are bases to
// which a row index is added, so 20-22 and 60-63 are taken; 0 must stay free because JUCE returns
// it for a dismissed menu.
enum SettingsItem
{
    clearEqItem = 1,
    autoCardItem = 2,
    bandControlsItem = 3,
    bandSlotsItem = 4,
    firstSizeItem = 20,
    aboutItem = 30,
    checkNowItem = 50,
    automaticItem = 51,
    firstThemeItem = 60
};
} // namespace

juce::PopupMenu Editor::createSettingsMenu()
{
    juce::PopupMenu themes, sizes, menu;
    for (auto* m : { &themes, &sizes, &menu })
        m->setLookAndFeel (&theme);

    const char* const themeNames[] { "White", "Light gray", "Dark gray", "Graphite" };
    for (int i = 0; i < 4; ++i)
        themes.addItem (firstThemeItem + i, themeNames[i], true, theme.themeIndex == i);

    const char* const sizeNames[] { "Compact", "Standard", "Expanded" };
    // The ticked size follows from the current width, not from a stored choice.
    const auto mode = sizeModeForWidth (getWidth());
    for (int i = 0; i < 3; ++i)
        sizes.addItem (firstSizeItem + i, sizeNames[i], true, mode == i);

    menu.addSubMenu ("Theme", themes);
    menu.addItem (clearEqItem, "Clear all EQ bands");
    menu.addItem (autoCardItem, "Show band card on click", true, processor.autoCard.load());
    menu.addSubMenu ("Window size", sizes);
    menu.addSeparator();
    menu.addItem (bandControlsItem, "Show band controls", true, processor.showBandControls.load());
    menu.addItem (bandSlotsItem, "Show band slots", true, processor.showBandBar.load());
    menu.addSeparator();
    menu.addItem (checkNowItem, "Check for updates...");
    menu.addItem (automaticItem, "Automatically check for updates", true, updateChecker.isAutomatic());
    menu.addSeparator();
    menu.addItem (aboutItem, "About / Explore VESKARO");
    return menu;
}

void Editor::settingsMenu()
{
    // The editor can be deleted while the menu is open; the pointer then reads null and the result
    // is dropped.
    juce::Component::SafePointer<Editor> safe (this);
    createSettingsMenu().showMenuAsync (juce::PopupMenu::Options()
                                            .withTargetComponent (&settingsButton)
                                            .withMinimumWidth (220),
                                        [safe] (int result) {
                                            if (auto* editor = safe.getComponent())
                                                editor->handleSettingsResult (result);
                                        });
}

void Editor::handleSettingsResult (int itemId)
{
    switch (itemId)
    {
        case clearEqItem:
            // A drag in progress ends before the bands it may be working on are cleared.
            graph.endDrag();
            processor.clearEq();
            graph.closeCard();
            break;
        case autoCardItem:
            processor.autoCard.store (! processor.autoCard.load());
            // Reads the value just stored, so the card closes only when the option was switched
            // off.
            if (! processor.autoCard.load())
                graph.closeCard();
            break;
        case bandControlsItem: setShowBandControls (! processor.showBandControls.load()); break;
        case bandSlotsItem:    setShowBandSlots (! processor.showBandBar.load()); break;
        case firstSizeItem:
        case firstSizeItem + 1:
        // Item 21 gives mode 1, the Standard row.
        case firstSizeItem + 2: setSizeMode (itemId - firstSizeItem); break;
        case aboutItem:        showAbout(); break;
        case checkNowItem:
            // Set before the refresh, because applyUpdateSnapshot reads it to decide on the badge
            // and the notice.
            manualUpdateCheck = true;
            updateChecker.request (true);
            refreshUpdateState();
            break;
        case automaticItem:
            updateChecker.setAutomatic (! updateChecker.isAutomatic());
            // Switching the option on requests a check at once; switching it off only refreshes
            // the display.
            if (updateChecker.isAutomatic())
                updateChecker.request (false);
            refreshUpdateState();
            break;
        case firstThemeItem:
        case firstThemeItem + 1:
        case firstThemeItem + 2:
        case firstThemeItem + 3: setTheme (itemId - firstThemeItem, true); break;
        default: break;
    }
}

void Editor::refreshUpdateState()
{
    applyUpdateSnapshot (updateChecker.getSnapshot(), updateChecker.isAutomatic());
}

void Editor::applyUpdateSnapshot (const Checker::Snapshot& snapshot, bool automatic)
{
    // Recorded ahead of the early return below, so it is kept for automatic checks too.
    lastUpdateChangeCount = snapshot.changeCount;

    // The badge may show only while checks are wanted: automatic ones, or one asked for by hand.
    if (manualUpdateCheck || automatic)
        updateIndicator.update (snapshot);
    else
        updateIndicator.setVisible (false);

    // Results of automatic checks never open a notice; they reach the user through the badge
    // alone.
    if (! manualUpdateCheck)
        return;

    // Any status not handled here leaves the flag set, so a later snapshot can still answer the
    // manual request.
    if (snapshot.status == Checker::Status::upToDate || snapshot.status == Checker::Status::failed)
    {
        // Cleared before the notice is presented, so one request gives one notice.
        manualUpdateCheck = false;
        const auto text = snapshot.status == Checker::Status::upToDate
                              ? juce::String ("You're up to date - v" TAMLO_VERSION_STRING)
                              : juce::String ("Could not check for updates. Try again later.");
        presentNotice ("VESKARO EQ TAMLO updates", text, this);
    }
    else if (snapshot.status == Checker::Status::updateAvailable)
    {
        // An available update ends the request without a notice, as the indicator already received
        // this snapshot above.
        manualUpdateCheck = false;
    }
}

} // namespace orvektamlo
