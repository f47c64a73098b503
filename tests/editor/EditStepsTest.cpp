// Graph edits as the host and the undo history see them: a drag writes and ends the gestures of
// the band it pressed, whatever happens meanwhile, and each user action is one undo step of its own.
#include "EditorTestSupport.h"
#include "tests/support/GestureRecord.h"

#include <cmath>
#include <functional>
#include <vector>

using namespace editortest;
using orvektamlo::Processor;
using tamlotest::gestureProblems;
using tamlotest::touches;

namespace
{
// Hands mouse and key events straight to the graph's and the editor's handlers. No message loop
// runs between two events of a test, so steps must come apart without help from a timer.
struct EditSteps : EditorTest
{
    // Opens the editor on first use, so a test can set up bands before it exists. After
    // editor.reset() the next call, even through graph() or nodeOf(), builds a new editor.
    orvektamlo::Editor& e()
    {
        if (editor == nullptr)
            open();
        return *editor;
    }

    orvektamlo::Graph& graph() { return e().graph; }

    // A negative x in downPos means no separate press point, and pos is used for both. A drag or
    // release has to pass the point where its press was made, because the graph may measure the
    // movement from there.
    juce::MouseEvent mouse (juce::Point<float> pos, int mods, int clicks = 1, juce::Point<float> downPos = { -1.0f, -1.0f })
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys (mods),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &graph(), &graph(),
                                 now, downPos.x < 0 ? pos : downPos, now, clicks, false);
    }

    static constexpr int leftButton = juce::ModifierKeys::leftButtonModifier;
    static constexpr int alt = juce::ModifierKeys::altModifier;

    // The left button is added here, so mods holds just the extra keys.
    void press (juce::Point<float> at, int mods = 0, int clicks = 1) { graph().mouseDown (mouse (at, leftButton | mods, clicks)); }
    void dragTo (juce::Point<float> to, juce::Point<float> from) { graph().mouseDrag (mouse (to, leftButton, 1, from)); }
    // No button is added: at mouse-up the modifiers describe the state after the button was let
    // go.
    void release (juce::Point<float> at, juce::Point<float> from, int mods = 0) { graph().mouseUp (mouse (at, mods, 1, from)); }

    void wheel (juce::Point<float> at, float deltaY, int mods = 0)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        graph().mouseWheelMove (mouse (at, mods), details);
    }

    // Makes a band visible with the given settings, outside the undo history.
    void showBand (int band, int type, float hz, float gain, float q = orvektamlo::defaultQ)
    {
        auto id = [band] (const char* f) { return Processor::bandParameterId (band, f); };
        setParameter (id ("enabled"), 1.0f);
        setParameter (id ("type"), (float) type);
        setParameter (id ("hz"), hz);
        setParameter (id ("gain"), gain);
        setParameter (id ("q"), q);
        // The null undo manager keeps this change out of the history.
        processor->parameters.state.setProperty (Processor::visibleProperty (band), true, nullptr);
        // Pending parameter values have to reach the tree before the history is cleared. Flushed
        // later, they would become an undo step that the test never made.
        processor->flushParameters();
        processor->undoManager.clearUndoHistory();
    }

    int indexOf (int band, const char* field) { return parameter (Processor::bandParameterId (band, field)).getParameterIndex(); }
    orvektamlo::BandSettings band (int b) { return processor->getBandSettings (b); }
    juce::Point<float> nodeOf (int b) { return graph().getBandNodePosition (b); }
    // What undo would take back now: values still pending are written first, as undo does.
    juce::String nextUndo()
    {
        processor->flushParameters();
        return processor->undoManager.getUndoDescription();
    }

    // Ctrl+Z, at once: the undo button may still be disabled before the timer has seen the edit.
    void undo() { EXPECT_TRUE (e().keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 'z'))); }
};

// Band 1 a Low Cut (its node stays on the 0 dB line), band 2 a Bell above the line: a drag of
// band 1 under band 2 leaves the pointer on band 2's node.
struct DragPastAnotherNode : EditSteps
{
    // Node positions and band 2's settings are read once, after both bands are set, and do not
    // follow later edits. The recorder is attached last so that the setup's own writes stay out of
    // the log.
    void SetUp() override
    {
        EditSteps::SetUp();
        showBand (0, orvektamlo::lowCut, 100.0f, 0.0f);
        showBand (1, orvektamlo::bell, 1000.0f, 9.0f, 1.0f);
        start = nodeOf (0);
        overBand2 = nodeOf (1);
        band2 = band (1);
        processor->addListener (&log);
    }

    void TearDown() override
    {
        // Has to come before the base TearDown, which destroys the processor and leaves the
        // pointer null.
        processor->removeListener (&log);
        EditSteps::TearDown();
    }

    juce::Point<float> start, overBand2;
    orvektamlo::BandSettings band2;
    tamlotest::GestureRecord log;
};
} // namespace

// Drags band 1 across to band 2's node, turns the wheel there with the button held, then drags on.
// Neither the wheel nor the rest of the drag may write to band 2, and the whole movement must undo
// as one step.
TEST_F (DragPastAnotherNode, WheelOverAnotherBandLeavesTheDragOnItsOwnBand)
{
    press (start);
    dragTo ({ overBand2.x, start.y }, start);
    dragTo (overBand2, start);
    // Stops the test if the pointer missed band 2, as the wheel step would then prove nothing.
    ASSERT_EQ (graph().findBandAt (overBand2), 1) << "the pointer is over band 2";
    // The wheel event carries the left button, as it does while a drag is under way.
    wheel (overBand2, 0.4f, leftButton);
    // Ends 60 pixels to the right of band 2's node at 1000 Hz, which is why band 1 must finish
    // above 1000 Hz.
    dragTo (overBand2 + juce::Point<float> (60.0f, 20.0f), start);
    release (overBand2 + juce::Point<float> (60.0f, 20.0f), start);

    const auto events = log.take();
    EXPECT_EQ (gestureProblems (events), "");
    for (const char* field : { "enabled", "type", "hz", "gain", "q", "slope" })
        EXPECT_FALSE (touches (events, indexOf (1, field))) << "band 2 " << field;
    EXPECT_EQ (band (1).q, band2.q);
    EXPECT_EQ (band (1).hz, band2.hz);
    EXPECT_GT (band (0).hz, 1000.0f) << "band 1 followed the pointer to the end";
    EXPECT_EQ (e().selectedBand, 0);

    EXPECT_EQ (nextUndo(), "Move band");
    undo();
    EXPECT_FLOAT_EQ (band (0).hz, 100.0f);
    EXPECT_FALSE (processor->undoManager.canUndo()) << "the drag was one step";
}

// Delete during a drag ends the move first; the removal is a step of its own.
TEST_F (DragPastAnotherNode, DeleteDuringADragEndsTheMoveFirst)
{
    press (start);
    dragTo ({ overBand2.x, start.y }, start);
    // The frequency reached before Delete. It is the reference for the late mouse events below and
    // for the undo of the removal.
    const float moved = band (0).hz;
    EXPECT_TRUE (graph().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_FALSE (graph().dragging);
    // The button is still down after Delete, so the rest of the drag and the release still arrive.
    // They must neither move the band nor end a gesture a second time.
    dragTo ({ overBand2.x + 100.0f, start.y }, start);
    release ({ overBand2.x + 100.0f, start.y }, start);

    EXPECT_EQ (gestureProblems (log.take()), "");
    EXPECT_FALSE (processor->isBandVisible (0));
    EXPECT_FLOAT_EQ (band (0).hz, moved) << "nothing moves after the drag ended";

    // Undo runs backwards: the first brings the band back at its moved frequency, the second
    // returns it to 100 Hz.
    EXPECT_EQ (nextUndo(), "Remove band");
    undo();
    EXPECT_TRUE (processor->isBandVisible (0));
    EXPECT_FLOAT_EQ (band (0).hz, moved);
    EXPECT_EQ (nextUndo(), "Move band");
    undo();
    EXPECT_FLOAT_EQ (band (0).hz, 100.0f);
}

// Whatever ends the drag from outside, its gestures end once, on the band it pressed.
TEST_F (DragPastAnotherNode, GesturesEndOnceWhenTheDragIsCutShort)
{
    // Taken before the first drag, so restoring it in the middle of a drag puts band 1 back at 100
    // Hz under the pointer.
    juce::MemoryBlock hostState;
    processor->getStateInformation (hostState);

    struct Case
    {
        const char* what;
        std::function<void()> during;
    };
    // The cases share one processor and run in this order, so each starts from the state the one
    // before left behind.
    const Case cases[] {
        { "host state restored", [&] { processor->setStateInformation (hostState.getData(), (int) hostState.getSize()); } },
        { "card closed", [&] { graph().showCard (1, { 100.0f, 100.0f }); graph().closeCard(); } },
        { "other band selected", [&] { e().selectBand (1); } },
        { "undo", [&] { undo(); } },
        { "band menu", [&] { graph().handleBandMenuResult (1, 301); } },
        { "editor closed", [&] { editor.reset(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Drops what the previous case logged, so that the checks below see one drag.
        log.take();
        press (nodeOf (0));
        const auto from = nodeOf (0);
        dragTo (from + juce::Point<float> (40.0f, 0.0f), from);
        c.during();
        // Once the editor is closed, dragTo() would open a new one through graph() and send it a
        // drag that it never saw begin.
        if (editor != nullptr)
        {
            dragTo (from + juce::Point<float> (80.0f, 0.0f), from);
            release (from + juce::Point<float> (80.0f, 0.0f), from);
        }

        const auto events = log.take();
        EXPECT_EQ (gestureProblems (events, false), "");
        EXPECT_FALSE (touches (events, indexOf (1, "hz"), "be")) << "band 2 never dragged";
    }
}

// Three wheel steps with no pause must give three undo steps, not one merged change of Q.
TEST_F (EditSteps, EveryWheelStepIsItsOwnUndoStep)
{
    showBand (0, orvektamlo::bell, 1000.0f, 0.0f, 1.0f);
    const float before = band (0).q;
    std::vector<float> after;
    for (int step = 0; step < 3; ++step)
    {
        wheel (nodeOf (0), 0.2f);
        after.push_back (band (0).q);
    }
    // If Q had stopped at a limit, the last two values would be equal and the first undo below
    // could not be told from one that did nothing.
    ASSERT_GT (after[2], after[1]);

    // With values before, a0, a1, a2 the undos lead from a2 to a1, then a0, then before.
    EXPECT_EQ (nextUndo(), "Band Q");
    undo();
    EXPECT_FLOAT_EQ (band (0).q, after[1]);
    undo();
    EXPECT_FLOAT_EQ (band (0).q, after[0]);
    undo();
    EXPECT_EQ (band (0).q, before);
}

// The Alt-click switches the band off and the drag then moves it. Undoing the move must leave the
// band off, and a second undo switches it on again.
TEST_F (EditSteps, AltClickThenADragAreTwoSteps)
{
    showBand (0, orvektamlo::bell, 1000.0f, 0.0f);
    const auto node = nodeOf (0);
    press (node, alt);
    release (node, node, alt);
    ASSERT_FALSE (band (0).enabled);

    const auto target = node + juce::Point<float> (80.0f, -46.0f);
    press (node);
    dragTo (target, node);
    release (target, node);

    EXPECT_EQ (nextUndo(), "Move band");
    undo();
    EXPECT_FLOAT_EQ (band (0).hz, 1000.0f);
    EXPECT_FALSE (band (0).enabled) << "the bypass is a step of its own";
    EXPECT_EQ (nextUndo(), "Bypass band");
    undo();
    EXPECT_TRUE (band (0).enabled);
    EXPECT_FALSE (processor->undoManager.canUndo());
}

// A double-click adds the band; a new press on it moves it in "Move band" of its own.
TEST_F (EditSteps, DoubleClickAddThenADragUndoMoveFirstThenTheAdd)
{
    open();
    // The point lies at y = 245 - 69 = 176. The drag below adds the 69 back and ends at y = 245,
    // where the gain reads 0 dB.
    const juce::Point<float> at { 48.0f + 400.0f, 245.0f - 69.0f };
    // Follows the toolkit's order for a double-click: press and release with count 1, the same
    // with count 2, then mouseDoubleClick.
    for (int clicks : { 1, 2 })
    {
        press (at, 0, clicks);
        release (at, at);
    }
    graph().mouseDoubleClick (mouse (at, leftButton, 2));
    ASSERT_TRUE (processor->isBandVisible (0));
    // The values the add gave the band, to which undoing the move must return.
    const auto added = band (0);

    const auto target = at + juce::Point<float> (100.0f, 69.0f);
    press (at);
    dragTo (target, at);
    release (target, at);
    ASSERT_NEAR (band (0).gain, 0.0f, 0.01f);

    EXPECT_EQ (nextUndo(), "Move band");
    undo();
    EXPECT_TRUE (processor->isBandVisible (0));
    EXPECT_FLOAT_EQ (band (0).hz, added.hz);
    EXPECT_FLOAT_EQ (band (0).gain, added.gain);
    // The step that adds a band by double-click carries this name; undoing it hides the band
    // again.
    EXPECT_EQ (nextUndo(), "Reset band");
    undo();
    EXPECT_FALSE (processor->isBandVisible (0));
    EXPECT_FALSE (processor->undoManager.canUndo());
}
