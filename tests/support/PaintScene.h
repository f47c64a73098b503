#pragma once

// A busy, repeatable editor picture for the paint references and the paint benchmarks: five
// visible bands over the three channel modes (one a 48 dB/oct cut), band 2 selected and hovered,
// and the spectrum of a fixed pink noise played through the processor tick by tick.
#include "editor/Editor.h"
#include "engine/Processor.h"
#include "support/BandSetup.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace paintscene
{
using orvektamlo::Processor;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int samplesPerTick = 1600; // 1/30 s

using tamlotest::showBand;

inline void addBands (Processor& p)
{
    using namespace orvektamlo;
    showBand (p, 0, lowCut, 30.0f, 0.0f, stereo, defaultQ, slope48);
    showBand (p, 1, bell, 250.0f, 4.5f, mid, 1.2f, slope12);
    showBand (p, 2, bell, 2000.0f, -6.0f, side, 2.0f, slope12);
    showBand (p, 3, highShelf, 8000.0f, 3.0f, stereo, defaultQ, slope12);
    showBand (p, 4, highCut, 14000.0f, 0.0f, stereo, defaultQ, slope24);
}

// Pink noise at about -12 dBFS from a fixed seed (Paul Kellet's economy filter), in host blocks.
class PinkNoise
{
public:
    void play (Processor& p, int samples)
    {
        juce::MidiBuffer midi;
        for (int done = 0; done < samples; done += blockSize)
        {
            const int n = juce::jmin (blockSize, samples - done);
            buffer.setSize (2, n, false, false, true);
            for (int i = 0; i < n; ++i)
            {
                const float white = random.nextFloat() * 2.0f - 1.0f;
                b0 = 0.99765f * b0 + white * 0.0990460f;
                b1 = 0.96300f * b1 + white * 0.2965164f;
                b2 = 0.57000f * b2 + white * 1.0526913f;
                const float s = 0.05f * (b0 + b1 + b2 + white * 0.1848f);
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }
            p.processBlock (buffer, midi);
        }
    }

private:
    juce::Random random { 0x5eed };
    juce::AudioBuffer<float> buffer { 2, blockSize };
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
};

// A processor with the bands, its editor in a palette and size mode, and ticks of noise played.
struct Scene
{
    Scene (int palette, int sizeMode, int ticks = 24)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        addBands (processor);
        editor = std::make_unique<orvektamlo::Editor> (processor, [] (const juce::String&) {});
        editor->setSizeMode (sizeMode);
        editor->setTheme (palette, false);
        editor->selectBand (1);
        editor->refreshTick (true); // the first tick switches the analyzer feed on
        for (int t = 0; t < ticks; ++t)
            tick();
        editor->graph.hoveredBand = 1;
    }

    ~Scene()
    {
        editor.reset();
        processor.releaseResources();
    }

    // A tick's worth of audio, then the editor's tick.
    void tick()
    {
        noise.play (processor, samplesPerTick);
        editor->refreshTick (true);
    }

    Processor processor;
    PinkNoise noise;
    std::unique_ptr<orvektamlo::Editor> editor;
};
} // namespace paintscene
