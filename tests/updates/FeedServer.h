#pragma once

#include <juce_core/juce_core.h>

namespace tamlotest
{
// The local HTTPS feed server (feed_server.py) on 127.0.0.1, owned by one test process.
class FeedServer
{
public:
    // Starts the server in the folder and waits (bounded) until it listens.
    bool start (const juce::File& folder);
    ~FeedServer();

    // The site root whose feed shows the named behaviour of the server.
    juce::String rootFor (const juce::String& behaviour) const;
    juce::String rogueRootFor (const juce::String& behaviour) const;
    juce::File getCaFile() const { return folder.getChildFile ("ca.pem"); }

    // Every request received so far, each {"method", "path", "headers"}.
    juce::Array<juce::var> getRequests() const;

private:
    juce::ChildProcess process;
    juce::File folder;
    int port = 0;
    int roguePort = 0;
};

// A fresh folder under the test output folder for this process.
juce::File makeTestFolder (const juce::String& name);

// A 127.0.0.1 port that was free a moment ago and has nobody listening.
int findClosedPort();
}
