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

void applyRenderingEngine (juce::ComponentPeer& peer, int engine)
{
    if (peer.getCurrentRenderingEngine() != engine)
        peer.setCurrentRenderingEngine (engine);
}

#if JUCE_WINDOWS
namespace
{
// JUCE's peer-creation function cannot be replaced from outside the toolkit, so a CBT hook on
// the message thread sees each window this module creates and, once the peer that owns it is
// complete, gives it the engine chosen at creation time.
void applyToWindow (void* hwnd, int engine)
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer (i); peer != nullptr && peer->getNativeHandle() == hwnd)
            applyRenderingEngine (*peer, engine);
}

struct CreationHook
{
    HHOOK handle = nullptr;

    // The hook procedure lives in this module: it must go before the module is unloaded.
    ~CreationHook()
    {
        if (handle != nullptr)
            UnhookWindowsHookEx (handle);
    }
};

CreationHook& creationHook()
{
    static CreationHook hook;
    return hook;
}

LRESULT CALLBACK onCbtEvent (int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND)
    {
        const auto* create = reinterpret_cast<CBT_CREATEWND*> (lParam);
        const auto ownModule = (HINSTANCE) juce::Process::getCurrentModuleInstanceHandle();

        if (create != nullptr && create->lpcs != nullptr && create->lpcs->hInstance == ownModule)
        {
            auto* hwnd = reinterpret_cast<void*> (wParam);
            const int engine = renderingEngineForNewWindow();
            juce::MessageManager::callAsync ([hwnd, engine] { applyToWindow (hwnd, engine); });
        }
    }

    return CallNextHookEx (creationHook().handle, code, wParam, lParam);
}
} // namespace
#endif

void installRenderingEngineHook()
{
   #if JUCE_WINDOWS
    auto& hook = creationHook();
    if (hook.handle == nullptr)
        hook.handle = SetWindowsHookExW (WH_CBT, onCbtEvent, nullptr, GetCurrentThreadId());
   #endif
}

} // namespace veskaroui
