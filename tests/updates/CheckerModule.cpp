// A DLL that holds an update checker as the plug-in does, a static of the module, for
// CheckerModuleHost.cpp. Windows destroys a DLL's statics when the host lets the module go, under
// the loader lock, or at process exit, after it has ended every other thread.

#include "FeedServer.h"
#include "updates/Checker.h"

#include <cstdio>
#include <memory>

using namespace orvektamloupdates;

namespace
{
// JUCE writes "killing thread by force" to the current logger; the host's output is the test's.
struct PrintingLogger final : juce::Logger
{
    ~PrintingLogger() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        std::fprintf (stderr, "checker module: %s\n", message.toRawUTF8());
        std::fflush (stderr);
    }
};

juce::String rootFor (const juce::String& where)
{
    if (where == "closed")
        return "https://127.0.0.1:" + juce::String (tamlotest::findClosedPort()) + "/newer/";

    tamlotest::FeedServer server;   // the fixture's, named by TAMLO_TEST_FEED_SERVER_DIR

    if (! server.start ({}))
        return {};

    server.beginSession();
    return server.stallingRootFor (where);
}

Checker* checker = nullptr;
} // namespace

// Starts one check against "closed" (a port nobody listens on) or a stalling handshake port
// ("tlssilent", "tlsbrief"); false when the fixture's server is not there.
extern "C" __declspec (dllexport) bool tamloStartCheck (const char* where)
{
    // Built before the checker, so destroyed after it.
    static PrintingLogger logger;
    juce::Logger::setCurrentLogger (&logger);

    const auto root = rootFor (where);

    if (root.isEmpty())
        return false;

    const auto folder = tamlotest::makeTestFolder ("module");
    static Checker moduleChecker (Checker::Options { root, folder.getChildFile ("prefs.json"),
                                                     [] { return juce::Time::getMillisecondCounterHiRes(); } });
    checker = &moduleChecker;
    checker->request (true);
    return checker->getSnapshot().status == Checker::Status::checking;
}

extern "C" __declspec (dllexport) bool tamloIsChecking()
{
    return checker != nullptr && checker->getSnapshot().status == Checker::Status::checking;
}
