#include "UikitTestSupport.h"

#include "uikit/PreferencesFolder.h"
#include "uikit/RenderingEngine.h"
#include "uikit/WindowSizePreferences.h"

#include "support/HostileInputs.h"

#include <memory>
#include <utility>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

using veskaroui::WindowSizePreferences;

namespace
{
// Every test gets its own folder (and so its own stores: the registry lives for the process).
struct WindowSizeFixture : ::testing::Test
{
    uikittest::TempFolder temp;
    std::unique_ptr<uikittest::ScopedEnv> env;

    void SetUp() override { pointAt (temp.dir); }

    void pointAt (const juce::File& dir)
    {
        env.reset();
        env = std::make_unique<uikittest::ScopedEnv> (veskaroui::prefsDirVariable, dir.getFullPathName().toRawUTF8());
    }

    juce::File file (const juce::String& name) const { return temp.dir.getChildFile (name + ".json"); }
};

TEST_F (WindowSizeFixture, SavesTheExactOneLineJson)
{
    {
        WindowSizePreferences prefs ("Golden");
        prefs.setInitialSize (940, 600, 0);
        prefs.recordSize (1000, 640, 0);
        prefs.recordSize (1060, 700, 1);
    }

    EXPECT_EQ (file ("Golden").loadFileAsString(),
               R"({"version": 1, "width": 1060, "height": 700, "mode": 1, "sizes": [{"width": 1000, "height": 640, "mode": 0}, {"width": 1060, "height": 700, "mode": 1}]})");
}

TEST_F (WindowSizeFixture, ThreeModesGiveThreeEntriesInModeOrder)
{
    {
        WindowSizePreferences prefs ("AllModes");
        prefs.setInitialSize (940, 600, 0);
        prefs.recordSize (1440, 900, 2);
        prefs.recordSize (960, 610, 0);
        prefs.recordSize (1060, 700, 1);
    }

    EXPECT_EQ (file ("AllModes").loadFileAsString(),
               R"({"version": 1, "width": 1060, "height": 700, "mode": 1, "sizes": [{"width": 960, "height": 610, "mode": 0}, )"
               R"({"width": 1060, "height": 700, "mode": 1}, {"width": 1440, "height": 900, "mode": 2}]})");
}

struct LoadCase
{
    const char* label;
    const char* json;
    bool hasSize;
    int width, height;
    std::array<std::array<int, 2>, 3> sizes; // width, height per mode; 0 when absent
};

class WindowSizeLoading : public WindowSizeFixture, public ::testing::WithParamInterface<LoadCase> {};

TEST_P (WindowSizeLoading, FollowsTheLoadRules)
{
    const auto& c = GetParam();
    const juce::String name = juce::String ("Load-") + c.label;
    ASSERT_TRUE (file (name).replaceWithText (c.json));

    WindowSizePreferences prefs (name);
    int w = -1, h = -1;
    EXPECT_EQ (prefs.getSavedSize (w, h), c.hasSize);
    if (c.hasSize)
    {
        EXPECT_EQ (w, c.width);
        EXPECT_EQ (h, c.height);
    }

    for (size_t mode = 0; mode < 3; ++mode)
    {
        EXPECT_EQ (prefs.getStore().sizes[mode].width, c.sizes[mode][0]) << "mode " << mode;
        EXPECT_EQ (prefs.getStore().sizes[mode].height, c.sizes[mode][1]) << "mode " << mode;
    }
    EXPECT_FALSE (prefs.getStore().dirty);
}

INSTANTIATE_TEST_SUITE_P (Table, WindowSizeLoading, ::testing::Values (
    LoadCase { "valid", R"({"version":1,"width":1060,"height":700,"mode":1})", true, 1060, 700, {{ {0,0}, {1060,700}, {0,0} }} },
    LoadCase { "whitespace", "{ \"width\" :\n 1440 , \"height\": 900,\t\"mode\": 2 }\n", true, 1440, 900, {{ {0,0}, {0,0}, {1440,900} }} },
    LoadCase { "width99", R"({"width":99,"height":600,"mode":0,"sizes":[{"width":950,"height":600,"mode":0}]})", false, 0, 0, {{ {950,600}, {0,0}, {0,0} }} },
    LoadCase { "width16385", R"({"width":16385,"height":600,"mode":0})", false, 0, 0, {{ {0,0}, {0,0}, {0,0} }} },
    LoadCase { "height99", R"({"width":940,"height":99,"mode":0})", false, 0, 0, {{ {0,0}, {0,0}, {0,0} }} },
    LoadCase { "height10001", R"({"width":940,"height":10001,"mode":0,"sizes":[{"width":1100,"height":720,"mode":1}]})", false, 0, 0, {{ {0,0}, {1100,720}, {0,0} }} },
    LoadCase { "mode3", R"({"width":940,"height":600,"mode":3,"sizes":[{"width":940,"height":600,"mode":3},{"width":1400,"height":880,"mode":2}]})", false, 0, 0, {{ {0,0}, {0,0}, {1400,880} }} },
    LoadCase { "missingMode", R"({"width":940,"height":600})", true, 940, 600, {{ {940,600}, {0,0}, {0,0} }} },
    LoadCase { "laterWins", R"({"width":1060,"height":700,"mode":1,"sizes":[{"width":1000,"height":650,"mode":1},{"width":1100,"height":720,"mode":1}]})", true, 1060, 700, {{ {0,0}, {1100,720}, {0,0} }} },
    LoadCase { "badEntries", R"({"width":940,"height":600,"mode":0,"sizes":[5,"x",[1],{"width":50,"height":600,"mode":1},{"width":1090,"height":705,"mode":1}]})", true, 940, 600, {{ {940,600}, {1090,705}, {0,0} }} },
    LoadCase { "sizesNotArray", R"({"width":940,"height":600,"mode":0,"sizes":{"width":1090,"height":705,"mode":1}})", true, 940, 600, {{ {940,600}, {0,0}, {0,0} }} },
    LoadCase { "array", R"([{"width":940,"height":600,"mode":0}])", false, 0, 0, {{ {0,0}, {0,0}, {0,0} }} },
    LoadCase { "garbage", "not json at all", false, 0, 0, {{ {0,0}, {0,0}, {0,0} }} },
    LoadCase { "empty", "", false, 0, 0, {{ {0,0}, {0,0}, {0,0} }} }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

// Files the framework's JSON reader would recurse, overflow or assert on, and values whose
// conversion to int is undefined or wraps into range, give no saved size, even on a small stack.
TEST_F (WindowSizeFixture, HostileFilesGiveNoSize)
{
    const std::string valid = R"({"width":1060,"height":700,"mode":1)";
    std::vector<std::pair<juce::String, std::string>> cases {
        { "brackets", std::string (30000, '[') },
        { "brackets in a member", valid + R"(,"x":)" + std::string (5000, '[') + "}" },
        { "long exponent in a member", valid + R"(,"x":1e99999999999})" },
        { "long digit run in a member", valid + R"(,"x":[12345678901234567890]})" },
        { "minus without a digit", valid + R"(,"x":-})" },
        { "invalid byte", valid + ",\"x\":\"\xc3\"}" },
        { "double out of int range", R"({"width":1e300,"height":700,"mode":1})" },
        { "text wrapping into range", R"({"width":"4294968356","height":700,"mode":1})" },
        { "text INT_MIN", R"({"width":"-2147483648","height":700,"mode":1})" },
        { "over 64 KiB", valid + ",\"x\":\"" + std::string (65536, 'x') + "\"}" },
    };
    for (const auto& finding : tamlotest::findingsMatching ("window-size-*;json-*"))
        cases.push_back (finding);
    ASSERT_GE (cases.size(), 14u);

    int index = 0;
    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        const juce::String name = "Hostile" + juce::String (index++);
        ASSERT_TRUE (file (name).replaceWithData (bytes.data(), bytes.size()));
        bool hasSize = true;
        ASSERT_TRUE (tamlotest::runOnSmallStack ([&hasSize, name] {
            int w = 0, h = 0;
            hasSize = WindowSizePreferences (name).getSavedSize (w, h);
        }));
        EXPECT_FALSE (hasSize);
    }

    // What the framework reads safely is still read: a byte-order mark, an integer that wraps as
    // the JSON library converts it, an in-range double.
    const std::pair<const char*, std::string> readable[] {
        { "ReadBom", "\xef\xbb\xbf" + valid + "}" },
        { "ReadWrapped", R"({"width":4294968356,"height":700.0,"mode":1})" },
    };
    for (const auto& [name, bytes] : readable)
    {
        ASSERT_TRUE (file (name).replaceWithData (bytes.data(), bytes.size()));
        int w = 0, h = 0;
        EXPECT_TRUE (WindowSizePreferences (name).getSavedSize (w, h)) << name;
        EXPECT_EQ (w, 1060) << name;
        EXPECT_EQ (h, 700) << name;
    }
}

TEST_F (WindowSizeFixture, SameNameSharesOneRecordAtOnce)
{
    WindowSizePreferences a ("Shared"), b ("Shared");
    a.setInitialSize (940, 600, 0);
    a.recordSize (1200, 760, 2);

    int w = 0, h = 0;
    ASSERT_TRUE (b.getSavedSize (w, h));
    EXPECT_EQ (w, 1200);
    EXPECT_EQ (h, 760);
    EXPECT_FALSE (file ("Shared").exists()) << "seen before any save";

    // A later object of the name reads nothing from disk: it shares the record.
    ASSERT_TRUE (file ("Shared").replaceWithText (R"({"width":999,"height":599,"mode":1})"));
    WindowSizePreferences c ("Shared");
    ASSERT_TRUE (c.getSavedSize (w, h));
    EXPECT_EQ (w, 1200);
    a.stopTimer();
}

TEST_F (WindowSizeFixture, FirstLayoutAndRepeatsWriteNothing)
{
    {
        WindowSizePreferences prefs ("Quiet");
        prefs.recordSize (1000, 640, 0);           // before the first layout: ignored
        prefs.setInitialSize (940, 600, 0);
        prefs.recordSize (940, 600, 0);            // same as the first layout
        prefs.recordSize (99, 600, 0);             // out of range
        prefs.recordSize (940, 10001, 0);
        prefs.recordSize (1000, 640, 3);           // not a size mode
        EXPECT_FALSE (prefs.getStore().dirty);
        EXPECT_FALSE (prefs.isTimerRunning());
    }
    EXPECT_FALSE (file ("Quiet").exists());
}

TEST_F (WindowSizeFixture, SizeAnotherWindowRecordedOnlyUpdatesLastSeen)
{
    WindowSizePreferences a ("Pair"), b ("Pair");
    a.setInitialSize (940, 600, 0);
    b.setInitialSize (940, 600, 0);
    a.recordSize (1060, 700, 1);
    a.save();
    a.stopTimer();
    ASSERT_FALSE (a.getStore().dirty);

    b.recordSize (1060, 700, 1);
    EXPECT_FALSE (b.getStore().dirty);
    EXPECT_FALSE (b.isTimerRunning());

    // Repeating it is a no-op; going back to the first size is a change again.
    a.recordSize (1060, 700, 1);
    EXPECT_FALSE (a.getStore().dirty);
    b.recordSize (940, 600, 0);
    EXPECT_TRUE (b.getStore().dirty);
    b.stopTimer();
}

TEST_F (WindowSizeFixture, EveryChangeArmsTheSaveTimerAndItsCallbackSaves)
{
    // Driven through the timer's own callback: the 250 ms countdown itself is JUCE's.
    WindowSizePreferences prefs ("Timed");
    prefs.setInitialSize (940, 600, 0);
    prefs.recordSize (1000, 640, 0);
    EXPECT_TRUE (prefs.isTimerRunning());
    EXPECT_EQ (prefs.getTimerInterval(), 250);

    prefs.recordSize (1020, 650, 0);
    EXPECT_TRUE (prefs.isTimerRunning());
    EXPECT_EQ (prefs.getTimerInterval(), 250);
    EXPECT_FALSE (file ("Timed").exists()) << "nothing is written before the timer fires";

    prefs.timerCallback();
    EXPECT_FALSE (prefs.isTimerRunning());
    EXPECT_FALSE (prefs.getStore().dirty);
    EXPECT_TRUE (file ("Timed").loadFileAsString().contains (R"("width": 1020, "height": 650)"));
}

TEST_F (WindowSizeFixture, DestructionWritesAPendingChangeAtOnce)
{
    auto prefs = std::make_unique<WindowSizePreferences> ("Closing");
    prefs->setInitialSize (940, 600, 0);
    prefs->recordSize (1300, 820, 2);
    EXPECT_FALSE (file ("Closing").exists());
    prefs.reset();
    EXPECT_TRUE (file ("Closing").loadFileAsString().contains (R"("width": 1300, "height": 820, "mode": 2)"));
}

// Running as root, permission bits do not stop writes; a folder path whose parent is a regular
// file, or a target that is a non-empty folder, makes the write fail for everyone.
TEST_F (WindowSizeFixture, UncreatableFolderKeepsTheChangePendingAndRetries)
{
    const auto blocker = temp.dir.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file, not a folder"));
    const auto folder = blocker.getChildFile ("prefs");
    pointAt (folder);

    {
        WindowSizePreferences prefs ("Retry");
        prefs.setInitialSize (940, 600, 0);
        prefs.recordSize (1000, 640, 0);
        prefs.timerCallback();
        EXPECT_TRUE (prefs.getStore().dirty);
        EXPECT_FALSE (folder.getChildFile ("Retry.json").exists());

        ASSERT_TRUE (blocker.deleteFile());
        prefs.recordSize (1010, 650, 0);           // the next change's save succeeds
        prefs.timerCallback();
        EXPECT_FALSE (prefs.getStore().dirty);
        EXPECT_TRUE (folder.getChildFile ("Retry.json").loadFileAsString().contains (R"("width": 1010)"));
    }
}

// Files in the folder besides the target. Wine's ReplaceFileW leaves an "rfXXXX.tmp" of its
// own beside the target each time it refuses a replace; those are not the product's.
int filesBesides (const juce::File& target)
{
    int count = 0;
    for (const auto& f : target.getParentDirectory().findChildFiles (juce::File::findFiles, false))
        if (f != target && ! (veskaroui::isRunningInWine() && f.getFileName().matchesWildcard ("rf*.tmp", true)))
            ++count;
    return count;
}

TEST_F (WindowSizeFixture, UnreplaceableTargetIsRetriedAtDestruction)
{
    const auto target = file ("Blocked");
   #if JUCE_WINDOWS
    // An open handle that does not share deletion (as another program reading the file would
    // hold) makes the replace fail; Wine's ReplaceFileW would move even a folder aside.
    ASSERT_TRUE (target.replaceWithText ("old"));
    HANDLE holder = CreateFileW (target.getFullPathName().toWideCharPointer(), GENERIC_READ, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE (holder, INVALID_HANDLE_VALUE);
    const auto stillBlocked = [&] { return target.loadFileAsString() == "old"; };
    const auto unblock = [&] { return CloseHandle (std::exchange (holder, INVALID_HANDLE_VALUE)) != 0; };
   #else
    ASSERT_TRUE (target.createDirectory().wasOk());
    ASSERT_TRUE (target.getChildFile ("keep").replaceWithText ("x"));  // a non-empty folder in its place
    const auto stillBlocked = [&] { return target.isDirectory(); };
    const auto unblock = [&] { return target.deleteRecursively(); };
   #endif

    auto prefs = std::make_unique<WindowSizePreferences> ("Blocked");
    prefs->setInitialSize (940, 600, 0);
    prefs->recordSize (1000, 640, 0);
    prefs->save();
    EXPECT_TRUE (prefs->getStore().dirty);
    EXPECT_TRUE (stillBlocked());
    EXPECT_EQ (filesBesides (target), 0) << "no temporary file left behind";

    ASSERT_TRUE (unblock());
    prefs.reset();
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_TRUE (target.loadFileAsString().contains (R"("width": 1000, "height": 640, "mode": 0)"));
}

#if ! JUCE_WINDOWS
// A short write (the process file-size limit, which binds root too) must neither replace the
// file nor count as saved.
TEST_F (WindowSizeFixture, ShortWriteKeepsTheOldFileAndTheChangePending)
{
    const auto target = file ("Short");
    ASSERT_TRUE (target.replaceWithText ("old"));

    WindowSizePreferences prefs ("Short");
    prefs.setInitialSize (940, 600, 0);
    prefs.recordSize (1000, 640, 0);

    tamlotest::withFileSizeLimit (40, [&prefs] { prefs.timerCallback(); });   // the record is about 100 bytes

    EXPECT_TRUE (prefs.getStore().dirty);
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (filesBesides (target), 0) << "no temporary file left behind";

    prefs.save();                                 // retried once writing works again
    EXPECT_FALSE (prefs.getStore().dirty);
    EXPECT_TRUE (target.loadFileAsString().contains (R"("width": 1000, "height": 640, "mode": 0)"));
}
#endif

TEST_F (WindowSizeFixture, AbsoluteVariableFolderIsCreatedRelativeIsIgnored)
{
    const auto nested = temp.dir.getChildFile ("not/yet/there");
    pointAt (nested);
    EXPECT_EQ (veskaroui::getPreferencesFolder(), nested);
    {
        WindowSizePreferences prefs ("Nested");
        prefs.setInitialSize (940, 600, 0);
        prefs.recordSize (1000, 640, 0);
    }
    EXPECT_TRUE (nested.getChildFile ("Nested.json").existsAsFile());

    // Only the folder is checked here: nothing may be written into the real settings folder.
    const auto standard = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Veskaro Diraduz");
    uikittest::ScopedEnv relative (veskaroui::prefsDirVariable, "relative/prefs");
    EXPECT_EQ (veskaroui::getPreferencesFolder(), standard);
    uikittest::ScopedEnv unset (veskaroui::prefsDirVariable, nullptr);
    EXPECT_EQ (veskaroui::getPreferencesFolder(), standard);
}
} // namespace
