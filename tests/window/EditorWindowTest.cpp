#include "HostedEditorWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <vector>

namespace
{
using desktoptools::pump;

using HostEvents = tamlotest::GestureRecord;

// Gestures in order, each a begin, its own value changes and an end, with nothing between.
std::vector<int> gestureSequence (const std::vector<HostEvents::Event>& events, std::string& problem)
{
    std::vector<int> gestures;
    int open = -1;
    for (const auto& e : events)
    {
        if (e.kind == 'b')
        {
            if (open >= 0)
                problem = "gesture on " + std::to_string (e.index) + " began inside " + std::to_string (open);
            open = e.index;
        }
        else if (e.kind == 'e')
        {
            if (open != e.index)
                problem = "gesture on " + std::to_string (e.index) + " ended without its begin";
            gestures.push_back (e.index);
            open = -1;
        }
        else if (open != e.index)
        {
            problem = "value of " + std::to_string (e.index) + " changed outside its gesture";
        }
    }
    if (open >= 0)
        problem = "gesture on " + std::to_string (open) + " never ended";
    return gestures;
}

class EditorWindow : public HostedEditorWindow
{
protected:
    // Performs a user action and returns the gestures the host saw meanwhile, checked to be
    // well formed (a problem fails the test).
    std::vector<int> gesturesDuring (const std::function<bool()>& action)
    {
        std::string problem;
        const auto gestures = gestureSequence (eventsDuring (action), problem);
        EXPECT_TRUE (problem.empty()) << problem;
        return gestures;
    }

    juce::Image photograph (const juce::String& name) const { return desktoptools::photograph (name, editor->getScreenBounds()); }

    // An area of the window (editor coordinates) that an input must redraw.
    struct Region
    {
        const char* what;
        juce::Rectangle<int> area;
    };

    // Photographs the window after an input: each region must differ from the picture taken before
    // it (the window drew the change), and, where another build's run saved a picture of the same
    // step, be much nearer to that picture than the region was before the input (fonts and
    // anti-aliasing differ a little between the builds, the change is far larger).
    void expectRedrawn (const juce::String& name, const juce::Image& before, std::initializer_list<Region> regions) const
    {
        constexpr double changed = 2.0; // mean difference per colour channel, 0-255
        const auto after = photograph (name);
        ASSERT_TRUE (before.isValid() && after.isValid()) << "screenshot failed";
        const auto reference = desktoptools::referencePicture (name);
        if (! reference.isValid())
            std::cout << "[ note     ] no reference picture for " << name << std::endl;

        for (const auto& region : regions)
        {
            EXPECT_GT (desktoptools::meanDifference (before, after, region.area), changed) << region.what << " was not redrawn";
            if (reference.isValid())
                EXPECT_LT (desktoptools::meanDifference (reference, after, region.area),
                           desktoptools::meanDifference (reference, before, region.area) / 4)
                    << region.what << " looks other than in " << name << ".png of the reference run";
        }
    }
};
} // namespace

TEST_F (EditorWindow, OpensAtItsDefaultSizeAndDraws)
{
    EXPECT_EQ (editor->getWidth(), 940);
    EXPECT_EQ (editor->getHeight(), 600);

    const auto shot = desktoptools::photograph ("default-window", editor->getScreenBounds());
    ASSERT_TRUE (shot.isValid()) << "screenshot failed";

    const auto spread = desktoptools::colourSpread (shot);
    EXPECT_GT (spread.colours, 50u) << "the window looks blank";
    EXPECT_LT (spread.mostCommon, spread.samples * 9 / 10) << "one colour covers nearly the whole window";
}

// A double-click in the middle of the graph adds a Bell in the first free slot. The host must see
// every parameter change of that edit as its own begin / value / end gesture.
TEST_F (EditorWindow, DoubleClickAddsABandWithOneGesturePerChange)
{
    const auto before = photograph ("before-double-click");
    // The graph fills (12, 50, 916, 482) of a 940 x 600 window with both panels hidden.
    const auto gestures = gesturesDuring ([&] { return desktoptools::doubleClickAt (onEditor (12 + 916 / 2, 50 + 482 / 2)); });

    // Band 1: enabled, type, channel, frequency, gain, Q and slope reset, then the frequency and
    // gain of the clicked point, then the type and channel of the zone (a Bell, on both channels).
    const std::vector<int> expected { 0, 1, 2, 3, 4, 5, 40, 3, 4, 1, 2 };
    EXPECT_EQ (gestures, expected);
    EXPECT_EQ (plugin->getParameters()[0]->getValue(), 1.0f) << "band 1 is on";

    // The new band's node at the clicked point, its card below it, and Undo now enabled.
    expectRedrawn ("after-double-click", before, { { "the band node", { 455, 276, 30, 30 } },
                                                   { "the band card", { 490, 312, 320, 188 } },
                                                   { "the Undo button", { 240, 545, 46, 28 } } });
}

// The header's ">" steps from "Init" to the next factory preset. Loading it resets and hides
// every band, gives the preset's bands their settings and sets output and bypass: each change
// reaches the host as its own gesture.
TEST_F (EditorWindow, NextPresetLoadsWithOneGesturePerChange)
{
    const auto before = photograph ("before-next-preset");
    // ">" sits at x = P + 288 with the preset box P = 940 - 770 = 170 wide, 24 x 28 at y = 10.
    const auto gestures = gesturesDuring ([&] { return desktoptools::clickAt (onEditor (170 + 288 + 12, 10 + 14)); });

    ASSERT_GE (gestures.size(), 6u * 8u + 2u);
    const std::vector<int> firstBand { 0, 1, 2, 3, 4, 5, 40, 0 };
    EXPECT_EQ (std::vector<int> (gestures.begin(), gestures.begin() + 8), firstBand) << "band 1 reset, then switched off";
    EXPECT_EQ (std::vector<int> (gestures.end() - 2, gestures.end()), (std::vector<int> { 36, 37 })) << "output and bypass last";

    // The preset box names the loaded preset.
    expectRedrawn ("after-next-preset", before, { { "the preset box's text", { 283, 13, 120, 22 } } });
}
