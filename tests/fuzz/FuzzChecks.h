#pragma once

#include "engine/Processor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace tamlofuzz
{
// Aborts so that libFuzzer records the input as a crash.
inline void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// True when the bytes hold the word anywhere.
inline bool contains (const uint8_t* data, size_t size, const char* word)
{
    const auto n = std::strlen (word);
    for (size_t i = 0; i + n <= size; ++i)
        if (std::memcmp (data + i, word, n) == 0)
            return true;
    return false;
}

// A file or folder of this fuzzing process's own, in memory where the system offers a folder
// there (a disk's journal makes every replaced file a wait); parallel workers never share one.
// It is removed when the process ends normally.
inline juce::File scratchFile (const juce::String& name)
{
    struct Scratch
    {
        juce::Array<juce::File> files;
        ~Scratch() { for (const auto& f : files) f.deleteRecursively(); }
    };
    static Scratch scratch;

    const juce::File shm ("/dev/shm");
    const auto folder = shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto file = folder.getChildFile ("tamlo-fuzz-" + juce::String ((int) getpid()) + "-" + name);
    scratch.files.add (file);
    return file;
}

// Everything a refused input must leave alone, as one comparable text.
inline juce::String observableState (orvektamlo::Processor& p)
{
    juce::String s;
    for (auto* param : p.getParameters())
        s << juce::String (param->getValue(), 9) << ",";
    for (int b = 0; b < orvektamlo::numBands; ++b)
        s << (p.isBandVisible (b) ? "V" : "h");
    s << "|" << p.parameters.state.getProperty ("presetName").toString()
      << "|" << p.parameters.state.getProperty ("presetSignature").toString()
      << "|" << p.undoManager.getUndoDescriptions().joinIntoString (";")
      << "|" << p.editorWidth.load() << "," << p.editorHeight.load() << "," << p.editorSelected.load()
      << "," << (int) p.autoCard.load() << (int) p.showBandControls.load() << (int) p.showBandBar.load()
      << (int) p.analyzerTilt.load();
    return s;
}

// Every parameter holds a finite value inside its own range.
inline void requireParametersInRange (orvektamlo::Processor& p)
{
    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        require (ranged != nullptr, "ranged parameter");
        const float normalised = ranged->getValue();
        require (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f, "normalised value in 0..1");
        const float value = p.parameters.getRawParameterValue (ranged->getParameterID())->load();
        const auto& range = ranged->getNormalisableRange();
        require (std::isfinite (value) && value >= range.start && value <= range.end, "raw value inside its range");
    }
}
} // namespace tamlofuzz
