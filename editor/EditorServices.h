#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvektamlo
{

// The two ways the editor reaches outside the process. Both are replaceable so that tests can
// see what would be opened or shown without a browser or a display.
using BrowserLauncher = std::function<void (const juce::String& address)>;
using MessageBoxPresenter = std::function<void (const juce::MessageBoxOptions&, std::function<void (int)> onResult)>;

// Opens the address in the default browser; the result is ignored.
BrowserLauncher& browserLauncher();

// Shows a message box without blocking; a null handler means the box has no callback.
MessageBoxPresenter& messageBoxPresenter();

inline void openInBrowser (const juce::String& address) { browserLauncher() (address); }

inline void presentMessageBox (const juce::MessageBoxOptions& options, std::function<void (int)> onResult = {})
{
    messageBoxPresenter() (options, std::move (onResult));
}

// A plain notice with one "Close" button, attached to the editor that shows it.
inline void presentNotice (const juce::String& title, const juce::String& text, juce::Component* associated)
{
    presentMessageBox (juce::MessageBoxOptions()
                           .withIconType (juce::MessageBoxIconType::NoIcon)
                           .withTitle (title)
                           .withMessage (text)
                           .withButton ("Close")
                           .withAssociatedComponent (associated));
}

// The maker's site root, a build setting: an https address ending in "/".
inline juce::String siteRoot() { return TAMLO_SITE_ROOT; }

} // namespace orvektamlo
