/*
 * Draws components or painting code into memory images and measures their pixels, and gives a test
 * an environment variable or a folder for one scope. snapshot() sends a component through
 * render(), and the image can then go to opaqueBounds() or maxAlpha(), or its pixels to
 * colourNear(). ScopedEnv and TempFolder act when built and undo it when destroyed, so a test that
 * returns early still cleans up.
 */
#pragma once

#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>


namespace uikittest
{

inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

inline juce::Image snapshot (juce::Component& component)
{
    // Passing false keeps the component's own alpha, so a half-transparent component gives
    // half-transparent pixels.
    return render (component.getWidth(), component.getHeight(),
                   [&] (juce::Graphics& g) { component.paintEntireComponent (g, false); });
}

inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 4)
{
    auto diff = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b); };
    // The worst of the four channels decides, alpha included: with the default tolerance a red of
    // 104 passes for 100, and 105 fails.
    const int worst = juce::jmax (juce::jmax (diff (actual.getAlpha(), expected.getAlpha()),
                                              diff (actual.getRed(), expected.getRed())),
                                  juce::jmax (diff (actual.getGreen(), expected.getGreen()),
                                              diff (actual.getBlue(), expected.getBlue())));
    if (worst <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}

// Bounding box of the pixels whose alpha is above the threshold.
inline juce::Rectangle<int> opaqueBounds (const juce::Image& image, int alphaThreshold = 0)
{
    // The box starts inside out, so the first hit sets all four edges; x1 stays -1 when no pixel
    // qualifies.
    int x0 = image.getWidth(), y0 = image.getHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > alphaThreshold)
            {
                x0 = juce::jmin (x0, x); y0 = juce::jmin (y0, y);
                x1 = juce::jmax (x1, x); y1 = juce::jmax (y1, y);
            }
    // Both edges are inclusive, hence the + 1: a single pixel at (3, 5) gives a 1 x 1 box there.
    return x1 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

inline int maxAlpha (const juce::Image& image)
{
    int best = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            best = juce::jmax (best, (int) image.getPixelAt (x, y).getAlpha());
    return best;
}

using tamlotest::pumpMessagesUntil;

// Sets an environment variable for one scope and restores what was there before.
class ScopedEnv
{
public:
    ScopedEnv (const char* n, const char* value) : name (n)
    {
        // The old value is copied before set(), since a change may invalidate the pointer from
        // getenv. hadPrevious tells an empty value from an unset one.
        if (const char* old = std::getenv (n))
            previous = old, hadPrevious = true;
        set (n, value);
    }

    ~ScopedEnv() { set (name, hadPrevious ? previous.toRawUTF8() : nullptr); }

    static void set (const char* n, const char* value)
    {
       #if JUCE_WINDOWS
        // The Windows runtime removes a variable that is given an empty value, so null and "" act
        // alike here.
        _putenv_s (n, value != nullptr ? value : "");
       #else
        if (value != nullptr)
            ::setenv (n, value, 1);
        else
            ::unsetenv (n);
       #endif
    }

private:
    // Only the pointer is kept, so the name must outlive this object, as a string literal does.
    const char* name;
    juce::String previous;
    bool hadPrevious = false;
};

// A fresh folder under the system temp folder, removed with the object.
struct TempFolder
{
    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("uikit-test-" + juce::Uuid().toString());
    TempFolder() { dir.createDirectory(); }
    ~TempFolder() { dir.deleteRecursively(); }
};

} // namespace uikittest
