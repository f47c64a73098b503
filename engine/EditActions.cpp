#include "Processor.h"

namespace orvektamlo
{

// Each change is its own begin / set / end gesture so the host records it as a separate edit.
void Processor::setParameterValue (const juce::String& parameterId, float value)
{
    if (auto* p = parameters.getParameter (parameterId))
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        p->endChangeGesture();
    }
}

// copyState writes pending parameter values into the tree, so they land in the current transaction.
// Not while an undo or redo runs (the controls that follow the undone values call this): the undo
// manager refuses new actions then, and a pending value would never reach the tree.
void Processor::flushParameters()
{
    if (! undoManager.isPerformingUndoRedo())
        parameters.copyState();
}

// Values written before still belong to the transaction that was current when they were set.
void Processor::beginTransaction (const juce::String& name)
{
    flushParameters();
    undoManager.beginNewTransaction (name);
}

void Processor::setBandVisible (int band, bool visible)
{
    parameters.state.setProperty (visibleProperty (band), visible, &undoManager);
}

void Processor::resetBand (int band, bool withTransaction)
{
    if (withTransaction)
        beginTransaction ("Reset band");

    setBandVisible (band, true);
    setParameterValue (bandParameterId (band, "enabled"), 1.0f);
    setParameterValue (bandParameterId (band, "type"), (float) bell);
    setParameterValue (bandParameterId (band, "channel"), (float) stereo);
    setParameterValue (bandParameterId (band, "hz"), bandDefaultFrequencies[band]);
    setParameterValue (bandParameterId (band, "gain"), 0.0f);
    setParameterValue (bandParameterId (band, "q"), defaultQ);
    setParameterValue (bandParameterId (band, "slope"), (float) slope12);

    if (withTransaction)
        flushParameters();
}

// The band keeps its settings, so undoing the removal brings it back as it was.
void Processor::removeBand (int band)
{
    beginTransaction ("Remove band");
    setBandVisible (band, false);
    setParameterValue (bandParameterId (band, "enabled"), 0.0f);
    flushParameters();
}

int Processor::addBand (float hz, float gainDb)
{
    for (int band = 0; band < numBands; ++band)
    {
        if (isBandVisible (band))
            continue;

        resetBand (band, true);
        setParameterValue (bandParameterId (band, "hz"), hz);
        setParameterValue (bandParameterId (band, "gain"), gainDb);
        flushParameters();
        return band;
    }

    return -1;
}

void Processor::clearEq()
{
    beginTransaction ("Clear EQ");

    for (int band = 0; band < numBands; ++band)
    {
        setBandVisible (band, false);
        setParameterValue (bandParameterId (band, "enabled"), 0.0f);
    }

    flushParameters();
}

} // namespace orvektamlo
