#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What a person does at the screen, for tests of the plug-in's real window: look at it and click.
// Linux goes through ImageMagick and xdotool on the X display; Windows (Wine) through GDI and
// SendInput. The message loop keeps running meanwhile, so the plug-in stays responsive.
namespace desktoptools
{
void pump (int milliseconds);

// The screen area as a picture, also saved as <name>.png in the tests' output folder.
juce::Image photograph (const juce::String& name, juce::Rectangle<int> screenArea);

// The same, taken while the message loop stands still: no timer or repaint runs meanwhile.
juce::Image photographStill (const juce::String& name, juce::Rectangle<int> screenArea);

// Moves the pointer to a screen position without a click.
bool pointAt (juce::Point<int> screenPosition);

// A real click, or double-click, of the left button at a screen position.
bool clickAt (juce::Point<int> screenPosition);
bool doubleClickAt (juce::Point<int> screenPosition);

// Sets an environment variable of this process.
void setEnvironment (const char* name, const juce::String& value);

juce::File outputFolder();
} // namespace desktoptools
