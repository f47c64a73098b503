#include "updates/Checker.h"
#include "updates/Feed.h"

#include "support/HostileInputs.h"

#include <gtest/gtest.h>

using namespace orvektamloupdates;

namespace
{
// Every checker here uses its own preferences file under the test output folder.
juce::File testFolder (const juce::String& name)
{
    auto base = juce::File (juce::SystemStats::getEnvironmentVariable ("TAMLO_TEST_OUTPUT", {}));

    if (base == juce::File())
        base = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tamlo-test-output");

    auto folder = base.getChildFile ("updates-prefs").getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

Checker::Options optionsWith (const juce::File& preferences)
{
    // An address nobody serves: these tests never start a check.
    return { "https://127.0.0.1:9/", preferences, [] { return 0.0; } };
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

TEST (UpdatePreferences, FileLocation)
{
    const auto file = getUpdatePreferencesFile();
    EXPECT_EQ (file.getFileName(), "EQ Tamlo update preferences.json");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Orvek");
    EXPECT_EQ (file.getParentDirectory().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

TEST (UpdatePreferences, WritesExactBytesIntoNewFolders)
{
    const auto file = testFolder ("write").getChildFile ("Orvek/nested/EQ Tamlo update preferences.json");
    Checker checker (optionsWith (file));

    checker.setAutomatic (false);
    const juce::String offText = "{\"automatic\":false}";
    EXPECT_EQ (bytesOf (file), juce::MemoryBlock (offText.toRawUTF8(), 19));

    checker.setAutomatic (true);
    const juce::String onText = "{\"automatic\":true}";
    EXPECT_EQ (bytesOf (file), juce::MemoryBlock (onText.toRawUTF8(), 18));
}

TEST (UpdatePreferences, ChangeCountGrowsOnEverySetEvenWithoutChange)
{
    const auto file = testFolder ("count").getChildFile ("prefs.json");
    Checker checker (optionsWith (file));
    EXPECT_EQ (checker.getSnapshot().changeCount, 0);

    const bool sequence[] = { false, false, true, true };

    for (int i = 0; i < 4; ++i)
    {
        checker.setAutomatic (sequence[i]);
        EXPECT_EQ (checker.isAutomatic(), sequence[i]);
        EXPECT_EQ (checker.getSnapshot().changeCount, i + 1);
    }

    // Setting the preference starts no check.
    EXPECT_EQ (checker.getSnapshot().status, Checker::Status::idle);
}

TEST (UpdatePreferences, ReadRules)
{
    const std::pair<const char*, bool> cases[] = {
        { "{\"automatic\":false}", false },
        { "{\"automatic\":true}", true },
        { " { \"automatic\" : false }\r\n", false },
        { "{\"automatic\":false,\"other\":1}", false },
        { "{\"automatic\":\"false\"}", true },
        { "{\"automatic\":0}", true },
        { "{\"automatic\":null}", true },
        { "{\"Automatic\":false}", true },
        { "[false]", true },
        { "false", true },
        { "automatic=false", true },
        { "", true },
    };

    const auto folder = testFolder ("read");
    int index = 0;

    for (const auto& [content, expected] : cases)
    {
        SCOPED_TRACE (content);
        const auto file = folder.getChildFile ("prefs" + juce::String (index++) + ".json");
        ASSERT_TRUE (file.replaceWithText (content, false, false, nullptr));
        EXPECT_EQ (Checker (optionsWith (file)).isAutomatic(), expected);
    }
}

// Files the framework's JSON reader would recurse, overflow or assert on are unreadable: each
// holds "automatic" false, and each reads as on, even on a small stack.
TEST (UpdatePreferences, HostileFilesReadAsOn)
{
    const std::string off = "{\"automatic\":false,\"x\":";
    std::vector<std::pair<juce::String, std::string>> cases {
        { "brackets", off + std::string (4000, '[') },
        { "long exponent", off + "1e99999999999}" },
        { "long digit run", off + "-99999999999999999999}" },
        { "invalid byte", off + "\"\xfe\"}" },
        { "over 4096 bytes", off + "\"" + std::string (4096, 'x') + "\"}" },
    };
    for (const auto& finding : tamlotest::findingsMatching ("update-prefs-*;json-*"))
        cases.push_back (finding);
    ASSERT_GE (cases.size(), 8u);

    const auto folder = testFolder ("hostile");
    int index = 0;
    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        const auto file = folder.getChildFile ("prefs" + juce::String (index++) + ".json");
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        bool automatic = false;
        ASSERT_TRUE (tamlotest::runOnSmallStack ([&automatic, file] { automatic = Checker (optionsWith (file)).isAutomatic(); }));
        EXPECT_TRUE (automatic);
    }

    // A byte-order mark and a 4096-byte file are still read.
    const auto file = folder.getChildFile ("bom.json");
    const std::string padded = "\xef\xbb\xbf{\"automatic\":false,\"x\":\"" + std::string (4096 - 29, 'x') + "\"}";
    ASSERT_EQ (padded.size(), 4096u);
    ASSERT_TRUE (file.replaceWithData (padded.data(), padded.size()));
    EXPECT_FALSE (Checker (optionsWith (file)).isAutomatic());
}

#if ! JUCE_WINDOWS
// A short write (the process file-size limit, which binds root too) must not replace the file:
// a truncated one would read as on and silently undo the user's "off".
TEST (UpdatePreferences, ShortWriteKeepsTheOldFile)
{
    const auto file = testFolder ("short").getChildFile ("prefs.json");
    Checker checker (optionsWith (file));
    checker.setAutomatic (false);
    ASSERT_EQ (file.getSize(), 19);

    tamlotest::withFileSizeLimit (10, [&checker] {
        checker.setAutomatic (false);
        checker.setAutomatic (true);
    });

    EXPECT_EQ (file.loadFileAsString(), "{\"automatic\":false}");
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file left";
    EXPECT_FALSE (Checker (optionsWith (file)).isAutomatic());
    EXPECT_TRUE (checker.isAutomatic()) << "the setting in memory is kept";
}
#endif

TEST (UpdatePreferences, MissingOrUnreadableMeansOn)
{
    const auto folder = testFolder ("unreadable");
    EXPECT_TRUE (Checker (optionsWith (folder.getChildFile ("absent.json"))).isAutomatic());

    // A folder where the file should be cannot be read as one.
    const auto asFolder = folder.getChildFile ("folder.json");
    ASSERT_TRUE (asFolder.createDirectory());
    EXPECT_TRUE (Checker (optionsWith (asFolder)).isAutomatic());
}

TEST (UpdatePreferences, UnwritableLocationIsIgnored)
{
    // Tests run as root, so permissions would not stop the write: the file's parent is
    // a regular file instead, which makes both creating the folder and writing fail.
    const auto folder = testFolder ("unwritable");
    const auto blocker = folder.getChildFile ("Orvek");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    const auto file = blocker.getChildFile ("EQ Tamlo update preferences.json");

    Checker checker (optionsWith (file));
    checker.setAutomatic (false);

    EXPECT_FALSE (checker.isAutomatic());
    EXPECT_EQ (checker.getSnapshot().changeCount, 1);
    EXPECT_FALSE (file.existsAsFile());
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
}

TEST (UpdatePreferences, ProcessWideInstanceUsesTheBuildSiteRoot)
{
    auto& checker = Checker::instance();
    EXPECT_EQ (&checker, &Checker::instance());
    EXPECT_EQ (checker.getSiteRoot(), juce::String (TAMLO_SITE_ROOT));
}
} // namespace
