/*
 * Checks which drawing engine a new native window gets, from the pure decision up to real windows
 * on screen. The decision is tested as a table on each platform. The tests after it steer the
 * choice through an environment variable, so they set it before they create a window or ask for an
 * engine, and they skip where the answer cannot vary. The window tests read the engine from the
 * window's peer, and pump messages wherever a paint, a click or a closing window has to take
 * effect first.
 */
#include "UikitTestSupport.h"

#include "uikit/RenderingEngine.h"

#include "engine/Processor.h"
#include "window/DesktopTools.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

using namespace veskaroui;

namespace
{
struct EngineCase
{
    // Text of the variable, compared as written: spaces and leading zeros count.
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

// Only the exact text "1" forces Direct2D under Wine. The near misses " 1", "1 " and "01" expect
// software, so trimming the text or parsing it as a number would fail here. Cases are named by
// index, as the texts hold spaces or nothing at all and could not serve as test names: " 1" is
// case7. A row inserted in the middle renames those after it.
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
    // Elsewhere every answer is Direct2D, variable or not: nothing would show a stale reading.
    if (! isRunningInWine())
        GTEST_SKIP() << "only Wine's answer depends on the variable";

    const int withoutVariable = softwareRenderer;
    {
        // Direct2D comes first because it differs from the two answers that follow: an answer kept
        // from this reading would fail the next check.
        uikittest::ScopedEnv env (nativeWindowsTestVariable, "1");
        EXPECT_EQ (renderingEngineForNewWindow(), direct2DRenderer);
    }
    {
        uikittest::ScopedEnv env (nativeWindowsTestVariable, "yes");
        EXPECT_EQ (renderingEngineForNewWindow(), withoutVariable);
    }
    // Null stands for an unset variable, which is a different input from the empty text in the
    // table.
    uikittest::ScopedEnv env (nativeWindowsTestVariable, nullptr);
    EXPECT_EQ (renderingEngineForNewWindow(), withoutVariable);
}

#if ! JUCE_WINDOWS
TEST (EngineChoice, OnlyWindowsCanBeWine)
{
    EXPECT_FALSE (isRunningInWine());
}
#else
// Real native windows: need a display (under Wine, an X server such as Xvfb).
juce::String engineName (juce::ComponentPeer& peer, int engine)
{
    // Tests compare names because the toolkit may fall back to another engine than the one asked
    // for. The index must come from the same peer, whose list it counts into; one outside the list
    // gives an empty name.
    return peer.getAvailableRenderingEngines()[engine];
}

// What "1" gets under Wine: Direct2D, or the toolkit's fallback when the run took Wine's Direct2D
// away (TAMLO_TEST_NO_DIRECT2D, with d2d1.dll disabled).
juce::String engineForOne()
{
    // Only the presence of the variable counts, so a value of "0" also selects the software name.
    return std::getenv ("TAMLO_TEST_NO_DIRECT2D") != nullptr ? "Software Renderer" : "Direct2D";
}

struct EngineAtFirstPaint : juce::Component
{
    EngineAtFirstPaint()
    {
        setSize (200, 120);
        // Creates the peer at once while the component is still invisible, so a test can read the
        // engine before anything is painted.
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    }

    void paint (juce::Graphics& g) override
    {
        // Keeps the first value only. A later repaint with another engine must not hide what the
        // first one used.
        if (engineAtFirstPaint < 0)
            engineAtFirstPaint = getPeer()->getCurrentRenderingEngine();
        g.fillAll (juce::Colours::darkgrey);
    }

    // Engine indices start at 0, so -1 also tells a waiting test that no paint has happened yet.
    int engineAtFirstPaint = -1;
};

struct WineEngineCase
{
    const char* variable;
    juce::String expected;
};

std::vector<WineEngineCase> wineEngineCases()
{
    // The order matters: another test takes the first two rows as its software case and its "1"
    // case.
    return { { nullptr, "Software Renderer" }, { "1", engineForOne() },
             { "0", "Software Renderer" }, { "true", "Software Renderer" } };
}

TEST (NativeWindowEngine, UnderWineChosenFromTheVariableBeforeTheFirstPaint)
{
    if (! isRunningInWine())
        GTEST_SKIP() << "only meaningful under Wine";

    installRenderingEngineChoice();
    for (const auto& c : wineEngineCases())
    {
        const auto label = juce::String (c.variable != nullptr ? c.variable : "unset");
        // Declared before the window, so the variable is set when the window is created and stays
        // so until it is destroyed.
        uikittest::ScopedEnv env (nativeWindowsTestVariable, c.variable);
        EngineAtFirstPaint window;
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        EXPECT_EQ (engineName (*peer, peer->getCurrentRenderingEngine()), c.expected) << "as created, variable " << label;

        window.setVisible (true);
        ASSERT_TRUE (uikittest::pumpMessagesUntil (5000, [&] { return window.engineAtFirstPaint >= 0; })) << label;
        EXPECT_EQ (engineName (*peer, window.engineAtFirstPaint), c.expected) << "at the first paint, variable " << label;
    }
}

// Depth-first search below the parent, which is not tested itself. The first button with exactly
// this caption wins, visible or not; null when there is none.
juce::Button* findButton (juce::Component& parent, const juce::String& caption)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == caption)
            return button;
        if (auto* inner = findButton (*child, caption))
            return inner;
    }
    return nullptr;
}

// The native window that a click opens: the first peer that was not there before.
juce::ComponentPeer* windowOpenedBy (juce::Button& button)
{
    std::vector<juce::ComponentPeer*> before;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        before.push_back (juce::ComponentPeer::getPeer (i));

    juce::ComponentPeer* opened = nullptr;
    // The click is only posted here, so the new window can appear no earlier than the pumping
    // below. The result stays null if none appears in time, and the peer belongs to its window: it
    // must not be used once that closes.
    button.triggerClick();
    uikittest::pumpMessagesUntil (5000, [&] {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers() && opened == nullptr; ++i)
            if (std::find (before.begin(), before.end(), juce::ComponentPeer::getPeer (i)) == before.end())
                opened = juce::ComponentPeer::getPeer (i);
        return opened != nullptr;
    });
    return opened;
}

// The editor as a top-level window drawn by each engine, both pictures in the output folder: every
// part of the window keeps its layout; the rasterisers' anti-aliasing and text differ a little,
// and that they differ at all shows that the second window really drew with Direct2D.
TEST (NativeWindowEngine, TheEditorKeepsItsLayoutWithEitherEngine)
{
    if (! isRunningInWine() || std::getenv ("TAMLO_TEST_NO_DIRECT2D") != nullptr)
        GTEST_SKIP() << "compares Wine's Direct2D with the software renderer";

    const auto prefs = juce::File::createTempFile ("prefs");
    prefs.createDirectory();
    uikittest::ScopedEnv prefsDir ("VESKARO_UI_PREFS_DIR", prefs.getFullPathName().toRawUTF8());
    uikittest::ScopedEnv noUpdates ("ORVEK_DISABLE_UPDATE_CHECKS", "1");

    std::vector<juce::Image> pictures;
    // The cast gives both list entries one type, without which the loop's list would not compile.
    for (const char* variable : { (const char*) nullptr, "1" })
    {
        uikittest::ScopedEnv env (nativeWindowsTestVariable, variable);
        orvektamlo::Processor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        // No condition is given, so this waits the full time for the window to be painted before
        // the screen is photographed.
        uikittest::pumpMessagesUntil (1500);
        pictures.push_back (desktoptools::photograph (variable == nullptr ? "engine-software-renderer" : "engine-direct2d",
                                                      editor->getScreenBounds()));
        // The editor goes before its processor, and the pumping lets its window close before the
        // next one opens at the same position.
        editor = nullptr;
        uikittest::pumpMessagesUntil (200);
    }
    prefs.deleteRecursively();

    const auto& software = pictures[0];
    const auto& direct2D = pictures[1];
    ASSERT_TRUE (software.isValid() && direct2D.isValid()) << "screenshot failed";
    const auto whole = desktoptools::meanDifference (software, direct2D, software.getBounds());
    std::cout << "[ engines  ] mean difference of the two pictures: " << whole << std::endl;
    EXPECT_GT (whole, 0.0) << "the pictures are identical: the second window did not draw with Direct2D";

    // Parts of the 940 x 600 editor, measured separately so that a shift in the 48 pixel header is
    // not averaged away by the large graph.
    const std::pair<const char*, juce::Rectangle<int>> parts[] {
        { "the header", { 0, 0, 940, 48 } },
        { "the graph", { 12, 50, 916, 482 } },
        { "the bottom bar", { 0, 536, 940, 64 } } };
    for (const auto& [what, area] : parts)
        EXPECT_LT (desktoptools::meanDifference (software, direct2D, area), 6.0) << what;
}

TEST (NativeWindowEngine, MenusAndMessageBoxesOfTheEditorGetTheEditorsEngine)
{
    if (! isRunningInWine())
        GTEST_SKIP() << "only meaningful under Wine";

    const auto prefs = juce::File::createTempFile ("prefs");
    prefs.createDirectory();
    uikittest::ScopedEnv prefsDir ("VESKARO_UI_PREFS_DIR", prefs.getFullPathName().toRawUTF8());
    uikittest::ScopedEnv noUpdates ("ORVEK_DISABLE_UPDATE_CHECKS", "1");

    // Each engine once ("0" and "true" choose as unset does, above); every window costs Wine a
    // second or two when it closes without a window manager.
    for (const auto& c : { wineEngineCases()[0], wineEngineCases()[1] })
    {
        const auto label = juce::String (c.variable != nullptr ? c.variable : "unset");
        uikittest::ScopedEnv env (nativeWindowsTestVariable, c.variable);
        orvektamlo::Processor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->addToDesktop (0);
        editor->setVisible (true);
        auto* editorPeer = editor->getPeer();
        ASSERT_NE (editorPeer, nullptr);
        // Read before any click, as the reference for the windows that the buttons open.
        const int editorEngine = editorPeer->getCurrentRenderingEngine();
        EXPECT_EQ (engineName (*editorPeer, editorEngine), c.expected) << "the editor, variable " << label;

        for (const char* caption : { "Settings", "About" })
        {
            auto* button = findButton (*editor, caption);
            ASSERT_NE (button, nullptr) << caption;
            auto* opened = windowOpenedBy (*button);
            ASSERT_NE (opened, nullptr) << caption << " opened no window";
            EXPECT_EQ (opened->getCurrentRenderingEngine(), editorEngine) << caption << "'s window, variable " << label;

            // A menu and a modal box are closed by different calls; both run, whichever the button
            // opened.
            juce::PopupMenu::dismissAllActiveMenus();
            if (auto* modal = juce::ModalComponentManager::getInstance())
                modal->cancelAllModalComponents();
            // Waits until only the editor's peer is left. Windows are told apart by address, so
            // one still closing could free its address for the next window, which would then pass
            // for an old one.
            uikittest::pumpMessagesUntil (2000, [&] { return juce::ComponentPeer::getNumPeers() == 1; });
        }
        editor = nullptr;
        uikittest::pumpMessagesUntil (200);
    }
    prefs.deleteRecursively();
}
#endif
} // namespace
