/*
 * Turns the bytes of an update feed into a Checker snapshot that says whether the offered release
 * is newer than the running one. The parseFeed overloads lead to parseFeedBytes, which checks
 * size, JSON, the ready flag, the identity fields, both versions and the link in that order. The
 * first check that fails ends the parse with a failed snapshot. No state is kept between calls.
 */
#include "updates/Feed.h"

#include "safeio/SafeJson.h"

namespace orvektamloupdates
{
namespace
{
constexpr int maxFeedBytes = 8192;
constexpr int maxUrlLength = 512;

// Version and url stay empty, so when the checker copies this result, an offer found earlier is
// cleared.
Checker::Snapshot failedResult()
{
    Checker::Snapshot result;
    result.status = Checker::Status::failed;
    return result;
}

// The feed is one flat object; anything nested deeper than this is not a feed.
constexpr int maxFeedNesting = 16;

// The first differing part decides, compared as a number: 1.10.0 is newer than 1.9.9. Equal
// versions are not newer.
bool isNewer (const ParsedVersion& candidate, const ParsedVersion& running)
{
    for (int i = 0; i < 3; ++i)
        if (candidate.parts[i] != running.parts[i])
            return candidate.parts[i] > running.parts[i];

    return false;
}
} // namespace

juce::String getSiteRoot()
{
    return TAMLO_SITE_ROOT;
}

juce::String getFeedAddress (const juce::String& siteRoot)
{
    return siteRoot + "downloads/latest-tamlo.json";
}

juce::String getDownloadPrefix (const juce::String& siteRoot)
{
    return siteRoot + "downloads/";
}

ParsedVersion parseVersion (const juce::String& text)
{
    ParsedVersion version;
    const auto parts = juce::StringArray::fromTokens (text, ".", "");

    // Empty tokens are kept, so "1..2" passes this count and is refused below for its empty middle
    // part.
    if (parts.size() != 3)
        return version;

    for (int i = 0; i < 3; ++i)
    {
        const auto& part = parts[i];

        // Six digits at most keep each part within an int. A refusal here can leave earlier parts
        // filled in, so callers must test valid before using them.
        if (part.isEmpty() || part.length() > 6 || ! part.containsOnly ("0123456789"))
            return version;

        version.parts[i] = part.getIntValue();
    }

    version.valid = true;
    return version;
}

bool isAllowedDownloadUrl (const juce::String& url)
{
    return isAllowedDownloadUrl (url, getSiteRoot());
}

bool isAllowedDownloadUrl (const juce::String& url, const juce::String& siteRoot)
{
    const auto prefix = getDownloadPrefix (siteRoot);

    if (! url.startsWith (prefix) || url.length() > maxUrlLength)
        return false;

    if (url.containsAnyOf ("\r\n\t \\") || url.containsAnyOf ("?#%"))
        return false;

    // The allowed characters include no slash, so the file must sit directly in the downloads
    // folder: "a-1.2.3.zip" passes, "x/a.zip" does not.
    const auto rest = url.substring (prefix.length());

    return rest.isNotEmpty()
        && rest.endsWith (".zip")
        && ! rest.contains ("..")
        && rest.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.");
}

Checker::Snapshot parseFeed (const juce::String& reply, const juce::String& runningVersion)
{
    return parseFeed (reply, runningVersion, getSiteRoot());
}

Checker::Snapshot parseFeed (const juce::String& reply, const juce::String& runningVersion,
                             const juce::String& siteRoot)
{
    return parseFeedBytes (reply.toRawUTF8(), reply.getNumBytesAsUTF8(), runningVersion, siteRoot);
}

Checker::Snapshot parseFeedBytes (const void* reply, size_t size, const juce::String& runningVersion,
                                  const juce::String& siteRoot)
{
    if (size > (size_t) maxFeedBytes)
        return failedResult();

    const auto parsed = safeio::parseOutsideJson (reply, size, maxFeedNesting);
    // A raw pointer into the object that parsed holds, so parsed must stay in scope while feed is
    // used. It is null for an array, a plain value or failed parsing.
    auto* feed = parsed.getDynamicObject();

    if (feed == nullptr)
        return failedResult();

    const auto ready = feed->getProperty ("ready");

    // Only the JSON boolean true passes; the string "true" or the number 1 fails.
    if (! ready.isBool() || ! static_cast<bool> (ready))
        return failedResult();

    if (feed->getProperty ("product").toString() != "orvek_eq_tamlo"
        || feed->getProperty ("platform").toString() != "windows-x64"
        || feed->getProperty ("channel").toString() != "stable")
        return failedResult();

    const auto versionValue = feed->getProperty ("version");
    const auto urlValue = feed->getProperty ("url");

    if (! versionValue.isString() || ! urlValue.isString())
        return failedResult();

    const auto feedVersion = parseVersion (versionValue.toString());
    const auto running = parseVersion (runningVersion);

    if (! feedVersion.valid || ! running.valid)
        return failedResult();

    // Checked before the versions are compared, so a refused link gives failed even when the feed
    // offers nothing newer.
    if (! isAllowedDownloadUrl (urlValue.toString(), siteRoot))
        return failedResult();

    Checker::Snapshot result;
    result.version = versionValue.toString();

    // The url is filled in only for a newer release. Running 1.3.0 against a feed at 1.2.9 gives
    // upToDate, with version "1.2.9" and no url.
    if (isNewer (feedVersion, running))
    {
        result.status = Checker::Status::updateAvailable;
        result.url = urlValue.toString();
    }
    else
    {
        result.status = Checker::Status::upToDate;
    }

    return result;
}

} // namespace orvektamloupdates
