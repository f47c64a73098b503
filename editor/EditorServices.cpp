/*
 * Keeps the process-wide handlers that open a browser and show message boxes: function-local
 * statics built on first use and returned by reference, so assigning one replaces it for later
 * calls.
 */
#include "editor/EditorServices.h"

namespace orvektamlo
{

BrowserLauncher& browserLauncher()
{
    static BrowserLauncher launcher = [] (const juce::String& address) {
        juce::URL (address).launchInDefaultBrowser();
    };
    return launcher;
}

MessageBoxPresenter& messageBoxPresenter()
{
    static MessageBoxPresenter presenter = [] (const juce::MessageBoxOptions& options,
                                               std::function<void (int)> onResult) {
        juce::AlertWindow::showAsync (options, std::move (onResult));
    };
    return presenter;
}

} // namespace orvektamlo
