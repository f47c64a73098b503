#include "uikit/UiSettings.h"

#include "uikit/PreferencesFolder.h"

namespace veskaroui
{
namespace
{
constexpr const char* themeKey = "theme";
}

juce::PropertiesFile::Options getUiSettingsOptions (const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = "settings";

    // An absolute folder name wins over the per-user location when the file path is formed.
    const auto overrideDir = getPrefsDirOverride();
    options.folderName = overrideDir.isNotEmpty() ? overrideDir : juce::String (prefsFolderName);
    options.osxLibrarySubFolder = "Application Support";
    return options;
}

int loadThemeIndex (const juce::String& applicationName)
{
    juce::PropertiesFile file (getUiSettingsOptions (applicationName));
    return juce::jlimit (0, 3, file.getIntValue (themeKey, 1));
}

void saveThemeIndex (const juce::String& applicationName, int theme)
{
    juce::PropertiesFile file (getUiSettingsOptions (applicationName));
    file.setValue (themeKey, theme);
    file.saveIfNeeded();
}

} // namespace veskaroui
