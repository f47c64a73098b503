// Every input is either refused with nothing changed, or accepted with every value in range.
#include "FuzzBudget.h"

using namespace tamlofuzz;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static orvektamlo::Processor processor;
    static const juce::File file = scratchFile ("preset.orvektamlo");

    file.replaceWithData (data, size);
    // Taken afresh on each run, since an earlier accepted input may have changed the shared
    // instance; a refusal is compared with this text, not with a new processor's state.
    const auto before = observableState (processor);

    bool loaded = false;
    // runWithinBudget returns only once the job has finished and aborts otherwise, so loaded is
    // settled before it is read below.
    runWithinBudget ("the preset reader", size, [&] { loaded = processor.loadPresetFile (file); });
    if (! loaded)
    {
        require (observableState (processor) == before, "refused file changed the processor");
        return 0;
    }

    requireBoundedXmlParse ("the toolkit's parse of a taken preset", data, size);
    requireParametersInRange (processor);
    require (processor.undoManager.getUndoDescription() == "Load preset", "one named transaction");
    require (processor.parameters.state.getProperty ("presetName").toString().length() <= 80, "name of at most 80 characters");
    require (processor.parameters.getRawParameterValue ("bypass")->load() == 0.0f, "bypass off");
    // An implication, not an equality: a hidden band passes when it is disabled, and a visible one
    // passes either way.
    for (int b = 0; b < orvektamlo::numBands; ++b)
        require (processor.isBandVisible (b) || ! processor.getBandSettings (b).enabled, "enabled bands are visible");
    require (processor.getPresetDisplayName() == processor.parameters.state.getProperty ("presetName").toString(),
             "a loaded preset shows no star");
    return 0;
}
