#pragma once

#include "updates/Checker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvektamloupdates
{

// The round badge that offers a newer release's download link.
class Indicator : public juce::Button
{
public:
    // Opens a link; the browser by default, replaceable so that tests see what a click does.
    using UrlOpener = std::function<void (const juce::URL&)>;

    Indicator();
    ~Indicator() override;

    void update (const Checker::Snapshot& snapshot);

    // The click handler; it hides Button::onClick, which the constructor points here.
    void onClick();

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    const juce::String& getDownloadUrl() const noexcept { return downloadUrl; }
    void setUrlOpener (UrlOpener opener) { openUrl = std::move (opener); }

private:
    juce::String downloadUrl;
    UrlOpener openUrl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Indicator)
};

} // namespace orvektamloupdates
