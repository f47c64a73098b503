// Every chunk is either ignored with nothing changed, or taken with every value in range.
#include "FuzzChecks.h"

using namespace tamlofuzz;
using orvektamlo::Processor;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Processor processor;
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    const auto before = observableState (processor);
    processor.setStateInformation (data, (int) size);

    const auto xml = Processor::readStateXml (data, (int) size);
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
