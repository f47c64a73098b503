/*
 * Each override flushes the processor's parameters first and then calls the toolkit's own method,
 * because the reverse order would let listeners run before the flush.
 */
#include "editor/AttachedControls.h"

#include "engine/Processor.h"

namespace orvektamlo
{
void AttachedSlider::startedDragging()
{
    processor.flushParameters();
    juce::Slider::startedDragging();
}

void AttachedButton::clicked (const juce::ModifierKeys& modifiers)
{
    processor.flushParameters();
    juce::TextButton::clicked (modifiers);
}

void AttachedComboBox::handleAsyncUpdate()
{
    processor.flushParameters();
    juce::ComboBox::handleAsyncUpdate();
}

} // namespace orvektamlo
