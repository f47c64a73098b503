#pragma once

#include <juce_core/juce_core.h>

namespace tamlotest
{
// The local HTTPS feed server (feed_server.py) on 127.0.0.1. A test process starts its own;
// where it cannot start the build machine's python (the Windows tests under Wine), a ctest
// fixture runs one for the whole program and names its folder in TAMLO_TEST_FEED_SERVER_DIR.
class FeedServer
{
public:
    // Starts the server in the folder, or joins the fixture's, and waits (bounded) until it listens.
    bool start (const juce::File& folder);
    ~FeedServer();

    // A fresh session: the roots below and getRequests() see this test's requests only.
    void beginSession();

    // The site root whose feed shows the named behaviour of the server.
    juce::String rootFor (const juce::String& behaviour) const;
    juce::String rogueRootFor (const juce::String& behaviour) const;
    // A root on a port whose TLS handshake stalls: "tlssilent" never answers the client's
    // hello, "tlsdrip" answers one byte a second, "tlsbrief" closes the connection after 2 s.
    juce::String stallingRootFor (const juce::String& handshake) const;
    juce::File getCaFile() const { return folder.getChildFile ("ca.pem"); }

    // Every request of this session so far, each {"method", "path", "headers"}, the path
    // without the session folder.
    juce::Array<juce::var> getRequests() const;

private:
    juce::ChildProcess process;
    juce::File folder;
    bool shared = false;
    juce::String session;
    int port = 0;
    int roguePort = 0;
    juce::var stallPorts;
};

// A fresh folder under the test output folder for this process.
juce::File makeTestFolder (const juce::String& name);

// A 127.0.0.1 port that was free a moment ago and has nobody listening.
int findClosedPort();
}
