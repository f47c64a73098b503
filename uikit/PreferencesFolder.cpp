/*
 * Settles where the settings files live: an absolute path in the environment variable wins,
 * otherwise a folder under the user's application data. Neither function creates it.
 */
#include "uikit/PreferencesFolder.h"

namespace veskaroui
{

juce::String getPrefsDirOverride()
{
    const auto value = juce::SystemStats::getEnvironmentVariable (prefsDirVariable, {});
    return juce::File::isAbsolutePath (value) ? value : juce::String();
}

juce::File getPreferencesFolder()
{
    const auto overrideDir = getPrefsDirOverride();
    if (overrideDir.isNotEmpty())
        return juce::File (overrideDir);

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (prefsFolderName);
}

} // namespace veskaroui
