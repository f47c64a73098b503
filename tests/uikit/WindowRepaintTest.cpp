// A native Windows window draws what repaint() asks for, whether or not the display gives it
// vertical blanks. Needs a display (under Wine, an X server such as Xvfb).
#include "UikitTestSupport.h"

#if JUCE_WINDOWS
#include <iostream>

namespace
{
struct CountedWindow : juce::Component
{
    CountedWindow()
    {
        setSize (200, 120);
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
    }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::darkgrey);
    }

    // Asks for a repaint and waits until the window has painted again.
    bool repaintAndWait()
    {
        const int before = paints;
        repaint();
        return uikittest::pumpMessagesUntil (5000, [&] { return paints > before; });
    }

    juce::WindowsPeerFrameCounts counts() { return juce::getWindowsPeerFrameCounts (*getPeer()); }

    int paints = 0;
};

TEST (NativeWindowRepaint, RedrawsEveryRepaintWithoutVBlanks)
{
    CountedWindow window;
    ASSERT_NE (window.getPeer(), nullptr);
    ASSERT_TRUE (uikittest::pumpMessagesUntil (5000, [&] { return window.paints > 0; })) << "no first paint";

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (window.repaintAndWait()) << "repaint " << i << " never drawn";

    const auto counts = window.counts();
    std::cout << "[ frames   ] vsync thread " << (counts.hasVSyncThread ? "present" : "absent") << ", "
              << counts.vBlanks << " vblanks, " << counts.fallbackFrames << " fallback frames" << std::endl;
    if (counts.vBlanks == 0)
        EXPECT_GT (counts.fallbackFrames, 0);

    // With nothing left to draw the fallback lets the window go (and its timer stops).
    EXPECT_TRUE (uikittest::pumpMessagesUntil (2000, [&] { return ! window.counts().fallbackActive; }));
}

TEST (NativeWindowRepaint, FallbackStaysIdleWhileVBlanksArrive)
{
    CountedWindow window;
    ASSERT_NE (window.getPeer(), nullptr);
    ASSERT_TRUE (uikittest::pumpMessagesUntil (5000, [&] { return window.paints > 0; })) << "no first paint";
    auto& peer = *window.getPeer();

    // A vblank source: each repaint is preceded by a vblank and followed by the next one, which
    // hands the repaint to the window, as a vsync thread does.
    juce::deliverWindowsPeerVBlank (peer);
    EXPECT_FALSE (window.counts().fallbackActive);
    const int fallbackFramesBefore = window.counts().fallbackFrames;

    for (int i = 0; i < 3; ++i)
    {
        const int before = window.paints;
        juce::deliverWindowsPeerVBlank (peer);
        window.repaint();
        EXPECT_FALSE (window.counts().fallbackActive) << "the fallback took a window that has vblanks";
        juce::deliverWindowsPeerVBlank (peer);
        EXPECT_TRUE (uikittest::pumpMessagesUntil (5000, [&] { return window.paints > before; })) << "repaint " << i;
    }

    EXPECT_EQ (window.counts().fallbackFrames, fallbackFramesBefore);
}
} // namespace
#endif
