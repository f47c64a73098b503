/*
 * Runs tables of cases through the version, download link and feed rules and compares each outcome
 * with the expected one. makeFeed supplies a valid feed that offers 1.0.13 to a running 1.0.12,
 * and the cases change its members to break a rule. Other tests probe the limits on size, nesting
 * and number length. Replies meant to overwhelm a parser go through runOnSmallStack, with the
 * status first set to checking so that a call that never ran cannot pass as failed.
 */
#include "updates/Feed.h"

#include "support/HostileInputs.h"

#include <gtest/gtest.h>

#include <map>

using namespace orvektamloupdates;
using Status = Checker::Status;

namespace
{
const juce::String root = "https://veskaro-diraduz.example/";
// Built from root, so it must stay below it: objects in one source file are initialised in the
// order they are defined.
const juce::String prefix = root + "downloads/";

struct VersionCase
{
    const char* text;
    bool valid;
    int major = 0, minor = 0, patch = 0;
};

// Parts are read as numbers, so 01.002.000003 has to give 1, 2 and 3. The rows put the limit at
// six digits a part: 999999 passes and 1234567 does not. Signs, spaces, empty parts and two or
// four parts make the text invalid.
TEST (UpdateFeedRules, VersionRule)
{
    const VersionCase cases[] = {
        { "1.0.12", true, 1, 0, 12 },
        { "01.002.000003", true, 1, 2, 3 },
        { "999999.0.0", true, 999999, 0, 0 },
        { "0.0.0", true, 0, 0, 0 },
        { "1.1", false },
        { "1.0.12.1", false },
        { "1.0.x", false },
        { "1.0.1234567", false },
        { "", false },
        { "1..2", false },
        { ".1.2", false },
        { "1.2.", false },
        { " 1.2.3", false },
        { "1.2.3 ", false },
        { "-1.2.3", false },
        { "+1.2.3", false },
        { "1.2.3a", false },
        { "1,2,3", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto v = parseVersion (c.text);
        EXPECT_EQ (v.valid, c.valid);

        if (c.valid)
        {
            EXPECT_EQ (v.parts[0], c.major);
            EXPECT_EQ (v.parts[1], c.minor);
            EXPECT_EQ (v.parts[2], c.patch);
        }
    }
}

TEST (UpdateFeedRules, DownloadLinkTest)
{
    // Pads the name until the whole link has the given length. The prefix has 42 characters, so
    // 512 takes 466 letters plus the four characters of .zip.
    const auto longName = [] (int totalLength)
    {
        return prefix + juce::String::repeatedString ("a", totalLength - prefix.length() - 4) + ".zip";
    };

    // A link has to be the exact prefix, a name and a lower-case .zip, at most 512 characters in
    // total. Letter case counts in the scheme and the folder too. A name of .zip alone passes
    // while ..zip does not. The row whose host goes on after .example catches a check that ignores
    // where the host ends.
    const std::pair<juce::String, bool> cases[] = {
        { prefix + "Update-1.0.13.zip", true },
        { prefix + ".zip", true },
        { prefix + "a_b-C9.zip", true },
        { longName (512), true },
        { longName (513), false },
        { prefix, false },
        { "", false },
        { prefix + "Update.zip?x=1", false },
        { prefix + "Update%20A.zip", false },
        { prefix + "Update#a.zip", false },
        { prefix + "Update.ZIP", false },
        { prefix + "Update.zip.exe", false },
        { prefix + "sub/Update.zip", false },
        { prefix + "Update..zip", false },
        { prefix + "..zip", false },
        { prefix + "Up date.zip", false },
        { prefix + "Up\tdate.zip", false },
        { prefix + "Up\rdate.zip", false },
        { prefix + "Up\ndate.zip", false },
        { prefix + "Up\\date.zip", false },
        { prefix + "@evil.zip", false },
        { prefix + juce::String (juce::CharPointer_UTF8 ("\xc3\x9cpdate.zip")), false },
        { "http://veskaro-diraduz.example/downloads/Update.zip", false },
        { "HTTPS://veskaro-diraduz.example/downloads/Update.zip", false },
        { "https://veskaro-diraduz.example.evil/downloads/Update.zip", false },
        { root + "Update.zip", false },
        { root + "Downloads/Update.zip", false },
    };

    for (const auto& [url, allowed] : cases)
    {
        SCOPED_TRACE (url.quoted().toStdString());
        EXPECT_EQ (isAllowedDownloadUrl (url, root), allowed);
    }
}

TEST (UpdateFeedRules, AddressesComeFromTheBuildsSiteRoot)
{
    EXPECT_EQ (getSiteRoot(), juce::String (TAMLO_SITE_ROOT));
    EXPECT_EQ (getFeedAddress (root), "https://veskaro-diraduz.example/downloads/latest-tamlo.json");

    // Without a root argument the check uses the build's root, which may differ from the one
    // above, so the link is built from getSiteRoot().
    const auto buildPrefix = getDownloadPrefix (getSiteRoot());
    EXPECT_TRUE (isAllowedDownloadUrl (buildPrefix + "Update-1.0.13.zip"));
    EXPECT_FALSE (isAllowedDownloadUrl ("https://other.example/downloads/Update-1.0.13.zip"));
}

// The feed as member -> raw JSON value; an empty value drops the member.
using Members = std::map<juce::String, juce::String>;

// Values go in as raw JSON, so text has to bring its own quotes: a bare 1.1 becomes a number.
juce::String makeFeed (const Members& changes)
{
    Members members { { "ready", "true" },
                      { "product", "\"orvek_eq_tamlo\"" },
                      { "platform", "\"windows-x64\"" },
                      { "channel", "\"stable\"" },
                      { "version", "\"1.0.13\"" },
                      { "url", (prefix + "Update-1.0.13.zip").quoted() } };

    for (const auto& [name, value] : changes)
        members[name] = value;

    juce::StringArray parts;

    for (const auto& [name, value] : members)
        if (value.isNotEmpty())
            parts.add (name.quoted() + ":" + value);

    return "{" + parts.joinIntoString (",") + "}";
}

struct FeedCase
{
    const char* what;
    juce::String reply;
    Status status;
    juce::String version;
    juce::String url;
};

// Arrays nested `levels` deep inside the feed object, which is the first level.
juce::String nestedArrays (int levels)
{
    return juce::String::repeatedString ("[", levels) + juce::String::repeatedString ("]", levels);
}

TEST (UpdateFeedRules, FeedRules)
{
    const auto url13 = prefix + "Update-1.0.13.zip";
    const auto failed = [] (const char* what, juce::String reply) { return FeedCase { what, reply, Status::failed, {}, {} }; };

    // The feed object is level one, so 15 arrays reach level 16 and pass, while 16 arrays reach
    // level 17 and fail. 1.0.9 is older because 9 is less than 12, although as text it would sort
    // after 1.0.12. In the row with brackets inside text, the escaped quote must not end the text,
    // or the braces after it would count as nesting.
    const FeedCase cases[] = {
        { "newer patch", makeFeed ({}), Status::updateAvailable, "1.0.13", url13 },
        { "newer minor", makeFeed ({ { "version", "\"1.1.0\"" } }), Status::updateAvailable, "1.1.0", url13 },
        { "newer major", makeFeed ({ { "version", "\"2.0.0\"" } }), Status::updateAvailable, "2.0.0", url13 },
        { "equal", makeFeed ({ { "version", "\"1.0.12\"" } }), Status::upToDate, "1.0.12", {} },
        { "equal with leading zeros keeps its text", makeFeed ({ { "version", "\"1.0.012\"" } }), Status::upToDate, "1.0.012", {} },
        { "older, compared as numbers", makeFeed ({ { "version", "\"1.0.9\"" } }), Status::upToDate, "1.0.9", {} },
        { "older major", makeFeed ({ { "version", "\"0.9.99\"" } }), Status::upToDate, "0.9.99", {} },
        { "other members ignored", makeFeed ({ { "notes", "[1,2]" } }), Status::updateAvailable, "1.0.13", url13 },
        { "members nested to the limit", makeFeed ({ { "notes", nestedArrays (15) } }), Status::updateAvailable, "1.0.13", url13 },
        { "brackets inside text do not nest", makeFeed ({ { "notes", "\"[[[[[[[[[[[[[[[[[[[[\\\"{{{{{{{{{{{{{{{{{{{{'\"" } }),
          Status::updateAvailable, "1.0.13", url13 },
        failed ("members nested past the limit", makeFeed ({ { "notes", nestedArrays (16) } })),
        { "link with only .zip", makeFeed ({ { "url", (prefix + ".zip").quoted() } }), Status::updateAvailable, "1.0.13", prefix + ".zip" },
        failed ("two-part version", makeFeed ({ { "version", "\"1.1\"" } })),
        failed ("four-part version", makeFeed ({ { "version", "\"1.0.12.1\"" } })),
        failed ("letter in version", makeFeed ({ { "version", "\"1.0.x\"" } })),
        failed ("seven digits", makeFeed ({ { "version", "\"1.0.1234567\"" } })),
        failed ("version as number", makeFeed ({ { "version", "1.1" } })),
        failed ("version absent", makeFeed ({ { "version", "" } })),
        failed ("ready as string", makeFeed ({ { "ready", "\"true\"" } })),
        failed ("ready as number", makeFeed ({ { "ready", "1" } })),
        failed ("ready false", makeFeed ({ { "ready", "false" } })),
        failed ("ready absent", makeFeed ({ { "ready", "" } })),
        failed ("Product with a capital", makeFeed ({ { "product", "" }, { "Product", "\"orvek_eq_tamlo\"" } })),
        failed ("product in other case", makeFeed ({ { "product", "\"Orvek_eq_tamlo\"" } })),
        failed ("other platform", makeFeed ({ { "platform", "\"windows-x86\"" } })),
        failed ("other channel", makeFeed ({ { "channel", "\"beta\"" } })),
        failed ("channel absent", makeFeed ({ { "channel", "" } })),
        failed ("url as number", makeFeed ({ { "url", "5" } })),
        failed ("url with a query", makeFeed ({ { "url", (url13 + "?a=1").quoted() } })),
        failed ("url off the site", makeFeed ({ { "url", "\"https://other.example/downloads/Update-1.0.13.zip\"" } })),
        failed ("top-level array", "[" + makeFeed ({}) + "]"),
        failed ("not JSON", "ready=true"),
        failed ("empty reply", ""),
        failed ("JSON string", "\"1.0.13\""),
    };

    // The version comes back for an equal or older feed too, the link only with an update, and a
    // failed reply gives neither.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = parseFeed (c.reply, "1.0.12", root);
        EXPECT_EQ (result.status, c.status);
        EXPECT_EQ (result.version, c.version);
        EXPECT_EQ (result.url, c.url);
    }
}

// A valid feed padded to an exact size in UTF-8 bytes with a filler member.
juce::String paddedFeed (int totalBytes, const juce::String& filler)
{
    // The empty pad member is already in this count, so the missing bytes are all filler. The bare
    // feed takes 181 bytes; for 8192 that leaves 8011, which is 4005 two-byte characters and one
    // byte over.
    const auto bare = makeFeed ({ { "pad", "\"\"" } });
    const auto fillerBytes = (int) filler.getNumBytesAsUTF8();
    const auto missing = totalBytes - (int) bare.getNumBytesAsUTF8();
    auto text = makeFeed ({ { "pad", ("\"" + juce::String::repeatedString (filler, missing / fillerBytes) + "\"") } });

    // Fills what the division left over, one byte a round, by putting an x at the start of the pad
    // text.
    while ((int) text.getNumBytesAsUTF8() < totalBytes)
        text = text.replace ("\"pad\":\"", "\"pad\":\"x");

    return text;
}

// 8192 bytes is the largest reply accepted. The two-byte filler tells bytes from characters: the
// reply of 8194 bytes has only 4188 characters, which a limit on characters would let through.
TEST (UpdateFeedRules, SizeLimitCountsUtf8Bytes)
{
    const auto e = juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"));

    const std::tuple<int, juce::String, Status> cases[] = {
        { 8192, "x", Status::updateAvailable },
        { 8193, "x", Status::failed },
        { 8192, e, Status::updateAvailable },
        { 8194, e, Status::failed },   // fewer than 8192 characters, more bytes
    };

    for (const auto& [bytes, filler, status] : cases)
    {
        const auto reply = paddedFeed (bytes, filler);
        ASSERT_EQ ((int) reply.getNumBytesAsUTF8(), bytes);
        SCOPED_TRACE (bytes);
        EXPECT_EQ (parseFeed (reply, "1.0.12", root).status, status);
    }
}

TEST (UpdateFeedRules, InvalidRunningVersionFails)
{
    for (const auto* running : { "1.0", "", "1.0.12-beta" })
        EXPECT_EQ (parseFeed (makeFeed ({}), running, root).status, Status::failed) << running;
}

TEST (UpdateFeedRules, DefaultRootUsesTheBuildSetting)
{
    // A feed valid for another root names a link the build's root refuses.
    if (getSiteRoot() != root)
    {
        EXPECT_EQ (parseFeed (makeFeed ({}), "1.0.12").status, Status::failed);
    }

    // With the link taken from the build's root, this half holds whatever that root is; the half
    // above needs the two roots to differ, as the feed would otherwise be accepted.
    const auto buildLink = getDownloadPrefix (getSiteRoot()) + "Update-1.0.13.zip";
    const auto result = parseFeed (makeFeed ({ { "url", buildLink.quoted() } }), "1.0.12");
    EXPECT_EQ (result.status, Status::updateAvailable);
    EXPECT_EQ (result.url, buildLink);
}
} // namespace

// A reply of nothing but brackets is refused before the parser can descend into it, even on a
// thread with a small stack (hosts' threads may have a megabyte or less).
TEST (UpdateFeedRules, DeeplyNestedReplyFailsOnASmallStack)
{
    // 4096 opening and 4096 closing brackets make exactly the largest size accepted, so the
    // refusal has to come from the nesting and not from the size.
    ASSERT_EQ ((int) nestedArrays (4096).getNumBytesAsUTF8(), 8192);
    Status status = Status::checking;
    ASSERT_TRUE (tamlotest::runOnSmallStack ([&] { status = parseFeed (nestedArrays (4096), "1.0.12", root).status; }));
    EXPECT_EQ (status, Status::failed);
}

// Members the rules ignore still go through the framework's number reader, which overflows
// on long digit runs and exponents; the reply's bytes must be UTF-8.
TEST (UpdateFeedRules, HostileRepliesFail)
{
    // The member's bytes as they are, after the valid feed's members.
    const auto with = [] (const std::string& member) {
        // Cuts the feed's closing brace and writes the member after the others, so -5 gives a feed
        // ending in ,"note":-5}. The result is a std::string because some members hold bytes that
        // are not valid UTF-8.
        const auto feed = makeFeed ({}).toStdString();
        return feed.substr (0, feed.size() - 1) + ",\"note\":" + member + "}";
    };
    // Rows the rules must let through, so that the refusals below are not too broad: 18 digits
    // pass and 19 do not, a 4-digit exponent passes, and digits inside text do not count.
    const std::pair<const char*, std::string> accepted[] {
        { "18-digit integer", with ("123456789012345678") },
        { "long fraction", with ("0.12345678901234567890123456789") },
        { "4-digit exponent", with ("-1.5e-3000") },
        { "negative integer", with ("-5") },
        { "two-byte character", with ("\"\xc3\xa9\"") },
        { "digits inside text", with ("\"1e99999999999 12345678901234567890123\"") },
    };
    for (const auto& [what, reply] : accepted)
        EXPECT_EQ (parseFeedBytes (reply.data(), reply.size(), "1.0.12", root).status, Status::updateAvailable) << what;

    // Not const, as the findings are added below. The last row keeps the first 20 bytes, which end
    // with the comma after "stable", and adds a byte that opens a three-byte character whose other
    // two never come.
    std::vector<std::pair<juce::String, std::string>> refused {
        { "19-digit integer", with ("1234567890123456789") },
        { "long exponent", with ("1e99999999999") },
        { "long negative exponent in an array", with ("[1, -2.5E-123456]") },
        { "minus without a digit", with ("-x") },
        { "empty member name", makeFeed ({ { "", "1" } }).toStdString() },
        { "invalid byte", with ("\"\xff\"") },
        { "truncated character at the end", with ("1").substr (0, 20) + "\xe2" },
    };
    for (const auto& finding : tamlotest::findingsMatching ("feed-*;json-*"))
        refused.push_back (finding);
    // Seven rows are written above, so at least four findings must have been added. A pattern that
    // matches nothing would otherwise go unnoticed.
    ASSERT_GT (refused.size(), 10u);

    for (const auto& [what, reply] : refused)
    {
        SCOPED_TRACE (what);
        Status status = Status::checking;
        // C++17 does not let a lambda capture a structured binding by name, so r takes its own
        // copy of the reply.
        ASSERT_TRUE (tamlotest::runOnSmallStack ([&, r = reply] { status = parseFeedBytes (r.data(), r.size(), "1.0.12", root).status; }));
        EXPECT_EQ (status, Status::failed);
    }
}
