/*
 * Picks the renderer for each new native window: the installed callback reads the environment
 * variable, looks for Wine, and hands both results to a function that decides from its arguments
 * alone.
 */
#include "uikit/RenderingEngine.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#endif

namespace veskaroui
{

int chooseRenderingEngine (const juce::String& nativeWindowsTestValue, bool runningInWine) noexcept
{
    if (nativeWindowsTestValue == "1")
        return direct2DRenderer;

    // Anything but exactly "1" ends up here, so an unset variable and "0" behave alike.
    return runningInWine ? softwareRenderer : direct2DRenderer;
}

bool isRunningInWine()
{
   #if JUCE_WINDOWS
    const auto ntdll = GetModuleHandleA ("ntdll");
    return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
   #else
    return false;
   #endif
}

int renderingEngineForNewWindow()
{
    return chooseRenderingEngine (juce::SystemStats::getEnvironmentVariable (nativeWindowsTestVariable, {}),
                                  isRunningInWine());
}

void installRenderingEngineChoice()
{
   #if JUCE_WINDOWS
    juce::setNewWindowRenderingEngineChooser (renderingEngineForNewWindow);
   #endif
}

} // namespace veskaroui
