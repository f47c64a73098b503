// Every chunk is either ignored with nothing changed, or taken with every value in range.
#include "FuzzChecks.h"
#include "engine/SafeXml.h"

using namespace tamlofuzz;

namespace
{
struct Host : orvektamlo::Processor
{
    using Processor::getXmlFromBinary;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Host processor;
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    const auto before = observableState (processor);
    processor.setStateInformation (data, (int) size);

    // The same guard the reader applies: text that is not UTF-8 is never handed to the parser.
    const size_t stated = size > 8 && juce::ByteOrder::littleEndianInt (data) == 0x21324356
                              ? (size_t) juce::ByteOrder::littleEndianInt (data + 4) : 0;
    const bool parsable = size <= 8 || orvektamlo::isParsableXmlText (data + 8, std::min (size - 8, stated));
    const auto xml = parsable ? Host::getXmlFromBinary (data, (int) size) : nullptr;
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("ORVEK_TAMLO_STATE"))
    {
        require (observableState (processor) == before, "ignored chunk changed the processor");
        return 0;
    }

    requireParametersInRange (processor);
    require (! processor.undoManager.canUndo() && ! processor.undoManager.canRedo(), "empty undo history");
    const int w = processor.editorWidth, h = processor.editorHeight, sel = processor.editorSelected;
    require (w >= 940 && w <= 1440 && h >= 600 && h <= 900 && sel >= 0 && sel <= 5, "editor settings clamped");

    return 0;
}
