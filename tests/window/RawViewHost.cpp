/*
 * Plays the host for a plug-in's raw IPlugView: it loads the module, makes views, and gives them a
 * native parent window and a frame. A view asks the frame for a size through resizeView, which
 * sizes the parent and calls the view's onSize before it returns, so requests can nest. Off
 * Windows the frame also hands out a run loop that carries the view's descriptors and timers on
 * JUCE's message loop. A separate thread ends the process when an armed step outlives its
 * deadline, and the memory readings cover the whole process.
 */
#include "RawViewHost.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <psapi.h>
#else
 #include <unistd.h>
#endif

using namespace Steinberg;

namespace rawview
{
//==============================================================================
#if JUCE_WINDOWS
// A borderless window at the screen's top left: its client area is all of it.
struct ParentWindow::Native
{
    HWND window = nullptr;

    Native()
    {
        static const wchar_t* const className = L"TamloRawViewHost";
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof (wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW (nullptr);
        wc.hCursor = LoadCursor (nullptr, IDC_ARROW);
        wc.hbrBackground = (HBRUSH) GetStockObject (GRAY_BRUSH);
        wc.lpszClassName = className;
        RegisterClassExW (&wc); // fails harmlessly once registered
        // WS_CLIPCHILDREN keeps the grey background from being painted over the plug-in's child
        // window.
        window = CreateWindowExW (0, className, L"raw view host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                  0, 0, 940, 600, nullptr, nullptr, wc.hInstance, nullptr);
    }

    ~Native()
    {
        // Destroying a window destroys its children too, so a view is to be removed before its
        // parent goes.
        if (window != nullptr)
            DestroyWindow (window);
    }
};

void* ParentWindow::nativeHandle() const { return native->window; }
const char* ParentWindow::platformType() const { return kPlatformTypeHWND; }

void ParentWindow::setClientSize (int width, int height)
{
    // SWP_NOMOVE makes the two zeros count for nothing; with no border, the outer size set here is
    // also the client size.
    SetWindowPos (native->window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

juce::Rectangle<int> ParentWindow::screenArea() const
{
    RECT r {};
    // A client rectangle starts at (0, 0), so the position on the screen has to come from
    // ClientToScreen.
    GetClientRect (native->window, &r);
    POINT origin { 0, 0 };
    ClientToScreen (native->window, &origin);
    return { (int) origin.x, (int) origin.y, (int) (r.right - r.left), (int) (r.bottom - r.top) };
}
#else
// A window of the test's own toolkit: the plug-in's window is embedded in its X window.
struct ParentWindow::Native : public juce::Component
{
    Native()
    {
        // Opaque is a promise to cover every pixel, which paint keeps by filling the whole area.
        setOpaque (true);
        setBounds (0, 0, 940, 600);
        addToDesktop (0);
        setVisible (true);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::grey); }
};

void* ParentWindow::nativeHandle() const { return native->getWindowHandle(); }
const char* ParentWindow::platformType() const { return kPlatformTypeX11EmbedWindowID; }
void ParentWindow::setClientSize (int width, int height) { native->setSize (width, height); }
juce::Rectangle<int> ParentWindow::screenArea() const { return native->getScreenBounds(); }
#endif

ParentWindow::ParentWindow() : native (std::make_unique<Native>()) {}
// Defined here because destroying Native needs its complete type.
ParentWindow::~ParentWindow() = default;

//==============================================================================
#if JUCE_WINDOWS
struct Frame::Loop {};
#else
// The host's run loop on the test's message loop: the descriptors it watches and the timers it runs.
struct Frame::Loop
{
    // Borrows its handler, which must stay alive until unregisterTimer drops this object;
    // destroying the timer stops it.
    struct HandlerTimer : public juce::Timer
    {
        explicit HandlerTimer (Linux::ITimerHandler* h) : handler (h) {}
        void timerCallback() override { handler->onTimer(); }
        Linux::ITimerHandler* handler;
    };

    // A descriptor has an entry from its first handler to its last, and one JUCE callback for that
    // whole time.
    std::map<int, std::vector<Linux::IEventHandler*>> handlers;
    std::vector<std::unique_ptr<HandlerTimer>> timers;

    ~Loop()
    {
        // The callbacks reach back into this loop through the frame, so none may stay registered
        // after it.
        for (const auto& entry : handlers)
            juce::LinuxEventLoop::unregisterFdCallback (entry.first);
    }
};

tresult PLUGIN_API Frame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
    // The lookup makes an empty list for a new descriptor. Only then is a callback registered; a
    // second handler on the same descriptor just joins the list.
    auto& list = loop->handlers[fd];
    if (list.empty())
        juce::LinuxEventLoop::registerFdCallback (fd, [this] (int descriptor)
        {
            // A copy: a handler may change the registrations meanwhile.
            const auto now = loop->handlers[descriptor];
            for (auto* h : now)
                h->onFDIsSet (descriptor);
        });
    list.push_back (handler);
    return kResultTrue;
}

tresult PLUGIN_API Frame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    if (handler == nullptr)
        return kInvalidArgument;
    bool found = false;
    // One handler may watch several descriptors, so the search goes on through every entry after a
    // match.
    for (auto it = loop->handlers.begin(); it != loop->handlers.end();)
    {
        auto& list = it->second;
        const auto before = list.size();
        list.erase (std::remove (list.begin(), list.end(), handler), list.end());
        found = found || list.size() != before;
        if (list.empty())
        {
            // Unregister first, while the iterator still holds the key; erase then gives the next
            // entry, so this branch doesn't advance.
            juce::LinuxEventLoop::unregisterFdCallback (it->first);
            it = loop->handlers.erase (it);
        }
        else
        {
            ++it;
        }
    }
    return found ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API Frame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (handler == nullptr || milliseconds <= 0)
        return kInvalidArgument;
    loop->timers.push_back (std::make_unique<Loop::HandlerTimer> (handler));
    loop->timers.back()->startTimer ((int) milliseconds);
    return kResultTrue;
}

tresult PLUGIN_API Frame::unregisterTimer (Linux::ITimerHandler* handler)
{
    auto& timers = loop->timers;
    const auto before = timers.size();
    // Drops every timer of this handler, whatever its interval, as a handler may have been
    // registered more than once.
    timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t) { return t->handler == handler; }),
                  timers.end());
    return timers.size() != before ? kResultTrue : kInvalidArgument;
}
#endif

// Frames given the same loopOf share its run loop, so that frame has to outlive them and their
// views.
Frame::Frame (ParentWindow& window, Frame* loopOf) : parent (window), loopOwner (loopOf != nullptr ? loopOf : this) {}
Frame::~Frame() = default;

tresult PLUGIN_API Frame::queryInterface (const TUID iid, void** object)
{
    if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        *object = static_cast<IPlugFrame*> (this);
        return kResultOk;
    }
#if ! JUCE_WINDOWS
    if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
    {
        // Made on the first request. The registration methods use loop unchecked and rely on the
        // view having come through here.
        if (loopOwner->loop == nullptr)
            loopOwner->loop = std::make_unique<Loop>();
        *object = static_cast<Linux::IRunLoop*> (loopOwner);
        return kResultOk;
    }
#endif
    *object = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API Frame::resizeView (IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;

    // The count goes up before anything is decided, so refused requests count too. The depth test
    // stops a view that asks again from inside onSize.
    if (++calls > callLimit || depth >= depthLimit)
    {
        overrun = true;
        return kResultFalse;
    }
    if (answer == Answer::refused)
        return kResultFalse;

    int w = newSize->getWidth(), h = newSize->getHeight();
    switch (answer)
    {
        // Rounds up to a multiple of 16: 940 x 600 becomes 944 x 608, while 944 stays 944.
        case Answer::rounded:     w = (w + 15) / 16 * 16; h = (h + 15) / 16 * 16; break;
        // Each side is capped by itself, so 1200 x 600 becomes 1000 x 600 and the proportions may
        // change.
        case Answer::capped:      w = std::min (w, 1000); h = std::min (h, 650); break;
        case Answer::alwaysSmall: w = 400; h = 300; break;
        case Answer::asked:
        case Answer::refused:     break;
    }

    // Only the size of the request is kept, not its origin. The view is told this size even where
    // the parent's window is held to the 1 to 4000 range.
    ViewRect answered { 0, 0, w, h };
    lastAnswer = answered;
    // The host's own window stays within what a screen holds, whatever was asked.
    parent.setClientSize (juce::jlimit (1, 4000, w), juce::jlimit (1, 4000, h));
    ++depth;
    view->onSize (&answered);
    --depth;
    return kResultTrue;
}

//==============================================================================
Watchdog::Watchdog()
    : thread ([this]
      {
          // The thread starts in the initialiser list, so the members it uses must be declared
          // ahead of it. It holds the lock except while waiting.
          std::unique_lock<std::mutex> held (lock);
          while (! ending)
          {
              // Waking every 100 ms means arm needn't notify, and a hang is noticed about that
              // long after its deadline at the latest.
              changed.wait_for (held, std::chrono::milliseconds (100));
              const auto now = std::chrono::duration_cast<std::chrono::milliseconds> (
                                   std::chrono::steady_clock::now().time_since_epoch()).count();
              // Zero stands for disarmed.
              if (deadline != 0 && now > deadline)
              {
                  std::fprintf (stderr, "[  HANG    ] \"%s\" did not end in its time; the process ends here\n", step.c_str());
                  std::fflush (stderr);
                 #if JUCE_WINDOWS
                  TerminateProcess (GetCurrentProcess(), 3);
                 #else
                  // Skips destructors and exit handlers, which could themselves wait on the stuck
                  // thread.
                  _exit (3);
                 #endif
              }
          }
      })
{
}

Watchdog::~Watchdog()
{
    {
        // The lock is released before the join: the thread needs it to come out of its wait and
        // see the flag.
        const std::lock_guard<std::mutex> held (lock);
        ending = true;
    }
    changed.notify_all();
    thread.join();
}

void Watchdog::arm (const std::string& what, int seconds)
{
    const std::lock_guard<std::mutex> held (lock);
    step = what;
    // Arming again replaces the step and its deadline. With 150 seconds at clock 10000 ms, the
    // deadline is 160000 ms.
    deadline = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count()
             + (int64_t) seconds * 1000;
}

void Watchdog::disarm()
{
    const std::lock_guard<std::mutex> held (lock);
    deadline = 0;
}

//==============================================================================
#if JUCE_WINDOWS
static PROCESS_MEMORY_COUNTERS memoryCounters()
{
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof (counters);
    GetProcessMemoryInfo (GetCurrentProcess(), &counters, sizeof (counters));
    return counters;
}
int64_t residentBytes() { return (int64_t) memoryCounters().WorkingSetSize; }
int64_t peakResidentBytes() { return (int64_t) memoryCounters().PeakWorkingSetSize; }
#else
// Finds the line that starts with the field and reads its number: "VmHWM:   307200 kB" gives
// 307200, as atoll skips the blanks and stops at the unit.
static int64_t statusKilobytes (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    const auto length = std::strlen (field);
    while (std::getline (status, line))
        if (line.compare (0, length, field) == 0)
            return std::atoll (line.c_str() + length);
    // The callers multiply this as well, so a negative result means there was no reading.
    return -1;
}
int64_t residentBytes() { return statusKilobytes ("VmRSS:") * 1024; }
// The peak is that of the process so far, so a test also sees what earlier ones in the same run
// reached.
int64_t peakResidentBytes() { return statusKilobytes ("VmHWM:") * 1024; }
#endif

//==============================================================================
Plugin::Plugin() : module (std::make_unique<tamlohost::PluginModule> (tamlohost::moduleBinaryPath()))
{
    // Without a factory, instance stays null and failure carries the module's own error.
    if (module->factory() == nullptr)
    {
        failure = module->error();
        return;
    }
    instance = std::make_unique<tamlohost::RawInstance> (*module->factory());
    if (! instance->ok())
        failure = "the module's component or controller could not be made";
}

// The instance goes before its module.
Plugin::~Plugin() { instance.reset(); }

IPlugView* Plugin::createView (const char* name)
{
    // The caller owns the view and must release it; null when the plug-in didn't load.
    return ok() ? instance->controller->createView (name) : nullptr;
}

IPlugViewContentScaleSupport* scaleSupport (IPlugView* view)
{
    // The caller releases what it gets, and must expect null from a view without scale support.
    return tamlohost::query<IPlugViewContentScaleSupport> (view, IPlugViewContentScaleSupport::iid);
}

juce::String describe (const ViewRect& r)
{
    return "(" + juce::String (r.left) + ", " + juce::String (r.top) + ", " + juce::String (r.right) + ", "
         + juce::String (r.bottom) + ")";
}
} // namespace rawview
