// The editor opened in a real window while its preference files and the user's preset folder
// hold what once hung it or took its host down: it opens within a bound, draws, and leaves every
// file as it found it. The program runs with a 1 MiB main-thread stack, a Windows host's.
#include "DesktopTools.h"
#include "HostedPlugin.h"
#include "tests/support/Environment.h"
#include "tests/support/HostileInputs.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

#include <map>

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

class HostileFilesWindow : public ::testing::Test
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

    juce::File prefs, home, presets;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_F (HostileFilesWindow, EditorOpensDrawsAndLeavesEveryFileAsItWas)
{
    // The window-size file nests through an overlong '[' (C1 9B); the process reads it once.
    ASSERT_TRUE (write (windowFile(), "{\"version\":1,\"sizes\":" + repeated ("\xc1\x9b", 200000) + "}"));
    ASSERT_TRUE (write (themeFile(), finding ("xml-overlong-lt-pi-hang.settings")));

   #if ! JUCE_WINDOWS
    const auto fifo = presets.getChildFile ("Waiting.orvektamlo");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (presets.getChildFile ("Endless.orvektamlo"), true));
    ASSERT_TRUE (write (presets.getChildFile ("Overlong.orvektamlo"), finding ("xml-overlong-lt-pi-hang.orvektamlo")));
    ASSERT_TRUE (write (presets.getChildFile ("Nested.orvektamlo"),
                        "<ORVEK_TAMLO_PRESET version=\"1\">" + repeated ("\xc0\xbcn>", 16000) + "</ORVEK_TAMLO_PRESET>"));
    const auto presetsBefore = contentsOf (presets);
   #endif
    const auto prefsBefore = contentsOf (prefs);

    EXPECT_TRUE (openEditorAndLook ("overlong-markup"));
    EXPECT_EQ (contentsOf (prefs), prefsBefore) << "the editor wrote over a preference file";

    // The theme is read again by every editor: a value holding text and then an element.
    ASSERT_TRUE (write (themeFile(), finding ("theme-value-child-text-then-nested-element.settings")));
    const auto secondPrefs = contentsOf (prefs);
    EXPECT_TRUE (openEditorAndLook ("theme-value-with-content"));

    EXPECT_EQ (contentsOf (prefs), secondPrefs) << "the editor wrote over a preference file";
   #if ! JUCE_WINDOWS
    EXPECT_EQ (contentsOf (presets), presetsBefore);
   #endif
}
