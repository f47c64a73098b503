// The raw view's sizes and scales: odd rects, odd scales, and frames that answer a resize with
// another size or refuse it.
#include "RawViewFixture.h"

#include <cmath>
#include <limits>

using namespace Steinberg;
using rawview::Answer;
using rawview::describe;

namespace
{
using desktoptools::pump;

// The editor's size limits, in the host's pixels at scale 1.
bool withinLimits (const ViewRect& r)
{
    return r.getWidth() >= 940 && r.getWidth() <= 1440 && r.getHeight() >= 600 && r.getHeight() <= 900;
}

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
    EXPECT_LT (rawview::peakResidentBytes(), rawViewMemoryCap) << "at scale " << s;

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
} // namespace
