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

// Switches the window to the chosen engine; the toolkit falls back when it lacks that engine.
void applyRenderingEngine (juce::ComponentPeer& peer, int engine);

// Windows: from now on every native window this module creates on the calling (message) thread
// gets its engine chosen. Elsewhere the toolkit has only its software renderer and this does nothing.
void installRenderingEngineHook();

} // namespace veskaroui
