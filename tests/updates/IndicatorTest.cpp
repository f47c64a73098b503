/*
 * Tests the update badge without a real window or browser: snapshots are fed to the indicator,
 * then its visibility, texts, clicks and painted pixels are checked. The fixture replaces the URL
 * opener with one that records links in opened, so a click can be judged by what was added there.
 * Painting goes straight to an image, where single pixels are compared at fixed distances from the
 * centre.
 */
#include "updates/Feed.h"
#include "updates/Indicator.h"

#include <gtest/gtest.h>

using namespace orvektamloupdates;
using Status = Checker::Status;

namespace
{
const juce::Colour disc { 0xff0b1725 };

// The link comes before the version in the arguments, so that the version can have a default, but
// the snapshot itself takes them the other way round.
Checker::Snapshot snapshot (Status status, juce::String url, juce::String version = "1.0.13")
{
    return { status, version, url, 1 };
}

juce::String goodUrl()
{
    return getDownloadPrefix (getSiteRoot()) + "Update-1.0.13.zip";
}

class UpdateIndicator : public ::testing::Test
{
protected:
    UpdateIndicator()
    {
        indicator.setUrlOpener ([this] (const juce::URL& url) { opened.add (url.toString (false)); });
    }

    // Through the button's own click callback, so the wiring is exercised too.
    void click() { static_cast<juce::Button&> (indicator).onClick(); }

    juce::Image render (int width, int height, bool highlighted = false, bool down = false)
    {
        indicator.setSize (width, height);
        // The image starts out fully transparent, so an alpha of 0 later proves that nothing was
        // painted at that pixel.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        indicator.paintButton (g, highlighted, down);
        return image;
    }

    // Declared before the indicator so that the GUI system is up before the component is built and
    // shuts down only after it is destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    Indicator indicator;
    juce::StringArray opened;
};

TEST_F (UpdateIndicator, StartsHiddenWithItsIdentity)
{
    EXPECT_FALSE (indicator.isVisible());
    EXPECT_EQ (indicator.getName(), "Update available");
    EXPECT_EQ (indicator.getComponentID(), "updateAvailable");
    EXPECT_TRUE (indicator.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    EXPECT_TRUE (indicator.getDownloadUrl().isEmpty());
}

TEST_F (UpdateIndicator, VisibleOnlyForAnAvailableUpdateWithAnAllowedLink)
{
    const std::tuple<const char*, Checker::Snapshot, bool> cases[] = {
        { "available, allowed", snapshot (Status::updateAvailable, goodUrl()), true },
        { "available, off the site", snapshot (Status::updateAvailable, "https://other.example/downloads/Update-1.0.13.zip"), false },
        { "available, sub-folder", snapshot (Status::updateAvailable, getDownloadPrefix (getSiteRoot()) + "a/Update.zip"), false },
        { "available, no link", snapshot (Status::updateAvailable, {}), false },
        { "up to date", snapshot (Status::upToDate, goodUrl()), false },
        { "checking", snapshot (Status::checking, goodUrl()), false },
        { "failed", snapshot (Status::failed, goodUrl()), false },
        { "idle", snapshot (Status::idle, goodUrl()), false },
    };

    for (const auto& [what, snap, visible] : cases)
    {
        SCOPED_TRACE (what);
        // Each case starts from a visible badge, so a hidden one afterwards is the work of the
        // snapshot under test and not left over from the case before.
        indicator.update (snapshot (Status::updateAvailable, goodUrl()));
        ASSERT_TRUE (indicator.isVisible());

        indicator.update (snap);
        EXPECT_EQ (indicator.isVisible(), visible);
        // For an available update the link is reported even when it is refused, so a non-empty
        // getDownloadUrl() does not mean the link may be opened. In the other states it is empty
        // although the snapshot carries a good link.
        EXPECT_EQ (indicator.getDownloadUrl(), snap.status == Status::updateAvailable ? snap.url : juce::String());
    }
}

TEST_F (UpdateIndicator, TooltipAndTitleOnEveryUpdate)
{
    indicator.update (snapshot (Status::updateAvailable, goodUrl()));
    EXPECT_EQ (indicator.getTooltip(), "Update available: v1.0.13. Click to download.");
    EXPECT_EQ (indicator.getTitle(), "Update available: 1.0.13");

    // The texts follow the snapshot even though this state hides the badge.
    indicator.update (snapshot (Status::upToDate, {}, "1.0.12"));
    EXPECT_EQ (indicator.getTooltip(), "Update available: v1.0.12. Click to download.");
    EXPECT_EQ (indicator.getTitle(), "Update available: 1.0.12");
}

TEST_F (UpdateIndicator, ClickOpensOnlyAnAllowedLink)
{
    indicator.update (snapshot (Status::updateAvailable, goodUrl()));
    click();
    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], goodUrl());

    // Refused links open nothing, even when the badge is forced into view.
    for (const auto& bad : { juce::String ("https://other.example/downloads/Update-1.0.13.zip"),
                             goodUrl() + "?x", juce::String ("javascript:alert(1)") })
    {
        indicator.update (snapshot (Status::updateAvailable, bad));
        indicator.setVisible (true);
        click();
        indicator.onClick();
    }

    // The count stays at 1 from the first click: neither the refused links nor a good link in a
    // failed state added anything.
    indicator.update (snapshot (Status::failed, goodUrl()));
    click();
    EXPECT_EQ (opened.size(), 1);
}

// The margins allow for smoothed edges. The bare disc cannot pass, as its blue is only 37.
bool isBlue (juce::Colour c)
{
    return c.getBlue() > 200 && c.getRed() < 40 && c.getAlpha() == 255;
}

TEST_F (UpdateIndicator, PaintsTheBadgeAtTheCentre)
{
    // The centre is (20, 15) and the disc's radius 9.5, so it spans about 10.5 to 29.5 across and
    // 5.5 to 24.5 down. The points tested below lie 6 pixels from the centre for the arc and at
    // least 11 for the empty surroundings.
    const auto image = render (40, 30);

    // The disc: its centre (20, 15) is away from the arc and the ring.
    EXPECT_EQ (image.getPixelAt (20, 15), disc);
    EXPECT_EQ (image.getPixelAt (15, 10), disc);   // the arc's gap in the upper-left quarter
    EXPECT_EQ (image.getPixelAt (20, 8), disc);    // 12 o'clock: the arc starts past it

    // Outside the 19-pixel disc nothing is drawn.
    for (const auto& p : { juce::Point<int> (20, 3), juce::Point<int> (20, 26), juce::Point<int> (8, 15),
                           juce::Point<int> (31, 15), juce::Point<int> (0, 0), juce::Point<int> (39, 29) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();

    // The arc at 3 and 6 o'clock, and the left foot of the arrow head.
    EXPECT_TRUE (isBlue (image.getPixelAt (26, 15))) << image.getPixelAt (26, 15).toString();
    EXPECT_TRUE (isBlue (image.getPixelAt (20, 21))) << image.getPixelAt (20, 21).toString();
    // This pixel is only partly covered by the arrow head, so it is compared with the disc's blue
    // plus 60, that is 97, and not held to isBlue.
    EXPECT_GT (image.getPixelAt (11, 16).getBlue(), disc.getBlue() + 60);
}

TEST_F (UpdateIndicator, PictureDoesNotScaleWithTheButton)
{
    // The arc is again 6 pixels from the centre, now (32, 32). Had the picture grown with the
    // height from 30 to 64, its radius would be about 20 and the pixel 12 above the centre would
    // be covered.
    const auto image = render (64, 64);
    EXPECT_EQ (image.getPixelAt (32, 32), disc);
    EXPECT_EQ (image.getPixelAt (32, 20).getAlpha(), 0);   // 12 px above the centre
    EXPECT_TRUE (isBlue (image.getPixelAt (38, 32)));
}

TEST_F (UpdateIndicator, HighlightAndPressChangeTheStrokes)
{
    // All three images have the same size, so the same pixel can be compared between them and
    // differs only through the highlighted and pressed flags.
    const auto plain = render (40, 30);
    const auto highlighted = render (40, 30, true, false);
    const auto down = render (40, 30, false, true);

    // The ring at 6 o'clock shows more of its blue when highlighted.
    EXPECT_GT (highlighted.getPixelAt (20, 24).getBlue(), plain.getPixelAt (20, 24).getBlue());
    // The wider glow reaches pixels the plain glow leaves as disc.
    EXPECT_NE (highlighted.getPixelAt (28, 15), plain.getPixelAt (28, 15));
    // A pressed arrow is drawn fainter.
    EXPECT_LT (down.getPixelAt (26, 15).getBlue(), plain.getPixelAt (26, 15).getBlue());
}
} // namespace
