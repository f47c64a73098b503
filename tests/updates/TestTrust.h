#pragma once

#include <juce_core/juce_core.h>

namespace tamlotest
{
// Makes this test process, and nothing else, trust the given CA for HTTPS.
// Verification stays on: only the set of trusted roots changes.
bool trustTestCa (const juce::File& caFile);
}
