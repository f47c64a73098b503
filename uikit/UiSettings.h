#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace veskaroui
{

// The per-user theme setting file ("<applicationName>.settings", XML properties).
juce::PropertiesFile::Options getUiSettingsOptions (const juce::String& applicationName);

// The stored palette index clamped to 0-3; 1 when nothing is stored, 0 when it is not a number.
int loadThemeIndex (const juce::String& applicationName);

// Stores the index and writes the file at once; a file that cannot be written is ignored.
void saveThemeIndex (const juce::String& applicationName, int theme);

} // namespace veskaroui
