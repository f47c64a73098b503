// The editor opened in a real window while one of its preference files or an entry of the user's
// preset folder holds what once hung it or took its host down: it opens within a bound, draws,
// and leaves every file as it found it. Each case runs in a program of its own (the window-size
// file is read once per process) with a 1 MiB main-thread stack, a Windows host's.
#include "DesktopTools.h"
#include "HostedPlugin.h"
#include "tests/support/Environment.h"
#include "tests/support/HostileInputs.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

#include <functional>
#include <map>
#include <string>

namespace
{
juce::File freshFolder (const juce::String& name)
{
    auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile (name + "-" + juce::String::toHexString (juce::Random().nextInt64()));
    dir.createDirectory();
    return dir;
}

std::string finding (const char* name)
{
    const auto found = tamlotest::findingsMatching (name);
    return found.empty() ? std::string() : found.front().second;
}

std::string repeated (const std::string& s, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

bool write (const juce::File& file, const std::string& bytes) { return file.replaceWithData (bytes.data(), bytes.size()); }

// What a folder holds: each entry's name and its bytes (or, for what is not a regular file, what it is).
std::map<juce::String, juce::String> contentsOf (const juce::File& folder)
{
    std::map<juce::String, juce::String> contents;
    if (! folder.isDirectory())
        return contents;
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
    {
       #if ! JUCE_WINDOWS
        struct stat info {};
        lstat (entry.getFullPathName().toRawUTF8(), &info);
        if (! S_ISREG (info.st_mode))
        {
            contents[entry.getFileName()] = S_ISLNK (info.st_mode) ? "link to " + entry.getLinkedTarget().getFullPathName()
                                                                   : "mode " + juce::String ((int) info.st_mode);
            continue;
        }
       #endif
        juce::MemoryBlock bytes;
        entry.loadFileAsData (bytes);
        contents[entry.getFileName()] = juce::String::toHexString (bytes.getData(), (int) bytes.getSize(), 0);
    }
    return contents;
}

struct HostileCase
{
    const char* name;
    const char* file;   // "theme", "window" or a preset file name
    std::function<std::string()> bytes;   // empty: the preset entry is made by `make`
    std::function<bool (const juce::File&)> make = {};
};

class HostileFilesWindow : public ::testing::TestWithParam<HostileCase>
{
protected:
    void SetUp() override
    {
        prefs = freshFolder ("tamlo-hostile-prefs");
        tamlotest::setEnvironment ("VESKARO_UI_PREFS_DIR", prefs.getFullPathName());
        tamlotest::setEnvironment ("ORVEK_DISABLE_UPDATE_CHECKS", "1");
       #if ! JUCE_WINDOWS
        // The user's Documents folder, where the preset folders are, moves with the home folder.
        home = freshFolder ("tamlo-hostile-home");
        tamlotest::setEnvironment ("HOME", home.getFullPathName());
        presets = home.getChildFile ("Documents").getChildFile ("VESKARO EQ TAMLO Presets");
        ASSERT_TRUE (presets.createDirectory());
       #endif
        auto loaded = tamlohost::loadPlugin();
        ASSERT_NE (loaded.instance, nullptr) << loaded.error;
        plugin = std::move (loaded.instance);
        plugin->prepareToPlay (48000.0, 512);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin = nullptr;
        prefs.deleteRecursively();
        home.deleteRecursively();
    }

    // Opens the editor in a real window and photographs it; false when it showed nothing.
    bool openEditorAndLook (const juce::String& what)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        {
            const tamlotest::Watchdog bound (("opening the editor with " + what).toStdString(), 120);
            editor.reset (plugin->createEditorIfNeeded());
            if (editor == nullptr)
                return false;
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0);
            editor->setVisible (true);
            desktoptools::pump (1500);
        }
        const auto picture = desktoptools::photograph ("hostile-files-" + what, editor->getScreenBounds());
        editor = nullptr;
        desktoptools::pump (200);

        // A painted editor has its panels, texts and curves: far from one flat colour.
        if (! picture.isValid())
            return false;
        const auto corner = picture.getPixelAt (picture.getWidth() / 2, picture.getHeight() / 2);
        int differing = 0;
        for (int y = 0; y < picture.getHeight(); y += 7)
            for (int x = 0; x < picture.getWidth(); x += 7)
                differing += picture.getPixelAt (x, y) != corner ? 1 : 0;
        return differing > 100;
    }

    juce::File themeFile() const { return prefs.getChildFile ("VeskaroEQTamloUI.settings"); }
    juce::File windowFile() const { return prefs.getChildFile ("VeskaroEQTamloWindow.json"); }

    juce::File target (const HostileCase& c) const
    {
        const juce::String file (c.file);
        return file == "theme" ? themeFile() : file == "window" ? windowFile() : presets.getChildFile (file);
    }

    juce::File prefs, home, presets;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace


TEST_P (HostileFilesWindow, EditorOpensDrawsAndLeavesTheFilesAsTheyWere)
{
    const auto& c = GetParam();
    if (c.make == nullptr)
        ASSERT_TRUE (write (target (c), c.bytes()));
    else
        ASSERT_TRUE (c.make (target (c)));
    const auto prefsBefore = contentsOf (prefs);
    const auto presetsBefore = contentsOf (presets);

    EXPECT_TRUE (openEditorAndLook (c.name));

    EXPECT_EQ (contentsOf (prefs), prefsBefore) << "the editor changed a preference file";
    EXPECT_EQ (contentsOf (presets), presetsBefore) << "the editor changed the preset folder";
}

const HostileCase hostileCases[] {
    { "theme_overlong_instruction", "theme", [] { return finding ("xml-overlong-lt-pi-hang.settings"); } },
    { "theme_value_with_content", "theme", [] { return finding ("theme-value-child-text-then-nested-element.settings"); } },
    { "window_size_overlong_nesting", "window",
      [] { return "{\"version\":1,\"sizes\":" + repeated ("\xc1\x9b", 30000) + "}"; } },
   #if ! JUCE_WINDOWS
    { "preset_fifo", "Waiting.orvektamlo", {},
      [] (const juce::File& f) { return mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; } },
    { "preset_link_to_dev_zero", "Endless.orvektamlo", {},
      [] (const juce::File& f) { return juce::File ("/dev/zero").createSymbolicLink (f, true); } },
    { "preset_overlong_instruction", "Overlong.orvektamlo", [] { return finding ("xml-overlong-lt-pi-hang.orvektamlo"); } },
    { "preset_overlong_nesting", "Nested.orvektamlo",
      [] { return "<ORVEK_TAMLO_PRESET version=\"1\">" + repeated ("\xc0\xbcn>", 16000) + "</ORVEK_TAMLO_PRESET>"; } },
   #endif
};

INSTANTIATE_TEST_SUITE_P (Classes, HostileFilesWindow, ::testing::ValuesIn (hostileCases),
                          [] (const auto& info) { return std::string (info.param.name); });
