#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace veskaroui
{

// Engine indices of the Windows window: 0 "Software Renderer", 1 "Direct2D".
enum RenderingEngine
{
    softwareRenderer = 0,
    direct2DRenderer = 1
};

inline constexpr const char* nativeWindowsTestVariable = "VESKARO_NATIVE_WINDOWS_TEST";

// The choice itself: "1" forces Direct2D; otherwise Wine gets the software renderer.
int chooseRenderingEngine (const juce::String& nativeWindowsTestValue, bool runningInWine) noexcept;

// True when ntdll exports "wine_get_version"; always false off Windows.
bool isRunningInWine();

// The choice for a window created now: reads the variable anew every time.
int renderingEngineForNewWindow();

// Windows: from now on every native window that the toolkit creates in this module starts with
// the engine chosen for it (the Windows build's toolkit asks before the window's first paint).
// Elsewhere the toolkit has only its software renderer and this does nothing.
void installRenderingEngineChoice();

} // namespace veskaroui
