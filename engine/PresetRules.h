#pragma once

#include <juce_core/juce_core.h>

namespace orvektamlo
{

// True when the attribute is present and reads as a finite number within [minimum, maximum].
bool attributeInRange (const juce::XmlElement& element, juce::StringRef name, double minimum, double maximum);

// As attributeInRange, and the number is whole (a choice index or a 0/1 flag).
bool wholeAttributeInRange (const juce::XmlElement& element, juce::StringRef name, double minimum, double maximum);

// The name a saved preset carries: trimmed, "User Preset" when blank, at most 80 characters.
juce::String presetNameForWriting (const juce::String& name);

// The name a loaded preset takes: the "name" attribute when present, else the file name up to its last ".".
juce::String presetNameForReading (const juce::XmlElement& root, const juce::File& file);

// A preset file's markup, read and checked as outside text (only a regular file, at most
// maxPresetFileBytes), or nothing.
std::unique_ptr<juce::XmlElement> readPresetFileXml (const juce::File& file);

inline constexpr juce::int64 maxPresetFileBytes = 65536;
inline constexpr int maxPresetNameLength = 80;
// A preset signature (six bands' settings and the output gain, see computePresetSignature) is
// a few hundred characters at most; a host chunk's is cut to this.
inline constexpr int maxPresetSignatureLength = 1024;

} // namespace orvektamlo
