#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// A JUCE host that handles the display's scale as a standalone JUCE application does (the
// toolkit's own plug-in host among them): the process is per-monitor DPI aware, its windows are
// sized in the display's pixels, and a hosted plug-in is told the scale. The toolkit takes a
// process for an application when it has a way to create one; this one never runs it.
int main (int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
