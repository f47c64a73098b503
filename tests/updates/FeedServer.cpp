/*
 * Starts a local feed server, or joins one already running, and reads its requests back for the
 * tests. The two sides meet in one folder: ready.json gives start() the ports and requests.jsonl
 * gives getRequests() the log. Call start() first, then beginSession(), and only then ask for
 * roots, as the session name goes into each root and later picks out the log lines.
 */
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

    // The time and a random number keep runs side by side out of each other's folders.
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

    // Port 0 lets the system choose a free port. Its number has to be read before close() gives it
    // back; 0 means that listening failed.
    if (! socket.createListener (0, "127.0.0.1"))
        return 0;

    const auto port = socket.getBoundPort();
    socket.close();
    return port;
}

bool FeedServer::start (const juce::File& where)
{
    const auto fixtureFolder = juce::SystemStats::getEnvironmentVariable ("TAMLO_TEST_FEED_SERVER_DIR", {});
    shared = fixtureFolder.isNotEmpty();
    folder = shared ? juce::File (fixtureFolder) : where;

    if (! shared)
    {
       #if JUCE_WINDOWS
        return false;   // no python to start here: the fixture's server is the only one
       #else
        const juce::StringArray command { TAMLO_TEST_PYTHON, TAMLO_TEST_FEED_SERVER,
                                          "--dir", folder.getFullPathName() };

        if (! process.start (command, 0))
            return false;
       #endif
    }

    const auto ready = folder.getChildFile ("ready.json");
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) startTimeoutMs;

    // The wait ends early if a server started here dies; the fixture's is no child of this
    // process, so only the time limit covers it. If the file never comes, the parse below yields
    // no ports and start() returns false.
    while (! ready.existsAsFile() && juce::Time::getMillisecondCounter() < until && (shared || process.isRunning()))
        juce::Thread::sleep (20);

    const auto info = juce::JSON::parse (ready.loadFileAsString());
    port = info.getProperty ("port", 0);
    roguePort = info.getProperty ("roguePort", 0);
    stallPorts = info.getProperty ("stallPorts", {});
    return port > 0 && roguePort > 0 && (int) stallPorts["tlssilent"] > 0 && (int) stallPorts["tlsdrip"] > 0
        && (int) stallPorts["tlsbrief"] > 0;
}

FeedServer::~FeedServer()
{
    if (shared)
        return;   // the fixture stops its server and keeps the folder

    if (process.isRunning())
        process.kill();

    // Lets the server end first, so that it no longer writes to the folder being deleted.
    process.waitForProcessToFinish (2000);
    folder.deleteRecursively();
}

void FeedServer::beginSession()
{
    session = "s" + juce::Uuid().toString();
}

juce::String FeedServer::rootFor (const juce::String& behaviour) const
{
    return "https://127.0.0.1:" + juce::String (port) + "/" + session + "/" + behaviour + "/";
}

juce::String FeedServer::rogueRootFor (const juce::String& behaviour) const
{
    return "https://127.0.0.1:" + juce::String (roguePort) + "/" + session + "/" + behaviour + "/";
}

juce::String FeedServer::stallingRootFor (const juce::String& handshake) const
{
    return "https://127.0.0.1:" + stallPorts[juce::Identifier (handshake)].toString() + "/" + session + "/newer/";
}

juce::Array<juce::var> FeedServer::getRequests() const
{
    juce::StringArray lines;
    lines.addLines (folder.getChildFile ("requests.jsonl").loadFileAsString());
    lines.removeEmptyStrings();

    const auto sessionFolder = "/" + session;
    juce::Array<juce::var> requests;

    for (const auto& line : lines)
    {
        // A line that is not JSON parses to an empty value, whose path is empty too, so it is
        // skipped below.
        auto request = juce::JSON::parse (line);
        const auto path = request["path"].toString();

        if (! path.startsWith (sessionFolder + "/"))
            continue;

        // The var refers to this object, so the shortened path shows in the request added below:
        // with session s1, /s1/newer/a becomes /newer/a.
        if (auto* object = request.getDynamicObject())
            object->setProperty ("path", path.substring (sessionFolder.length()));

        requests.add (request);
    }

    return requests;
}
}
