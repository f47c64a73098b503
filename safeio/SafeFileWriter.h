#pragma once

#include <juce_core/juce_core.h>

namespace safeio
{
// Replaces a file's content through a temporary file beside it. Unlike juce::File::replaceWithText,
// which ignores a failed or short write (disk full, a size limit) and then moves the truncated file
// over the target, this checks the temporary file in full first: on failure the old file stays.
bool replaceFileContent (const juce::File& target, const void* data, size_t numBytes, bool hiddenTemporary = false);
} // namespace safeio
