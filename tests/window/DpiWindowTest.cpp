// The plug-in in a DPI-aware host on Windows, under Wine at the LogPixels that run-dpi-test.sh
// set in its prefix (144 or 192): the host sees the display's scale and passes it to the editor.
// At every size the host gives it, preset or odd, the plug-in's window is exactly the host's
// area for it (no seam that the host fills black), the editor reaches its last pixel, and the
// graph's labels are as sharp as the display's pixels allow.
#include "HostedEditorWindow.h"
#include "tests/support/PictureCompare.h"

#include <windows.h>

#include <cmath>
#include <vector>

namespace
{
int expectedDpi()
{
    const char* value = std::getenv ("TAMLO_EXPECTED_DPI");
    return value != nullptr ? std::atoi (value) : 96;
}

BOOL CALLBACK collectChild (HWND child, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*> (list)->push_back (child);
    return TRUE;
}

juce::Rectangle<int> screenRect (HWND window)
{
    RECT r {};
    GetWindowRect (window, &r);
    return juce::Rectangle<int>::leftTopRightBottom (r.left, r.top, r.right, r.bottom);
}

// Pixels of a one-pixel line of the picture that are (nearly) black.
int blackPixels (const juce::Image& image, juce::Rectangle<int> line)
{
    int count = 0;
    for (int y = line.getY(); y < line.getBottom(); ++y)
        for (int x = line.getX(); x < line.getRight(); ++x)
            count += image.getPixelAt (x, y).getPerceivedBrightness() < 0.08f ? 1 : 0;
    return count;
}

class DpiWindow : public HostedEditorWindow {};

TEST_F (DpiWindow, ThePluginsWindowIsTheHostsAreaAtEverySize)
{
    auto* host = (HWND) editor->getWindowHandle();
    ASSERT_NE (host, nullptr);
    const float scale = (float) expectedDpi() / 96.0f;
    ASSERT_EQ ((int) GetDpiForWindow (host), expectedDpi()) << "the prefix's LogPixels did not reach the host";
    ASSERT_FLOAT_EQ ((float) editor->getPeer()->getPlatformScaleFactor(), scale) << "the host is not DPI-aware";

    for (const auto size : { juce::Point<int> (940, 600), juce::Point<int> (1061, 701), juce::Point<int> (999, 651),
                             juce::Point<int> (1060, 700), juce::Point<int> (1440, 900) })
    {
        const auto name = "dpi-" + juce::String (expectedDpi()) + "-" + juce::String (size.x) + "x" + juce::String (size.y);
        SCOPED_TRACE (name);
        editor->setSize (size.x, size.y); // as a host's resizable window does
        desktoptools::pump (1500);

        // The host's window holds its embedding window, which holds the plug-in's.
        std::vector<HWND> children;
        EnumChildWindows (host, collectChild, (LPARAM) &children);
        ASSERT_GE (children.size(), 2u);
        const auto area = screenRect (host).withSize (juce::roundToInt ((float) editor->getWidth() * scale),
                                                      juce::roundToInt ((float) editor->getHeight() * scale));
        for (auto* child : children)
            EXPECT_EQ (screenRect (child), area) << "a window of " << screenRect (child).toString() << " in the host's area " << area.toString();

        const auto shot = desktoptools::photograph (name, area);
        ASSERT_TRUE (shot.isValid());
        const auto right = juce::Rectangle<int> (shot.getWidth() - 1, 0, 1, shot.getHeight());
        const auto bottom = juce::Rectangle<int> (0, shot.getHeight() - 1, shot.getWidth(), 1);
        // The footer's band and the bottom bar's gap lie there: the theme's light background.
        EXPECT_LT (blackPixels (shot, right), shot.getHeight() / 10) << "a black seam at the right edge";
        EXPECT_LT (blackPixels (shot, bottom), shot.getWidth() / 10) << "a black seam at the bottom edge";

        // "OUTPUT SPECTRUM" at (48, 12, 130, 16) in the graph at (12, 50), and the title.
        const auto label = (juce::Rectangle<float> (60.0f, 62.0f, 110.0f, 16.0f) * scale).toNearestInt();
        const auto title = (juce::Rectangle<float> (155.0f, 8.0f, 86.0f, 32.0f) * scale).toNearestInt();
        EXPECT_GE (tamlotest::sharpness (shot, label), 0.85f) << "the graph's label is soft";
        EXPECT_GE (tamlotest::sharpness (shot, title), 0.85f) << "the title is soft";
    }
}
} // namespace
