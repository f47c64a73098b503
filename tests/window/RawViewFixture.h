#pragma once

// The fixture of the raw view tests: the built plug-in's editor through the raw IPlugView, as a
// bare host drives it, in a parent window of the test's own. After each case the editor must
// still draw in its window, no resize may ping-pong, and the process's memory stays under a cap.
// A step that hangs ends the process (the watchdog), so the run fails instead of sticking.
#include "DesktopTools.h"
#include "RawViewHost.h"
#include "tests/support/Environment.h"

#include <gtest/gtest.h>

#include <cstdio>

#ifdef _WIN32
 #include <windows.h>
#endif

#ifdef _WIN32
// A crash ends the process at once: Wine would otherwise start its debugger, which stops every
// thread (the watchdog's too) and waits.
inline LONG WINAPI endOnCrash (EXCEPTION_POINTERS* e)
{
    std::fprintf (stderr, "[  CRASH   ] exception 0x%08lx at %p\n", (unsigned long) e->ExceptionRecord->ExceptionCode,
                  e->ExceptionRecord->ExceptionAddress);
    std::fflush (stderr);
    TerminateProcess (GetCurrentProcess(), 4);
    return EXCEPTION_EXECUTE_HANDLER;
}
inline const auto previousFilter = SetUnhandledExceptionFilter (endOnCrash);
#endif

// Far above what the editor needs at 3x (about 300 MB under Wine), far below what an image of a
// nonsense size takes.
constexpr int64_t rawViewMemoryCap = 1200ll * 1024 * 1024;

inline rawview::Watchdog& rawViewWatchdog()
{
    static rawview::Watchdog dog;
    return dog;
}

class RawView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        rawViewWatchdog().arm (std::string (info->test_suite_name()) + "." + info->name(), 150);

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
        desktoptools::pump (100);
        frame = nullptr;
        parent = nullptr;
        plugin = nullptr;
        prefs.deleteRecursively();
        EXPECT_LT (rawview::peakResidentBytes(), rawViewMemoryCap) << "the process's memory went past its cap";
        rawViewWatchdog().disarm();
    }

    Steinberg::IPlugView* open (const char* name = Steinberg::Vst::ViewType::kEditor)
    {
        auto* made = plugin->createView (name);
        if (made != nullptr)
            made->setFrame (frame.get());
        return made;
    }

    bool attach (Steinberg::IPlugView* v, rawview::ParentWindow* window = nullptr)
    {
        auto& into = window != nullptr ? *window : *parent;
        return v->attached (into.nativeHandle(), into.platformType()) == Steinberg::kResultTrue;
    }

    bool setScale (Steinberg::IPlugView* v, float scale)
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
        desktoptools::pump (300);
        frame->calls = 0;
        desktoptools::pump (700);
        EXPECT_EQ (frame->calls, 0) << "the view kept asking the host for sizes when nothing changed";
        EXPECT_FALSE (frame->overrun) << "resizeView went back and forth past " << rawview::Frame::callLimit << " calls";
    }

    // Back at scale 1 and the default size (or the one given), the view's window shows the editor.
    void expectDraws (Steinberg::IPlugView* v, const juce::String& name, rawview::ParentWindow* window = nullptr,
                      Steinberg::ViewRect wanted = { 0, 0, 940, 600 })
    {
        auto& in = window != nullptr ? *window : *parent;
        setScale (v, 1.0f);
        Steinberg::ViewRect size = wanted;
        EXPECT_EQ (v->checkSizeConstraint (&size), Steinberg::kResultTrue);
        EXPECT_EQ (rawview::describe (size), rawview::describe (wanted)) << "the size is one the view accepts";
        in.setClientSize (size.getWidth(), size.getHeight());
        v->onSize (&size);
        desktoptools::pump (1200);

        Steinberg::ViewRect now {};
        ASSERT_EQ (v->getSize (&now), Steinberg::kResultTrue);
        EXPECT_EQ (rawview::describe (now), rawview::describe (size)) << "getSize after onSize";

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
    Steinberg::IPlugView* view = nullptr;
};
