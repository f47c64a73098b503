#include "updates/Checker.h"
#include "updates/Feed.h"
#include "updates/FeedFetch.h"

#include "safeio/SafeFileWriter.h"
#include "safeio/SafeJson.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

namespace orvektamloupdates
{
namespace
{
const char* const disableVariable = "ORVEK_DISABLE_UPDATE_CHECKS";

// The file holds one flat object of 18 or 19 bytes.
constexpr size_t maxPreferencesBytes = 4096;
constexpr int maxPreferencesNesting = 4;

#if ! JUCE_WINDOWS
// A worker that is late to start is waited for this long when the checker goes.
constexpr int workerStartLimitMs = 10000;
#endif

// JUCE 7 has no ThreadPoolOptions; this is one worker with the default stack and priority.
std::unique_ptr<juce::ThreadPool> makeWorkerPool()
{
    // Every JUCE thread looks up the toolkit's per-thread record (a function-local static) when it
    // starts. Built here, before the pool, it is destroyed after the checker, so a worker that
    // starts only while the statics go still finds it; built first by a later thread it would be
    // freed before the checker stops its worker.
    juce::Thread::getCurrentThread();
    return std::make_unique<juce::ThreadPool> (1);
}

bool poolWantsExit()
{
    auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return job != nullptr && job->shouldExit();
}

#if JUCE_WINDOWS
// True while Windows ends the process and destroys the DLLs' statics: by then it has ended every
// other thread, wherever it was.
bool processIsEnding()
{
    using Query = BOOLEAN (WINAPI*)();
    const auto ntdll = GetModuleHandleW (L"ntdll.dll");
    const auto query = ntdll != nullptr ? reinterpret_cast<Query> (reinterpret_cast<void*> (GetProcAddress (ntdll, "RtlDllShutdownInProgress")))
                                        : nullptr;
    return query != nullptr && query() != 0;
}
#endif

} // namespace

juce::File getUpdatePreferencesFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Orvek")
        .getChildFile ("EQ Tamlo update preferences.json");
}

Checker::Options Checker::defaultOptions()
{
    return { orvektamloupdates::getSiteRoot(), getUpdatePreferencesFile(), [] { return juce::Time::getMillisecondCounterHiRes(); } };
}

Checker& Checker::instance()
{
    static Checker checker (defaultOptions());
    return checker;
}

Checker::Checker (Options o)
    : options (std::move (o)),
      pool (makeWorkerPool())
{
    pool->addJob ([this] { workerStarted.signal(); });
    loadPreferences();
}

Checker::~Checker()
{
   #if JUCE_WINDOWS
    // At process exit the pool's thread has been ended wherever it was: stopping the pool would
    // wait 5.5 s for a job that never ends and then "kill" the thread, and destroying a thread
    // ended in its wait for a job waits for ever. Nothing runs any more, so the pool is left.
    if (processIsEnding())
    {
        (void) pool.release();
        return;
    }
   #else
    // The pool gives its thread 500 ms to stop and then kills it, even one that has not started:
    // under load, or when the process ends soon after the first editor opened, that can be ours.
    // (Windows destroys a DLL's statics under the loader lock, where no thread can start, and at
    // process exit after ending every other thread, so there the wait could only stall.)
    workerStarted.wait (workerStartLimitMs);
   #endif

    // Removes queued jobs and waits for a running one before the fields go away; a running
    // check sees the pool going and cuts its fetch short.
    pool.reset();
}

bool readAutomaticPreference (const juce::File& file)
{
    const auto parsed = safeio::readOutsideJsonFile (file, maxPreferencesBytes, maxPreferencesNesting);

    if (auto* object = parsed.getDynamicObject())
    {
        const auto value = object->getProperty ("automatic");

        if (value.isBool())
            return static_cast<bool> (value);
    }
    return true;
}

bool writeAutomaticPreference (const juce::File& file, bool automatic)
{
    // A failed or short write keeps the old file: a truncated one would read as on.
    const juce::String text (automatic ? "{\"automatic\":true}" : "{\"automatic\":false}");
    return file.getParentDirectory().createDirectory().wasOk()
        && safeio::replaceFileContent (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void Checker::loadPreferences()
{
    automatic = readAutomaticPreference (options.preferencesFile);
}

Checker::Snapshot Checker::getSnapshot() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return { status, version, url, changeCount };
}

bool Checker::isAutomatic() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return automatic;
}

void Checker::setAutomatic (bool on)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        automatic = on;
        ++changeCount;
    }

    // Written outside the lock; a failed write leaves only the setting in memory.
    writeAutomaticPreference (options.preferencesFile, on);
}

void Checker::request (bool force)
{
    if (juce::SystemStats::getEnvironmentVariable (disableVariable, {}) == "1")
        return;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto now = options.clockMs();

        if (busy)
            return;

        if (! force)
        {
            if (! automatic)
                return;

            const auto interval = status == Status::failed ? retryIntervalMs : checkIntervalMs;

            if (lastCheckStartMs >= 0.0 && now - lastCheckStartMs < interval)
                return;
        }

        busy = true;
        lastCheckStartMs = now;
        status = Status::checking;
        ++changeCount;
    }

    pool->addJob ([this] { checkJob(); });
}

Checker::Snapshot Checker::runCheck() const
{
    Checker::Snapshot failed;
    failed.status = Status::failed;

    // The pool going (the checker's end) cuts the fetch short.
    juce::MemoryBlock body;

    if (! fetchFeed (getFeedAddress (options.siteRoot), body, poolWantsExit))
        return failed;

    return parseFeedBytes (body.getData(), body.getSize(), TAMLO_VERSION_STRING, options.siteRoot);
}

void Checker::checkJob()
{
    const auto result = runCheck();

    const std::lock_guard<std::mutex> lock (mutex);
    status = result.status;
    version = result.version;
    url = result.url;
    ++changeCount;
    busy = false;
}

} // namespace orvektamloupdates
