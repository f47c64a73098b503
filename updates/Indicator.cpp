/*
 * Shows a round badge button when a snapshot carries a download link that passes the feed's link
 * test, and opens that link on a click. The badge starts hidden; update() stores the link and sets
 * visibility, and the click handler later reads the same stored link. Painting depends only on the
 * bounds and the hover and press flags.
 */
#include "updates/Indicator.h"
#include "updates/Feed.h"

namespace orvektamloupdates
{
namespace
{
const juce::Colour discColour { 0xff0b1725 };
const juce::Colour ringColour { 0xff3878dc };
const juce::Colour arrowColour { 0xff0064ff };

constexpr float discSize = 19.0f;
constexpr float arcRadius = 6.45f;

juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}
} // namespace

Indicator::Indicator()
    : juce::Button ("Update available"),
      openUrl ([] (const juce::URL& url) { url.launchInDefaultBrowser(); })
{
    setComponentID ("updateAvailable");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    juce::Button::onClick = [this] { onClick(); };
    setVisible (false);
}

Indicator::~Indicator() = default;

void Indicator::update (const Checker::Snapshot& snapshot)
{
    // Any other status replaces an earlier link, so a stale one cannot be opened later.
    downloadUrl = snapshot.status == Checker::Status::updateAvailable ? snapshot.url : juce::String();
    setVisible (isAllowedDownloadUrl (downloadUrl));
    setTooltip ("Update available: v" + snapshot.version + ". Click to download.");
    setTitle ("Update available: " + snapshot.version);
    repaint();
}

void Indicator::onClick()
{
    // Checked again here: only a link under the download prefix ever reaches the browser.
    if (isAllowedDownloadUrl (downloadUrl) && openUrl != nullptr)
        openUrl (juce::URL (downloadUrl));
}

void Indicator::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // A fixed-size picture centred in whatever bounds the layout gives.
    const auto cx = (float) getWidth() * 0.5f;
    const auto cy = (float) getHeight() * 0.5f;
    const juce::Rectangle<float> disc (cx - discSize * 0.5f, cy - discSize * 0.5f, discSize, discSize);

    g.setColour (discColour);
    g.fillEllipse (disc);

    g.setColour (ringColour.withAlpha (highlighted ? 0.62f : 0.3f));
    g.drawEllipse (disc, 0.7f);

    juce::Path arc;
    // Angles run clockwise from twelve o'clock, so 1.5 pi ends the arc at nine o'clock, where the
    // arrowhead sits.
    arc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, 0.65f,
                       juce::MathConstants<float>::pi * 1.5f, true);

    g.setColour (arrowColour.withAlpha (highlighted ? 0.2f : 0.075f));
    // Wider, faint stroke laid down first so that it glows around the 1.8 line drawn over it.
    g.strokePath (arc, roundStroke (highlighted ? 5.0f : 3.7f));

    const auto arrow = arrowColour.withAlpha (down ? 0.65f : 0.98f);
    g.setColour (arrow);
    g.strokePath (arc, roundStroke (1.8f));

    juce::Path head;
    // The feet lie 2.1 either side of the arc's end (8.55 - 6.45 and 6.45 - 4.35); a new arcRadius
    // needs new feet.
    head.startNewSubPath (cx - 8.55f, cy + 2.15f);
    head.lineTo (cx - arcRadius, cy - 0.65f);
    head.lineTo (cx - 4.35f, cy + 2.15f);
    g.strokePath (head, roundStroke (1.65f));
}

} // namespace orvektamloupdates
