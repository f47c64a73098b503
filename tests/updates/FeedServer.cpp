#include "FeedServer.h"

namespace tamlotest
{
namespace
{
constexpr int startTimeoutMs = 20000;
}

juce::File makeTestFolder (const juce::String& name)
{
    auto base = juce::File (juce::SystemStats::getEnvironmentVariable ("TAMLO_TEST_OUTPUT", {}));

    if (base == juce::File())
        base = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tamlo-test-output");

    auto folder = base.getChildFile ("updates")
                      .getChildFile (name + "-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                                     + juce::String (juce::Random::getSystemRandom().nextInt (1000000)));
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

int findClosedPort()
{
    juce::StreamingSocket socket;

    if (! socket.createListener (0, "127.0.0.1"))
        return 0;

    const auto port = socket.getBoundPort();
    socket.close();
    return port;
}

bool FeedServer::start (const juce::File& where)
{
    folder = where;
    const juce::StringArray command { TAMLO_TEST_PYTHON, TAMLO_TEST_FEED_SERVER,
                                      "--dir", folder.getFullPathName() };

    if (! process.start (command, 0))
        return false;

    const auto ready = folder.getChildFile ("ready.json");
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) startTimeoutMs;

    while (! ready.existsAsFile() && juce::Time::getMillisecondCounter() < until && process.isRunning())
        juce::Thread::sleep (20);

    const auto info = juce::JSON::parse (ready.loadFileAsString());
    port = info.getProperty ("port", 0);
    roguePort = info.getProperty ("roguePort", 0);
    return port > 0 && roguePort > 0;
}

FeedServer::~FeedServer()
{
    if (process.isRunning())
        process.kill();

    process.waitForProcessToFinish (2000);
    folder.deleteRecursively();
}

juce::String FeedServer::rootFor (const juce::String& behaviour) const
{
    return "https://127.0.0.1:" + juce::String (port) + "/" + behaviour + "/";
}

juce::String FeedServer::rogueRootFor (const juce::String& behaviour) const
{
    return "https://127.0.0.1:" + juce::String (roguePort) + "/" + behaviour + "/";
}

juce::Array<juce::var> FeedServer::getRequests() const
{
    juce::StringArray lines;
    lines.addLines (folder.getChildFile ("requests.jsonl").loadFileAsString());
    lines.removeEmptyStrings();

    juce::Array<juce::var> requests;

    for (const auto& line : lines)
        requests.add (juce::JSON::parse (line));

    return requests;
}
}
