#include "uikit/UiSettings.h"

#include "uikit/PreferencesFolder.h"

#include "safeio/NumberText.h"
#include "safeio/OutsideFile.h"
#include "safeio/SafeXml.h"

#include <cstring>

namespace veskaroui
{
namespace
{
constexpr const char* themeKey = "theme";

// The file holds one short element; anything much larger is not ours.
constexpr size_t maxFileBytes = 65536;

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

// What the properties file writes: <PROPERTIES> holding <VALUE name=".." val=".."/> elements
// and nothing else. (A VALUE with content is how it stores a value that is itself XML, which we
// never write; reading one back makes the framework re-serialise it, and a text element there
// crashes its writer.)
bool hasTheShapeWeWrite (const juce::XmlElement& root)
{
    if (root.getTagName() != "PROPERTIES" || root.getNumAttributes() != 0)
        return false;
    for (auto* value : root.getChildIterator())
        if (! value->hasTagName ("VALUE") || value->getNumChildElements() != 0 || value->getNumAttributes() != 2
            || ! value->hasAttribute ("name") || ! value->hasAttribute ("val"))
            return false;
    return true;
}

// The properties file hands its text to the framework's XML parser unchecked, and anything
// that does not start like XML to its binary reader. Text that the outside-XML check refuses,
// that is not XML at all, or that has any shape but the one we write, is treated as no file.
bool isReadable (const juce::File& file)
{
    if (! file.existsAsFile())
        return true;
    juce::MemoryBlock bytes;
    if (! safeio::readRegularFile (file, maxFileBytes, bytes) || ! startsWithMarkup (bytes))
        return false;
    const auto xml = safeio::parseOutsideXml (bytes.getData(), bytes.getSize(), { 2, 256, 2 });
    return xml != nullptr && hasTheShapeWeWrite (*xml);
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
    return juce::jlimit (0, 3, safeio::readIntText (file.getValue (themeKey)));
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
