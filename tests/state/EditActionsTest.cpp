/*
 * Runs the processor's edit operations and checks their effect on band settings, undo history and
 * host gestures. A changed parameter can be read back at once, but its value reaches the
 * undo-tracked tree when the parameters are flushed, so tests flush before they clear or inspect
 * the history wherever pending values matter. Bands are counted from 0 in calls and from 1 in the
 * parameter IDs.
 */
#include "StateFixture.h"

#include <functional>

using namespace orvektamlo;
using namespace tamlotest;

namespace
{
// Visibility is a property of the state tree, not a parameter, and the null undo manager keeps
// that write out of the history. The enabled parameter takes the normal route, so a test that
// needs an empty history has to flush and clear it after calling this.
void showBand (Processor& p, int band)
{
    p.parameters.state.setProperty (Processor::visibleProperty (band), true, nullptr);
    setParam (p, bandId (band, "enabled"), 1.0f);
}

// The begin / value / end triple the host must see for each of the IDs, in order.
std::vector<std::string> gesturesFor (Processor& p, const std::vector<juce::String>& ids)
{
    std::vector<std::string> expected;
    // IDs with parameter indexes 4 and 7 give "begin 4", "value 4", "end 4", "begin 7", "value 7",
    // "end 7". Gestures that overlap or come in another order therefore fail the comparison.
    for (const auto& id : ids)
        for (const char* what : { "begin", "value", "end" })
            expected.push_back (std::string (what) + " " + std::to_string (indexOf (p, id)));
    return expected;
}

// The order of the words is kept, because the result is compared with the host events in sequence.
std::vector<juce::String> bandIds (int band, std::initializer_list<const char*> words)
{
    std::vector<juce::String> ids;
    for (auto* w : words)
        ids.push_back (bandId (band, w));
    return ids;
}
} // namespace

TEST (EditActions, AddBandUsesFirstHiddenSlotAndOneUndoHidesItAgain)
{
    Processor p;
    // With bands 0 and 2 shown, slot 1 is the lowest hidden one, so a result of 3 would mean that
    // the gap was skipped.
    showBand (p, 0);
    showBand (p, 2);
    p.flushParameters();
    // The setup must leave nothing to undo, or the single description and the final canUndo check
    // below would also count its changes.
    p.undoManager.clearUndoHistory();

    EXPECT_EQ (p.addBand (5000.0f, 30.0f), 1);
    p.flushParameters();

    EXPECT_TRUE (p.isBandVisible (1));
    const auto s = p.getBandSettings (1);
    EXPECT_TRUE (s.enabled);
    EXPECT_NEAR (s.hz, 5000.0f, 0.01f);
    EXPECT_FLOAT_EQ (s.gain, 18.0f) << "gain clamps to the parameter's maximum";
    // Adding a band resets the slot first and keeps that transaction's name. One entry means that
    // visibility, the reset values and the requested frequency and gain are undone together.
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray { "Reset band" });

    p.undoManager.undo();
    EXPECT_FALSE (p.isBandVisible (1));
    EXPECT_FALSE (p.getBandSettings (1).enabled);
    // 180 Hz is the default frequency of band 1, the value the slot held before the add.
    EXPECT_NEAR (p.getBandSettings (1).hz, 180.0f, 0.01f);
    EXPECT_FALSE (p.undoManager.canUndo());
}

// A new processor shows no bands, so the add lands in slot 0. Both arguments lie outside the
// ranges: 50000 Hz becomes 20000 and -40 dB becomes -18. No flush is needed to read them back.
TEST (EditActions, AddBandClampsFrequency)
{
    Processor p;
    EXPECT_EQ (p.addBand (50000.0f, -40.0f), 0);
    EXPECT_NEAR (p.getBandSettings (0).hz, 20000.0f, 0.01f);
    EXPECT_FLOAT_EQ (p.getBandSettings (0).gain, -18.0f);
}

TEST (EditActions, AddBandWithAllSixVisibleChangesNothing)
{
    Processor p;
    for (int b = 0; b < numBands; ++b)
        showBand (p, b);
    p.flushParameters();
    p.undoManager.clearUndoHistory();
    const auto before = observableState (p);
    // The recorder is attached after the setup, so the changes made by showBand do not appear in
    // its events.
    GestureRecorder host (p);

    // -1 reports that no hidden slot is left. The flush that follows would bring any value still
    // pending into the compared state.
    EXPECT_EQ (p.addBand (1000.0f, 3.0f), -1);
    p.flushParameters();

    EXPECT_EQ (observableState (p), before);
    EXPECT_TRUE (host.events.empty());
}

// Removing hides and disables the band but leaves type, channel, frequency, gain and Q in their
// parameters, so undo has just the two switches to turn back.
TEST (EditActions, RemoveBandKeepsSettingsSoUndoBringsItBack)
{
    Processor p;
    showBand (p, 3);
    setBandParams (p, 3, lowShelf, 950.0f, -4.5f, 2.0f, 0, side);
    p.flushParameters();
    p.undoManager.clearUndoHistory();

    p.removeBand (3);
    p.flushParameters();
    EXPECT_FALSE (p.isBandVisible (3));
    const auto removed = p.getBandSettings (3);
    EXPECT_FALSE (removed.enabled);
    EXPECT_EQ (removed.type, lowShelf);
    EXPECT_EQ (removed.channel, side);
    EXPECT_NEAR (removed.hz, 950.0f, 0.01f);
    EXPECT_FLOAT_EQ (removed.gain, -4.5f);
    EXPECT_FLOAT_EQ (removed.q, 2.0f);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Remove band");

    p.undoManager.undo();
    EXPECT_TRUE (p.isBandVisible (3));
    EXPECT_TRUE (p.getBandSettings (3).enabled);
    EXPECT_NEAR (p.getBandSettings (3).hz, 950.0f, 0.01f);
}

TEST (EditActions, ResetBandGivesTheDefaultBell)
{
    Processor p;
    // Type, frequency, gain, Q, slope and channel all start away from their defaults, so the
    // expectations below can be met only by values that resetBand wrote.
    setBandParams (p, 4, lowCut, 35.0f, 5.0f, 3.0f, slope48, mid);

    p.resetBand (4, true);

    const auto s = p.getBandSettings (4);
    EXPECT_TRUE (p.isBandVisible (4));
    EXPECT_TRUE (s.enabled);
    EXPECT_EQ (s.type, bell);
    EXPECT_EQ (s.channel, stereo);
    EXPECT_NEAR (s.hz, 5500.0f, 0.01f);
    EXPECT_EQ (s.gain, 0.0f);
    EXPECT_NEAR (s.q, 0.707f, 1e-6f) << "0.70710677 snapped to the parameter's 0.001 step";
    EXPECT_EQ (s.slope, slope12);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Reset band");
}

TEST (EditActions, ResetBandWithoutTransactionJoinsTheCurrentOne)
{
    Processor p;
    p.undoManager.beginNewTransaction ("Outer");
    // With false no transaction is opened, which lets a larger edit include a reset in its own
    // undo step. The flush then writes the pending values while "Outer" is still current.
    p.resetBand (0, false);
    p.flushParameters();
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray { "Outer" });
}

TEST (EditActions, ClearEqAndOneUndoRestoreEveryBand)
{
    Processor p;
    for (int b : { 0, 1, 3, 5 })
        showBand (p, b);
    // Output and bypass are set to non-default values because clearEq must leave both alone.
    setParam (p, "output", 4.0f);
    setParam (p, "bypass", 1.0f);
    p.flushParameters();
    p.undoManager.clearUndoHistory();
    const auto before = observableState (p);

    p.clearEq();

    for (int b = 0; b < numBands; ++b)
    {
        EXPECT_FALSE (p.isBandVisible (b));
        EXPECT_FALSE (p.getBandSettings (b).enabled);
    }
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("output")->load(), 4.0f);
    EXPECT_EQ (p.parameters.getRawParameterValue ("bypass")->load(), 1.0f);
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray { "Clear EQ" });

    p.undoManager.undo();
    // The comparison stops at the first "|" of the state text; the fields after it are not
    // compared.
    EXPECT_EQ (observableState (p).upToFirstOccurrenceOf ("|", false, false),
               before.upToFirstOccurrenceOf ("|", false, false));
    EXPECT_FALSE (p.undoManager.canUndo());
}

// Pending values of an earlier edit belong to the earlier transaction, not to "Clear EQ".
TEST (EditActions, ClearEqFlushesEarlierEditsIntoTheirOwnTransaction)
{
    Processor p;
    p.addBand (700.0f, 6.0f);
    // The add has not been flushed yet. If clearEq opened its transaction first, the values of the
    // add would fall into "Clear EQ", and one undo would take band 0 away as well.
    p.clearEq();
    // Descriptions come newest first.
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), (juce::StringArray { "Clear EQ", "Reset band" }));

    p.undoManager.undo();
    EXPECT_TRUE (p.isBandVisible (0));
    EXPECT_TRUE (p.getBandSettings (0).enabled);
    EXPECT_FLOAT_EQ (p.getBandSettings (0).gain, 6.0f);
}

TEST (EditActions, UnknownParameterIdIsIgnored)
{
    Processor p;
    const auto before = observableState (p);
    GestureRecorder host (p);
    // IDs run from band1 to band6, so band7 is the first number past the end.
    p.setParameterValue ("band7_hz", 1000.0f);
    p.setParameterValue ("", 1.0f);
    EXPECT_EQ (observableState (p), before);
    EXPECT_TRUE (host.events.empty());
}

// Gain snaps to steps of 0.01, so 3.14159 becomes 3.14. A type is rounded to the nearest choice
// and not cut off: 3.9 becomes 4, which is highCut.
TEST (EditActions, SetParameterValueSnapsAndOpensNoTransaction)
{
    Processor p;
    p.undoManager.beginNewTransaction ("Outer");
    p.setParameterValue (bandId (0, "gain"), 3.14159f);
    p.setParameterValue (bandId (0, "type"), 3.9f);
    EXPECT_NEAR (p.getBandSettings (0).gain, 3.14f, 1e-5f);
    EXPECT_EQ (p.getBandSettings (0).type, highCut);
    // Written into the tree, the changes join the transaction that was current.
    p.flushParameters();
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray { "Outer" });
}

// Every parameter change of an edit is its own gesture, in the order the edit makes them.
TEST (EditActions, EachChangeIsItsOwnHostGesture)
{
    struct Case
    {
        const char* name;
        std::function<void (Processor&)> edit;
        std::function<std::vector<juce::String> ()> ids;
    };
    const auto resetIds = bandIds (2, { "enabled", "type", "channel", "hz", "gain", "q", "slope" });
    auto withAdd = resetIds;
    // An add is a full reset followed by the requested frequency and gain, so these two IDs occur
    // twice in the expected sequence.
    withAdd.push_back (bandId (2, "hz"));
    withAdd.push_back (bandId (2, "gain"));

    const std::vector<Case> cases {
        { "setParameterValue", [] (Processor& p) { p.setParameterValue ("output", 2.0f); },
          [] { return std::vector<juce::String> { "output" }; } },
        { "resetBand", [] (Processor& p) { p.resetBand (2, true); }, [&] { return resetIds; } },
        { "removeBand", [] (Processor& p) { p.removeBand (2); }, [] { return bandIds (2, { "enabled" }); } },
        { "addBand", [] (Processor& p) { p.addBand (440.0f, 2.0f); }, [&] { return withAdd; } },
        { "clearEq", [] (Processor& p) { p.clearEq(); },
          [] {
              std::vector<juce::String> ids;
              // Hidden bands are included: clearEq makes six gestures, also where enabled is
              // already off.
              for (int b = 0; b < numBands; ++b)
                  ids.push_back (bandId (b, "enabled"));
              return ids;
          } },
    };

    for (const auto& c : cases)
    {
        Processor p;
        // Bands 0 and 1 are taken so that addBand picks slot 2, the band for which the expected
        // IDs were built.
        showBand (p, 0);
        showBand (p, 1);
        GestureRecorder host (p);
        c.edit (p);
        EXPECT_EQ (host.events, gesturesFor (p, c.ids())) << c.name;
    }
}

// After an undo the parameter tree is flushed again (by the editor before a redo, and by the
// tree's own timer in a host). Values that drift on their way through the normalised form would
// be written back as a new edit and wipe the redo history.
TEST (EditActions, RedoSurvivesTheFlushesThatFollowAnUndo)
{
    const std::vector<std::pair<const char*, std::function<void (Processor&)>>> edits {
        { "add a band", [] (Processor& p) { p.addBand (1234.5f, 3.0f); } },
        { "reset band 5", [] (Processor& p) { p.resetBand (4, true); } },
        { "move a frequency", [] (Processor& p) {
              // setParameterValue opens no transaction of its own, so the edit has to start one
              // here to become a separate undo step.
              p.undoManager.beginNewTransaction ("Move band");
              p.setParameterValue (Processor::bandParameterId (2, "hz"), 777.77f);
          } },
        { "change a Q", [] (Processor& p) {
              p.undoManager.beginNewTransaction ("Band Q");
              p.setParameterValue (Processor::bandParameterId (1, "q"), 3.3f);
          } },
    };

    for (const auto& [what, edit] : edits)
    {
        Processor p;
        p.flushParameters();
        edit (p);
        p.flushParameters();
        // The snapshot is taken after the flush, so it describes the state that redo has to bring
        // back.
        const auto edited = observableState (p);

        p.flushParameters();
        ASSERT_TRUE (p.undoManager.undo()) << what;
        // The second flush covers a value that changes only when the result of the first is read
        // back. Any new undoable action at this point makes the undo manager drop its redo steps.
        p.flushParameters();
        p.flushParameters();
        EXPECT_TRUE (p.undoManager.canRedo()) << what;

        p.flushParameters();
        ASSERT_TRUE (p.undoManager.redo()) << what;
        p.flushParameters();
        EXPECT_EQ (observableState (p), edited) << what;
    }
}
