// The editor's costs per frame while audio plays, in the three size modes: the timer tick, a
// curve recompute, the graph's paint and the whole editor's paint, each into a software ARGB
// image, and the whole editor at 1440 x 900 at display scales 1, 1.5 and 2 against an opaque
// fill of as many pixels; pink noise feeds the analyzer between paints (so every paint shows a
// new spectrum, as at 30 Hz in a host). Each paint benchmark also counts the allocations of one paint:
// those of the software renderer itself and all the others (see AllocationOrigins.h).
#include "AllocationOrigins.h"

#include "realtime/AudioThreadHooks.h"
#include "support/PaintScene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
using paintscene::Scene;

constexpr int palette = 1; // the default theme

void countAllocations (benchmark::State& state, const std::function<void()>& paint)
{
    audiothreadhooks::setClassifier (allocationorigins::insideRenderer);
    audiothreadhooks::startWatching();
    paint();
    const auto counts = audiothreadhooks::stopWatching();
    audiothreadhooks::setClassifier (nullptr);
    state.counters["allocs_own"] = (double) (counts.allocations - counts.classified);
    state.counters["allocs_renderer"] = (double) counts.classified;
}

void paintInto (juce::Component& c, juce::Image& image)
{
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
}

// The timed paints, apart from the warm-up and counted ones, so that callgrind
// (--toggle-collect='*timedPaint*') counts exactly these.
[[gnu::noinline]] void timedPaint (juce::Component& c, juce::Image& image)
{
    paintInto (c, image);
}

void BM_EditorTick (benchmark::State& state)
{
    Scene scene (palette, (int) state.range (0));
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.noise.play (scene.processor, paintscene::samplesPerTick);
        state.ResumeTiming();
        scene.editor->refreshTick (true);
    }
}

void BM_CurveRecompute (benchmark::State& state)
{
    Scene scene (palette, (int) state.range (0));
    for (auto _ : state)
        scene.editor->graph.updateResponseCurves();
}

void paintBenchmark (benchmark::State& state, bool wholeEditor)
{
    Scene scene (palette, (int) state.range (0));
    juce::Component& c = wholeEditor ? (juce::Component&) *scene.editor : scene.editor->graph;
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());

    paintInto (c, image); // caches warm, as after the first frame
    scene.tick();
    countAllocations (state, [&] { paintInto (c, image); });

    for (auto _ : state)
    {
        state.PauseTiming();
        scene.tick();
        state.ResumeTiming();
        timedPaint (c, image);
    }
}

void BM_GraphPaint (benchmark::State& state) { paintBenchmark (state, false); }
void BM_EditorPaint (benchmark::State& state) { paintBenchmark (state, true); }

// The whole editor at 1440 x 900 at a display scale (percent), as a host's scaled window paints
// it: into an image that many times larger, through a context scaled to it.
void paintScaled (juce::Component& c, juce::Image& image, float scale)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
}

[[gnu::noinline]] void timedScaledPaint (juce::Component& c, juce::Image& image, float scale)
{
    paintScaled (c, image, scale);
}

juce::Image scaledImage (juce::Component& c, float scale)
{
    return juce::Image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                        juce::roundToInt ((float) c.getHeight() * scale), true, juce::SoftwareImageType());
}

void BM_EditorPaintScaled (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    Scene scene (palette, 2);
    auto& c = *scene.editor;
    auto image = scaledImage (c, scale);

    paintScaled (c, image, scale);
    scene.tick();
    countAllocations (state, [&] { paintScaled (c, image, scale); });

    for (auto _ : state)
    {
        state.PauseTiming();
        scene.tick();
        state.ResumeTiming();
        timedScaledPaint (c, image, scale);
    }
}

// The unit of the scaled paints' targets: one opaque fill of as many pixels as that paint covers.
void BM_OpaqueFill (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    juce::Component c;
    c.setSize (1440, 900);
    auto image = scaledImage (c, scale);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (juce::Colours::darkgrey);
    }
}

void displayScales (benchmark::internal::Benchmark* b)
{
    b->ArgName ("scale")->Arg (100)->Arg (150)->Arg (200)->Unit (benchmark::kMillisecond);
}

void sizeModes (benchmark::internal::Benchmark* b)
{
    b->ArgName ("size")->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
}

BENCHMARK (BM_EditorTick)->Apply (sizeModes);
BENCHMARK (BM_CurveRecompute)->Apply (sizeModes);
BENCHMARK (BM_GraphPaint)->Apply (sizeModes);
BENCHMARK (BM_EditorPaint)->Apply (sizeModes);
BENCHMARK (BM_EditorPaintScaled)->Apply (displayScales);
BENCHMARK (BM_OpaqueFill)->Apply (displayScales);
} // namespace

int main (int argc, char** argv)
{
    // Preference files into a private folder, no update checks, no browser.
    const auto prefs = juce::File::createTempFile ("tamlo-paint-bench");
    prefs.createDirectory();
    setenv ("VESKARO_UI_PREFS_DIR", prefs.getFullPathName().toRawUTF8(), 1);
    setenv ("ORVEK_DISABLE_UPDATE_CHECKS", "1", 1);

    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::AddCustomContext ("allocation_origins", allocationorigins::load() ? "renderer told apart" : "not told apart");

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    prefs.deleteRecursively();
    return 0;
}
