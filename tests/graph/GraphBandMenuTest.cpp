// The band menu's items and results, card placement and the card's posted close.
#include "GraphTestSupport.h"

using namespace graphtest;

namespace
{
// A plain copy of one menu entry. Submenu entries are held in the same form, so a whole menu
// becomes a tree that tests can index and compare.
struct Item
{
    juce::String text;
    int id;
    bool enabled, ticked, header, separator;
    std::vector<Item> sub;
};

// Copies the entries in menu order and calls itself for submenus; an entry without one gets an
// empty list. The copies stay usable after the menu is gone, which matters because callers pass
// the temporary returned by createBandMenu.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    // The iterator stands before the first entry until next() is called, so getItem() is valid
    // only inside the loop.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        items.push_back ({ i.text, i.itemID, i.isEnabled, i.isTicked, i.isSectionHeader, i.isSeparator,
                           i.subMenu != nullptr ? itemsOf (*i.subMenu) : std::vector<Item>() });
    }
    return items;
}

// Separators are written as "---", so comparing the texts checks where they stand as well as the
// order of the named entries.
juce::StringArray textsOf (const std::vector<Item>& items)
{
    juce::StringArray texts;
    for (const auto& i : items)
        texts.add (i.separator ? "---" : i.text);
    return texts;
}

// Gives -1 when nothing is ticked and the last ticked id when several are. It looks at one level,
// so callers pass the submenu they mean.
int tickedId (const std::vector<Item>& items)
{
    int id = -1;
    for (const auto& i : items)
        if (i.ticked)
            id = i.id;
    return id;
}

struct BandMenuTest : GraphFixture
{
    // Reads the settings again on every call, so the checks stored as lambdas below see the band
    // as it is after each choice.
    BandSettings band (int b) { return processor.getBandSettings (b); }
};

TEST_F (BandMenuTest, MenuForNoBandOffersAddBellWhileABandIsFree)
{
    auto items = itemsOf (graph.createBandMenu (-1));
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0].text, "Add Bell here");
    EXPECT_EQ (items[0].id, 500);
    EXPECT_TRUE (items[0].enabled);

    // With every band shown there is none left to add. The entry stays in the menu but is
    // disabled.
    for (int b = 0; b < numBands; ++b)
        showBand (processor, b, bell, 1000.0f, 0.0f);
    items = itemsOf (graph.createBandMenu (-1));
    ASSERT_EQ (items.size(), 1u);
    EXPECT_FALSE (items[0].enabled);
}

TEST_F (BandMenuTest, MenuForABellHasNoSlopeAndTicksItsSettings)
{
    // The band is a shelf, on the side channel and switched off, so the type, channel and bypass
    // ticks all have something to show.
    showBand (processor, 1, highShelf, 1000.0f, 0.0f, side, defaultQ, slope12, false);
    const auto items = itemsOf (graph.createBandMenu (1));

    // The title counts bands from 1, so index 1 reads "BAND 2". The positions in this list are the
    // indices used below: 4 edit, 5 bypass, 6 reset, 8 remove.
    EXPECT_EQ (textsOf (items), juce::StringArray ({ "BAND 2", "Filter", "Channel", "---", "Edit band...", "Bypass band",
                                                     "Reset band", "---", "Remove band" }));
    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (textsOf (items[1].sub), juce::StringArray ({ "Bell", "Low Shelf", "High Shelf", "Low Cut", "High Cut" }));
    // Choice ids are a group base plus the position in the submenu: High Shelf is at position 2,
    // giving 102, and Side is at position 2 of its group, giving 202.
    EXPECT_EQ (tickedId (items[1].sub), 102);
    EXPECT_EQ (textsOf (items[2].sub), juce::StringArray ({ "Stereo", "Mid", "Side" }));
    EXPECT_EQ (tickedId (items[2].sub), 202);
    EXPECT_EQ (items[4].id, 300);
    EXPECT_EQ (items[5].id, 301);
    EXPECT_TRUE (items[5].ticked) << "ticked while the band is bypassed";
    EXPECT_EQ (items[6].id, 302);
    EXPECT_EQ (items[8].id, 400);
}

TEST_F (BandMenuTest, MenuForACutBandTicksItsSlope)
{
    showBand (processor, 0, lowCut, 100.0f, 0.0f, stereo, defaultQ, slope36);
    const auto items = itemsOf (graph.createBandMenu (0));

    ASSERT_EQ (textsOf (items)[3], "Slope");
    EXPECT_EQ (textsOf (items[3].sub), juce::StringArray ({ "12 dB/oct", "18 dB/oct", "24 dB/oct", "36 dB/oct", "48 dB/oct" }));
    // 36 dB/oct is at position 3 of the slopes, so its id is 600 + 3.
    EXPECT_EQ (tickedId (items[3].sub), 603);
    // The Slope entry pushes what follows down by one, so the bypass entry is at 6 here and not at
    // 5.
    EXPECT_FALSE (items[6].ticked);
}

TEST_F (BandMenuTest, ChoicesChangeTheBandInBandMenu)
{
    showBand (processor, 3, lowCut, 100.0f, 0.0f);

    struct Case { int id; std::function<bool()> holds; const char* transaction; };
    // The cases run in order on one band and build on each other: the slope goes to 48, bypass
    // goes off and on again, and the type becomes bell. Slope id 602 must then leave the 48 alone.
    // An empty name means that no undo transaction was opened.
    const Case cases[] {
        { 604, [&] { return band (3).slope == slope48; }, "Band menu" },
        { 201, [&] { return band (3).channel == mid; }, "Band menu" },
        { 301, [&] { return ! band (3).enabled; }, "Band menu" },
        { 301, [&] { return band (3).enabled; }, "Band menu" },
        { 100, [&] { return band (3).type == bell; }, "Band menu" },
        { 602, [&] { return band (3).slope == slope48; }, "" }, // no longer a cut: nothing changes
        { 302, [&] { return band (3).channel == stereo && std::abs (band (3).hz - 1800.0f) < 0.01f; }, "Reset band" },
        { 400, [&] { return ! processor.isBandVisible (3); }, "Remove band" },
    };

    for (const auto& c : cases)
    {
        // Starts each case with an empty history, so the name read below belongs to this choice.
        resetHistory();
        graph.curvesDirty = false;
        graph.handleBandMenuResult (3, c.id);
        processor.flushParameters();
        EXPECT_TRUE (c.holds()) << c.id;
        EXPECT_EQ (lastTransaction(), c.transaction) << c.id;
        // This holds for 602 too, although that choice changes no setting.
        EXPECT_TRUE (graph.curvesDirty) << c.id;
    }
}

TEST_F (BandMenuTest, BandOutsideTheRangeDoesNothing)
{
    // Every band is a visible low cut, so a bad index that was wrapped or clamped to a real band
    // would leave a visible change, such as a new slope or a missing band.
    for (int b = 0; b < numBands; ++b)
        showBand (processor, b, lowCut, 100.0f * (float) (b + 1), 0.0f);
    resetHistory();
    // The whole state as text, so a change to any band or property shows up in one comparison.
    const auto before = processor.parameters.copyState().toXmlString();

    // One index below the range and one above it, each with ids from every group: type, channel,
    // bypass, edit, reset, remove and slope.
    for (int b : { -1, 6 })
        for (int id : { 100, 104, 201, 300, 301, 302, 400, 604 })
        {
            // canUndo() cannot show a transaction that was opened and left empty, but the changed
            // name would.
            processor.undoManager.beginNewTransaction ("before");
            graph.curvesDirty = false;
            graph.handleBandMenuResult (b, id);
            processor.flushParameters();
            EXPECT_FALSE (graph.curvesDirty) << b << " / " << id;
            EXPECT_EQ (processor.undoManager.getCurrentTransactionName(), "before") << b << " / " << id;
            EXPECT_EQ (graph.card, nullptr) << b << " / " << id;
        }

    EXPECT_EQ (processor.parameters.copyState().toXmlString(), before);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (BandMenuTest, EditBandOpensTheCardAtTheNode)
{
    // 632.456 Hz is the middle of the logarithmic axis, so the node is at x = L + W / 2.
    showBand (processor, 2, bell, 632.456f, 0.0f);
    graph.handleBandMenuResult (2, 300);
    ASSERT_NE (graph.card, nullptr);
    EXPECT_EQ (graph.card->band, 2);
    // The card goes 18 px right of and below the node. The node at (458, 245) gives (476, 263),
    // which fits, so the card is not moved to the other side.
    EXPECT_EQ (graph.card->getPosition(), juce::Point<int> ((int) (L + W / 2.0f) + 18, (int) C + 18));

    graph.handleBandMenuResult (2, 400);
    EXPECT_EQ (graph.card, nullptr) << "removing closes the card";
}

TEST_F (BandMenuTest, AddBellHereAddsAtTheMenuPointAndOpensItsCard)
{
    showBand (processor, 0, bell, 1000.0f, 0.0f, mid);
    const auto local = juce::Point<int> ((int) (L + W / 2.0f), (int) (C - 69.0f));
    // The menu reports screen coordinates, so the graph has to convert the point back before it
    // reads frequency and gain from it.
    const auto screen = graph.localPointToGlobal (local);

    // JUCE reports 0 for a menu closed without a choice.
    graph.bandMenuFinished (-1, screen, 0);
    EXPECT_FALSE (processor.isBandVisible (1)) << "dismissed";

    graph.bandMenuFinished (-1, screen, 500);
    ASSERT_TRUE (processor.isBandVisible (1));
    EXPECT_EQ (band (1).type, bell);
    // The band already shown is on mid, yet a band added from the menu starts as stereo.
    EXPECT_EQ (band (1).channel, stereo);
    // The point is 69 px above the 0 dB line, and at 11.5 px per dB that is 6 dB.
    EXPECT_NEAR (band (1).gain, 6.0f, 0.01f);
    EXPECT_NEAR (band (1).hz, 20.0f * std::pow (1000.0f, (float) ((int) (L + W / 2.0f) - L) / W), 0.05f);
    EXPECT_EQ (selected, 1);
    ASSERT_NE (graph.card, nullptr);
    EXPECT_EQ (graph.card->band, 1);
}

TEST_F (BandMenuTest, RightPressSelectsTheBandUnderIt)
{
    showBand (processor, 4, bell, 1000.0f, 0.0f);
    graph.mouseDown (mouse (graph.getBandNodePosition (4), right()));
    EXPECT_EQ (selected, 4);
    // Closes a menu the press may have opened, so it does not stay up during the next press.
    juce::PopupMenu::dismissAllActiveMenus();

    selections.clear();
    // This point is far from the node at 1 kHz and 0 dB, so the press must not select anything.
    graph.mouseDown (mouse ({ L + 100.0f, C + 100.0f }, right()));
    EXPECT_TRUE (selections.empty());
    juce::PopupMenu::dismissAllActiveMenus();
    // Lets messages left over from the dismissed menus run while the graph still exists.
    pumpMessages (20);
}

TEST_F (BandMenuTest, CardPlacementKeepsTheCardInsideTheGraph)
{
    struct Case { int w, h; float px, py; int x, y; };
    // Right of the point means px + 18, left px - 342; below means py + 18, above py - 212.
    // Fractions are dropped: 700.5 - 342 = 358.5 gives 358, and 300.7 - 212 = 88.7 gives 88. The
    // result is then kept at x >= 8 and y >= 32, so in the 300 x 200 graph, where H - 216 is
    // negative, y is still 32.
    const Case cases[] {
        { 916, 482, 100.0f, 100.0f, 118, 118 },   // below right of the point
        { 916, 482, 567.0f, 100.0f, 225, 118 },   // 567 + 342 > 916 - 8: left of the point
        { 916, 482, 566.0f, 248.0f, 584, 266 },   // exactly at both limits: still right and below
        { 916, 482, 600.0f, 10.0f, 258, 32 },     // y raised to 32
        { 916, 482, 700.5f, 300.7f, 358, 88 },    // left and above the point
        { 916, 482, 10.0f, 470.0f, 28, 258 },     // above; y within 32 .. H - 216
        { 340, 248, 100.0f, 100.0f, 8, 32 },      // too small: the lower bounds win
        { 300, 200, 250.0f, 150.0f, 8, 32 },
    };

    for (const auto& c : cases)
    {
        graph.setSize (c.w, c.h);
        showBand (processor, 0, bell, 1000.0f, 0.0f);
        graph.showCard (0, { c.px, c.py });
        ASSERT_NE (graph.card, nullptr);
        EXPECT_EQ (graph.card->getPosition(), juce::Point<int> (c.x, c.y)) << c.px << ", " << c.py << " in " << c.w << " x " << c.h;
        EXPECT_EQ (graph.card->getParentComponent(), &graph);
        EXPECT_TRUE (graph.card->isVisible());
    }
}

TEST_F (BandMenuTest, CloseButtonClosesThroughAPostedCall)
{
    showBand (processor, 0, bell, 1000.0f, 0.0f);
    graph.showCard (0, { 100.0f, 100.0f });
    ASSERT_NE (graph.card, nullptr);

    // Calls the handler directly, so nothing has run the message loop yet and the card must still
    // exist on the next line.
    graph.card->closeButton.onClick();
    EXPECT_NE (graph.card, nullptr) << "never deleted inside its own callback";
    // Runs messages until the card is gone; 2000 is the limit for waiting, so a close that never
    // comes fails the test.
    EXPECT_TRUE (pumpMessages (2000, [this] { return graph.card == nullptr; }));

    graph.showCard (0, { 100.0f, 100.0f });
    graph.card->closeButton.triggerClick(); // a real click goes through the button's own message first
    EXPECT_TRUE (pumpMessages (2000, [this] { return graph.card == nullptr; }));
}

TEST_F (BandMenuTest, PostedCloseAfterTheGraphIsGoneDoesNothing)
{
    // Held by a unique_ptr so that the test can destroy this graph while its close is still
    // waiting.
    auto other = std::make_unique<Graph> (processor, selected, [] (int) {});
    other->setSize (600, 400);
    showBand (processor, 0, bell, 1000.0f, 0.0f);
    other->showCard (0, { 50.0f, 50.0f });
    other->card->closeButton.onClick(); // posts the close
    other.reset();

    // The close is delivered to a deleted graph (which the sanitizer build reports as a use
    // after free unless the close checks first).
    EXPECT_TRUE (tamlotest::runMessagesPostedSoFar());
    EXPECT_TRUE (processor.isBandVisible (0));
}

TEST_F (BandMenuTest, NewCardReplacesTheOpenOne)
{
    showBand (processor, 0, bell, 1000.0f, 0.0f);
    showBand (processor, 1, bell, 2000.0f, 0.0f);
    graph.showCard (0, { 100.0f, 100.0f });
    graph.showCard (1, { 100.0f, 100.0f });
    ASSERT_NE (graph.card, nullptr);
    EXPECT_EQ (graph.card->band, 1);
    // The first card must have left the graph, not merely been hidden behind the second.
    EXPECT_EQ (graph.getNumChildComponents(), 1);

    graph.setSize (800, 400);
    EXPECT_EQ (graph.card, nullptr) << "resizing closes the card";
}
} // namespace
