#include "UikitTestSupport.h"

#include "uikit/RenderingEngine.h"

using namespace veskaroui;

namespace
{
struct EngineCase
{
    const char* variable;
    bool wine;
    int expected;
};

class EngineChoice : public ::testing::TestWithParam<EngineCase> {};

TEST_P (EngineChoice, VariableOneForcesDirect2DOtherwiseWineGetsSoftware)
{
    const auto& c = GetParam();
    EXPECT_EQ (chooseRenderingEngine (c.variable, c.wine), c.expected)
        << "\"" << c.variable << "\", wine " << c.wine;
}

INSTANTIATE_TEST_SUITE_P (Table, EngineChoice, ::testing::Values (
    EngineCase { "", false, direct2DRenderer },
    EngineCase { "", true, softwareRenderer },
    EngineCase { "1", true, direct2DRenderer },
    EngineCase { "1", false, direct2DRenderer },
    EngineCase { "0", true, softwareRenderer },
    EngineCase { "0", false, direct2DRenderer },
    EngineCase { "true", true, softwareRenderer },
    EngineCase { " 1", true, softwareRenderer },
    EngineCase { "1 ", true, softwareRenderer },
    EngineCase { "01", true, softwareRenderer }),
    [] (const auto& testInfo) { return "case" + std::to_string (testInfo.index); });

TEST (EngineChoice, VariableIsReadAnewForEveryWindow)
{
    const int withoutVariable = isRunningInWine() ? softwareRenderer : direct2DRenderer;
    {
        uikittest::ScopedEnv env (nativeWindowsTestVariable, "1");
        EXPECT_EQ (renderingEngineForNewWindow(), direct2DRenderer);
    }
    {
        uikittest::ScopedEnv env (nativeWindowsTestVariable, "yes");
        EXPECT_EQ (renderingEngineForNewWindow(), withoutVariable);
    }
    uikittest::ScopedEnv env (nativeWindowsTestVariable, nullptr);
    EXPECT_EQ (renderingEngineForNewWindow(), withoutVariable);
}

#if ! JUCE_WINDOWS
TEST (EngineChoice, OnlyWindowsCanBeWine)
{
    EXPECT_FALSE (isRunningInWine());
}
#else
// A real native window: needs a display (under Wine, an X server such as Xvfb).
int engineOfNewWindow()
{
    installRenderingEngineHook();
    juce::Component window;
    window.setSize (200, 120);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return -1;

    // The engine is given once the peer is complete, through a posted message.
    const int wanted = renderingEngineForNewWindow();
    const int expected = juce::jmin (wanted, peer->getAvailableRenderingEngines().size() - 1);
    uikittest::pumpMessagesUntil (1000, [&] { return peer->getCurrentRenderingEngine() == expected; });
    const int engine = peer->getCurrentRenderingEngine();
    window.removeFromDesktop();
    return engine;
}

TEST (NativeWindowEngine, WineGetsTheSoftwareRendererUnlessTheVariableSaysOne)
{
    if (! isRunningInWine())
        GTEST_SKIP() << "only meaningful under Wine";

    {
        uikittest::ScopedEnv env (nativeWindowsTestVariable, nullptr);
        EXPECT_EQ (engineOfNewWindow(), softwareRenderer);
    }

    // "Direct2D" when the toolkit was built with it; otherwise its own fallback, the software renderer.
    uikittest::ScopedEnv env (nativeWindowsTestVariable, "1");
    juce::Component probe;
    probe.addToDesktop (0);
    const bool hasDirect2D = probe.getPeer()->getAvailableRenderingEngines().contains ("Direct2D");
    probe.removeFromDesktop();
    EXPECT_EQ (engineOfNewWindow(), hasDirect2D ? direct2DRenderer : softwareRenderer);
}
#endif
} // namespace
