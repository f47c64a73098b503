// Mouse, wheel and key editing: what each gesture changes and under which undo name.
#include "GraphTestSupport.h"

#include <map>

using namespace graphtest;

namespace
{
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

struct MouseTest : GraphFixture
{
    // Worked out anew on every call, because a node moves with its band's frequency and gain.
    juce::Point<float> nodeOf (int band) { return graph.getBandNodePosition (band); }
    BandSettings band (int b) { return processor.getBandSettings (b); }
    // Flushes before reading the name, so that the edits of the gesture have been passed on by
    // then.
    juce::String flushedTransaction() { processor.flushParameters(); return lastTransaction(); }
};

TEST_F (MouseTest, SingleClickAddsShelvesAndCutsButNotBells)
{
    struct Case { float x; int type; };
    // One x for each zone: the outer 32 px add cuts, and the strips next to them, up to 40 Hz and
    // from 10 kHz, add shelves.
    const Case cases[] { { L + 10.0f, lowCut }, { L + 60.0f, lowShelf }, { L + 770.0f, highShelf }, { R - 5.0f, highCut } };

    for (const auto& c : cases)
    {
        // Each case starts without bands, so a full set can never be the reason why nothing is
        // added.
        processor.clearEq();
        resetHistory();
        selections.clear();
        // Press and release at the same point, 69 px above the centre, which is +6 dB.
        click ({ c.x, C - 69.0f }, { c.x, C - 69.0f });

        ASSERT_EQ (selections.size(), 1u) << c.x;
        // The selection callback reports the new band, so the test does not assume which index was
        // free.
        const int added = selections[0];
        EXPECT_TRUE (processor.isBandVisible (added));
        EXPECT_EQ (band (added).type, c.type);
        EXPECT_FLOAT_EQ (band (added).gain, isCutType (c.type) ? 0.0f : 6.0f);
        EXPECT_EQ (graph.card, nullptr) << "a press that added its band opens no card";
        EXPECT_FALSE (graph.dragging);
        // Adding a band appears in the undo history under this name.
        EXPECT_EQ (flushedTransaction(), "Reset band");
    }

    processor.clearEq();
    resetHistory();
    selections.clear();
    // A single click in the Bell zone must do nothing; there it takes a double click to add a
    // band.
    click ({ L + 400.0f, C }, { L + 400.0f, C });
    EXPECT_TRUE (selections.empty()) << "Bell region";
    EXPECT_FALSE (processor.isBandVisible (0));
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (MouseTest, AddDragStaysInTheAddTransaction)
{
    // 60 px from the left edge is the low shelf zone, so the press itself adds the band and the
    // drag goes on with it.
    const juce::Point<float> press { L + 60.0f, C };
    graph.mouseDown (mouse (press, left()));
    ASSERT_TRUE (graph.pressAddedBand);
    // The last argument is where the button went down. 46 px up from there is 46 / 11.5 = 4 dB.
    graph.mouseDrag (mouse (press + juce::Point<float> (0.0f, -46.0f), left(), 1, press));
    graph.mouseUp (mouse (press + juce::Point<float> (0.0f, -46.0f), {}, 1, press));

    EXPECT_NEAR (band (0).gain, 4.0f, 0.01f);
    EXPECT_EQ (flushedTransaction(), "Reset band");
    // One step has to undo both, so the drag must not open a transaction of its own.
    processor.undoManager.undo();
    EXPECT_FALSE (processor.isBandVisible (0)) << "one undo step removes the add and its drag";
}

TEST_F (MouseTest, DraggingANodeMovesItInMoveBand)
{
    showBand (processor, 2, bell, 632.456f, 0.0f);
    resetHistory();
    const auto node = nodeOf (2);
    // A sixth of the width is a factor of 1000^(1/6), about 3.16, so 632 Hz goes to 2000 Hz; 69 px
    // up is +6 dB.
    const auto target = node + juce::Point<float> (W / 6.0f, -69.0f);

    graph.mouseDown (mouse (node, left()));
    EXPECT_EQ (selected, 2);
    EXPECT_TRUE (graph.dragging);
    graph.mouseDrag (mouse (target, left(), 1, node));
    // The hint counts bands from 1, so index 2 reads "Band 3".
    EXPECT_TRUE (graph.hintText.startsWith ("Band 3: "));
    graph.mouseUp (mouse (target, {}, 1, node));

    EXPECT_FALSE (graph.dragging);
    EXPECT_NEAR (band (2).hz, 632.456f * std::pow (1000.0f, 1.0f / 6.0f), 0.5f);
    EXPECT_NEAR (band (2).gain, 6.0f, 0.01f);
    EXPECT_EQ (flushedTransaction(), "Move band");
    EXPECT_EQ (graph.card, nullptr) << "moved 4 px or more";
}

// Counts the host gestures of each parameter.
struct GestureCounter : juce::AudioProcessorListener
{
    // Keyed by parameter index. Entries appear on the first gesture, so the size of a map tells
    // how many parameters were touched.
    std::map<int, int> begun, ended;
    // This and the next method are pure virtual in the listener and have to be defined, although
    // the test has no use for them.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begun[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ended[index]; }
};

TEST_F (MouseTest, NodeDragHoldsOneGestureOnFrequencyAndGain)
{
    showBand (processor, 4, lowCut, 100.0f, 0.0f);
    const auto node = nodeOf (4);
    // Turns a band field name into the index by which the listener reports the parameter.
    auto index = [this] (const char* field)
    {
        return processor.parameters.getParameter (Processor::bandParameterId (4, field))->getParameterIndex();
    };

    GestureCounter counter;
    // Added after the band is set up, so the counts cover the drag alone.
    processor.addListener (&counter);
    graph.mouseDown (mouse (node, left()));
    graph.mouseDrag (mouse (node + juce::Point<float> (30.0f, 0.0f), left(), 1, node));
    // The second move must not begin another gesture; the host should see the whole drag as one.
    graph.mouseDrag (mouse (node + juce::Point<float> (60.0f, 0.0f), left(), 1, node));
    EXPECT_EQ (counter.begun[index ("hz")], 1);
    EXPECT_EQ (counter.begun[index ("gain")], 1) << "begun for cut types too";
    EXPECT_EQ (counter.ended[index ("hz")], 0) << "open while dragging";

    graph.mouseUp (mouse (node + juce::Point<float> (60.0f, 0.0f), {}, 1, node));
    // Taken off before the counter goes out of scope; its counts can still be read.
    processor.removeListener (&counter);
    EXPECT_EQ (counter.ended[index ("hz")], 1);
    EXPECT_EQ (counter.ended[index ("gain")], 1);
    EXPECT_EQ (counter.begun.size(), 2u) << "no other parameter is touched";
}

TEST_F (MouseTest, ShiftDragMovesATenthAndCutsKeepTheirGain)
{
    // The cut holds a gain of 5 dB that is neither shown nor used. The drag must keep it and not
    // set it to 0.
    showBand (processor, 0, lowCut, 632.456f, 5.0f);
    const auto node = nodeOf (0);
    // With Shift the 82 px count as 8.2 px, which takes 632 Hz to about 678 Hz. The 100 px upwards
    // must have no effect.
    const auto target = node + juce::Point<float> (82.0f, -100.0f);

    graph.mouseDown (mouse (node, left (shift)));
    graph.mouseDrag (mouse (target, left (shift), 1, node));
    graph.mouseUp (mouse (target, juce::ModifierKeys (shift), 1, node));

    EXPECT_NEAR (band (0).hz, 632.456f * std::pow (1000.0f, 8.2f / W), 0.05f);
    EXPECT_FLOAT_EQ (band (0).gain, 5.0f);
}

TEST_F (MouseTest, DragBeyondThePlotPinsTheValues)
{
    showBand (processor, 0, bell, 1000.0f, 0.0f);
    const auto node = nodeOf (0);

    graph.mouseDown (mouse (node, left()));
    // Left of and above the plot, so the values stop at 20 Hz and +18 dB and do not run past the
    // ranges.
    graph.mouseDrag (mouse ({ -200.0f, -200.0f }, left(), 1, node));
    EXPECT_FLOAT_EQ (band (0).hz, 20.0f);
    EXPECT_FLOAT_EQ (band (0).gain, 18.0f);
    // Still the same drag: from the pinned values the band must be able to go to the opposite
    // corner.
    graph.mouseDrag (mouse ({ 2000.0f, 2000.0f }, left(), 1, node));
    EXPECT_FLOAT_EQ (band (0).hz, 20000.0f);
    EXPECT_FLOAT_EQ (band (0).gain, -18.0f);
    graph.mouseUp (mouse ({ 2000.0f, 2000.0f }, {}, 1, node));
}

TEST_F (MouseTest, ShortClickOnANodeOpensTheCardWhenAutoCardIsOn)
{
    showBand (processor, 1, bell, 1000.0f, 0.0f);
    const auto node = nodeOf (1);

    struct Case { float travel; bool autoCard; bool opens; };
    // Travel is the distance from press to release, and the limit of 4 px itself counts as a drag:
    // 3.9 px opens the card, 4.0 px does not.
    const Case cases[] { { 0.0f, true, true }, { 3.9f, true, true }, { 4.0f, true, false }, { 0.0f, false, false } };

    for (const auto& c : cases)
    {
        processor.autoCard.store (c.autoCard);
        // Closes the card of the previous case, so an open card below comes from this click.
        graph.closeCard();
        // The same start point can serve for all cases: even if the node follows the clicks, it
        // moves at most 3.9 + 4.0 = 7.9 px, within the 18 px reach.
        click (node, node + juce::Point<float> (c.travel, 0.0f));
        EXPECT_EQ (graph.card != nullptr, c.opens) << c.travel << " px, autoCard " << c.autoCard;
        if (graph.card != nullptr)
        {
            EXPECT_EQ (graph.card->band, 1);
        }
    }

    graph.mouseDown (mouse ({ L + 400.0f, C + 100.0f }, left()));
    EXPECT_EQ (graph.card, nullptr) << "every press closes the card";
}

TEST_F (MouseTest, AltClickTogglesBypassWithoutDragging)
{
    showBand (processor, 0, bell, 1000.0f, 0.0f);
    resetHistory();

    // Held down and moved, an Alt press still drags nothing.
    const auto node = nodeOf (0);
    graph.mouseDown (mouse (node, left (alt)));
    EXPECT_FALSE (graph.dragging);
    // Far enough to move the band clearly in both directions if a drag had begun.
    graph.mouseDrag (mouse (node + juce::Point<float> (60.0f, -40.0f), left (alt), 1, node));
    graph.mouseUp (mouse (node, juce::ModifierKeys (alt), 1, node));
    EXPECT_FALSE (band (0).enabled);
    EXPECT_FLOAT_EQ (band (0).hz, 1000.0f);
    EXPECT_FLOAT_EQ (band (0).gain, 0.0f);
    EXPECT_EQ (graph.card, nullptr);
    EXPECT_EQ (flushedTransaction(), "Bypass band");

    // A second Alt-click switches the band on again, so it is a toggle and not just a way to
    // switch off.
    click (nodeOf (0), nodeOf (0), alt);
    EXPECT_TRUE (band (0).enabled);
}

TEST_F (MouseTest, DoubleClickAddsBellsAndShelvesWithACard)
{
    struct Case { juce::Point<float> at; int type; };
    // A type of -1 means that nothing may be added: the two cut zones, a point left of the plot,
    // and the bottom edge, which no longer belongs to the plot.
    const Case cases[] { { { L + 400.0f, C - 23.0f }, bell }, { { L + 60.0f, C }, lowShelf }, { { L + 770.0f, C }, highShelf },
                         { { L + 10.0f, C }, -1 }, { { R - 5.0f, C }, -1 }, { { L - 10.0f, C }, -1 }, { { L + 400.0f, B }, -1 } };

    for (const auto& c : cases)
    {
        processor.clearEq();
        selections.clear();
        graph.closeCard();
        // Sends the double click alone, without the single press that comes first in real use, so
        // the result is due to this handler.
        graph.mouseDoubleClick (mouse (c.at, left(), 2));

        if (c.type < 0)
        {
            EXPECT_TRUE (selections.empty()) << c.at.toString();
            EXPECT_FALSE (processor.isBandVisible (0));
            continue;
        }

        ASSERT_EQ (selections.size(), 1u) << c.at.toString();
        EXPECT_EQ (band (selections[0]).type, c.type);
        ASSERT_NE (graph.card, nullptr);
        EXPECT_EQ (graph.card->band, selections[0]);
    }

    EXPECT_NEAR (band (0).gain, 0.0f, 0.01f);
}

TEST_F (MouseTest, DoubleClickOnANodeSelectsItAndOpensItsCard)
{
    showBand (processor, 3, bell, 1000.0f, 0.0f);
    // 1 kHz lies in the Bell zone, where a double click would add a band. A node under the pointer
    // comes first.
    graph.mouseDoubleClick (mouse (nodeOf (3), left(), 2));
    EXPECT_EQ (selected, 3);
    ASSERT_NE (graph.card, nullptr);
    EXPECT_EQ (graph.card->band, 3);
}

TEST_F (MouseTest, NoFreeBandMeansNoSelectionNoDragNoCard)
{
    // At -17 dB the nodes sit near the bottom of the plot, so the clicks near the top hit none of
    // them and would add bands if any were free.
    for (int b = 0; b < numBands; ++b)
        showBand (processor, b, bell, 1000.0f, -17.0f);
    selections.clear();

    click ({ L + 10.0f, T + 5.0f }, { L + 10.0f, T + 5.0f });
    // The Bell zone, where a double click would otherwise add a band and open its card.
    graph.mouseDoubleClick (mouse ({ L + 400.0f, T + 5.0f }, left(), 2));
    EXPECT_TRUE (selections.empty());
    EXPECT_EQ (graph.card, nullptr);
}

TEST_F (MouseTest, WheelChangesQOrCutSlope)
{
    showBand (processor, 0, bell, 1000.0f, 0.0f, stereo, 1.0f);
    showBand (processor, 1, highCut, 8000.0f, 0.0f, stereo, defaultQ, slope36);
    resetHistory();

    // Q is multiplied by exp (1.5 * delta): a delta of 0.2 takes 1.0 to about 1.35.
    wheel (nodeOf (0), 0.2f);
    EXPECT_NEAR (band (0).q, std::exp (0.3f), 0.002f);
    EXPECT_EQ (flushedTransaction(), "Band Q");

    // Shift makes the step a tenth: the exponent changes by 0.03 and not by 0.3.
    wheel (nodeOf (0), -0.2f, shift);
    EXPECT_NEAR (band (0).q, std::exp (0.3f - 0.03f), 0.002f);

    // A factor of exp (7.5) would give a Q above 1800, so the value must stop at 12.
    wheel (nodeOf (0), 5.0f);
    EXPECT_FLOAT_EQ (band (0).q, 12.0f);

    // On a cut the wheel moves the slope to the next choice, here from 36 to 48 dB/oct, which is
    // the steepest.
    wheel (nodeOf (1), 0.1f);
    EXPECT_EQ (selected, 1) << "the wheel selects the band under it";
    EXPECT_EQ (band (1).slope, slope48);
    EXPECT_EQ (flushedTransaction(), "Cut slope");

    // An opened but empty transaction would leave canUndo() false too: watch its name.
    resetHistory();
    processor.undoManager.beginNewTransaction ("before");
    wheel (nodeOf (1), 0.1f);
    EXPECT_EQ (band (1).slope, slope48);
    processor.flushParameters();
    EXPECT_EQ (processor.undoManager.getCurrentTransactionName(), "before") << "a step at the limit opens no transaction";
    EXPECT_FALSE (processor.undoManager.canUndo());

    wheel (nodeOf (1), 0.0005f);
    // No node is near this point. A step down over either band would have lowered its slope or Q,
    // so unchanged values show that neither was touched.
    wheel ({ L + 400.0f, B - 5.0f }, -1.0f);
    EXPECT_EQ (band (1).slope, slope48);
    EXPECT_FLOAT_EQ (band (0).q, 12.0f);
}

TEST_F (MouseTest, EscapeAndDeleteKeys)
{
    showBand (processor, 2, bell, 1000.0f, 0.0f);
    selected = 2;
    graph.showCard (2, { 100.0f, 100.0f });

    // Escape counts only without modifiers. Returning false leaves the key to other components.
    EXPECT_FALSE (graph.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NE (graph.card, nullptr);
    EXPECT_TRUE (graph.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (graph.card, nullptr);
    EXPECT_TRUE (graph.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "consumed without a card too";

    resetHistory();
    graph.showCard (2, { 100.0f, 100.0f });
    // Delete is accepted with Ctrl held, unlike Escape with Shift. It removes the selected band
    // and closes its card.
    EXPECT_TRUE (graph.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (processor.isBandVisible (2));
    EXPECT_EQ (graph.card, nullptr);
    EXPECT_EQ (flushedTransaction(), "Remove band");

    showBand (processor, 2, bell, 1000.0f, 0.0f);
    // Backspace does the same as Delete.
    EXPECT_TRUE (graph.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_FALSE (processor.isBandVisible (2));
    // Ctrl+Z must not be consumed; JUCE then offers the key to the parent component.
    EXPECT_FALSE (graph.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 'z')));
}

TEST_F (MouseTest, HoverTracksTheNodeAndBuildsTheTooltip)
{
    showBand (processor, 0, bell, 440.0f, -3.0f, stereo, 1.5f);
    showBand (processor, 1, lowCut, 100.0f, 0.0f, stereo, defaultQ, slope24);

    graph.mouseMove (mouse (nodeOf (0), {}));
    EXPECT_EQ (graph.hoveredBand, 0);
    // The tooltip shows gain for a bell, while the cut below shows its slope in that place, and
    // the scroll hint changes with it.
    EXPECT_EQ (graph.getTooltip(), "Band 1: 440 Hz, -3.0 dB, Q 1.50. Click for controls. Drag to edit. Shift for precision. "
                                   "Scroll for Q. Right-click for menu. Alt-click to bypass.");

    graph.mouseMove (mouse (nodeOf (1), {}));
    EXPECT_EQ (graph.hoveredBand, 1);
    EXPECT_EQ (graph.getTooltip(), "Band 2: 100 Hz, 24 dB/oct, Q 0.71. Click for controls. Drag to edit. Shift for precision. "
                                   "Scroll for cut slope (12-48 dB/oct). Right-click for menu. Alt-click to bypass.");

    // No node here, so the tooltip gives the frequency and gain at the pointer: the middle of the
    // axis and 69 px above 0 dB.
    graph.mouseMove (mouse ({ L + W / 2.0f, C - 69.0f }, {}));
    EXPECT_EQ (graph.hoveredBand, -1);
    EXPECT_EQ (graph.getTooltip(), "632.456 Hz, 6.0 dB");

    graph.mouseMove (mouse ({ 0.0f, 0.0f }, {}));
    EXPECT_EQ (graph.getTooltip(), "20 Hz, 18.0 dB") << "margins too, clamped";

    // Goes back to a node first, since the hovered band is already -1 and leaving would have
    // nothing to clear.
    graph.mouseMove (mouse (nodeOf (0), {}));
    graph.mouseExit (mouse ({ -5.0f, -5.0f }, {}));
    EXPECT_EQ (graph.hoveredBand, -1);
    EXPECT_TRUE (graph.getTooltip().isEmpty());
}
} // namespace
