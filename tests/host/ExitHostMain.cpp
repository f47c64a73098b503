// A host that ends with the plug-in still in use, as one that crashes out of its session or is
// closed without tidying up: the instance prepared and processing, maybe its editor open in a
// real window and an update check under way, and none of it released, not even the module.
//
//   tamlo_exit_host <audio|editor|check> <return|exitprocess>
//
// audio: an instance that has processed a few blocks. editor: also its editor on the desktop,
// update checks off. check: the editor with update checks on, so one is running at the end.
// return: main returns (the C runtime's exit, then the statics). exitprocess (Windows only):
// ExitProcess straight away, as a host that skips its own runtime's teardown.
//
// The process must end promptly with status 0; what the toolkit and the plug-in do while the
// statics go is the point, so everything is left alive on purpose.

#include "HostedPlugin.h"
#include "tests/support/Environment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>

#ifdef _WIN32
 #include <windows.h>
#endif

namespace
{
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// What the host leaves alive, held where the leak checker of a sanitized build still sees it
// (volatile: stores that nothing reads would otherwise be dropped).
juce::ScopedJuceInitialiser_GUI* volatile toolkit = nullptr;
juce::AudioPluginInstance* volatile plugin = nullptr;

int usage()
{
    std::fprintf (stderr, "usage: tamlo_exit_host <audio|editor|check> <return|exitprocess>\n");
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
        return usage();

    const juce::String what (argv[1]), how (argv[2]);
    const bool withEditor = what == "editor" || what == "check";
    if (! (what == "audio" || withEditor) || ! (how == "return" || how == "exitprocess"))
        return usage();
#ifndef _WIN32
    if (how == "exitprocess")
        return usage();
#endif

    // The banner first: the Wine runner tells a program that never started by its absence.
    std::printf ("[==========] exit host: %s, %s\n", argv[1], argv[2]);
    std::fflush (stdout);

    // The editor's preference files go to a private folder, never the user's; one for every run,
    // as nothing is let go and so nothing would remove a folder of its own.
    const auto prefs = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tamlo-exit-host");
    prefs.createDirectory();
    tamlotest::setEnvironment ("VESKARO_UI_PREFS_DIR", prefs.getFullPathName());
    // Only exactly "1" turns the checks off.
    tamlotest::setEnvironment ("ORVEK_DISABLE_UPDATE_CHECKS", what == "check" ? "0" : "1");

    // Never destroyed: the host's own toolkit is still running when it ends.
    toolkit = new juce::ScopedJuceInitialiser_GUI();

    auto loaded = tamlohost::loadPlugin();
    if (loaded.instance == nullptr)
    {
        std::fprintf (stderr, "exit host: %s\n", loaded.error.toRawUTF8());
        return 1;
    }
    plugin = loaded.instance.release();

    constexpr int blockSize = 512;
    plugin->prepareToPlay (48000.0, blockSize);
    const int channels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    juce::Random noise (7);
    const auto processSome = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, noise.nextFloat() * 0.5f - 0.25f);
            plugin->processBlock (buffer, midi);
        }
    };
    processSome (20);

    if (withEditor)
    {
        auto* editor = plugin->createEditorIfNeeded();
        if (editor == nullptr)
        {
            std::fprintf (stderr, "exit host: the plug-in made no editor\n");
            return 1;
        }
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);

        // Audio meanwhile, so the analyzer has something to show while timers and repaints run.
        for (int i = 0; i < 15; ++i)
        {
            processSome (8);
            pump (50);
        }
    }

    // The time in ms since 1970, for whoever measures how long the end takes.
    std::printf ("exit host: ending with everything alive at %lld\n", (long long) juce::Time::currentTimeMillis());
    std::fflush (stdout);

#ifdef _WIN32
    if (how == "exitprocess")
        ExitProcess (0);
#endif
    return 0;
}
