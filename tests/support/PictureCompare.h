#pragma once

// Whether two renders of one scene are the same picture up to anti-aliasing.
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace tamlotest
{
struct Difference
{
    int largest = 0;    // the largest difference of one colour channel
    int differing = 0;  // pixels differing at all
    int edgePixels = 0; // pixels differing by more than rounding
};

inline Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int channel = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                            std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
            d.largest = juce::jmax (d.largest, channel);
            d.differing += channel > 0 ? 1 : 0;
            d.edgePixels += channel > 2 ? 1 : 0;
        }
    return d;
}

// Same picture up to anti-aliasing. Edges are where rounding shows: a blend onto another pixel
// format, a line drawn as a rectangle, a vertex moved by a rounding error or a button composited
// from its own image change the coverage or the rounding of edge pixels by a level or two. So: at
// most 3 % of the pixels may differ at all, those by at most 2 levels per channel, except 1 pixel
// in 2000 that may differ by up to 96 (an edge pixel whose coverage changed). A colour or alpha
// changed over an area, or a shape moved by a pixel, fails.
inline ::testing::AssertionResult pictureMatches (const juce::Image& image, const juce::Image& reference)
{
    if (! reference.isValid())
        return ::testing::AssertionFailure() << "no reference picture";
    if (image.getBounds() != reference.getBounds())
        return ::testing::AssertionFailure() << "size " << image.getWidth() << " x " << image.getHeight();

    const auto d = compare (image, reference);
    const int pixels = image.getWidth() * image.getHeight();
    if (d.differing > pixels * 3 / 100 || d.edgePixels > pixels / 2000 || d.largest > 96)
        return ::testing::AssertionFailure() << d.differing << " pixels differ (allowed " << pixels * 3 / 100 << "), "
                                             << d.edgePixels << " by more than 2 levels (allowed " << pixels / 2000
                                             << "), largest channel difference " << d.largest;
    return ::testing::AssertionSuccess();
}

// The strongest step between neighbouring pixels against the area's contrast: about 1 for a hard
// edge (text drawn on the device's pixels), about 1/3 where an edge is spread over three pixels
// (a picture resampled from a smaller one).
inline float sharpness (const juce::Image& image, juce::Rectangle<int> area)
{
    auto level = [&] (int x, int y) { return image.getPixelAt (x, y).getPerceivedBrightness(); };
    float lowest = 1.0f, highest = 0.0f, step = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            lowest = juce::jmin (lowest, level (x, y));
            highest = juce::jmax (highest, level (x, y));
            if (x + 1 < area.getRight())
                step = juce::jmax (step, std::abs (level (x + 1, y) - level (x, y)));
            if (y + 1 < area.getBottom())
                step = juce::jmax (step, std::abs (level (x, y + 1) - level (x, y)));
        }
    return highest > lowest ? step / (highest - lowest) : 0.0f;
}
} // namespace tamlotest
