/*
 * Builds the graph's popup menu, applies the chosen item to a band and places the floating band
 * card. showBandMenu() opens the menu asynchronously and bandMenuFinished() receives the result:
 * adding a band is handled there, and other items go on to handleBandMenuResult(). The item ids
 * carry the choice, so building and handling must agree on the same id ranges.
 */
#include "editor/Graph.h"

#include "editor/BandCard.h"
#include "engine/Processor.h"

namespace orvektamlo
{
namespace
{
// The three "first" ids start ranges in which the offset is the value: 101 is filter type 1.
// Ranges must not run into the next id, and 0 must stay unused, because JUCE reports it for a menu
// closed without a choice.
enum BandMenuItem
{
    firstTypeItem = 100,
    firstChannelItem = 200,
    editBandItem = 300,
    bypassBandItem = 301,
    resetBandItem = 302,
    removeBandItem = 400,
    addBellItem = 500,
    firstSlopeItem = 600
};

bool inRange (int id, int first, int count) { return id >= first && id < first + count; }
} // namespace

// A negative band means the press hit no band: the menu then offers only the add item, greyed out
// when no hidden band is left to use.
juce::PopupMenu Graph::createBandMenu (int band)
{
    juce::PopupMenu menu, filterMenu, channelMenu, slopeMenu;
    for (auto* m : { &menu, &filterMenu, &channelMenu, &slopeMenu })
        m->setLookAndFeel (&getLookAndFeel());

    if (band < 0)
    {
        bool anyHidden = false;
        for (int b = 0; b < numBands; ++b)
            anyHidden = anyHidden || ! processor.isBandVisible (b);

        menu.addItem (addBellItem, "Add Bell here", anyHidden);
        return menu;
    }

    const auto s = processor.getBandSettings (band);
    menu.addSectionHeader ("BAND " + juce::String (band + 1));

    for (int t = 0; t < numFilterTypes; ++t)
        filterMenu.addItem (firstTypeItem + t, filterTypeNames[t], true, s.type == t);
    for (int c = 0; c < numChannelModes; ++c)
        channelMenu.addItem (firstChannelItem + c, channelModeNames[c], true, s.channel == c);

    // A submenu is copied when it is added, so it has to be filled and given its look first.
    menu.addSubMenu ("Filter", filterMenu);
    menu.addSubMenu ("Channel", channelMenu);

    if (isCutType (s.type))
    {
        for (int i = 0; i < numCutSlopes; ++i)
            slopeMenu.addItem (firstSlopeItem + i, cutSlopeNames[i], true, s.slope == i);
        menu.addSubMenu ("Slope", slopeMenu);
    }

    menu.addSeparator();
    menu.addItem (editBandItem, "Edit band...");
    // The tick means bypassed, hence the inverted flag.
    menu.addItem (bypassBandItem, "Bypass band", true, ! s.enabled);
    menu.addItem (resetBandItem, "Reset band");
    menu.addSeparator();
    menu.addItem (removeBandItem, "Remove band");
    return menu;
}

void Graph::showBandMenu (int band, juce::Point<int> screenPosition)
{
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 })
                             .withMinimumWidth (226)
                             .withStandardItemHeight (30);

    juce::Component::SafePointer<Graph> safeThis (this);
    // The call returns at once and the graph may be deleted while the menu is open; the safe
    // pointer is then null and the result is dropped.
    createBandMenu (band).showMenuAsync (options, [safeThis, band, screenPosition] (int result)
    {
        if (safeThis != nullptr)
            safeThis->bandMenuFinished (band, screenPosition, result);
    });
}

void Graph::bandMenuFinished (int band, juce::Point<int> screenPosition, int result)
{
    if (result == 0)
        return;

    endDrag();
    // Adding is handled here because it needs the press position, and because its band is
    // negative, which handleBandMenuResult() rejects.
    if (result != addBellItem)
    {
        handleBandMenuResult (band, result);
        return;
    }

    // The graph may have moved while the menu was open: convert the press point as it is now.
    const auto p = getLocalPoint (nullptr, screenPosition).toFloat();
    const int added = processor.addBand (xToFrequency (p.x), yToDb (p.y));

    // A negative index means no band was added, so the selection and card stay as they are.
    if (added >= 0)
    {
        onSelectBand (added);
        showCard (added, p);
    }
}

void Graph::handleBandMenuResult (int band, int itemId)
{
    if (band < 0 || band >= numBands)
        return;

    endDrag();
    // Begun after endDrag(), so that a drag still running is recorded before this step and the
    // menu choice can be undone by itself.
    processor.beginTransaction ("Band menu");

    if (inRange (itemId, firstTypeItem, numFilterTypes))
        processor.setParameterValue (Processor::bandParameterId (band, "type"), (float) (itemId - firstTypeItem));
    else if (inRange (itemId, firstChannelItem, numChannelModes))
        processor.setParameterValue (Processor::bandParameterId (band, "channel"), (float) (itemId - firstChannelItem));
    else if (inRange (itemId, firstSlopeItem, numCutSlopes))
    {
        // The band may have changed type while the menu was open.
        if (isCutType (processor.getBandSettings (band).type))
            processor.setParameterValue (Processor::bandParameterId (band, "slope"), (float) (itemId - firstSlopeItem));
    }
    else if (itemId == editBandItem)
        showCard (band, getBandNodePosition (band));
    else if (itemId == bypassBandItem)
        toggleBandEnabled (band);
    else if (itemId == resetBandItem)
        processor.resetBand (band, true);
    else if (itemId == removeBandItem)
    {
        processor.removeBand (band);
        closeCard();
    }

    // Pending parameter values are flushed while this transaction is current, so they belong to
    // the menu choice and not to a later edit.
    processor.flushParameters();
    curvesDirty = true;
    repaint();
}

void Graph::showCard (int band, juce::Point<float> p)
{
    juce::Component::SafePointer<Graph> safeThis (this);
    auto newCard = std::make_unique<BandCard> (processor, band, [safeThis]
    {
        // Never delete the card from inside its own button callback.
        juce::MessageManager::callAsync ([safeThis]
        {
            if (safeThis != nullptr)
                safeThis->closeCard();
        });
    });

    // The member already holds the new card when the old one is destroyed, so it never points to a
    // dying component.
    std::swap (card, newCard);
    newCard.reset();

    card->setLookAndFeel (&getLookAndFeel());
    addAndMakeVisible (*card);

    const int W = getWidth(), H = getHeight();
    const int px = (int) p.x, py = (int) p.y;
    // The card opens 18 pixels right of and below the point, and flips to the other side if it
    // would come too near the edge. In a graph 916 wide, a point at x = 600 gives 942 > 908, so
    // the card starts at 258. The offset 342 is the 18 pixel gap plus 324 for the card; 212 is 18
    // plus 194.
    int x = px + 18, y = py + 18;

    if (p.x + 342.0f > (float) (W - 8))
        x = px - 342;
    if (p.y + 212.0f > (float) (H - 22))
        y = py - 212;

    // Where a bound cannot be met the lower one wins.
    x = juce::jmax (8, juce::jmin (x, W - 332));
    y = juce::jmax (32, juce::jmin (y, H - 216));

    card->setTopLeftPosition (x, y);
    // Raised without taking keyboard focus.
    card->toFront (false);
    repaint();
}

} // namespace orvektamlo
