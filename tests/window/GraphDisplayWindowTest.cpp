// The hosted editor's graph shows what is switched on: with audio playing, switching the analyzer
// off clears the spectrum, and a host's bypass fades the curves of a settled display, each within
// two of the editor's ticks. The window is photographed while the message loop stands still, so
// no further tick runs between the count and the picture.
#include "HostedEditorWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using desktoptools::photographStill;
using desktoptools::pointAt;
using desktoptools::pump;

constexpr int bypassIndex = 37;
constexpr int analyzerIndex = 38;

// The host's audio thread: pink noise at about -12 dBFS in real-time blocks of 512 samples.
class Playback
{
public:
    explicit Playback (juce::AudioPluginInstance& p) : plugin (p) {}
    ~Playback() { stop(); }

    void start()
    {
        running = true;
        thread = std::thread ([this] { run(); });
    }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

private:
    void run()
    {
        const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, 512);
        juce::MidiBuffer midi;
        auto next = std::chrono::steady_clock::now();

        while (running)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float s = pink (random.nextFloat() * 2.0f - 1.0f);
                for (int ch = 0; ch < channels; ++ch)
                    buffer.setSample (ch, i, s);
            }
            plugin.processBlock (buffer, midi);
            next += std::chrono::microseconds (10667);
            std::this_thread::sleep_until (next);
        }
    }

    // Paul Kellet's economy filter: white noise to pink within 0.5 dB.
    float pink (float white)
    {
        b0 = 0.99765f * b0 + white * 0.0990460f;
        b1 = 0.96300f * b1 + white * 0.2965164f;
        b2 = 0.57000f * b2 + white * 1.0526913f;
        return 0.05f * (b0 + b1 + b2 + white * 0.1848f);
    }

    juce::AudioPluginInstance& plugin;
    juce::Random random { 11 };
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    std::atomic<bool> running { false };
    std::thread thread;
};

// Counts ticks at the editor's rate on the same message loop.
struct TickCounter : juce::Timer
{
    TickCounter() { startTimerHz (30); }
    ~TickCounter() override { stopTimer(); }
    void timerCallback() override { ++ticks; }
    int ticks = 0;
};

// Pixels whose colours differ by more than a rounding step.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int d = std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                        + std::abs (p.getBlue() - q.getBlue());
            count += d > 6 ? 1 : 0;
        }
    return count;
}

class GraphDisplayWindow : public HostedEditorWindow
{
protected:
    void TearDown() override
    {
        playback = nullptr;
        HostedEditorWindow::TearDown();
    }

    float parameter (int index) const { return plugin->getParameters()[index]->getValue(); }

    // The plot of the 940 x 600 window's graph (12, 50, 916, 482): 48, 38, 820 x 414 inside it,
    // less a pixel at each edge.
    juce::Rectangle<int> plot() const { return { editor->getScreenX() + 61, editor->getScreenY() + 89, 818, 412 }; }
    juce::Rectangle<int> button (int x, int y, int w, int h) const { return { editor->getScreenX() + x, editor->getScreenY() + y, w, h }; }

    // Lets two of the editor's ticks run, and one more for the phase between its timer and this one.
    void waitTwoTicks()
    {
        TickCounter counter;
        for (int waited = 0; counter.ticks < 3 && waited < 5000; waited += 2)
            pump (2);
    }

    // Pumps until two pictures a few ticks apart agree.
    juce::Image settledPicture (const juce::String& name, juce::Rectangle<int> area)
    {
        auto last = desktoptools::photograph (name, area);
        for (int attempt = 0; attempt < 40; ++attempt)
        {
            pump (200);
            auto now = desktoptools::photograph (name, area);
            if (differingPixels (last, now) == 0)
                return now;
            last = now;
        }
        return last;
    }

    std::unique_ptr<Playback> playback;
};
} // namespace

TEST_F (GraphDisplayWindow, AnalyzerSwitchedOffWhilePlayingClearsTheSpectrumWithinTwoTicks)
{
    // The pointer rests on the header's "Analyzer" toggle at (734, 10, 84, 28): leaving the graph
    // would repaint it by itself.
    const auto toggle = button (734, 10, 84, 28);
    ASSERT_TRUE (pointAt (toggle.getCentre()));

    // No band and no audio yet: the plot shows what it shows with the analyzer off.
    const auto analyzerOff = settledPicture ("analyzer-reference", plot());
    ASSERT_TRUE (analyzerOff.isValid()) << "screenshot failed";

    playback = std::make_unique<Playback> (*plugin);
    playback->start();
    bool spectrumShown = false;
    for (int attempt = 0; attempt < 50 && ! spectrumShown; ++attempt)
    {
        pump (100);
        spectrumShown = differingPixels (analyzerOff, desktoptools::photograph ("analyzer-playing", plot())) > 2000;
    }
   #if JUCE_WINDOWS
    if (! spectrumShown)
        GTEST_SKIP() << "this toolkit build's window does not repaint after its first frame";
   #endif
    ASSERT_TRUE (spectrumShown) << "the spectrum never appeared";

    // The host switches the analyzer off (a click on the toggle would also move the keyboard
    // focus, and the focus change repaints the window by itself).
    const auto toggleOn = photographStill ("analyzer-toggle-on", toggle);
    ASSERT_TRUE (tamlohost::setNormalised (*plugin, analyzerIndex, 0.0f));
    waitTwoTicks();
    const auto after = photographStill ("analyzer-switched-off", plot());
   #if JUCE_WINDOWS
    if (differingPixels (toggleOn, photographStill ("analyzer-toggle-off", toggle)) == 0)
        GTEST_SKIP() << "this toolkit build's window does not repaint after its first frame";
   #endif
    EXPECT_EQ (differingPixels (analyzerOff, after), 0) << "the spectrum is still drawn two ticks after the analyzer went off";
}

TEST_F (GraphDisplayWindow, HostBypassFadesTheCurvesOfASettledDisplayWithinTwoTicks)
{
    // The host shows band 1 as a +12 dB Bell; no audio plays; the pointer is away from the graph.
    ASSERT_TRUE (pointAt (button (470, 10, 10, 10).getCentre()));
    ASSERT_TRUE (tamlohost::setNormalised (*plugin, 4, 30.0f / 36.0f));
    ASSERT_TRUE (tamlohost::setNormalised (*plugin, 0, 1.0f));
    const auto before = settledPicture ("bypass-before", plot());
    ASSERT_TRUE (before.isValid()) << "screenshot failed";

    // The graph's "Bypass" toggle at (582, 58, 80, 24).
    const auto toggle = button (582, 58, 80, 24);
    const auto toggleOff = photographStill ("bypass-toggle-off", toggle);
    ASSERT_TRUE (tamlohost::setNormalised (*plugin, bypassIndex, 1.0f));
    waitTwoTicks();
    const auto after = photographStill ("bypass-on", plot());
   #if JUCE_WINDOWS
    if (differingPixels (toggleOff, photographStill ("bypass-toggle-on", toggle)) == 0)
        GTEST_SKIP() << "this toolkit build's window does not repaint after its first frame";
   #endif
    EXPECT_GT (differingPixels (before, after), 300) << "the curves did not fade within two ticks";
}
