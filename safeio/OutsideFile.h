#pragma once

#include <juce_core/juce_core.h>

namespace safeio
{
// Reads a file that the user or another program may have put in one of our folders: only a
// regular file is read (a link is followed, but only to a regular file), opening it never waits
// (a FIFO would block open() until a writer came), and no more than maxBytes + 1 bytes are read,
// so a device such as /dev/zero or a file growing while it is read cannot exhaust memory.
// False, with `out` empty, for a missing file, anything that is not a regular file, a read
// error, and a file longer than maxBytes.
bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& out);
} // namespace safeio
