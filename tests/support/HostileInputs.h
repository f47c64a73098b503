#pragma once

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <sys/resource.h>
#endif

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tamlotest
{
// Runs a reader on a thread with a small stack, as a host's threads may have a megabyte or
// less: a reader that recurses per nesting level crashes the test program here instead of
// passing on the main thread's large stack. False when the thread did not finish in time.
inline bool runOnSmallStack (std::function<void()> work)
{
    struct Worker : juce::Thread
    {
        explicit Worker (std::function<void()> w) : juce::Thread ("small stack", 256 * 1024), job (std::move (w)) {}
        void run() override { job(); }
        std::function<void()> job;
    } worker (std::move (work));

    return worker.startThread() && worker.waitForThreadToExit (20000);
}

// Ends the test program when the work in its scope has not finished within the bound, so that a
// reader that hangs fails the run with a message instead of stalling it.
class Watchdog
{
public:
    Watchdog (std::string what, int seconds)
        : watcher ([this, what = std::move (what), seconds] {
              std::unique_lock<std::mutex> lock (mutex);
              if (! finished.wait_for (lock, std::chrono::seconds (seconds), [this] { return done; }))
              {
                  std::fprintf (stderr, "HUNG: %s did not finish within %d s\n", what.c_str(), seconds);
                  std::fflush (stderr);
                  std::_Exit (3);
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        finished.notify_all();
        watcher.join();
    }

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watcher;
};

// The hostile inputs kept with the fuzzers whose names match the wildcards (';' between
// several): name and bytes.
inline std::vector<std::pair<juce::String, std::string>> findingsMatching (const juce::String& wildcards)
{
    std::vector<std::pair<juce::String, std::string>> found;
   #if JUCE_WINDOWS
    const juce::File folder ("Z:" + juce::String (TAMLO_FUZZ_FINDINGS_DIR));   // Wine's drive for the build machine's root
   #else
    const juce::File folder (TAMLO_FUZZ_FINDINGS_DIR);
   #endif
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, wildcards))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        found.emplace_back (file.getFileName(), bytes.getSize() == 0 ? std::string()
                                                : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()));
    }
    return found;
}

// The same for the inputs whose names start with the prefix.
inline std::vector<std::pair<juce::String, std::string>> findingsStartingWith (const juce::String& prefix)
{
    return findingsMatching (prefix + "*");
}
#if ! JUCE_WINDOWS
// Runs work with the process file-size limit (which binds root too) at the given bytes, so that
// every longer write comes up short.
inline void withFileSizeLimit (rlim_t bytes, const std::function<void()>& work)
{
    rlimit old {};
    getrlimit (RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = bytes;
    setrlimit (RLIMIT_FSIZE, &small);
    work();
    setrlimit (RLIMIT_FSIZE, &old);
    std::signal (SIGXFSZ, oldHandler);
}
#endif
} // namespace tamlotest
