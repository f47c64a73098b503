#include "uikit/UiSettings.h"

#include "uikit/PreferencesFolder.h"

#include "engine/SafeXml.h"

#include <cstring>

namespace veskaroui
{
namespace
{
constexpr const char* themeKey = "theme";

// The file holds one short element; anything much larger is not ours.
constexpr juce::int64 maxFileBytes = 65536;

bool startsWithMarkup (const juce::MemoryBlock& bytes)
{
    const auto* p = static_cast<const char*> (bytes.getData());
    const auto* end = p + bytes.getSize();
    if (bytes.getSize() >= 3 && std::memcmp (p, "\xef\xbb\xbf", 3) == 0)
        p += 3;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        ++p;
    return p < end && *p == '<';
}

// The properties file hands its text to the framework's XML parser unchecked, and anything
// that does not start like XML to its binary reader. Text that the outside-XML check refuses,
// or that is not XML at all, is treated as no file.
bool isReadable (const juce::File& file)
{
    if (! file.existsAsFile())
        return true;
    juce::MemoryBlock bytes;
    return file.getSize() <= maxFileBytes && file.loadFileAsData (bytes) && startsWithMarkup (bytes)
        && orvektamlo::isParsableXmlText (bytes.getData(), bytes.getSize());
}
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
    const auto options = getUiSettingsOptions (applicationName);
    if (! isReadable (options.getDefaultFile()))
        return 1;

    juce::PropertiesFile file (options);
    if (! file.containsKey (themeKey))
        return 1;
    return juce::jlimit (0, 3, orvektamlo::readIntText (file.getValue (themeKey)));
}

void saveThemeIndex (const juce::String& applicationName, int theme)
{
    // A file that cannot be read safely is replaced rather than parsed.
    const auto options = getUiSettingsOptions (applicationName);
    if (! isReadable (options.getDefaultFile()))
        options.getDefaultFile().deleteFile();

    juce::PropertiesFile file (options);
    file.setValue (themeKey, theme);
    file.saveIfNeeded();
}

} // namespace veskaroui
