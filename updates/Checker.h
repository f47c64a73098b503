#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>

namespace orvektamloupdates
{

// Finds out on a background thread whether the maker's site offers a newer release.
// One instance serves the whole process; it never throws and never logs.
class Checker
{
public:
    enum class Status : int
    {
        idle = 0,
        checking = 1,
        upToDate = 2,
        updateAvailable = 3,
        failed = 4
    };

    struct Snapshot
    {
        Status status = Status::idle;
        juce::String version;
        juce::String url;
        int changeCount = 0;
    };

    // What a checker depends on, so that tests can point it at a local server, a
    // private preferences file and a clock they drive.
    struct Options
    {
        juce::String siteRoot;              // an https address ending in "/"
        juce::File preferencesFile;
        std::function<double()> clockMs;    // same scale as Time::getMillisecondCounterHiRes
    };

    // The build's site root, the user's preferences file and the real clock.
    static Options defaultOptions();

    static Checker& instance();

    explicit Checker (Options options);
    ~Checker();

    Snapshot getSnapshot() const;
    bool isAutomatic() const;
    void setAutomatic (bool on);
    void request (bool force);

    const juce::String& getSiteRoot() const noexcept { return options.siteRoot; }

    static constexpr double checkIntervalMs = 86400000.0;
    static constexpr double retryIntervalMs = 3600000.0;

private:
    void checkJob();
    Snapshot runCheck() const;
    void loadPreferences();

    const Options options;

    mutable std::mutex mutex;
    Status status = Status::idle;
    juce::String version;
    juce::String url;
    int changeCount = 0;
    bool automatic = true;
    bool busy = false;
    double lastCheckStartMs = -1.0;

    // Set by the pool's first job, once its thread runs.
    juce::WaitableEvent workerStarted { true };

    // Declared last so that it is destroyed first: a running job still sees the fields.
    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_NON_COPYABLE (Checker)
};

// "EQ Tamlo update preferences.json" in the folder "Orvek" of the user's application data.
juce::File getUpdatePreferencesFile();

// What an update preferences file says: false only for an object whose "automatic" is the JSON
// boolean false; a missing, unreadable or unsafe file means true.
bool readAutomaticPreference (const juce::File& file);

// Writes the file's whole text, creating its folder; false when that failed and the old file
// (if any) was kept.
bool writeAutomaticPreference (const juce::File& file, bool automatic);

} // namespace orvektamloupdates
