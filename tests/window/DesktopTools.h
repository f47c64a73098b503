#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What a person does at the screen, for tests of the plug-in's real window: look at it and click.
// Linux goes through ImageMagick and xdotool on the X display; Windows (Wine) through GDI and
// SendInput. The message loop keeps running meanwhile, so the plug-in stays responsive.
namespace desktoptools
{
void pump (int milliseconds);

// Runs the message loop until the condition holds or the time is up; returns the condition.
// Input events reach the window later on a loaded machine: wait for what they do, not for a time.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 10000);

// The screen area as a picture, also saved as <name>.png in the tests' output folder.
juce::Image photograph (const juce::String& name, juce::Rectangle<int> screenArea);

// The same, taken while the message loop stands still: no timer or repaint runs meanwhile.
juce::Image photographStill (const juce::String& name, juce::Rectangle<int> screenArea);

// Moves the pointer to a screen position without a click.
bool pointAt (juce::Point<int> screenPosition);

// A real click, or double-click, of the left button at a screen position.
bool clickAt (juce::Point<int> screenPosition);
bool doubleClickAt (juce::Point<int> screenPosition);

// Distinct colours of a picture and the count of the most common one, over every third pixel
// of every third row (samples of them): a window that shows the editor has many colours and
// none covering nearly all of it.
struct ColourSpread
{
    size_t colours = 0;
    int mostCommon = 0, samples = 0;
};
ColourSpread colourSpread (const juce::Image&);

// Mean absolute difference of the two pictures' colour channels (0-255) over an area.
double meanDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);

// A picture that another build's run of the same test saved (TAMLO_REFERENCE_PICTURES/<name>.png),
// or an invalid image when there is none.
juce::Image referencePicture (const juce::String& name);

// The left button pressed or let go where the pointer is, and one step of the wheel there (up
// or down), for drags with the button held.
bool leftButton (bool down);
bool wheelStep (bool up);

// Sets an environment variable of this process.
void setEnvironment (const char* name, const juce::String& value);

juce::File outputFolder();
} // namespace desktoptools
