#include "updates/FeedFetch.h"

#include <atomic>
#include <memory>
#include <mutex>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <system_error>
 #include <thread>
#endif

namespace orvektamloupdates
{
namespace
{
constexpr int connectionTimeoutMs = 3000;
// From the start of the fetch to the end of the response headers, and from there to the end of
// the body. Each wait of the stream may be bounded by its timeouts, but not a peer that sends a
// byte now and then.
constexpr double responseDeadlineMs = 4000.0;
constexpr double bodyDeadlineMs = 5000.0;
constexpr int bodyLimit = 8192;

// JUCE 7's curl stream blocks until a read is filled or the body ends, so reads are
// kept small: otherwise a trickling server could hold the fetch far past the deadline.
constexpr int readChunkBytes = 256;

constexpr int watchIntervalMs = 20;
// How long a cut stream gets to return before the watcher stops waiting for it (Windows only:
// elsewhere the watcher joins the thread, which curl lets go at its next timer).
constexpr int cutGraceMs = 200;

const char* const requestHeaders = "Accept: application/json\r\nCache-Control: no-cache\r\n";

double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// One fetch, shared by the thread that runs it and the thread that watches it.
class Fetch
{
public:
    explicit Fetch (const juce::String& a) : address (a) {}

    // The stream the fetch reads now; false once the fetch was cut.
    bool hold (juce::WebInputStream* s)
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (s != nullptr && cutShort)
            return false;

        stream = s;
        return true;
    }

    // Cancels the stream held, if any, and any later one. Under the lock, so that the stream
    // cannot go meanwhile; cancel() only closes its handles and never waits for the reader.
    void cut()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        cutShort = true;

        if (stream != nullptr)
            stream->cancel();
    }

    bool wasCut() const noexcept { return cutShort; }

    const juce::String address;
    std::atomic<double> deadline { now() + responseDeadlineMs };   // of the current phase
    juce::WaitableEvent finished { true };

    // Written by the fetching thread before it signals finished.
    bool ok = false;
    juce::MemoryBlock body;

private:
    std::mutex mutex;
    juce::WebInputStream* stream = nullptr;
    std::atomic<bool> cutShort { false };
};

// False for a body over the limit, past the deadline, cut short or ended by an error.
bool readBody (juce::WebInputStream& stream, Fetch& fetch, double until)
{
    auto& body = fetch.body;
    body.setSize ((size_t) bodyLimit + 1, true);
    int total = 0;

    for (;;)
    {
        if (total > bodyLimit || fetch.wasCut())
            return false;

        if (now() > until)
            break;

        const auto space = bodyLimit + 1 - total;
        const auto got = stream.read (static_cast<char*> (body.getData()) + total, juce::jmin (space, readChunkBytes));

        if (got <= 0)
            break;

        total += got;
    }

    if (now() > until || stream.isError())
        return false;

    body.setSize ((size_t) total);
    return true;
}

bool fetchHere (Fetch& fetch)
{
    juce::WebInputStream stream (juce::URL (fetch.address), false);
    stream.withExtraHeaders (requestHeaders)
        .withConnectionTimeout (connectionTimeoutMs)
        .withNumRedirectsToFollow (0);

    if (! fetch.hold (&stream))
        return false;

    const juce::ScopeGuard released { [&fetch] { fetch.hold (nullptr); } };

    if (! stream.connect (nullptr) || stream.isError() || stream.getStatusCode() != 200)
        return false;

    const auto until = now() + bodyDeadlineMs;
    fetch.deadline = until;
    return readBody (stream, fetch, until);
}

void runFetch (Fetch& fetch)
{
    fetch.ok = fetchHere (fetch);
    fetch.finished.signal();
}

// Waits for the fetch, and cuts it once stop() says so or its deadline has passed; true when
// it has ended, by itself or within the grace after the cut.
bool watch (Fetch& fetch, const std::function<bool()>& stop)
{
    while (! fetch.finished.wait (watchIntervalMs))
    {
        if (stop() || now() > fetch.deadline.load())
        {
            fetch.cut();
            return fetch.finished.wait (cutGraceMs);
        }
    }
    return true;
}

#if JUCE_WINDOWS
struct FetchStart
{
    std::shared_ptr<Fetch> fetch;
    HMODULE module;
};

DWORD WINAPI fetchThread (void* parameter)
{
    auto* start = static_cast<FetchStart*> (parameter);
    const auto module = start->module;
    runFetch (*start->fetch);
    delete start;

    // The thread's reference kept this module loaded while the fetch ran, even after the host
    // let the plug-in go; dropping it may unload the module, so it is the thread's last act.
    FreeLibraryAndExitThread (module, 0);
}

// A fetch that a stalled peer holds may have to be left to itself: its thread owns a share of
// the fetch and a reference to this module, so neither goes while it runs.
bool startFetch (const std::shared_ptr<Fetch>& fetch)
{
    HMODULE module = nullptr;

    if (! GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                              reinterpret_cast<LPCWSTR> (reinterpret_cast<void*> (&fetchThread)), &module))
        return false;

    auto* start = new FetchStart { fetch, module };

    if (const auto thread = CreateThread (nullptr, 0, fetchThread, start, 0, nullptr))
    {
        CloseHandle (thread);
        return true;
    }

    delete start;
    FreeLibrary (module);
    return false;
}
#endif
} // namespace

bool fetchFeed (const juce::String& address, juce::MemoryBlock& body, const std::function<bool()>& stop)
{
    const auto fetch = std::make_shared<Fetch> (address);

   #if JUCE_WINDOWS
    if (! startFetch (fetch) || ! watch (*fetch, stop))
        return false;
   #else
    // A plug-in's code can go from under a thread here, so the fetch is always waited for.
    std::thread thread;

    try
    {
        thread = std::thread ([fetch] { runFetch (*fetch); });
    }
    catch (const std::system_error&)
    {
        return false;
    }

    watch (*fetch, stop);
    thread.join();
   #endif

    if (! fetch->ok)
        return false;

    body = std::move (fetch->body);
    return true;
}

} // namespace orvektamloupdates
