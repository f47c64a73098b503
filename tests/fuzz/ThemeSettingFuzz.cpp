// Any theme setting file reads as a palette index 0-3, and as the default 1 when it cannot name
// the key at all.
#include "FuzzBudget.h"

#include "uikit/PreferencesFolder.h"
#include "uikit/UiSettings.h"

#include <cstdlib>

using namespace tamlofuzz;

namespace
{
constexpr const char* app = "TamloFuzzTheme";

juce::File settingsFile()
{
    static const juce::File folder = [] {
        const auto f = scratchFile ("theme");
        f.createDirectory();
        setenv (veskaroui::prefsDirVariable, f.getFullPathName().toRawUTF8(), 1);
        return f;
    }();
    return folder.getChildFile (juce::String (app) + ".settings");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = settingsFile();
    file.replaceWithData (data, size);
    require (veskaroui::getUiSettingsOptions (app).getDefaultFile() == file, "the fuzzed file is the one read");

    int theme = 1;
    runWithinBudget ("the theme reader", size, [&] { theme = veskaroui::loadThemeIndex (app); });
    if (theme != 1)
        requireBoundedXmlParse ("the toolkit's parse of a taken theme file", data, size);
    require (theme >= 0 && theme <= 3, "a palette index");
    // Without the key's name, in text or through a character reference, nothing is stored.
    if (! contains (data, size, "theme") && ! contains (data, size, "&"))
        require (theme == 1, "no key reads as the default");
    return 0;
}
