#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace orvektamloupdates
{

// Fetches the feed for one check: true with the whole body of a 200 reply, false for anything
// else. The calling thread returns within the fetch's deadlines (a few seconds), or soon after
// stop() turns true. The network waits happen on a thread of the fetch's own that the caller
// watches and cuts short, since no platform's stream ends every stall by itself: curl's waits
// only at its own timers, and under Wine WinINet keeps none of its timeouts and goes on with a
// blocked call after its handle is closed.
bool fetchFeed (const juce::String& address, juce::MemoryBlock& body, const std::function<bool()>& stop);

} // namespace orvektamloupdates
