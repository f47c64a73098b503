#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvektamlo
{
class Processor;

// Controls bound to parameters by the toolkit's attachments. An attachment opens an undo step of
// its own as a change begins. Just before, each of these has the processor record the values
// already written, so they stay in the step they were made in; otherwise the parameter tree's
// timer would put them into this one. Each hook is one the toolkit calls before any listener,
// whatever order the listeners were added in.

// Drags, wheel steps, typed values and double-clicks all begin here.
class AttachedSlider : public juce::Slider
{
public:
    explicit AttachedSlider (Processor& p) : processor (p) {}
    void startedDragging() override;

private:
    Processor& processor;
};

// A click reaches clicked() before the listeners. So does a toggle set from the parameter, and
// recording then is only what the tree's timer would do a little later.
class AttachedButton : public juce::TextButton
{
public:
    AttachedButton (Processor& p, const juce::String& buttonText) : juce::TextButton (buttonText), processor (p) {}

protected:
    using juce::TextButton::clicked;
    void clicked (const juce::ModifierKeys&) override;

private:
    Processor& processor;
};

// The box tells its listeners of a pick, the user's or the parameter's, from here.
class AttachedComboBox : public juce::ComboBox
{
public:
    explicit AttachedComboBox (Processor& p) : processor (p) {}
    void handleAsyncUpdate() override;

private:
    Processor& processor;
};

} // namespace orvektamlo
