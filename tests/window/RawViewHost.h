#pragma once

#include "RawHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// A bare VST3 host of the built module's editor: the raw IPlugView in a parent window of its own
// (a Win32 window on Windows, an X window on Linux), and a frame whose answer to resizeView a
// test chooses, the way a host's own window rules would answer.
namespace rawview
{
using Steinberg::ViewRect;

// How the host's window answers the plug-in's resizeView; whatever it answers, it then calls
// onSize with that size, as hosts do.
enum class Answer
{
    asked,    // the size asked for
    rounded,  // rounded up to the host's grid of 16 pixels
    capped,   // no larger than 1000 x 650
    alwaysSmall, // 400 x 300 whatever is asked
    refused   // kResultFalse, no onSize
};

// The parent window: where it is on the screen and its client size.
class ParentWindow
{
public:
    ParentWindow();
    ~ParentWindow();
    void* nativeHandle() const;
    const char* platformType() const;
    void setClientSize (int width, int height);
    juce::Rectangle<int> screenArea() const;

private:
    struct Native;
    std::unique_ptr<Native> native;
};

// The host's frame, with the Linux run loop the toolkit's Linux wrapper needs (it services its
// descriptors through the host's loop, here the test's own message loop). Frames made with
// another frame give that one's loop, as hosts with one loop for every window do.
class Frame : public Steinberg::IPlugFrame
#if ! JUCE_WINDOWS
            , public Steinberg::Linux::IRunLoop
#endif
{
public:
    explicit Frame (ParentWindow&, Frame* loopOf = nullptr);
    ~Frame();

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView*, ViewRect*) override;
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

#if ! JUCE_WINDOWS
    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler*, Steinberg::Linux::FileDescriptor) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler*) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler*, Steinberg::Linux::TimerInterval) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler*) override;
#endif

    Answer answer = Answer::asked;
    // resizeView calls since the count was last cleared; past the limit, or nested deeper than
    // the depth limit, the frame refuses and notes it, so a ping-pong ends here and fails the test.
    int calls = 0;
    bool overrun = false;
    static constexpr int callLimit = 64, depthLimit = 8;
    ViewRect lastAnswer {};

private:
    ParentWindow& parent;
    Frame* loopOwner;
    int depth = 0;
    struct Loop;
    std::unique_ptr<Loop> loop;
};

// Ends the process when an armed step outlasts its time: a hang is a failure, never a stuck run.
class Watchdog
{
public:
    Watchdog();
    ~Watchdog();
    void arm (const std::string& step, int seconds);
    void disarm();

private:
    std::mutex lock;
    std::condition_variable changed;
    std::string step;
    int64_t deadline = 0; // 0: disarmed
    bool ending = false;
    std::thread thread;
};

// The process's resident memory now and at its peak, in bytes.
int64_t residentBytes();
int64_t peakResidentBytes();

// The plug-in's component and controller, initialised and connected as a host does it.
class Plugin
{
public:
    Plugin();
    ~Plugin();
    bool ok() const { return instance != nullptr && instance->ok(); }
    const std::string& error() const { return failure; }
    Steinberg::IPlugView* createView (const char* name);
    // The component's state as a host would save it now.
    std::string state() { return ok() ? instance->saveState() : std::string(); }
    // Terminates and releases the component and controller; the module stays loaded.
    void close() { instance = nullptr; }

private:
    std::unique_ptr<tamlohost::PluginModule> module;
    std::unique_ptr<tamlohost::RawInstance> instance;
    std::string failure;
};

// The content scale interface of a view, or null.
Steinberg::IPlugViewContentScaleSupport* scaleSupport (Steinberg::IPlugView*);

juce::String describe (const ViewRect&);
} // namespace rawview
