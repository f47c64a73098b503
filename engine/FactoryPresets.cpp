#include "Processor.h"
namespace orvektamlo
{
juce::String Processor::computePresetSignature() const { return {}; }
}
