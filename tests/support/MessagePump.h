#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace juce
{
// The toolkit's own one-message pump: runs posted messages and timers without a modal loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace tamlotest
{
// Runs posted messages until the condition holds or the time is up (without a condition, for
// the whole time). Returns whether the condition held.
inline bool pumpMessagesUntil (int timeoutMs, const std::function<bool()>& done = {})
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        if (done && done())
            return true;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return done && done();
}

// Runs messages until every message posted before this call has run (they run in order), so
// that a posted callback has surely been delivered. Returns whether it had in time.
inline bool runMessagesPostedSoFar (int timeoutMs = 5000)
{
    auto ran = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([ran] { *ran = true; });
    return pumpMessagesUntil (timeoutMs, [ran] { return *ran; });
}

// Runs the messages that are waiting now, and those they post, up to a bound.
inline void pumpPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
} // namespace tamlotest
