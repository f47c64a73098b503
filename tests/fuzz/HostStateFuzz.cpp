// Host chunks, checked by properties that stand apart from the reader's own rules: a chunk that
// cannot be a state leaves the instance byte for byte as it was; whatever a chunk changed is
// a state that saves and restores to itself, with every value in range and nothing to undo.
#include "FuzzBudget.h"

#include <cstring>

using namespace tamlofuzz;
using orvektamlo::Processor;

namespace
{
juce::MemoryBlock savedState (Processor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Not the wrapper's magic, or no root tag of our name anywhere in the bytes.
bool cannotBeAState (const uint8_t* data, size_t size)
{
    if (size < 9 || std::memcmp (data, "VC2!", 4) != 0)
        return true;
    const juce::String tag ("orvek_tamlo_state");
    for (size_t i = 8; i + (size_t) tag.length() <= size; ++i)
    {
        bool match = true;
        for (int k = 0; k < tag.length() && match; ++k)
            match = std::tolower ((unsigned char) data[i + (size_t) k]) == tag[k];
        if (match)
            return false;
    }
    return true;
}

// An instance far from a new one's state, so that a chunk that changes nothing is rare.
void makeDistinct (Processor& p)
{
    p.loadFactoryPreset (3);
    p.editorWidth = 1234;
    p.editorHeight = 777;
    p.editorSelected = 4;
    p.autoCard = false;
    p.analyzerTilt = true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Processor processor;
    static Processor second;
    static juce::MemoryBlock current = (makeDistinct (processor), savedState (processor));
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    // Restoring clears the history, so a refused chunk that still changed something shows as a
    // change with an edit left to undo.
    if (! processor.undoManager.canUndo())
    {
        processor.undoManager.beginNewTransaction ("Fuzz edit");
        processor.setPresetName ("Fuzz start");
        current = savedState (processor);
    }

    const auto beforeText = observableState (processor);
    const auto beforeChunk = current;
    runWithinBudget ("the host state reader", size, [&] { processor.setStateInformation (data, (int) size); });
    current = savedState (processor);

    if (cannotBeAState (data, size))
    {
        require (current == beforeChunk && observableState (processor) == beforeText, "a foreign chunk changed the instance");
        return 0;
    }
    if (current == beforeChunk)
        return 0;
    const auto stated = (size_t) juce::ByteOrder::littleEndianInt (data + 4);
    requireBoundedXmlParse ("the toolkit's parse of a taken host chunk", data + 8, std::min (size - 8, stated));

    // Taken: the restored state is a fixed point of saving and restoring.
    requireParametersInRange (processor);
    require (! processor.undoManager.canUndo() && ! processor.undoManager.canRedo(), "empty undo history");
    const int w = processor.editorWidth, h = processor.editorHeight, sel = processor.editorSelected;
    require (w >= 940 && w <= 1440 && h >= 600 && h <= 900 && sel >= 0 && sel <= 5, "editor settings clamped");

    second.setStateInformation (current.getData(), (int) current.getSize());
    require (savedState (second) == current, "a taken chunk saved again and read again gives the same state");
    require (observableState (second) == observableState (processor), "the same observable state after the round trip");
    return 0;
}
