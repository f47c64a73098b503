#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// Hosting needs JUCE's message manager for the whole run, as a DAW's message thread.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
