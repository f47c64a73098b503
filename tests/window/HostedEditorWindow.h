#pragma once

#include "DesktopTools.h"
#include "HostedPlugin.h"
#include "tests/support/GestureRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The built plug-in loaded through JUCE's VST3 hosting, its editor open in a real window at the
// top-left corner of the screen, 940 x 600 with both panels hidden.
class HostedEditorWindow : public ::testing::Test
{
public:
    // Performs a user action and returns what the host saw meanwhile, once the events have
    // stopped for half a second (a loaded machine delivers late).
    std::vector<tamlotest::GestureRecord::Event> eventsDuring (const std::function<bool()>& action)
    {
        tamlotest::GestureRecord host;
        plugin->addListener (&host);
        const bool acted = action();

        size_t seen = 0;
        for (int quiet = 0, waited = 0; quiet < 5 && waited < 80; ++waited)
        {
            desktoptools::pump (100);
            const auto now = host.count();
            quiet = (now == seen && now > 0) ? quiet + 1 : 0;
            seen = now;
        }
        plugin->removeListener (&host);

        EXPECT_TRUE (acted) << "the input events could not be sent";
        return host.take();
    }

protected:
    void SetUp() override
    {
        // The editor's preference files go to a private folder, never the user's.
        prefs = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("tamlo-editor-window-" + juce::String::toHexString (juce::Random().nextInt64()));
        prefs.createDirectory();
        desktoptools::setEnvironment ("VESKARO_UI_PREFS_DIR", prefs.getFullPathName());
        desktoptools::setEnvironment ("ORVEK_DISABLE_UPDATE_CHECKS", "1");

        auto loaded = tamlohost::loadPlugin();
        ASSERT_NE (loaded.instance, nullptr) << loaded.error;
        plugin = std::move (loaded.instance);
        plugin->prepareToPlay (48000.0, 512);

        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        desktoptools::pump (1500);
    }

    void TearDown() override
    {
        editor = nullptr;
        desktoptools::pump (200);
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin = nullptr;
        prefs.deleteRecursively();
    }

    juce::Point<int> onEditor (int x, int y) const { return editor->getScreenBounds().getTopLeft() + juce::Point<int> (x, y); }

    juce::File prefs;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
