// A node drag in the hosted window, with the button held while the wheel turns over another
// band's node: the host must see balanced gestures on the dragged band only.
#include "HostedEditorWindow.h"

#include <gtest/gtest.h>

namespace
{
using desktoptools::pump;

// Host parameter indices: six per band (enabled, type, channel, frequency, gain, Q) from 0, the
// cut slopes from 40.
constexpr int band2Parameters[] { 6, 7, 8, 9, 10, 11, 41 };
constexpr int band1Frequency = 3;
constexpr int band1Gain = 4;

// Graph points as editor positions: the graph sits at (12, 50), its plot at (48, 38) inside it,
// 820 x 414, with the 0 dB line at y 245.
juce::Point<int> plotPoint (int x, int dBLineOffset) { return { 12 + 48 + x, 50 + 245 + dBLineOffset }; }

class DragWindow : public HostedEditorWindow
{
};
} // namespace

TEST_F (DragWindow, DragKeepsItsBandWhileTheWheelTurnsOverAnother)
{
    // Band 1: a Low Cut near the left edge (its node stays on the 0 dB line); band 2: a Bell at
    // +6 dB in the middle, added by a double-click (which opens its card; the next press closes it).
    const auto lowCut = plotPoint (10, 0);
    const auto bell = plotPoint (400, -69);
    const auto isOn = [this] (int enabledIndex) { return plugin->getParameters()[enabledIndex]->getValue() > 0.5f; };
    // A click that adds no band is photographed, so the picture shows what the screen held then.
    const auto comesOn = [&] (int enabledIndex, const char* picture) {
        const bool on = desktoptools::pumpUntil ([&] { return isOn (enabledIndex); });
        if (! on)
            desktoptools::photograph (picture, editor->getScreenBounds());
        return on;
    };
    ASSERT_TRUE (desktoptools::clickAt (onEditor (lowCut.x, lowCut.y)));
    ASSERT_TRUE (comesOn (0, "drag-band-1-not-on")) << "band 1 is on (the screen then: drag-band-1-not-on.png)";
    ASSERT_TRUE (desktoptools::doubleClickAt (onEditor (bell.x, bell.y)));
    ASSERT_TRUE (comesOn (6, "drag-band-2-not-on")) << "band 2 is on (the screen then: drag-band-2-not-on.png)";
    pump (300); // the double-click's card opens after its second release

    float band2Before[std::size (band2Parameters)];
    for (size_t i = 0; i < std::size (band2Parameters); ++i)
        band2Before[i] = plugin->getParameters()[band2Parameters[i]]->getValue();
    const float frequencyBefore = plugin->getParameters()[band1Frequency]->getValue();

    // Press on band 1, drag it under band 2 so that the pointer is on band 2's node, turn the
    // wheel there, drag on and let go.
    const auto events = eventsDuring ([&] {
        const auto step = [] (bool sent) { pump (150); return sent; };
        return step (desktoptools::pointAt (onEditor (lowCut.x, lowCut.y)))
            && step (desktoptools::leftButton (true))
            && step (desktoptools::pointAt (onEditor (bell.x - 200, lowCut.y)))
            && step (desktoptools::pointAt (onEditor (bell.x, bell.y)))
            && step (desktoptools::wheelStep (true))
            && step (desktoptools::pointAt (onEditor (bell.x - 100, bell.y + 40)))
            && step (desktoptools::leftButton (false));
    });

    EXPECT_EQ (tamlotest::gestureProblems (events), "");
    EXPECT_EQ (tamlotest::gestureCount (events, band1Frequency), 1);
    EXPECT_EQ (tamlotest::gestureCount (events, band1Gain), 1);
    for (size_t i = 0; i < std::size (band2Parameters); ++i)
    {
        EXPECT_FALSE (tamlotest::touches (events, band2Parameters[i])) << "band 2, parameter " << band2Parameters[i];
        EXPECT_EQ (plugin->getParameters()[band2Parameters[i]]->getValue(), band2Before[i]);
    }
    EXPECT_GT (plugin->getParameters()[band1Frequency]->getValue(), frequencyBefore) << "band 1 was dragged";

    desktoptools::photograph ("after-drag-with-wheel", editor->getScreenBounds());
}
