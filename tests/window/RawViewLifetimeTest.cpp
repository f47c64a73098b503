// The raw view's attach / remove / release orders and lifetimes that hosts get wrong.
#include "RawViewFixture.h"

using namespace Steinberg;

namespace
{
using desktoptools::pump;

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
