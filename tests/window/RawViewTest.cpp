// The built plug-in's editor through the raw IPlugView, as a bare host drives it, in a parent
// window of the test's own: odd sizes, odd scales, frames that answer a resize with another size,
// and attach / remove / release orders that hosts get wrong. After each case the editor must
// still draw in its window, no resize may ping-pong, and the process's memory stays under a cap.
// A step that hangs ends the process (the watchdog), so the run fails instead of sticking.
#include "DesktopTools.h"
#include "RawViewHost.h"
#include "tests/support/Environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#ifdef _WIN32
 #include <windows.h>
#endif

using namespace Steinberg;
using rawview::Answer;
using rawview::describe;

namespace
{
using desktoptools::pump;

#ifdef _WIN32
// A crash ends the process at once: Wine would otherwise start its debugger, which stops every
// thread (the watchdog's too) and waits.
LONG WINAPI endOnCrash (EXCEPTION_POINTERS* e)
{
    std::fprintf (stderr, "[  CRASH   ] exception 0x%08lx at %p\n", (unsigned long) e->ExceptionRecord->ExceptionCode,
                  e->ExceptionRecord->ExceptionAddress);
    std::fflush (stderr);
    TerminateProcess (GetCurrentProcess(), 4);
    return EXCEPTION_EXECUTE_HANDLER;
}
const auto previousFilter = SetUnhandledExceptionFilter (endOnCrash);
#endif

// Far above what the editor needs at 3x (about 300 MB under Wine), far below what an image of a
// nonsense size takes.
constexpr int64_t memoryCap = 1200ll * 1024 * 1024;

rawview::Watchdog& watchdog()
{
    static rawview::Watchdog dog;
    return dog;
}

// The editor's size limits, in the host's pixels at scale 1.
bool withinLimits (const ViewRect& r)
{
    return r.getWidth() >= 940 && r.getWidth() <= 1440 && r.getHeight() >= 600 && r.getHeight() <= 900;
}

class RawView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        watchdog().arm (std::string (info->test_suite_name()) + "." + info->name(), 150);

        prefs = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("tamlo-raw-view-" + juce::String::toHexString (juce::Random().nextInt64()));
        prefs.createDirectory();
        tamlotest::setEnvironment ("VESKARO_UI_PREFS_DIR", prefs.getFullPathName());
        tamlotest::setEnvironment ("ORVEK_DISABLE_UPDATE_CHECKS", "1");

        plugin = std::make_unique<rawview::Plugin>();
        ASSERT_TRUE (plugin->ok()) << plugin->error();
        parent = std::make_unique<rawview::ParentWindow>();
        frame = std::make_unique<rawview::Frame> (*parent);
    }

    void TearDown() override
    {
        if (view != nullptr)
        {
            view->removed();
            view->release();
            view = nullptr;
        }
        pump (100);
        frame = nullptr;
        parent = nullptr;
        plugin = nullptr;
        prefs.deleteRecursively();
        EXPECT_LT (rawview::peakResidentBytes(), memoryCap) << "the process's memory went past its cap";
        watchdog().disarm();
    }

    IPlugView* open (const char* name = Vst::ViewType::kEditor)
    {
        auto* made = plugin->createView (name);
        if (made != nullptr)
            made->setFrame (frame.get());
        return made;
    }

    bool attach (IPlugView* v, rawview::ParentWindow* window = nullptr)
    {
        auto& into = window != nullptr ? *window : *parent;
        return v->attached (into.nativeHandle(), into.platformType()) == kResultTrue;
    }

    bool setScale (IPlugView* v, float scale)
    {
        auto* support = rawview::scaleSupport (v);
        if (support == nullptr)
            return false;
        support->setContentScaleFactor (scale);
        support->release();
        return true;
    }

    // No resize request comes once the view has had time to settle: nothing goes back and forth.
    void expectSettled()
    {
        pump (300);
        frame->calls = 0;
        pump (700);
        EXPECT_EQ (frame->calls, 0) << "the view kept asking the host for sizes when nothing changed";
        EXPECT_FALSE (frame->overrun) << "resizeView went back and forth past " << rawview::Frame::callLimit << " calls";
    }

    // Back at scale 1 and the default size (or the one given), the view's window shows the editor.
    void expectDraws (IPlugView* v, const juce::String& name, rawview::ParentWindow* window = nullptr,
                      ViewRect wanted = { 0, 0, 940, 600 })
    {
        auto& in = window != nullptr ? *window : *parent;
        setScale (v, 1.0f);
        ViewRect size = wanted;
        EXPECT_EQ (v->checkSizeConstraint (&size), kResultTrue);
        EXPECT_EQ (describe (size), describe (wanted)) << "the size is one the view accepts";
        in.setClientSize (size.getWidth(), size.getHeight());
        v->onSize (&size);
        pump (1200);

        ViewRect now {};
        ASSERT_EQ (v->getSize (&now), kResultTrue);
        EXPECT_EQ (describe (now), describe (size)) << "getSize after onSize";

        const auto shot = desktoptools::photograph ("raw-view-" + name, in.screenArea().withSize (size.getWidth(), size.getHeight()));
        ASSERT_TRUE (shot.isValid()) << "screenshot failed";
        const auto spread = desktoptools::colourSpread (shot);
        EXPECT_GT (spread.colours, 50u) << name << ": the window looks blank";
        EXPECT_LT (spread.mostCommon, spread.samples * 9 / 10) << name << ": one colour covers nearly the whole window";
    }

    // The SIZE button's centre on the screen: (350, h - 55) in the editor, whatever its width.
    juce::Point<int> sizeButton (int editorHeight) const
    {
        return parent->screenArea().getTopLeft() + juce::Point<int> (350 + 31, editorHeight - 55 + 14);
    }

    juce::File prefs;
    std::unique_ptr<rawview::Plugin> plugin;
    std::unique_ptr<rawview::ParentWindow> parent;
    std::unique_ptr<rawview::Frame> frame;
    IPlugView* view = nullptr;
};

//==============================================================================
// Each case's test is named by the case.
const auto caseName = [] (const auto& info) { return std::string (info.param.name); };

struct RectCase
{
    const char* name;
    ViewRect rect;
};

const RectCase rectCases[] {
    { "empty", { 0, 0, 0, 0 } },
    { "negative", { 0, 0, -300, -200 } },
    { "inverted", { 900, 700, 100, 50 } },
    { "one_pixel", { 0, 0, 1, 1 } },
    { "huge", { 0, 0, 100000, 100000 } },
    { "offset", { -50, -40, 990, 660 } },
    { "just_over", { 0, 0, 1441, 901 } },
};

class RawViewSizes : public RawView, public ::testing::WithParamInterface<RectCase> {};

TEST_P (RawViewSizes, OddRectsBeforeAndAfterAttach)
{
    const auto& c = GetParam();
    view = open();
    ASSERT_NE (view, nullptr);

    for (const bool attachedYet : { false, true })
    {
        SCOPED_TRACE (attachedYet ? "attached" : "not attached yet");
        if (attachedYet)
            ASSERT_TRUE (attach (view));

        // A host that sizes the view without asking first: the editor stays within its limits.
        auto asked = c.rect;
        view->onSize (&asked);
        pump (200);
        ViewRect taken {};
        ASSERT_EQ (view->getSize (&taken), kResultTrue);
        EXPECT_TRUE (withinLimits (taken)) << "onSize " << describe (c.rect) << " left the editor at " << describe (taken);

        auto checked = c.rect;
        ASSERT_EQ (view->checkSizeConstraint (&checked), kResultTrue);
        EXPECT_EQ (view->canResize(), kResultTrue);
        // What the view answers is a size the editor takes: within its limits, and getSize
        // reports it once the host applies it.
        EXPECT_TRUE (withinLimits (checked)) << describe (c.rect) << " was constrained to " << describe (checked);
        auto applied = checked;
        view->onSize (&applied);
        pump (200);
        ViewRect now {};
        ASSERT_EQ (view->getSize (&now), kResultTrue);
        EXPECT_EQ (now.getWidth(), checked.getWidth());
        EXPECT_EQ (now.getHeight(), checked.getHeight());
    }

    expectSettled();
    expectDraws (view, juce::String ("size-") + c.name);
}

INSTANTIATE_TEST_SUITE_P (Rects, RawViewSizes, ::testing::ValuesIn (rectCases),
                          caseName);

//==============================================================================
struct ScaleCase
{
    const char* name;
    float scale;
};

const ScaleCase scaleCases[] {
    { "zero", 0.0f }, { "negative", -1.5f }, { "nan", std::numeric_limits<float>::quiet_NaN() },
    { "tiny", 0.01f }, { "one", 1.0f }, { "x1_25", 1.25f }, { "x1_5", 1.5f }, { "x2", 2.0f },
    { "x3", 3.0f }, { "x16", 16.0f }, { "million", 1.0e6f },
};

class RawViewScales : public RawView, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P (RawViewScales, ContentScaleBeforeAndAfterAttachAndRepeatedly)
{
    const float s = GetParam().scale;
    view = open();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (setScale (view, s)) << "no IPlugViewContentScaleSupport";
    ASSERT_TRUE (attach (view));
    pump (500);
    setScale (view, s);
    pump (500);

    // A factor that is no display's scale (0, negative, NaN, far above 5x) leaves the view as
    // it was, at 1.
    if (! (s > 0.0f && s <= 8.0f))
    {
        ViewRect now {};
        ASSERT_EQ (view->getSize (&now), kResultTrue);
        EXPECT_EQ (describe (now), describe ({ 0, 0, 940, 600 })) << "after setContentScaleFactor (" << s << ")";
    }
    // The sizes a display's scale gives: the default size times the scale.
    if (s >= 1.0f && s <= 3.0f)
    {
        ViewRect now {};
        ASSERT_EQ (view->getSize (&now), kResultTrue);
        EXPECT_NEAR (now.getWidth(), 940.0f * s, 1.0f);
        EXPECT_NEAR (now.getHeight(), 600.0f * s, 1.0f);
    }

    for (int i = 0; i < 10; ++i)
    {
        setScale (view, s);
        pump (30);
        setScale (view, i % 2 == 0 ? 1.0f : 2.0f);
        pump (30);
    }
    setScale (view, s);
    pump (500);
    EXPECT_LT (rawview::peakResidentBytes(), memoryCap) << "at scale " << s;

    expectSettled();
    expectDraws (view, juce::String ("scale-") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P (Scales, RawViewScales, ::testing::ValuesIn (scaleCases),
                          caseName);

//==============================================================================
struct AnswerCase
{
    const char* name;
    Answer answer;
};

const AnswerCase answerCases[] {
    { "rounded", Answer::rounded },
    { "capped", Answer::capped },
    { "always_small", Answer::alwaysSmall },
    { "refused", Answer::refused },
};

class RawViewFrames : public RawView, public ::testing::WithParamInterface<AnswerCase> {};

// The plug-in asks for a new size on attach, on a new scale and when the user picks another size
// mode; a host that answers with a size of its own (and sizes the view to it) ends the exchange.
TEST_P (RawViewFrames, AHostAnsweringWithItsOwnSizeEndsTheExchange)
{
    frame->answer = GetParam().answer;
    view = open();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (attach (view));
    pump (500);
    EXPECT_FALSE (frame->overrun) << "on attach";

    for (const float s : { 1.5f, 2.0f, 1.25f, 1.0f })
    {
        setScale (view, s);
        pump (300);
        EXPECT_FALSE (frame->overrun) << "at scale " << s;
        frame->calls = 0;
    }

    // The SIZE button cycles the editor's size modes, each a resize the plug-in starts; the
    // answer decides the height, and so where the button is.
    for (int click = 0; click < 3; ++click)
    {
        ViewRect now {};
        ASSERT_EQ (view->getSize (&now), kResultTrue);
        desktoptools::clickAt (sizeButton (now.getHeight()));
        pump (400);
        EXPECT_FALSE (frame->overrun) << "after size click " << click;
        frame->calls = 0;
    }

    expectSettled();
    frame->answer = Answer::asked;
    expectDraws (view, juce::String ("frame-") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P (Answers, RawViewFrames, ::testing::ValuesIn (answerCases),
                          caseName);

// The editor's size as the saved state records it: the size it has and opens at next time.
juce::String savedEditorSize (rawview::Plugin& plugin)
{
    // The chunk's XML runs from its declaration to the first NUL.
    const auto chunk = plugin.state();
    const auto start = chunk.find ("<?xml");
    if (start == std::string::npos)
        return "no state";
    const auto xml = juce::parseXML (juce::String::fromUTF8 (chunk.c_str() + start));
    if (xml == nullptr)
        return "no state";
    return xml->getStringAttribute ("editorWidth") + " x " + xml->getStringAttribute ("editorHeight");
}

// A host that keeps its window when the SIZE button asks for another size: the editor stays
// the window's size, with the button still in sight, and the state keeps that size.
TEST_F (RawView, ARefusedResizeLeavesTheEditorTheWindowsSize)
{
    frame->answer = Answer::refused;
    view = open();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (attach (view));
    pump (500);

    ViewRect window {};
    ASSERT_EQ (view->getSize (&window), kResultTrue);
    const auto windowSize = juce::String (window.getWidth()) + " x " + juce::String (window.getHeight());
    for (int click = 0; click < 2; ++click)
    {
        desktoptools::clickAt (sizeButton (window.getHeight()));
        pump (600);
        EXPECT_EQ (savedEditorSize (*plugin), windowSize) << "after refused size click " << click;
    }

    // The same button with a host that resizes: the next size, in the state and the window.
    frame->answer = Answer::asked;
    desktoptools::clickAt (sizeButton (window.getHeight()));
    pump (600);
    ViewRect now {};
    ASSERT_EQ (view->getSize (&now), kResultTrue);
    EXPECT_EQ (describe (now), describe ({ 0, 0, 1060, 700 })) << "an accepted size click";
    EXPECT_EQ (savedEditorSize (*plugin), "1060 x 700");

    expectSettled();
    expectDraws (view, "after-refused-resize");
}

// A host that closes the instance (controller and component terminated and released) before
// it takes down the editor's window, as hosts that close windows later do.
TEST_F (RawView, TheInstanceClosedWhileItsViewIsAttached)
{
    view = open();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (attach (view));
    pump (500);
    plugin->close();
    pump (1000);
    ViewRect size { 0, 0, 1060, 700 };
    view->onSize (&size);
    setScale (view, 1.5f);
    pump (500);
    expectDraws (view, "after-the-instance-closed");
    EXPECT_EQ (view->removed(), kResultOk);
    view->release();
    view = nullptr;
    pump (200);
}

//==============================================================================
TEST_F (RawView, ManyAttachRemoveCyclesKeepMemoryFlat)
{
    view = open();
    ASSERT_NE (view, nullptr);
    int64_t afterWarmUp = 0;
    for (int cycle = 0; cycle < 60; ++cycle)
    {
        frame->calls = 0;
        ASSERT_TRUE (attach (view)) << "cycle " << cycle;
        pump (cycle % 10 == 0 ? 200 : 20);
        ASSERT_EQ (view->removed(), kResultTrue) << "cycle " << cycle;
        if (cycle == 9)
            afterWarmUp = rawview::residentBytes();
    }
    pump (300);
    const auto growth = rawview::residentBytes() - afterWarmUp;
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory aside (256 MiB of it) and looks for leaks itself at exit.
    constexpr int64_t allowedGrowth = 320ll * 1024 * 1024;
#else
    constexpr int64_t allowedGrowth = 48ll * 1024 * 1024;
#endif
    EXPECT_LT (growth, allowedGrowth) << "50 more attach / remove cycles kept " << growth / 1024 << " KiB";

    ASSERT_TRUE (attach (view));
    expectSettled();
    expectDraws (view, "cycles");
}

TEST_F (RawView, RemovedWithoutAttachedAndTwice)
{
    view = open();
    ASSERT_NE (view, nullptr);
    view->removed();
    view->removed();
    ASSERT_TRUE (attach (view));
    pump (300);
    view->removed();
    view->removed();
    ASSERT_TRUE (attach (view));
    expectDraws (view, "removed-twice");
}

// The SDK's own editor host closes a window so: setFrame (nullptr), then removed(), then the
// window and its frame are gone. The view must let go in removed() of what it took from the
// frame it was attached with (on Linux, the frame's run loop), so the next window and frame work.
TEST_F (RawView, FrameClearedBeforeRemovedThenTheWindowGoes)
{
    view = open();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (attach (view));
    pump (500);
    view->setFrame (nullptr);
    EXPECT_EQ (view->removed(), kResultOk);
    frame = nullptr;
    parent = nullptr;
    pump (300);

    parent = std::make_unique<rawview::ParentWindow>();
    frame = std::make_unique<rawview::Frame> (*parent);
    view->setFrame (frame.get());
    ASSERT_TRUE (attach (view));
    expectSettled();
    expectDraws (view, "frame-cleared-first");
}

// A host with one run loop for every window: closing one of two editors leaves the other's
// messages serviced, so it still lays out and draws a new size.
TEST_F (RawView, OneOfTwoEditorsOnOneRunLoopCloses)
{
    auto otherPlugin = std::make_unique<rawview::Plugin>();
    ASSERT_TRUE (otherPlugin->ok()) << otherPlugin->error();
    auto otherParent = std::make_unique<rawview::ParentWindow>();
    auto otherFrame = std::make_unique<rawview::Frame> (*otherParent, frame.get());
    auto* other = otherPlugin->createView (Vst::ViewType::kEditor);
    ASSERT_NE (other, nullptr);
    other->setFrame (otherFrame.get());
    ASSERT_TRUE (attach (other, otherParent.get()));
    view = open();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (attach (view));
    pump (500);

    EXPECT_EQ (other->removed(), kResultOk);
    other->release();
    otherFrame = nullptr;
    otherParent = nullptr;
    otherPlugin = nullptr;
    pump (300);
    expectDraws (view, "one-of-two-closed", nullptr, { 0, 0, 1060, 700 });
    const auto strip = desktoptools::photograph ("raw-view-one-of-two-closed-new-part",
                                                 parent->screenArea().withSize (1060, 700).withTrimmedLeft (940));
    ASSERT_TRUE (strip.isValid());
    const auto spread = desktoptools::colourSpread (strip);
    EXPECT_GT (spread.colours, 50u) << "the part the new size added looks blank: the editor was not drawn again";
}

TEST_F (RawView, WrongPlatformOrParentIsRefusedAndTheViewStillAttaches)
{
    view = open();
    ASSERT_NE (view, nullptr);
    EXPECT_NE (view->attached (nullptr, parent->platformType()), kResultTrue);
    EXPECT_NE (view->attached (parent->nativeHandle(), "NotAPlatform"), kResultTrue);
    EXPECT_NE (view->attached (parent->nativeHandle(), nullptr), kResultTrue);
    ASSERT_TRUE (attach (view));
    expectDraws (view, "after-refused-attach");
}

// A host that drops its last reference without removed(): the view takes its window with it,
// and the next view of the same controller opens as usual.
TEST_F (RawView, ViewReleasedWhileAttached)
{
    auto* first = open();
    ASSERT_NE (first, nullptr);
    ASSERT_TRUE (attach (first));
    pump (500);
    first->release();
    pump (300);

    view = open();
    ASSERT_NE (view, nullptr) << "no new view after the first was released";
    ASSERT_TRUE (attach (view));
    expectDraws (view, "after-release-attached");
}

// A second view of one controller: refused while the first holds the editor. A host that keeps
// a removed view and opens another meanwhile: the first may attach again only with an editor of
// its own, never the second view's, which goes when the second view does.
TEST_F (RawView, TwoViewsOfOneController)
{
    view = open();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (attach (view));
    pump (300);
    // The other host window lies over the first: it goes before the first is photographed.
    auto otherParent = std::make_unique<rawview::ParentWindow>();
    auto otherFrame = std::make_unique<rawview::Frame> (*otherParent);
    if (auto* second = open())
    {
        second->setFrame (otherFrame.get());
        EXPECT_TRUE (attach (second, otherParent.get()));
        pump (300);
        second->removed();
        second->release();
    }

    view->removed();
    pump (200);
    auto* second = open();
    ASSERT_NE (second, nullptr) << "no view while the first one is removed";
    second->setFrame (otherFrame.get());
    ASSERT_TRUE (attach (second, otherParent.get()));
    pump (300);
    const bool firstBack = attach (view);
    pump (300);
    second->removed();
    second->release();
    otherFrame = nullptr;
    otherParent = nullptr;
    pump (300);
    if (! firstBack)
        ASSERT_TRUE (attach (view)) << "the first view does not attach once the second is gone";
    expectSettled();
    expectDraws (view, "two-views");
}

TEST_F (RawView, OnlyTheEditorViewTypeMakesAView)
{
    for (const char* name : { "", "Editor", "editor ", "parameters", "editorx" })
    {
        auto* other = plugin->createView (name);
        EXPECT_EQ (other, nullptr) << "a view for \"" << name << "\"";
        if (other != nullptr)
            other->release();
    }
    EXPECT_EQ (plugin->createView (nullptr), nullptr);

    view = open();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (attach (view));
    expectDraws (view, "after-other-names");
}
} // namespace
