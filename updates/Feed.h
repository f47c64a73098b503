#pragma once

#include "updates/Checker.h"

namespace orvektamloupdates
{

struct ParsedVersion
{
    int parts[3] {};
    bool valid = false;
};

// The maker's site root, fixed at build time.
juce::String getSiteRoot();

juce::String getFeedAddress (const juce::String& siteRoot);
juce::String getDownloadPrefix (const juce::String& siteRoot);

ParsedVersion parseVersion (const juce::String& text);

// The download-link test against the build's site root, or against another root.
bool isAllowedDownloadUrl (const juce::String& url);
bool isAllowedDownloadUrl (const juce::String& url, const juce::String& siteRoot);

// Accepts a feed only when every field is exactly as expected; anything else is failed.
Checker::Snapshot parseFeed (const juce::String& reply, const juce::String& runningVersion);
Checker::Snapshot parseFeed (const juce::String& reply, const juce::String& runningVersion,
                             const juce::String& siteRoot);

// The same rules for the reply's bytes as they came: text that is not valid UTF-8 fails.
Checker::Snapshot parseFeedBytes (const void* reply, size_t size, const juce::String& runningVersion,
                                  const juce::String& siteRoot);

} // namespace orvektamloupdates
