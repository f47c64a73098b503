#include "Processor.h"
#include "editor/Editor.h"

// The processor holds cache-line aligned atomics; C++17 aligned new gives the 64-byte
// alignment they need, and the matching delete runs through the virtual destructor.
static_assert (alignof (orvektamlo::Processor) >= 64, "the processor must be allocated with 64-byte alignment");

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new orvektamlo::Processor();
}

namespace orvektamlo
{
juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}
} // namespace orvektamlo
