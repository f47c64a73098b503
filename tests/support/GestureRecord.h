#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tamlotest
{
// What a processor announces to its host, in order: gesture begins and ends and value changes,
// by parameter index. A hosted plug-in may call its listeners from any thread.
struct GestureRecord : juce::AudioProcessorListener
{
    struct Event
    {
        char kind; // 'b'egin, 'v'alue, 'e'nd
        int index;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { add ('v', index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ('b', index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ('e', index); }

    void add (char kind, int index)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        events.push_back ({ kind, index });
    }

    size_t count()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return events.size();
    }

    std::vector<Event> take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (events, {});
    }

    std::mutex mutex;
    std::vector<Event> events;
};

// Empty when every parameter's gestures balance: each begin is ended once before that parameter
// begins again, no end comes without its begin, and (unless the host itself sets values meanwhile)
// no value changes outside its parameter's gesture. Otherwise the first problem found.
inline std::string gestureProblems (const std::vector<GestureRecord::Event>& events, bool valuesOnlyInGestures = true)
{
    std::map<int, bool> open;
    for (const auto& e : events)
    {
        const auto at = std::to_string (e.index);
        if (e.kind == 'b' && open[e.index])
            return "gesture on " + at + " began inside its own gesture";
        if (e.kind == 'e' && ! open[e.index])
            return "gesture on " + at + " ended without its begin";
        if (e.kind == 'v' && valuesOnlyInGestures && ! open[e.index])
            return "value of " + at + " changed outside its gesture";
        if (e.kind != 'v')
            open[e.index] = e.kind == 'b';
    }

    for (const auto& [index, isOpen] : open)
        if (isOpen)
            return "gesture on " + std::to_string (index) + " never ended";
    return {};
}

// Whether any event of the given kinds ("bve" for all) names the parameter.
inline bool touches (const std::vector<GestureRecord::Event>& events, int index, const char* kinds = "bve")
{
    for (const auto& e : events)
        if (e.index == index && std::strchr (kinds, e.kind) != nullptr)
            return true;
    return false;
}

// Begins and ends of one parameter.
inline int gestureCount (const std::vector<GestureRecord::Event>& events, int index)
{
    int begun = 0;
    for (const auto& e : events)
        begun += e.index == index && e.kind == 'b' ? 1 : 0;
    return begun;
}
} // namespace tamlotest
