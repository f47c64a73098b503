#include "FeedServer.h"
#include "TestTrust.h"
#include "updates/Checker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

using namespace orvektamloupdates;
using Status = Checker::Status;

namespace
{
constexpr double hourMs = 3600000.0;

// A null value unsets the variable. On Windows an empty value does so too.
void setEnvironment (const char* name, const char* value)
{
   #if JUCE_WINDOWS
    _putenv_s (name, value == nullptr ? "" : value);
   #else
    if (value == nullptr)
        unsetenv (name);
    else
        setenv (name, value, 1);
   #endif
}

// One server per test program (on Linux ctest runs each test in its own process); each test
// has a session of its own on it.
class UpdateCheckerNetwork : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new tamlotest::FeedServer();
        serverStarted = server->start (tamlotest::makeTestFolder ("server"))
                        && tamlotest::trustTestCa (server->getCaFile());
       #if JUCE_WINDOWS
        if (serverStarted)
            waitForATrustedConnection();
       #endif
    }

   #if JUCE_WINDOWS
    // In a Wine prefix made moments before, while the run's other Wine programs start, every
    // check of a program has been seen to fail at once with no request reaching the server;
    // run again, all passed. So before the tests, wait (bounded) until one HTTPS request of
    // this program gets through, trusting the CA again between tries. It runs in a session of
    // its own, which no test sees; should it never get through, the tests report what fails.
    static void waitForATrustedConnection()
    {
        server->beginSession();
        const juce::URL url (server->rootFor ("newer") + "downloads/latest-tamlo.json");

        for (int attempt = 0; attempt < 40; ++attempt)
        {
            int status = 0;
            const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                     .withConnectionTimeoutMs (2000)
                                     .withStatusCode (&status);
            if (url.createInputStream (options) != nullptr && status == 200)
                return;
            juce::Thread::sleep (250);
            tamlotest::trustTestCa (server->getCaFile());
        }
    }
   #endif

    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp() makes googletest skip the test body, so no test goes on to
        // use a server that is not running.
        ASSERT_TRUE (serverStarted) << "the local HTTPS feed server did not start, or its CA is not trusted";
        server->beginSession();
        // Clears a value inherited from the shell or left by an earlier test, which could turn the
        // checks off.
        setEnvironment ("ORVEK_DISABLE_UPDATE_CHECKS", nullptr);
        preferences = tamlotest::makeTestFolder ("prefs").getChildFile ("prefs.json");
    }

    std::unique_ptr<Checker> makeChecker (const juce::String& root)
    {
        // The clock callback captures the fixture, so the checker must not outlive the test; the
        // tests hold it in a local variable.
        return std::make_unique<Checker> (Checker::Options { root, preferences, [this] { return clockMs.load(); } });
    }

    // Waits, bounded, until the running check has stored its result.
    static Checker::Snapshot waitForResult (const Checker& checker, int timeoutMs = 20000)
    {
        // The time limit uses the real clock, because clockMs moves only when a test changes it.
        // On a timeout the snapshot returned still says checking, which fails the caller's
        // comparison.
        const auto until = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        while (checker.getSnapshot().status == Status::checking && juce::Time::getMillisecondCounterHiRes() < until)
            juce::Thread::sleep (10);

        return checker.getSnapshot();
    }

    // A completed check; the snapshot after it.
    Checker::Snapshot checkOnce (Checker& checker, bool force)
    {
        // request() has to set checking before it returns: otherwise waitForResult() would stop at
        // once and hand back the previous result.
        checker.request (force);
        EXPECT_EQ (checker.getSnapshot().status, Status::checking);
        return waitForResult (checker);
    }

    static tamlotest::FeedServer* server;
    static bool serverStarted;
    // Fake time in milliseconds. It stands still during a check, so a check starts and ends at the
    // same clock value.
    std::atomic<double> clockMs { 1000.0 };
    juce::File preferences;
};

tamlotest::FeedServer* UpdateCheckerNetwork::server = nullptr;
bool UpdateCheckerNetwork::serverStarted = false;

// One row of the outcome table: where the checker is pointed and the snapshot it must end with.
// For closed the behaviour is not used, as the root is fixed.
struct OutcomeCase
{
    const char* name;
    const char* behaviour;
    enum Where { good, rogue, closed } where;
    Status status;
    const char* version;
    bool hasUrl;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// OutcomeCase; without it a failure would print the raw bytes of the struct.
void PrintTo (const OutcomeCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateCheckerOutcome : public UpdateCheckerNetwork,
                             public ::testing::WithParamInterface<OutcomeCase>
{
};

TEST_P (UpdateCheckerOutcome, ResultOfOneCheck)
{
    const auto& c = GetParam();
    juce::String root;

    if (c.where == OutcomeCase::good)
        root = server->rootFor (c.behaviour);
    else if (c.where == OutcomeCase::rogue)
        root = server->rogueRootFor (c.behaviour);
    else
        root = "https://127.0.0.1:" + juce::String (tamlotest::findClosedPort()) + "/newer/";

    auto checker = makeChecker (root);
    // Each case has a new checker and makes one forced check, so no earlier result can affect it.
    const auto result = checkOnce (*checker, true);

    EXPECT_EQ (result.status, c.status);
    EXPECT_EQ (result.version, c.version);
    // Only an offered update carries an address, built on the same root. An up-to-date result
    // still names the feed's version, such as 1.0.9, but has no address.
    EXPECT_EQ (result.url, c.hasUrl ? root + "downloads/Update-1.0.13.zip" : juce::String());
    // The count goes from 0 to 1 when the check starts and to 2 when its result is stored, for
    // failures as well.
    EXPECT_EQ (result.changeCount, 2);
}

// Every refused case serves a feed that would otherwise offer 1.0.13.
INSTANTIATE_TEST_SUITE_P (Cases, UpdateCheckerOutcome, ::testing::Values (
    OutcomeCase { "Newer", "newer", OutcomeCase::good, Status::updateAvailable, "1.0.13", true },
    OutcomeCase { "Equal", "equal", OutcomeCase::good, Status::upToDate, "1.0.12", false },
    OutcomeCase { "Older", "older", OutcomeCase::good, Status::upToDate, "1.0.9", false },
    OutcomeCase { "Exactly8192Bytes", "size8192", OutcomeCase::good, Status::updateAvailable, "1.0.13", true },
    OutcomeCase { "Over8192Bytes", "size8193", OutcomeCase::good, Status::failed, "", false },
    OutcomeCase { "MovedPermanently", "moved301", OutcomeCase::good, Status::failed, "", false },
    OutcomeCase { "Found", "moved302", OutcomeCase::good, Status::failed, "", false },
    OutcomeCase { "NotFound", "missing", OutcomeCase::good, Status::failed, "", false },
    OutcomeCase { "InvalidUtf8", "badutf8", OutcomeCase::good, Status::failed, "", false },
    OutcomeCase { "OverlongNumber", "hugenumber", OutcomeCase::good, Status::failed, "", false },
    OutcomeCase { "UntrustedCertificate", "newer", OutcomeCase::rogue, Status::failed, "", false },
    OutcomeCase { "ClosedPort", "newer", OutcomeCase::closed, Status::failed, "", false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (UpdateCheckerNetwork, TricklingBodyFailsAtTheDeadline)
{
    auto checker = makeChecker (server->rootFor ("trickle"));
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto result = checkOnce (*checker, true);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_EQ (result.status, Status::failed);
    EXPECT_TRUE (result.version.isEmpty());
    // The whole body takes 12 s to arrive: only the 5 s deadline ends the check this early.
    EXPECT_GE (elapsed, 5000.0);
    // Ten seconds leaves room for a slow machine and is still below the 12 s of the full body.
    EXPECT_LT (elapsed, 10000.0);
}

TEST_F (UpdateCheckerNetwork, SendsTheFeedRequest)
{
    auto checker = makeChecker (server->rootFor ("newer"));
    ASSERT_EQ (checkOnce (*checker, true).status, Status::updateAvailable);

    const auto requests = server->getRequests();
    // Fatal, because the next line takes the first element and needs it to exist.
    ASSERT_EQ (requests.size(), 1);
    const auto& request = requests.getReference (0);
    EXPECT_EQ (request["method"].toString(), "GET");
    EXPECT_EQ (request["path"].toString(), "/newer/downloads/latest-tamlo.json");
    EXPECT_EQ (request["headers"]["Accept"].toString(), "application/json");
    EXPECT_EQ (request["headers"]["Cache-Control"].toString(), "no-cache");
}

TEST_F (UpdateCheckerNetwork, TwoRequestsStartOneCheck)
{
    // The slow answer keeps the first check running while the second request arrives.
    auto checker = makeChecker (server->rootFor ("slow"));   // answers after 1.5 s
    checker->request (false);
    checker->request (true);   // busy wins even over force

    const auto during = checker->getSnapshot();
    EXPECT_EQ (during.status, Status::checking);
    // Only the first request changed the snapshot. The second is dropped and not queued, so the
    // count ends at 2 and the server sees one request.
    EXPECT_EQ (during.changeCount, 1);
    EXPECT_TRUE (during.version.isEmpty());

    EXPECT_EQ (waitForResult (*checker).status, Status::updateAvailable);
    EXPECT_EQ (checker->getSnapshot().changeCount, 2);
    EXPECT_EQ (server->getRequests().size(), 1);
}

TEST_F (UpdateCheckerNetwork, PreviousResultStaysVisibleWhileChecking)
{
    auto checker = makeChecker (server->rootFor ("slow"));
    ASSERT_EQ (checkOnce (*checker, true).status, Status::updateAvailable);

    // The answer takes 1.5 s, which leaves time to look at the snapshot while the second check
    // runs.
    checker->request (true);
    const auto during = checker->getSnapshot();
    EXPECT_EQ (during.status, Status::checking);
    EXPECT_EQ (during.version, "1.0.13");
    EXPECT_EQ (during.url, server->rootFor ("slow") + "downloads/Update-1.0.13.zip");
    // Lets the second check finish before the checker is destroyed; its result does not matter
    // here.
    waitForResult (*checker);
}

TEST_F (UpdateCheckerNetwork, AutomaticChecksWaitADayAfterSuccess)
{
    auto checker = makeChecker (server->rootFor ("equal"));
    ASSERT_EQ (checkOnce (*checker, false).status, Status::upToDate);   // first one in the process
    const auto count = checker->getSnapshot().changeCount;

    // The first check ran at 1000 ms, so 23 hours later an automatic request is still an hour
    // early and must change nothing.
    clockMs = clockMs + 23.0 * hourMs;
    checker->request (false);
    EXPECT_EQ (checker->getSnapshot().changeCount, count);
    EXPECT_EQ (checker->getSnapshot().status, Status::upToDate);

    // Forced runs at once, and restarts the day from its own start.
    EXPECT_EQ (checkOnce (*checker, true).status, Status::upToDate);
    // Now 47 hours less 1 ms after the first check, but 1 ms short of a day after the forced one.
    // A wait still counted from the first check would let this request through.
    clockMs = clockMs + 24.0 * hourMs - 1.0;
    checker->request (false);
    EXPECT_NE (checker->getSnapshot().status, Status::checking);

    // Exactly 24 hours after the forced check is enough: the limit itself counts as due.
    clockMs = clockMs + 1.0;
    EXPECT_EQ (checkOnce (*checker, false).status, Status::upToDate);
    // The first automatic check, the forced one and the last automatic one; the two early requests
    // sent nothing.
    EXPECT_EQ (server->getRequests().size(), 3);
}

TEST_F (UpdateCheckerNetwork, AutomaticChecksRetryAnHourAfterFailure)
{
    auto checker = makeChecker (server->rootFor ("missing"));
    ASSERT_EQ (checkOnce (*checker, false).status, Status::failed);

    // With the failure at 1000 ms the retry is due at 3601000 ms; this stops at 3600999.
    clockMs = clockMs + hourMs - 1.0;
    checker->request (false);
    EXPECT_EQ (checker->getSnapshot().status, Status::failed);

    clockMs = clockMs + 1.0;
    EXPECT_EQ (checkOnce (*checker, false).status, Status::failed);
    EXPECT_EQ (server->getRequests().size(), 2);
}

TEST_F (UpdateCheckerNetwork, AutomaticOffLeavesOnlyForcedChecks)
{
    auto checker = makeChecker (server->rootFor ("newer"));
    checker->setAutomatic (false);
    // Read after setAutomatic(), so the comparison below covers the refused request alone.
    const auto count = checker->getSnapshot().changeCount;

    checker->request (false);
    EXPECT_EQ (checker->getSnapshot().status, Status::idle);
    EXPECT_EQ (checker->getSnapshot().changeCount, count);

    EXPECT_EQ (checkOnce (*checker, true).status, Status::updateAvailable);
}

TEST_F (UpdateCheckerNetwork, EnvironmentVariableDisablesOnlyWithExactlyOne)
{
    setEnvironment ("ORVEK_DISABLE_UPDATE_CHECKS", "1");
    {
        auto checker = makeChecker (server->rootFor ("newer"));
        checker->request (false);
        checker->request (true);
        const auto snap = checker->getSnapshot();
        EXPECT_EQ (snap.status, Status::idle);
        EXPECT_EQ (snap.changeCount, 0);
    }

    for (const auto* value : { "true", "01", "" })
    {
        SCOPED_TRACE (value);
        setEnvironment ("ORVEK_DISABLE_UPDATE_CHECKS", value);
        auto checker = makeChecker (server->rootFor ("newer"));
        EXPECT_EQ (checkOnce (*checker, false).status, Status::updateAvailable);
    }

    EXPECT_EQ (server->getRequests().size(), 3);
}

// Peers that stall before the body: each check must still end as failed within the checker's
// limits, and a checker destroyed (the plug-in unloaded) while one is stuck must return
// promptly without the pool killing its thread.
// The longest stall is complete headers and then no body: the 5 s body deadline and the cut.
constexpr double stalledCheckLimitMs = 7000.0;
// curl's stream returns from a cut at its next timer: during a silent handshake, the end of
// the 3 s connection timeout.
constexpr double unloadLimitMs = 3500.0;
constexpr int stuckForMs = 1000;

struct StallCase
{
    const char* name;
    const char* where;
    bool handshake;   // a stalling port rather than a behaviour of the feed server
};

void PrintTo (const StallCase& c, std::ostream* os)
{
    *os << c.name;
}

// JUCE writes this line before it kills a thread that would not stop.
struct ForcedKillWatch final : juce::Logger
{
    ForcedKillWatch() { juce::Logger::setCurrentLogger (this); }
    ~ForcedKillWatch() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        if (message.contains ("killing thread"))
            killed = true;
    }

    std::atomic<bool> killed { false };
};

class UpdateCheckerStall : public UpdateCheckerNetwork,
                           public ::testing::WithParamInterface<StallCase>
{
protected:
    juce::String stallRoot() const
    {
        const auto& c = GetParam();
        return c.handshake ? server->stallingRootFor (c.where) : server->rootFor (c.where);
    }
};

TEST_P (UpdateCheckerStall, CheckFailsWithinTheLimits)
{
    auto checker = makeChecker (stallRoot());
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto result = checkOnce (*checker, true);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_EQ (result.status, Status::failed);
    EXPECT_TRUE (result.version.isEmpty());
    EXPECT_LT (elapsed, stalledCheckLimitMs);
}

TEST_P (UpdateCheckerStall, DestroyedMidCheckReturnsPromptly)
{
    ForcedKillWatch watch;
    auto checker = makeChecker (stallRoot());
    checker->request (true);
    juce::Thread::sleep (stuckForMs);
    ASSERT_EQ (checker->getSnapshot().status, Status::checking);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    checker.reset();
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_LT (elapsed, unloadLimitMs);
    EXPECT_FALSE (watch.killed.load());
}

INSTANTIATE_TEST_SUITE_P (Cases, UpdateCheckerStall, ::testing::Values (
    StallCase { "SilentHandshake", "tlssilent", true },
    StallCase { "DrippedHandshake", "tlsdrip", true },
    StallCase { "NoStatusLine", "silent", false },
    StallCase { "DrippedHeaders", "headerdrip", false },
    StallCase { "NoBody", "nobody", false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
