/*
 * Turns mouse, wheel and key input into band edits on the processor. A left press on a node, or on
 * a spot where a shelf or cut can be added, selects the band and starts a drag; mouseDrag writes
 * its parameters, and endDrag closes the host gestures and flushes. The drag lives in dragging,
 * dragBand, dragStart and dragNodeStart, which are set together in pressBand. Moves, bypasses and
 * wheel edits open their transaction before the first write.
 */
#include "editor/Graph.h"

#include "editor/BandCard.h"
#include "engine/Processor.h"

#include <cmath>
#include <utility>

namespace orvektamlo
{
namespace
{
constexpr float clickTolerance = 4.0f;
} // namespace

void Graph::setParameterNormalised (const juce::String& parameterId, float value)
{
    if (auto* p = processor.parameters.getParameter (parameterId))
        p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// Each begin needs one matching end. Both parameters are covered even for a cut, whose drag writes
// only hz, so the end need not know the band's type.
void Graph::setDragGestures (int band, bool begin)
{
    for (const char* field : { "hz", "gain" })
    {
        if (auto* p = processor.parameters.getParameter (Processor::bandParameterId (band, field)))
        {
            if (begin)
                p->beginChangeGesture();
            else
                p->endChangeGesture();
        }
    }
}

void Graph::endDrag()
{
    if (! dragging)
        return;

    // Cleared first: nothing the host does on the gesture's end can end it a second time.
    const int band = std::exchange (dragBand, -1);
    dragging = false;
    setDragGestures (band, false);
    processor.flushParameters();
    curvesDirty = true;
    repaint();
}

// Opens no transaction and does not flush; pressBand does both around this call.
void Graph::toggleBandEnabled (int band)
{
    const bool enabled = processor.getBandSettings (band).enabled;
    processor.setParameterValue (Processor::bandParameterId (band, "enabled"), enabled ? 0.0f : 1.0f);
}

void Graph::mouseDown (const juce::MouseEvent& e)
{
    // A press that reaches the graph while a drag runs ends that drag first.
    endDrag();
    grabKeyboardFocus();
    closeCard();
    pressAddedBand = false;

    const auto pos = e.position;
    int band = findBandAt (pos);

    // A right press never starts a drag. Over empty space the menu gets band -1 and the selection
    // stays as it is.
    if (e.mods.isRightButtonDown())
    {
        if (band >= 0)
            onSelectBand (band);
        showBandMenu (band, e.getScreenPosition());
        return;
    }

    if (band < 0)
    {
        // The second press of a double-click is turned away here, so it cannot add another band.
        if (! e.mods.isLeftButtonDown() || e.getNumberOfClicks() != 1)
            return;

        // A single click adds only shelves and cuts; Bells come from a double-click.
        const int type = getAddTypeAt (pos);
        if (type == bell || type < 0)
            return;

        band = addBandAt (pos, type);
        if (band < 0)
            return;
        // Tells pressBand not to open a second transaction, and mouseUp not to treat this press as
        // a click that opens the card.
        pressAddedBand = true;
    }

    onSelectBand (band);
    curvesDirty = true;
    pressBand (e, band);
}

void Graph::pressBand (const juce::MouseEvent& e, int band)
{
    // Returning before dragging is set makes the following mouseDrag and mouseUp do nothing.
    if (e.mods.isLeftButtonDown() && e.mods.isAltDown())
    {
        processor.beginTransaction ("Bypass band");
        toggleBandEnabled (band);
        processor.flushParameters();
        repaint();
        return;
    }

    if (! e.mods.isLeftButtonDown())
        return;

    dragStart = e.position;
    // The drag moves the node from here by the pointer's travel, so a node grabbed off its centre
    // does not jump to the pointer.
    dragNodeStart = getBandNodePosition (band);

    // A band added by this press keeps its drag in the add's own transaction.
    if (! pressAddedBand)
        processor.beginTransaction ("Move band");

    // The dragged band is fixed here: whatever selects another band meanwhile, the drag writes
    // and ends the gestures of this one.
    dragBand = band;
    dragging = true;
    setDragGestures (band, true);
    repaint();
}

void Graph::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const float factor = e.mods.isShiftDown() ? 0.1f : 1.0f;
    // The factor scales the whole distance since the press, not the last step. With the node at x
    // = 300 and 50 pixels of travel, it goes to 350, or to 305 with Shift.
    const auto p = dragNodeStart + (e.position - dragStart) * factor;
    const int band = dragBand;

    // xToFrequency and yToDb clamp, so a pointer dragged outside the plot holds the band at 20 Hz,
    // 20 kHz or 18 dB either way.
    setParameterNormalised (Processor::bandParameterId (band, "hz"), xToFrequency (p.x));

    if (! isCutType (processor.getBandSettings (band).type))
        setParameterNormalised (Processor::bandParameterId (band, "gain"), yToDb (p.y));

    updateHintText (e.position);
    curvesDirty = true;
    repaint();
}

void Graph::mouseUp (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    // Read before endDrag, which resets dragBand to -1.
    const int band = dragBand;
    endDrag();

    // Only the press and release points are compared, so a drag that returns to within 4 pixels of
    // its start counts as a click too.
    if (! pressAddedBand && processor.autoCard.load() && e.position.getDistanceFrom (dragStart) < clickTolerance)
        showCard (band, e.position);

    repaint();
}

void Graph::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto pos = e.position;
    if (! e.mods.isLeftButtonDown() || ! isInsidePlot (pos))
        return;

    if (const int band = findBandAt (pos); band >= 0)
    {
        onSelectBand (band);
        showCard (band, pos);
        return;
    }

    const int type = getAddTypeAt (pos);
    // The first click of the pair has already added a cut here. Its node sits on the 0 dB line,
    // perhaps beyond the 18 pixel hit radius, so findBandAt can miss it and a second cut would
    // follow.
    if (isCutType (type) || type < 0)
        return;

    if (const int band = addBandAt (pos, type); band >= 0)
    {
        processor.flushParameters();
        onSelectBand (band);
        showCard (band, pos);
        curvesDirty = true;
        repaint();
    }
}

void Graph::mouseMove (const juce::MouseEvent& e)
{
    const int band = findBandAt (e.position);
    // Repaints only when the hovered band changes, not at every pointer move.
    if (band != hoveredBand)
    {
        hoveredBand = band;
        repaint();
    }
    updateHintText (e.position);
}

void Graph::mouseExit (const juce::MouseEvent&)
{
    hoveredBand = -1;
    hintText.clear();
    repaint();
}

// While a node is dragged the wheel does nothing: a step would select the band under the
// pointer and open its own transaction inside the move.
void Graph::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (dragging)
        return;

    const int band = findBandAt (e.position);
    // Purely horizontal scrolling has no vertical delta and must not open a transaction.
    if (band < 0 || std::abs (wheel.deltaY) <= 0.001f)
        return;

    if (band != selectedBand)
        onSelectBand (band);

    const auto s = processor.getBandSettings (band);
    const bool changed = isCutType (s.type) ? wheelCutSlope (band, s, wheel.deltaY)
                                            : wheelQ (band, s, wheel.deltaY, e.mods.isShiftDown());
    if (! changed)
        return;

    processor.flushParameters();
    updateHintText (e.position);
    curvesDirty = true;
    repaint();
}

bool Graph::wheelCutSlope (int band, const BandSettings& s, float deltaY)
{
    // Each event moves one step, however large its delta. At either end the slope stays put and
    // the return below comes before a transaction is opened.
    const int slope = juce::jlimit (0, 4, s.slope + (deltaY > 0.0f ? 1 : -1));
    if (slope == s.slope)
        return false;

    processor.beginTransaction ("Cut slope");
    processor.setParameterValue (Processor::bandParameterId (band, "slope"), (float) slope);
    return true;
}

// Every wheel event is a transaction of its own.
bool Graph::wheelQ (int band, const BandSettings& s, float deltaY, bool fine)
{
    processor.beginTransaction ("Band Q");
    // The exponential makes equal scrolls scale Q by equal ratios: a delta of 0.1 takes Q from 1
    // to about 1.16, or to about 1.015 with Shift. Scrolling back by the same amount undoes it
    // unless a limit was hit.
    const float q = juce::jlimit (0.1f, 12.0f, s.q * std::exp (deltaY * (fine ? 0.15f : 1.5f)));
    processor.setParameterValue (Processor::bandParameterId (band, "q"), q);
    return true;
}

bool Graph::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();

    // Escape with Shift, Ctrl or Alt is left unhandled, so it can pass on to the parent component.
    if (code == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        closeCard();
        return true;
    }

    // Delete during a drag ends the move first, so the removal is a step of its own.
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        endDrag();
        processor.removeBand (selected());
        closeCard();
        curvesDirty = true;
        return true;
    }

    return false;
}

void Graph::updateHintText (juce::Point<float> position)
{
    const int band = findBandAt (position);

    if (band < 0)
    {
        // Outside the plot the readout stops at the axis limits, since both conversions clamp.
        hintText = juce::String (xToFrequency (position.x), 0) + " Hz, "
                 + juce::String (yToDb (position.y), 1) + " dB";
        return;
    }

    const auto s = processor.getBandSettings (band);
    const bool cut = isCutType (s.type);
    const auto value = cut ? juce::String (cutSlopeName (s.slope))
                           : juce::String (s.gain, 1) + " dB";

    // Band indices start at 0 but are shown from 1.
    hintText = "Band " + juce::String (band + 1) + ": " + juce::String (s.hz, 0) + " Hz, " + value
             + ", Q " + juce::String (s.q, 2)
             + ". Click for controls. Drag to edit. Shift for precision. "
             + (cut ? "Scroll for cut slope (12-48 dB/oct). " : "Scroll for Q. ")
             + "Right-click for menu. Alt-click to bypass.";
}

} // namespace orvektamlo
