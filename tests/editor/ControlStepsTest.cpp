// Knobs, boxes and toggles bound to parameters: each change is one undo step of its own, even
// when the next change follows at once, before the parameter tree's timer has run.
#include "EditorTestSupport.h"

#include "editor/BandCard.h"
#include "tests/support/GestureRecord.h"

#include <functional>
#include <vector>

using namespace editortest;
using orvektamlo::Processor;

namespace
{
constexpr int leftButton = juce::ModifierKeys::leftButtonModifier;

juce::MouseEvent mouseOn (juce::Component& c, juce::Point<float> pos, int mods, juce::Point<float> downPos, int clicks = 1,
                          juce::Time now = juce::Time::getCurrentTime())
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys (mods),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downPos,
                             now, clicks, false);
}

// Press, drag up and to the right, release.
void turn (juce::Slider& knob)
{
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    const auto to = centre + juce::Point<float> (30.0f, -30.0f);
    knob.mouseDown (mouseOn (knob, centre, leftButton, centre));
    knob.mouseDrag (mouseOn (knob, to, leftButton, centre));
    knob.mouseUp (mouseOn (knob, to, 0, centre));
}

void wheel (juce::Component& c, juce::Point<float> at)
{
    juce::MouseWheelDetails details {};
    details.deltaY = 0.25f;
    // A knob ignores a wheel event with the time of the one before it.
    static auto time = juce::Time::getCurrentTime();
    time += juce::RelativeTime::milliseconds (10);
    c.mouseWheelMove (mouseOn (c, at, 0, at, 1, time), details);
}

// Opens the knob's text box, types the text and ends the edit as Return does (the editor's own
// Return handler would post it to the message loop first).
void type (juce::Slider& knob, const juce::String& text)
{
    knob.showTextBox();
    for (auto* child : knob.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            if (auto* box = label->getCurrentTextEditor())
            {
                box->setText (text);
                label->hideEditor (false);
                return;
            }
    ADD_FAILURE() << "the knob has no text box to type into";
}

// What a click does to a toggle, delivered at once instead of through the message loop.
void toggle (juce::Button& button) { button.setToggleState (! button.getToggleState(), juce::sendNotification); }

// A pick from the box's list, delivered at once instead of through the message loop.
void pick (juce::ComboBox& box, int id) { box.setSelectedId (id, juce::sendNotificationSync); }

struct Edit
{
    const char* name;
    juce::String parameterId;
    juce::String undoName; // the attached controls' steps are unnamed
    std::function<void (orvektamlo::Editor&)> run;
};

orvektamlo::BandCard& card (orvektamlo::Editor& e) { return *e.graph.card; }

juce::String band1 (const char* field) { return Processor::bandParameterId (0, field); }

const Edit frequencyTurned { "frequency knob turned", band1 ("hz"), "", [] (orvektamlo::Editor& e) { turn (e.frequencyKnob); } };
const Edit qTurned { "Q knob turned", band1 ("q"), "", [] (orvektamlo::Editor& e) { turn (e.qKnob); } };
const Edit gainTyped { "gain typed into its box", band1 ("gain"), "", [] (orvektamlo::Editor& e) { type (e.gainKnob, "-6"); } };
const Edit qDoubleClicked { "Q knob double-clicked", band1 ("q"), "", [] (orvektamlo::Editor& e) {
                               const auto centre = e.qKnob.getLocalBounds().getCentre().toFloat();
                               e.qKnob.mouseDoubleClick (mouseOn (e.qKnob, centre, leftButton, centre, 2));
                           } };
const Edit outputWheel { "output knob wheel step", "output", "", [] (orvektamlo::Editor& e) {
                            wheel (e.outputKnob, e.outputKnob.getLocalBounds().getCentre().toFloat());
                        } };
const Edit filterPicked { "filter box pick", band1 ("type"), "", [] (orvektamlo::Editor& e) { pick (e.filterBox, 3); } };
const Edit bandToggled { "band on toggled", band1 ("enabled"), "", [] (orvektamlo::Editor& e) { toggle (e.bandOnButton); } };
const Edit bypassToggled { "bypass toggled", "bypass", "", [] (orvektamlo::Editor& e) { toggle (e.bypassButton); } };
const Edit cardGainTurned { "card gain knob turned", band1 ("gain"), "", [] (orvektamlo::Editor& e) { turn (card (e).knobs[1]); } };
const Edit cardChannelPicked { "card channel box pick", band1 ("channel"), "", [] (orvektamlo::Editor& e) { pick (card (e).channelBox, 3); } };
const Edit cardToggled { "card band toggle", band1 ("enabled"), "", [] (orvektamlo::Editor& e) { toggle (card (e).enableButton); } };
const Edit graphWheel { "graph wheel step", band1 ("q"), "Band Q", [] (orvektamlo::Editor& e) {
                           wheel (e.graph, e.graph.getBandNodePosition (0));
                       } };

struct ControlSteps : EditorTest
{
    // Band 1 a Bell with every value off its default, outside the undo history.
    void startState()
    {
        setParameter (band1 ("enabled"), 1.0f);
        setParameter (band1 ("type"), (float) orvektamlo::bell);
        setParameter (band1 ("channel"), (float) orvektamlo::stereo);
        setParameter (band1 ("hz"), 1000.0f);
        setParameter (band1 ("gain"), 3.0f);
        setParameter (band1 ("q"), 2.0f);
        setParameter ("output", 0.0f);
        setParameter ("bypass", 0.0f);
        processor->parameters.state.setProperty (Processor::visibleProperty (0), true, nullptr);
        processor->flushParameters();
        processor->undoManager.clearUndoHistory();
        editor->refreshBandControls();
        editor->graph.showCard (0, { 200.0f, 150.0f });
    }

    juce::String nextUndo()
    {
        processor->flushParameters();
        return processor->undoManager.getUndoDescription();
    }

    // Ctrl+Z through the editor's own key handler.
    void undo() { EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 'z'))); }
};
} // namespace

// No message loop runs between the two changes, so the tree's timer never records the first one
// in between: the shortest gap a user can leave, made certain.
TEST_F (ControlSteps, EachChangeIsItsOwnStepWhenTheNextFollowsAtOnce)
{
    open().setShowBandControls (true);
    editor->setSize (1100, 700);

    const std::vector<std::pair<Edit, Edit>> pairs {
        { frequencyTurned, qTurned },       { qTurned, gainTyped },          { gainTyped, qDoubleClicked },
        { filterPicked, frequencyTurned },  { frequencyTurned, filterPicked }, { bandToggled, qTurned },
        { qTurned, bandToggled },           { outputWheel, bypassToggled },  { bypassToggled, outputWheel },
        { cardGainTurned, cardChannelPicked }, { cardChannelPicked, cardToggled }, { cardToggled, cardGainTurned },
        { graphWheel, frequencyTurned },    { frequencyTurned, graphWheel },
    };

    for (const auto& [first, second] : pairs)
    {
        SCOPED_TRACE (juce::String (first.name) + ", then " + second.name);
        startState();
        const float firstBefore = value (first.parameterId), secondBefore = value (second.parameterId);

        tamlotest::GestureRecord log;
        processor->addListener (&log);
        first.run (*editor);
        const float firstAfter = value (first.parameterId);
        second.run (*editor);
        processor->removeListener (&log);
        const auto events = log.take();
        EXPECT_EQ (tamlotest::gestureProblems (events), "");
        for (const auto* id : { &first.parameterId, &second.parameterId })
            EXPECT_TRUE (tamlotest::touches (events, parameter (*id).getParameterIndex(), "b")) << *id << " had a gesture";
        if (firstAfter == firstBefore || value (second.parameterId) == secondBefore)
        {
            ADD_FAILURE() << "an edit changed nothing";
            continue;
        }

        EXPECT_EQ (nextUndo(), second.undoName);
        undo();
        EXPECT_EQ (value (second.parameterId), secondBefore) << "undo takes back the second change";
        EXPECT_EQ (value (first.parameterId), firstAfter) << "and leaves the first as it was made";

        EXPECT_EQ (nextUndo(), first.undoName);
        undo();
        EXPECT_EQ (value (first.parameterId), firstBefore);
        EXPECT_FALSE (processor->undoManager.canUndo());
    }
}

// An undo moves the bypass toggle, which records pending values; a value written just before the
// undo must still reach the state the host saves.
TEST_F (ControlSteps, AValueWrittenJustBeforeAnUndoReachesTheSavedState)
{
    open();
    startState();
    toggle (editor->bypassButton);
    processor->flushParameters();
    setParameter ("output", 5.0f);

    processor->undoManager.undo();
    ASSERT_EQ (value ("bypass"), 0.0f);

    const auto saved = processor->parameters.copyState().getChildWithProperty ("id", "output");
    EXPECT_FLOAT_EQ ((float) saved.getProperty ("value"), 5.0f);
}
